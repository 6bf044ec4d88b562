/*
 * Runs the game live in a window, or steps it unseen and saves one picture. Both ways open a
 * Window, then a GL renderer, then a Session that owns the Game, and leave early with an error
 * text if one of these fails. The live loop polls events, offers them to the ad card and the
 * inspector before the game, steps the session, draws the scene with its overlays, swaps, and
 * sleeps until the next frame is due. The picture path steps on a fixed clock without drawing and
 * draws only the state it ends in.
 */
#include "app/Desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "app/Controls.h"
#include "app/Game.h"
#include "app/Inspector.h"
#include "app/Options.h"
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

}  // namespace

int run_desktop(const Options& opt) {
    // Refused before a window is opened, so a wrong option doesn't flash one up.
    if (!opt.record.empty()) return fail("--record works only with --headless");
    if (auto e = display_problem(); !e.empty()) return fail(e);

    WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    std::string error;
    // Locals are destroyed in reverse order, so the inspector, the drawer, the session and the
    // renderer go before the window they draw in. Keep the window declared first.
    auto window = Window::open(wo, error);
    if (!window) return fail(error + " (use --headless without a display)");
    auto renderer = make_gl_renderer();
    const auto assets = assets_of(opt);
    RendererOptions ro;
    ro.default_font = (assets / "fonts" / "DejaVuSans.ttf").string();
    if (!renderer->init(ro, error)) return fail(error);

    int width = 0, height = 0;
    // The drawable size in pixels can differ from the size asked for on a high-density display, so
    // the session starts from what the window reports.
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
    // A fresh seed for each windowed run; run_screenshot leaves the seed of its setup alone.
    setup.seed = std::random_device{}();
    if (auto e = session.open(opt, setup); !e.empty()) return fail(e);
    Game& game = session.game;
    Runtime& rt = session.runtime();
    Input& input = *session.input;
    Controls& controls = session.controls;
    SceneDrawer drawer(*renderer);
    Inspector inspector;
    // A failure here isn't fatal: the reason is logged and the inspector falls back to
    // text_commands().
    if (!inspector.init(error)) game.log.info(error);

    FingerIds fingers;
    // True only between a left press that reached the game and its release. A press taken by the
    // card or the inspector leaves it false, so the release that follows lifts no finger.
    bool mouse_finger = false;
    // SDL keeps the screen awake by default; the game asks for that with never_sleep.
    bool screen_saver_off = false;
    // Brings the window in line with screen_saver_off = false. The loop calls this again only on a
    // change, so the two must agree from the start.
    window->set_screen_saver(true);
    std::vector<WindowEvent> events;
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    const auto started = last;
    float frame_ms = 0;
    // Starts at the length of a 60 fps frame, then moves a tenth of the way to each new frame
    // time: from 16.7 ms, a frame of 26.7 ms gives 17.7.
    float smooth_ms = 1000.0f / 60.0f;
    bool running = true;
    // A replay runs on the fixed clock, frame for frame as it was recorded, so that its state
    // checks can hold.
    const bool replaying = session.checks.has_value();

    while (running && !rt.quit_requested) {
        // Checked before the step, so a limit of 0 ends the run with no frame at all.
        if (session.max_frames() && session.frames() >= *session.max_frames()) break;
        const double run_time = replaying
                                    ? double(session.frames()) / 60.0
                                    : std::chrono::duration<double>(clock::now() - started).count();
        // The small slack absorbs rounding when frames are divided by 60. A replay limited to 2
        // seconds stops once 120 frames are done, not one later.
        if (session.max_seconds() && run_time + 1e-9 >= *session.max_seconds()) break;
        events.clear();
        window->poll(events);
        // Looked up again on every pass and may be null, hence the test of ads before each use.
        Ads* ads = rt.module<Ads>();
        for (const WindowEvent& e : events) {
            const Vec2 pos{e.x, e.y};
            switch (e.type) {
                case WindowEventType::Quit:
                    running = false;
                    break;
                case WindowEventType::Resize:
                    // The new size applies at once to later events of the same batch, which need
                    // it for the ad card and the inspector.
                    width = e.width;
                    height = e.height;
                    break;
                case WindowEventType::Suspend:
                    game.flush();  // a player who leaves the window keeps what was saved
                    break;
                case WindowEventType::KeyDown:
                case WindowEventType::KeyUp: {
                    const bool down = e.type == WindowEventType::KeyDown;
                    // Both function keys act on the first press only. They end here, so that press
                    // isn't passed to session.key().
                    if (down && !e.repeat && e.key == "F11") {
                        window->toggle_fullscreen();
                        break;
                    }
                    if (down && !e.repeat && e.key == "F1") {
                        inspector.toggle();
                        break;
                    }
                    // Press and release are both swallowed while the card is up, also when it
                    // can't be closed yet.
                    if (e.key == "Escape" && ads && ads->card()) {
                        // The back key closes the card once it may be closed; the game
                        // behind it does not see the key.
                        if (down && ads->close_available()) ads->close();
                        break;
                    }
                    session.key(e.key, down, e.repeat);
                    break;
                }
                case WindowEventType::MouseDown:
                case WindowEventType::MouseUp: {
                    const bool down = e.type == WindowEventType::MouseDown;
                    // The inspector sees both press and release, but can keep only the press. A
                    // release goes on to the game, so a button pressed there before the pointer
                    // moved over the inspector doesn't stay down.
                    if (inspector.event(e, height) && down) break;
                    if (down && ads && ad_card_press(*ads, pos, width, height)) break;
                    // Button 1 becomes 0, button 3 becomes 1 and any other becomes 2. All of them
                    // are reported as mouse buttons, but only button 1 also acts as finger 0
                    // below.
                    input.mouse_button(e.button == 1 ? 0 : e.button == 3 ? 1 : 2, down, pos);
                    if (e.button != 1) break;
                    if (down) {
                        input.press_finger(0, pos);
                        mouse_finger = true;
                    } else if (mouse_finger) {
                        input.release_finger(0);
                        mouse_finger = false;
                    }
                    break;
                }
                case WindowEventType::MouseMove:
                    // The result is ignored on purpose of the flow here: moves reach the game even
                    // while the pointer is over the inspector, so a drag begun in the game goes
                    // on.
                    inspector.event(e, height);
                    if (ads && ads->card()) break;  // the card covers the game
                    input.mouse_move(pos);
                    if (mouse_finger) input.move_finger(0, pos);
                    break;
                case WindowEventType::Wheel:
                    if (!inspector.event(e, height)) input.wheel(e.dy);
                    break;
                case WindowEventType::FingerDown:
                    // A press the card takes gets no finger id, which is what makes the later move
                    // and release of that finger fall away.
                    if (ads && ad_card_press(*ads, pos, width, height)) break;
                    input.press_finger(fingers.down(e.finger), pos);
                    break;
                case WindowEventType::FingerMove:
                    if (ads && ads->card()) break;
                    if (int id = fingers.find(e.finger); id >= 0) input.move_finger(id, pos);
                    break;
                case WindowEventType::FingerUp:
                    // The id must be looked up before up() erases it.
                    if (int id = fingers.find(e.finger); id >= 0) input.release_finger(id);
                    fingers.up(e.finger);
                    break;
                case WindowEventType::GamepadAxis:
                    controls.gamepad_axis(e.key, e.value);
                    // The left stick feeds two paths: controls gets the raw axis name, and input
                    // gets it as the named axis the game reads.
                    if (e.key == "LeftX") input.set_axis("Horizontal", e.value);
                    if (e.key == "LeftY") input.set_axis("Vertical", e.value);
                    break;
                case WindowEventType::GamepadButtonDown:
                case WindowEventType::GamepadButtonUp: {
                    const bool down = e.type == WindowEventType::GamepadButtonDown;
                    // These two buttons stand in for Escape and follow the same rule as the key:
                    // with a card up they can only close it.
                    if (e.key == "Start" || e.key == "Back") {
                        if (ads && ads->card()) {
                            if (down && ads->close_available()) ads->close();
                        } else {
                            input.key_event("Escape", down);
                        }
                    } else {
                        controls.gamepad_button(e.key, down);
                    }
                    break;
                }
                case WindowEventType::GamepadRemoved:
                    // A pad that is gone sends no more button releases, so what it held is let go
                    // here.
                    controls.release_all(input);
                    break;
                default:
                    break;
            }
        }
        // After a quit event the frame isn't stepped or drawn; control goes straight to the
        // release and flush below the loop.
        if (!running) break;

        const auto now = clock::now();
        const float real_dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A stall of 2 seconds reaches the game as 0.1, so one step can't jump far ahead. frame_ms
        // keeps the unclamped time, so the inspector still shows the stall.
        const float dt = replaying ? kFixedStep : std::clamp(real_dt, 0.0f, kMaxFrameSeconds);
        frame_ms = real_dt * 1000.0f;
        // Real time, not the game's scaled smoothing, which stands still while paused.
        smooth_ms = smooth_ms + (frame_ms - smooth_ms) * 0.1f;

        // Set before the step, so game code run in it sees the size that this frame is drawn at.
        rt.time().screen_width = width;
        rt.time().screen_height = height;
        session.step(dt, replaying ? double(session.frames()) / 60.0
                                   : std::chrono::duration<double>(now - started).count());
        if (ads) ad_card_tick(*ads);

        // Overlay commands are gathered in order, the card's first and the inspector's text after
        // them, and go to the drawer in one list.
        std::vector<UiCommand> extra;
        if (ads) ad_commands(*ads, width, height, extra);
        InspectorFrame info;
        info.frame_ms = frame_ms;
        info.smooth_ms = smooth_ms;
        // Read before this frame's draw, so the count shown is that of the previous one.
        info.scene_items = drawer.last_item_count();
        const FrameStats stats = renderer->stats();
        info.draw_calls = stats.draw_calls;
        info.triangles = stats.triangles;
        inspector.text_commands(rt, info, width, height, extra);
        drawer.draw(rt, width, height, extra);
        // Comes after the scene, so the ImGui window lies on top, and before end_frame(). With
        // ImGui running, text_commands() added nothing, so the inspector isn't shown twice.
        inspector.draw(rt, info, width, height, dt);
        renderer->end_frame();
        window->swap();

        // Calls the window only when the game's wish changes, not on every frame.
        if (rt.time().never_sleep != screen_saver_off) {
            screen_saver_off = rt.time().never_sleep;
            window->set_screen_saver(!screen_saver_off);
        }
        // Pace to the requested rate, or to the display's when none is asked for.
        const int rate =
            rt.time().target_frame_rate > 0 ? rt.time().target_frame_rate : window->refresh_rate();
        // Counted from the start of the frame, so work already done is part of the wait: at 60
        // fps, 5 ms of work leaves about 11.7 ms of sleep. A frame that is already late doesn't
        // sleep. The lower bound of 1 guards the division against a refresh rate of 0.
        const auto due = now + std::chrono::duration_cast<clock::duration>(
                                   std::chrono::duration<double>(1.0 / std::max(rate, 1)));
        std::this_thread::sleep_until(due);
    }
    // Held controls are let go before the last flush, while the runtime still exists.
    controls.release_all(input);
    game.flush();
    if (replaying && session.checks->failed()) {
        std::fprintf(stderr, "touchdown: %s\n", session.checks->failure().c_str());
        return 1;
    }
    if (replaying && session.checks->count() > 0)
        game.log.info(session.checks->passed_line(session.frames()));
    return 0;
}

// Takes its picture at opt.width by opt.height, not at a drawable size, and steps as fast as it
// can, since nothing is shown in between.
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
    std::string error;
    auto window = Window::open(wo, error);
    if (!window) return fail(error + " (screenshots need a display; try xvfb-run)");
    auto renderer = make_gl_renderer();
    const auto assets = assets_of(opt);
    RendererOptions ro;
    ro.offscreen = true;
    ro.default_font = (assets / "fonts" / "DejaVuSans.ttf").string();
    if (!renderer->init(ro, error)) return fail(error);

    // The fixed clock and no sound: a picture of a headless run.
    Session session;
    SessionSetup setup;
    setup.width = opt.width;
    setup.height = opt.height;
    // Taken as given: an empty path isn't replaced by the player's default profile as in
    // run_desktop().
    setup.profile = opt.profile;
    if (auto e = session.open(opt, setup); !e.empty()) return fail(e);
    Game& game = session.game;
    Runtime& rt = session.runtime();

    // One second at 60 steps per second when no limit is given. With both limits the smaller wins:
    // 100 frames and 2 seconds (120 frames) give 100. Seconds are rounded to the nearest frame, so
    // 0.33 gives 20.
    int64_t frames = 60;
    if (session.max_frames() || session.max_seconds())
        frames = std::min(
            session.max_frames().value_or(INT64_MAX),
            session.max_seconds() ? int64_t(*session.max_seconds() * 60.0 + 0.5) : INT64_MAX);
    while (session.frames() < frames && !rt.quit_requested)
        session.step(kFixedStep, double(session.frames()) / 60.0);

    SceneDrawer drawer(*renderer);
    std::vector<UiCommand> extra;
    // A card that is up belongs in the picture too.
    if (Ads* ads = rt.module<Ads>()) ad_commands(*ads, opt.width, opt.height, extra);
    drawer.draw(rt, opt.width, opt.height, extra);
    const Bitmap shot = renderer->read_pixels();
    renderer->end_frame();
    // Done before the picture is checked, so a failed read or write of the PNG doesn't cost the
    // saved profile.
    game.flush();
    if (shot.empty()) return fail("the frame could not be read back");
    if (!write_png(opt.screenshot, shot, error)) return fail(error);
    return 0;
}

}  // namespace td
