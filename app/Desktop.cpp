#include "app/Desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/Autopilot.h"
#include "app/Summary.h"
#include "platform/core/Object.h"
#endif

#include "app/Controls.h"
#include "app/FrameTimes.h"
#include "app/Game.h"
#include "app/GameWindow.h"
#include "app/Inspector.h"
#include "app/Options.h"
#include "app/RenderScale.h"
#include "app/ReplayViewer.h"
#include "app/SceneDrawAds.h"
#include "app/Session.h"
#include "platform/ads/Ads.h"
#include "platform/input/Input.h"
#include "platform/input/Script.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDrawer.h"
#include "platform/render/Window.h"
#include "platform/render/register.h"
#include "platform/ui/ScriptPlayer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/register.h"

namespace td {

namespace {

constexpr float kMaxFrameSeconds = 0.1f;
constexpr float kFixedStep = 1.0f / 60.0f;

// Prints the reason and returns status 2, so a setup error can be passed on with "return
// fail(...)". Status 1 is kept for a replay whose checks failed.
int fail(const std::string& msg) {
    std::fprintf(stderr, "touchdown: %s\n", msg.c_str());
    return 2;
}

// The window needs a display to be seen on; SDL's dummy and offscreen drivers would run the
// game where nobody sees it.
std::string display_problem() {
    // An empty variable counts the same as an unset one. One usable display variable is enough,
    // but a dummy or offscreen driver is refused first, even when a display exists.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen"))
        return std::string("SDL_VIDEODRIVER=") + driver +
               " shows no window; use --headless (or --screenshot) to run without one";
    if ((!x || !*x) && (!wayland || !*wayland))
        return "there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
               "is set); use --headless to run without a window, or xvfb-run";
    return "";
}

// Real fingers get small ids of their own, after the mouse's 0 and below the virtual ones.
class FingerIds {
public:
    // Hands out the lowest free id from 1 up. With two fingers down as 1 and 2, lifting the first
    // frees 1, and the next finger to land gets 1 again while the other keeps 2.
    int down(int64_t sdl_id) {
        int id = 1;
        while (used(id))
            ++id;
        ids_[sdl_id] = id;
        return id;
    }
    // Gives -1 for a finger that has no id, such as one whose press went to the ad card. The
    // callers then drop its moves and its release.
    int find(int64_t sdl_id) const {
        auto it = ids_.find(sdl_id);
        return it == ids_.end() ? -1 : it->second;
    }
    void up(int64_t sdl_id) { ids_.erase(sdl_id); }

private:
    bool used(int id) const {
        for (auto& [k, v] : ids_)
            if (v == id) return true;
        return false;
    }
    // Holds just the fingers that are down now, from SDL's id to the small id; up() removes the
    // entry and thereby frees the number.
    std::map<int64_t, int> ids_;
};

// The window's frame loop: events to the game's input, one game step, the drawing, the pacing.
class DesktopLoop {
public:
    DesktopLoop(Window& window, Renderer& renderer, Session& session, const Options& options,
                int width, int height, FrameTimes* times, bool unpaced)
        : window_(window),
          options_(options),
          renderer_(renderer),
          session_(session),
          rt_(session.runtime()),
          input_(*session.input),
          drawer_(renderer),
          width_(width),
          height_(height),
          fixed_clock_(session.checks.has_value() || unpaced),
          unpaced_(unpaced),
          times_(times),
          render_scale_(session.game.settings.render_scale) {
        // A replay draws every frame at the full resolution, so that its pictures repeat.
        render_scale_.hold(session.checks.has_value());
        renderer_.set_world_scale(render_scale_.start());
        std::string error;
        if (!inspector_.init(error)) session.game.log.info(error);
        // SDL keeps the screen awake by default; the game asks for that with never_sleep.
        window_.set_screen_saver(true);
    }

    // Runs until the window closes, the game quits or the asked frames or seconds are over.
    void run() {
        while (frame()) {
        }
    }

    // One frame; false once the loop is over.
    bool frame() {
        if (!running_ || rt_.quit_requested || over()) return false;
        const auto polled = Clock::now();
        events_.clear();
        window_.poll(events_);
#ifdef __EMSCRIPTEN__
        events_.insert(events_.end(), page_events_.begin(), page_events_.end());
        page_events_.clear();
#endif
        ads_ = rt_.module<Ads>();
        for (const WindowEvent& e : events_)
            handle(e);
        if (!running_) return false;
        const auto now = Clock::now();
        step(now);
        if (rt_.replay_view_requested) watch_replay();
        const auto stepped = Clock::now();
        draw();
        // Each scene's world costs its own: the automatic scale starts over with it.
        if (rt_.scene_name != scaled_scene_) {
            scaled_scene_ = rt_.scene_name;
            renderer_.set_world_scale(render_scale_.start());
        } else {
            renderer_.set_world_scale(render_scale_.frame(ms(polled, Clock::now())));
        }
        if (times_) {
            row_.scene = rt_.scene_name;
            row_.input_ms = ms(polled, now);
            row_.step_ms = ms(now, stepped);
            times_->add(row_);
        }
        pace(now);
        return true;
    }

#ifdef __EMSCRIPTEN__
    // What the page sends: the browser's Back gesture, the tab hidden. Handled with the next
    // frame's events.
    void page_event(WindowEvent e) {
        page_events_.push_back(std::move(e));
    }
#endif

private:
    using Clock = std::chrono::steady_clock;
    static double ms(Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }

    // The game's clock is its frames: every frame is 1/60 s, as a replay steps it.
    double run_time() const {
        return double(session_.frames()) / 60.0;
    }
    bool over() const {
        if (session_.max_frames() && session_.frames() >= *session_.max_frames()) return true;
        return session_.max_seconds() && run_time() + 1e-9 >= *session_.max_seconds();
    }

    // ---- events ----

    void handle(const WindowEvent& e) {
        switch (e.type) {
            case WindowEventType::Quit:
                running_ = false;
                break;
            case WindowEventType::Resize:
                width_ = e.width;
                height_ = e.height;
                renderer_.set_world_scale(render_scale_.start());
                break;
            case WindowEventType::Suspend:
                session_.game.flush();  // a player who leaves the window keeps what was saved
                break;
            case WindowEventType::KeyDown:
            case WindowEventType::KeyUp:
                key(e, e.type == WindowEventType::KeyDown);
                break;
            case WindowEventType::MouseDown:
            case WindowEventType::MouseUp:
            case WindowEventType::MouseMove:
            case WindowEventType::Wheel:
                mouse(e);
                break;
            case WindowEventType::FingerDown:
            case WindowEventType::FingerMove:
            case WindowEventType::FingerUp:
                finger(e);
                break;
            case WindowEventType::GamepadAxis:
            case WindowEventType::GamepadButtonDown:
            case WindowEventType::GamepadButtonUp:
            case WindowEventType::GamepadRemoved:
                gamepad(e);
                break;
            default:
                break;
        }
    }

    bool card_shown() const {
        return ads_ && ads_->card();
    }
    // The back key closes the advert card once it may be closed; the game behind it does not
    // see the key.
    void back_on_card(bool down) {
        if (down && ads_->close_available()) ads_->close(AdClosedBy::BackKey);
    }

    void key(const WindowEvent& e, bool down) {
        if (down && !e.repeat && e.key == "F11") return window_.toggle_fullscreen();
        if (down && !e.repeat && e.key == "F1") return inspector_.toggle();
        if (e.key == "Escape" && card_shown()) return back_on_card(down);
        session_.key(e.key, down, e.repeat);
    }

    // The left button is finger 0; the card, when shown, takes the presses and covers the game.
    void mouse(const WindowEvent& e) {
        const Vec2 pos{e.x, e.y};
        if (e.type == WindowEventType::Wheel) {
            if (!inspector_.event(e, height_)) input_.wheel(e.dy);
            return;
        }
        if (e.type == WindowEventType::MouseMove) {
            inspector_.event(e, height_);
            if (card_shown()) return;
            input_.mouse_move(pos);
            if (mouse_finger_) input_.move_finger(0, pos);
            return;
        }
        const bool down = e.type == WindowEventType::MouseDown;
        if (inspector_.event(e, height_) && down) return;
        if (down && ads_ && ad_card_press(*ads_, pos, width_, height_)) return;
        input_.mouse_button(e.button == 1 ? 0 : e.button == 3 ? 1 : 2, down, pos);
        if (e.button != 1) return;
        if (down) {
            input_.press_finger(0, pos);
            mouse_finger_ = true;
        } else if (mouse_finger_) {
            input_.release_finger(0);
            mouse_finger_ = false;
        }
    }

    void finger(const WindowEvent& e) {
        const Vec2 pos{e.x, e.y};
        if (e.type == WindowEventType::FingerDown) {
            if (ads_ && ad_card_press(*ads_, pos, width_, height_)) return;
            input_.press_finger(fingers_.down(e.finger), pos);
        } else if (e.type == WindowEventType::FingerMove) {
            if (card_shown()) return;
            if (int id = fingers_.find(e.finger); id >= 0) input_.move_finger(id, pos);
        } else {
            if (int id = fingers_.find(e.finger); id >= 0) input_.release_finger(id);
            fingers_.up(e.finger);
        }
    }

    // Start and Back are the back key; the rest drive the on-screen controls.
    void gamepad(const WindowEvent& e) {
        Controls& controls = session_.controls;
        if (e.type == WindowEventType::GamepadRemoved) return controls.release_all(input_);
        if (e.type == WindowEventType::GamepadAxis) {
            controls.gamepad_axis(e.key, e.value);
            if (e.key == "LeftX") input_.set_axis("Horizontal", e.value);
            if (e.key == "LeftY") input_.set_axis("Vertical", e.value);
            return;
        }
        const bool down = e.type == WindowEventType::GamepadButtonDown;
        if (e.key != "Start" && e.key != "Back") return controls.gamepad_button(e.key, down);
        if (card_shown())
            back_on_card(down);
        else
            input_.key_event("Escape", down);
    }

    // ---- the frame ----

    // The game steps 1/60 s at a time, so that a flight flown in the window replays exactly
    // (its best run and the result dialog's replay). A replay or an unpaced run takes one step
    // a drawn frame; play takes as many as real time owes: a slow frame catches up to 0.1 s, a
    // faster display draws some frames without a step. A frame within 2 ms of 1/60 s counts as
    // one step, so the pacing's jitter does not alternate none and two.
    void step(Clock::time_point now) {
        float real_dt = std::chrono::duration<float>(now - last_).count();
        last_ = now;
        frame_ms_ = real_dt * 1000.0f;
        // Real time, not the game's scaled smoothing, which stands still while paused.
        smooth_ms_ = smooth_ms_ + (frame_ms_ - smooth_ms_) * 0.1f;
        rt_.time().screen_width = width_;
        rt_.time().screen_height = height_;
        int steps = 1;
        if (!fixed_clock_) {
            if (std::abs(real_dt - kFixedStep) < 0.002f) real_dt = kFixedStep;
            owed_ = std::min(owed_ + real_dt, kMaxFrameSeconds);
            steps = int((owed_ + 1e-5f) / kFixedStep);
            owed_ = std::max(0.0f, owed_ - float(steps) * kFixedStep);
        }
        dt_ = float(steps) * kFixedStep;
        for (int i = 0; i < steps && !rt_.quit_requested; ++i)
            session_.step(kFixedStep, run_time());
    }

    // The result dialog's replay button: the viewer borrows the window and the renderer, then
    // the game goes on where it was, without catching up the time it was away.
    void watch_replay() {
        rt_.replay_view_requested = false;
#ifdef __EMSCRIPTEN__
        // The viewer runs a loop of its own, which the page's frame loop cannot host yet.
        session_.game.log.info("the replay viewer is not in the web build yet");
        return;
#endif
        if (!session_.last_run) return;
        session_.controls.release_all(input_);
        mouse_finger_ = false;
        run_replay_viewer(window_, renderer_, options_, *session_.last_run, "the last flight");
        renderer_.set_world_scale(render_scale_.scale());
        window_.drawable_size(width_, height_);
        last_ = Clock::now();
        owed_ = 0;
    }

    // The drawer's frame in its two halves, so that the frame-time log can tell the world from
    // the HUD and UI.
    void draw() {
        const auto started = Clock::now();
        // The overlay shows the last frame's counts: begin_frame starts new ones.
        InspectorFrame info;
        info.frame_ms = frame_ms_;
        info.smooth_ms = smooth_ms_;
        info.scene_items = drawer_.last_item_count();
        const FrameStats last = renderer_.stats();
        info.draw_calls = last.draw_calls;
        info.triangles = last.triangles;

        drawer_.draw_world(rt_, width_, height_);
        const auto world = Clock::now();
        std::vector<UiCommand> extra;
        if (ads_) ad_commands(*ads_, rt_, width_, height_, extra);
        inspector_.text_commands(rt_, info, width_, height_, extra);
        drawer_.draw_ui(rt_, extra);
        inspector_.draw(rt_, info, width_, height_, dt_);
        const auto drawn = Clock::now();
        row_.stats = renderer_.stats();
        row_.world_scale = renderer_.world_scale();
        renderer_.end_frame();
        window_.swap();
        row_.world_ms = ms(started, world);
        row_.ui_ms = ms(world, drawn);
        row_.present_ms = ms(drawn, Clock::now());
    }

    // Pace to the requested rate, or to the display's when none is asked for; keep the screen
    // awake while the game asks for it.
    void pace(Clock::time_point now) {
        if (rt_.time().never_sleep != screen_saver_off_) {
            screen_saver_off_ = rt_.time().never_sleep;
            window_.set_screen_saver(!screen_saver_off_);
        }
        if (unpaced_) return;
#ifdef __EMSCRIPTEN__
        return;  // the browser's requestAnimationFrame paces the frames
#endif
        const int rate = rt_.time().target_frame_rate > 0 ? rt_.time().target_frame_rate
                                                          : window_.refresh_rate();
        std::this_thread::sleep_until(now +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(1.0 / std::max(rate, 1))));
    }

    Window& window_;
    const Options& options_;
    Renderer& renderer_;
    Session& session_;
    Runtime& rt_;
    Input& input_;
    SceneDrawer drawer_;
    Inspector inspector_;
    Ads* ads_ = nullptr;  // looked up each frame: a scene load may bring another
    FingerIds fingers_;
    bool mouse_finger_ = false;
    bool screen_saver_off_ = false;
    std::vector<WindowEvent> events_;
    int width_, height_;
    const bool fixed_clock_;
    const bool unpaced_;
    FrameTimes* times_;  // null: no log
    FrameTime row_;
    RenderScale render_scale_;
    std::string scaled_scene_;  // the scene the automatic scale measures
    bool running_ = true;
    const Clock::time_point started_ = Clock::now();
    Clock::time_point last_ = started_;
    float dt_ = 0;
    float owed_ = 0;  // real seconds not yet stepped
    float frame_ms_ = 0;
    float smooth_ms_ = 1000.0f / 60.0f;
#ifdef __EMSCRIPTEN__
    std::vector<WindowEvent> page_events_;
#endif
};

#ifdef __EMSCRIPTEN__
// ---- in the browser ----
// The browser's requestAnimationFrame runs the frames, so the window, the session and the loop
// live on the heap for the life of the page. The page reads what it shows beside the game
// (the scene, the frame's cost, the autopilot's summary) through Module.td* hooks.
struct WebGame {
    Options options;  // the page's whole life, as the loop keeps them
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    Session session;
    std::unique_ptr<DesktopLoop> loop;
    std::string scene;
    bool summary_published = false;
};
WebGame* web_game = nullptr;  // for the page's calls; the page's whole life

// The summary a headless run prints, as JSON for the page once the autopilot is done.
void publish_summary(WebGame& g) {
    Session& session = g.session;
    RunInfo run;
    run.frames = session.frames();
    run.seconds = double(run.frames) / 60.0;
    run.report = session.script.report;
    std::vector<std::string> problems;
    nlohmann::json summary = make_summary(session.game, run, &problems);
    summary["autopilot"] = session.autopilot->report();
    if (session.autopilot->hidden_presses() > 0)
        problems.push_back("the autopilot pressed a control that was not shown");
    summary["problems"] = problems;
    const std::string text = summary.dump();
    EM_ASM({ Module.tdSummary(UTF8ToString($0)); }, text.c_str());
}

void web_frame(void* game) {
    WebGame& g = *static_cast<WebGame*>(game);
    const auto started = std::chrono::steady_clock::now();
    if (!g.loop->frame()) {
        g.session.controls.release_all(*g.session.input);
        g.session.game.flush();
        emscripten_cancel_main_loop();
        EM_ASM({ Module.tdStopped(); });
        return;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    const std::string& scene = g.session.runtime().scene_name;
    if (scene != g.scene) {
        g.scene = scene;
        EM_ASM({ Module.tdScene(UTF8ToString($0)); }, scene.c_str());
    }
    EM_ASM({ Module.tdFrame($0); }, ms);
    if (g.session.autopilot && g.session.autopilot->finished() && !g.summary_published) {
        g.summary_published = true;
        publish_summary(g);
    }
}

int run_web(const Options& opt) {
    auto g = std::make_unique<WebGame>();
    WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    GameWindow gw;
    if (auto e = open_game_window(wo, opt, false, "", gw); !e.empty()) return fail(e);
    g->window = std::move(gw.window);
    g->renderer = std::move(gw.renderer);
    int width = 0, height = 0;
    g->window->drawable_size(width, height);
    SessionSetup setup;
    setup.headless = false;
    setup.width = width;
    setup.height = height;
    setup.profile =
        opt.profile.empty() ? default_profile_path() : std::filesystem::path(opt.profile);
    setup.seed = std::random_device{}();
    if (auto e = g->session.open(opt, setup); !e.empty()) return fail(e);
    g->options = opt;
    g->loop = std::make_unique<DesktopLoop>(*g->window, *g->renderer, g->session, g->options, width,
                                            height, nullptr, false);
    web_game = g.release();
    emscripten_set_main_loop_arg(web_frame, web_game, 0, false);
    return 0;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The page's keys into the game: the browser's Back gesture is the back key, and a hidden or
// closed tab saves the profile as a minimised window does.
extern "C" EMSCRIPTEN_KEEPALIVE void td_web_back(int down) {
    if (!web_game) return;
    WindowEvent e;
    e.type = down ? WindowEventType::KeyDown : WindowEventType::KeyUp;
    e.key = "Escape";
    web_game->loop->page_event(e);
}
extern "C" EMSCRIPTEN_KEEPALIVE void td_web_suspend() {
    if (web_game) web_game->session.game.flush();
}
// The profile's saved entries as JSON, for the browser test to see what a reload keeps.
extern "C" EMSCRIPTEN_KEEPALIVE const char* td_web_profile() {
    static std::string out;
    nlohmann::json j = nlohmann::json::object();
    if (web_game && web_game->session.game.prefs)
        for (const auto& [key, value] : web_game->session.game.prefs->saved_entries()) {
            if (const int32_t* i = std::get_if<int32_t>(&value))
                j[key] = *i;
            else
                j[key] = std::get<std::string>(value);
        }
    out = j.dump();
    return out.c_str();
}
// Where a UI object is on the canvas, for the browser test to touch it: JSON
// {"x","y","width","height","shown"} in drawing pixels from the lower left, or null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* td_web_rect(const char* path) {
    static std::string out;
    out = "null";
    if (!web_game || !path) return out.c_str();
    const Object* o = web_game->session.runtime().find_path(path);
    if (!o) return out.c_str();
    const auto r = UiSystem::rect_of(*o);
    if (!r) return out.c_str();
    out = nlohmann::json{{"x", r->x},
                         {"y", r->y},
                         {"width", r->width},
                         {"height", r->height},
                         {"shown", o->shown()}}
              .dump();
    return out.c_str();
}
#endif

int run_desktop(const Options& opt) {
#ifdef __EMSCRIPTEN__
    return run_web(opt);
#endif
    if (!opt.record.empty()) return fail("--record works only with --headless");
    if (auto e = display_problem(); !e.empty()) return fail(e);

    WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    GameWindow gw;
    if (auto e = open_game_window(wo, opt, false, " (use --headless without a display)", gw);
        !e.empty())
        return fail(e);
    auto& window = gw.window;
    auto& renderer = gw.renderer;
    std::string error;

    int width = 0, height = 0;
    window->drawable_size(width, height);
    Session session;
    SessionSetup setup;
    setup.headless = false;
    setup.width = width;
    setup.height = height;
    setup.profile =
        opt.profile.empty() ? default_profile_path() : std::filesystem::path(opt.profile);
    // A replay starts from the profile it recorded, not the player's, and leaves theirs alone.
    if (!opt.replay.empty() && opt.profile.empty()) setup.profile.clear();
    setup.seed = std::random_device{}();
    if (auto e = session.open(opt, setup); !e.empty()) return fail(e);

    FrameTimes times;
    if (!opt.frame_times.empty() && !times.open(opt.frame_times, error)) return fail(error);
    DesktopLoop(*window, *renderer, session, opt, width, height, times.is_open() ? &times : nullptr,
                opt.unpaced)
        .run();

    session.controls.release_all(*session.input);
    session.game.flush();
    if (times.is_open()) {
        if (!times.close(error)) return fail(error);
        std::fprintf(stderr, "touchdown: %s\n", times.summary().c_str());
    }
    if (const auto& checks = session.checks) {
        if (checks->failed()) {
            std::fprintf(stderr, "touchdown: %s\n", checks->failure().c_str());
            return 1;
        }
        if (checks->count() > 0) session.game.log.info(checks->passed_line(session.frames()));
    }
    return 0;
}

int run_screenshot(const Options& opt) {
    if (!opt.record.empty() || !opt.replay.empty())
        return fail("--record and --replay work only with --headless");
    WindowOptions wo;
    wo.title = "Touchdown screenshot";
    wo.width = opt.width;
    wo.height = opt.height;
    wo.hidden = true;
    wo.resizable = false;
    wo.high_dpi = false;
    GameWindow gw;
    if (auto e = open_game_window(wo, opt, true, " (screenshots need a display; try xvfb-run)", gw);
        !e.empty())
        return fail(e);
    auto& renderer = gw.renderer;
    std::string error;

    // The fixed clock and no sound: a picture of a headless run.
    Session session;
    SessionSetup setup;
    setup.width = opt.width;
    setup.height = opt.height;
    setup.profile = opt.profile;
    if (auto e = session.open(opt, setup); !e.empty()) return fail(e);
    Game& game = session.game;
    Runtime& rt = session.runtime();

    int64_t frames = 60;
    if (session.max_frames() || session.max_seconds())
        frames = std::min(
            session.max_frames().value_or(INT64_MAX),
            session.max_seconds() ? int64_t(*session.max_seconds() * 60.0 + 0.5) : INT64_MAX);
    // With --frame-times, a row for every step; the last also draws, and its present is the
    // read-back and the PNG.
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    FrameTimes times;
    if (!opt.frame_times.empty() && !times.open(opt.frame_times, error)) return fail(error);
    FrameTime row;
    while (session.frames() < frames && !rt.quit_requested) {
        const auto t0 = Clock::now();
        session.step(kFixedStep, double(session.frames()) / 60.0);
        row.step_ms = ms(t0, Clock::now());
        row.scene = rt.scene_name;
        if (session.frames() < frames && !rt.quit_requested) times.add(row);
    }

    // The picture a player of this screen would see: the world at the scale its size gives.
    renderer->set_world_scale(RenderScale(game.settings.render_scale).start());
    const auto t0 = Clock::now();
    SceneDrawer drawer(*renderer);
    std::vector<UiCommand> extra;
    if (Ads* ads = rt.module<Ads>()) ad_commands(*ads, rt, opt.width, opt.height, extra);
    drawer.draw(rt, opt.width, opt.height, extra);
    const auto drawn = Clock::now();
    row.stats = renderer->stats();
    row.world_scale = renderer->world_scale();
    const Bitmap shot = renderer->read_pixels();
    renderer->end_frame();
    game.flush();
    if (shot.empty()) return fail("the frame could not be read back");
    if (!write_png(opt.screenshot, shot, error)) return fail(error);
    // The world and the UI are drawn in one call here: their time is the world's.
    row.world_ms = ms(t0, drawn);
    row.present_ms = ms(drawn, Clock::now());
    times.add(row);
    if (!opt.frame_times.empty()) {
        if (!times.close(error)) return fail(error);
        std::fprintf(stderr, "touchdown: %s\n", times.summary().c_str());
    }
    return 0;
}

}  // namespace td
