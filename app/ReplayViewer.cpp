#include "app/ReplayViewer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <thread>

#include "app/GameWindow.h"
#include "app/Recorder.h"
#include "game/mission/Game_Manager.h"
#include "game/register.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/render/SceneDrawer.h"
#include "platform/render/Window.h"

namespace td {

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr size_t kSpeedCount = std::size(ReplayViewer::kSpeeds);

int fail(const std::string& msg) {
    std::fprintf(stderr, "touchdown: %s\n", msg.c_str());
    return 2;
}

// "2:05.3"
std::string clock_text(int64_t frames) {
    const int64_t tenths = frames / 6;  // whole tenths, so 59.96 s reads 0:59.9, not 0:60.0
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d.%d", int(tenths / 600), int(tenths / 10 % 60),
                  int(tenths % 10));
    return buf;
}

std::string speed_text(double speed) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g\u00d7", speed);
    return buf;
}

UiQuad quad(Rect rect, Color colour) {
    UiQuad q;
    q.rect = rect;
    q.colour = colour;
    return q;
}

}  // namespace

// ---- the run ----

std::string ReplayViewer::open(const Options& opt, const nlohmann::json& replay,
                               const std::string& name) {
    // The run sees only what was recorded: no script, bot or sound of the options' own, and a
    // fresh profile in memory, started from the entries the replay gives.
    options_ = opt;
    options_.replay.clear();
    options_.script.clear();
    options_.record.clear();
    options_.record_audio.clear();
    options_.autopilot = options_.autopilot_trace = false;
    options_.profile.clear();
    replay_ = replay;
    name_ = name;
    width_ = opt.width;
    height_ = opt.height;
    if (auto e = read_replay_size(replay, name, width_, height_); !e.empty()) return e;
    ScriptParse parsed = parse_script(replay.dump(), name);
    if (!parsed.ok()) {
        std::string all = "the replay " + name + " has problems:";
        for (auto& e : parsed.errors)
            all += "\n  " + e;
        return all;
    }
    script_ = std::move(parsed.script);
    if (auto e = restart(); !e.empty()) return e;
    restarts_ = 0;
    if (auto frames = session_->max_frames()) total_frames_ = *frames;
    if (auto seconds = session_->max_seconds())
        total_frames_ =
            std::min(total_frames_ ? total_frames_ : INT64_MAX, int64_t(*seconds * 60.0 + 0.5));
    if (total_frames_ <= 0) return name + ": the replay gives no length (\"until\")";
    return "";
}

// The class-wide values live as long as the program: each run of the replay starts them as a
// fresh program does, or it would carry on from where the last one left them.
void reset_class_values() {
    Registry shipped;
    register_shipped(shipped);
    shipped.reset_class_values();
}

std::string ReplayViewer::restart() {
    session_.reset();  // one game at a time: its class-wide values are the game's
    reset_class_values();
    session_ = std::make_unique<Session>();
    SessionSetup setup;
    setup.headless = true;
    setup.width = width_;
    setup.height = height_;
    setup.script = script_;
    setup.script_name = name_;
    // The first run's log is the run's; a run again from the start would only repeat it.
    setup.echo_log = !session_started_;
    session_started_ = true;
    if (auto e = session_->open(options_, setup); !e.empty()) return e;
    if (auto e = session_->checks.emplace().load(replay_, name_); !e.empty()) return e;
    ++restarts_;
    return "";
}

void ReplayViewer::step_one() {
    session_->step(kStep, double(session_->frames()) / 60.0);
}

void ReplayViewer::advance(double real_seconds) {
    if (closed_ || paused_) return;
    // A stall of the window is not played as a burst.
    owed_frames_ += std::clamp(real_seconds, 0.0, 0.25) * 60.0 * speed();
    while (owed_frames_ >= 1.0 && !ended()) {
        owed_frames_ -= 1.0;
        step_one();
    }
    at_end();
}

// The run's end, or the game quit before it.
bool ReplayViewer::ended() {
    return frame() >= total_frames_ || session_->runtime().quit_requested;
}

void ReplayViewer::at_end() {
    if (!ended()) return;
    paused_ = true;
    owed_frames_ = 0;
    if (close_at_end_) closed_ = true;
}

void ReplayViewer::seek(int64_t target) {
    target = std::clamp<int64_t>(target, 0, total_frames_);
    owed_frames_ = 0;
    if (target < frame())
        if (auto e = restart(); !e.empty()) {
            // The same replay opened once; it can only fail here if the assets changed under it.
            error_ = e;
            closed_ = true;
            return;
        }
    while (frame() < target && !ended())
        step_one();
    at_end();
}

// ---- controls ----

bool ReplayViewer::key(const std::string& name) {
    if (name == "Escape") {
        closed_ = true;
    } else if (name == "Space") {
        if (ended()) {
            seek(0);  // from the end, play again
            paused_ = false;
        } else {
            paused_ = !paused_;
        }
        owed_frames_ = 0;
    } else if (name == "[") {
        if (speed_index_ > 0) --speed_index_;
    } else if (name == "]") {
        if (speed_index_ + 1 < kSpeedCount) ++speed_index_;
    } else if (name == ".") {
        if (paused_ && !ended()) step_one();
    } else if (name == "Left") {
        seek(frame() - int64_t(kSeekSeconds * 60));
    } else if (name == "Right") {
        seek(frame() + int64_t(kSeekSeconds * 60));
    } else if (name == "C") {
        const size_t others = other_cameras().size();
        if (orbit_) {
            orbit_ = false;
            other_ = 0;
        } else if (other_ < others) {
            ++other_;
        } else {
            orbit_ = true;
        }
    } else {
        return false;
    }
    return true;
}

void ReplayViewer::drag(float dx, float dy) {
    if (!orbit_) return;
    orbit_yaw_ = std::fmod(orbit_yaw_ + dx * 0.3f, 360.0f);
    orbit_pitch_ = std::clamp(orbit_pitch_ - dy * 0.3f, -10.0f, 85.0f);
}

void ReplayViewer::wheel(float notches) {
    if (!orbit_) return;
    orbit_distance_ = std::clamp(orbit_distance_ * std::pow(0.85f, notches), 4.0f, 400.0f);
}

// ---- cameras ----

// The scene's cameras on shown objects other than the one the run shows, in scene order.
std::vector<Camera*> ReplayViewer::other_cameras() {
    Runtime& rt = session_->runtime();
    const Camera* main = RenderSystem::main_camera(rt);
    std::vector<Camera*> out;
    for (Camera* c : rt.shown_components_of<Camera>())
        if (c != main) out.push_back(c);
    return out;
}

size_t ReplayViewer::camera_count() {
    return other_cameras().size() + 2;
}

size_t ReplayViewer::camera_index() {
    if (orbit_) return camera_count() - 1;
    return std::min(other_, other_cameras().size());
}

std::string ReplayViewer::camera_name() {
    if (orbit_) return "orbit";
    const auto others = other_cameras();
    if (other_ == 0 || other_ > others.size()) return "the run's";
    return others[other_ - 1]->object().name;
}

Vec3 ReplayViewer::orbit_target() {
    if (const Game_Manager* gm = Game_Manager::instance.get())
        if (const Object* plane = gm->chosen_player(); plane && plane->shown())
            return plane->position();
    if (const Camera* main = RenderSystem::main_camera(session_->runtime()))
        return main->object().position() + main->object().forward() * 20.0f;
    return Vec3::zero();
}

std::optional<CameraView> ReplayViewer::view() {
    if (!orbit_) {
        const auto others = other_cameras();
        if (other_ == 0 || other_ > others.size()) return std::nullopt;
        return others[other_ - 1]->view();
    }
    // The run's camera gives the sky, the clear and the planes; the orbit, the pose.
    CameraView v;
    if (const Camera* main = RenderSystem::main_camera(session_->runtime())) v = main->view();
    v.rotation = Quat::from_euler(orbit_pitch_, orbit_yaw_, 0);
    v.position = orbit_target() - (v.rotation * Vec3::forward()) * orbit_distance_;
    v.viewport = Rect{0, 0, 1, 1};
    return v;
}

// ---- the timeline ----

void ReplayViewer::timeline(int width, std::vector<UiCommand>& out) {
    const float w = float(width);
    const float strip = 44;
    out.push_back(quad({0, 0, w, strip}, {0, 0, 0, 0.6f}));

    UiText time;
    time.text = clock_text(frame()) + " / " + clock_text(total_frames_);
    time.size = 16;
    time.rect = {12, 0, 150, strip};
    time.valign = VAlign::Middle;
    out.push_back(time);

    UiText status;
    status.text = std::string(paused_ ? "paused" : "playing") + " \u00b7 " + speed_text(speed()) +
                  " \u00b7 camera: " + camera_name();
    status.size = 14;
    status.rect = {w - 312, 0, 300, strip};
    status.halign = HAlign::Right;
    status.valign = VAlign::Middle;
    out.push_back(status);

    const float left = 170, right = std::max(left + 20, w - 330);
    const float done = total_frames_ > 0 ? float(frame()) / float(total_frames_) : 0.0f;
    out.push_back(quad({left, 19, right - left, 6}, {1, 1, 1, 0.3f}));
    out.push_back(quad({left, 19, (right - left) * done, 6}, {0.3f, 0.75f, 1, 1}));
    out.push_back(quad({left + (right - left) * done - 5, 12, 10, 20}, Color::white()));

    if (const std::string f = failure(); !f.empty()) {
        UiText bad;
        bad.text = f;
        bad.size = 15;
        bad.colour = {1, 0.35f, 0.3f, 1};
        bad.rect = {12, strip, w - 24, 40};
        bad.valign = VAlign::Bottom;
        bad.wrap = true;
        out.push_back(bad);
    }
}

std::string ReplayViewer::failure() const {
    return session_ && session_->checks ? session_->checks->failure() : "";
}

std::string ReplayViewer::checks_line() const {
    if (!session_ || !session_->checks || session_->checks->count() == 0) return "";
    return session_->checks->passed_line(frame());
}

// ---- the window ----

namespace {

// The run's UI, drawn for its recorded screen, on a frame (sx, sy) times that size.
void scale_ui(std::vector<UiCommand>& commands, float sx, float sy) {
    if (sx == 1.0f && sy == 1.0f) return;
    auto rect = [&](Rect& r) { r = {r.x * sx, r.y * sy, r.width * sx, r.height * sy}; };
    auto point = [&](Vec2& p) { p = {p.x * sx, p.y * sy}; };
    for (UiCommand& c : commands) {
        if (auto* q = std::get_if<UiQuad>(&c)) {
            rect(q->rect);
            point(q->pivot);
        } else if (auto* t = std::get_if<UiText>(&c)) {
            rect(t->rect);
            point(t->pivot);
            t->size *= std::min(sx, sy);
        } else if (auto* l = std::get_if<UiLine>(&c)) {
            point(l->from);
            point(l->to);
            l->width *= std::min(sx, sy);
        }
    }
}

// The class-wide values and instances of a game that runs on while the viewer borrows the
// program, put back when it closes.
class ClassValuesKept {
public:
    ClassValuesKept() : catalogue_(Catalogue::current) {
        register_shipped(registry_);
        restore_ = registry_.keep_class_values();
    }
    ~ClassValuesKept() {
        restore_();
        Catalogue::current = catalogue_;
    }

private:
    Registry registry_;
    std::function<void()> restore_;
    Catalogue* catalogue_;
};

}  // namespace

int run_replay_viewer(Window& window, Renderer& renderer, const Options& opt,
                      const nlohmann::json& replay, const std::string& name) {
    const ClassValuesKept kept;
    ReplayViewer viewer;
    if (opt.frames || opt.seconds) viewer.close_at_end();
    if (auto e = viewer.open(opt, replay, name); !e.empty()) return fail(e);

    using Clock = std::chrono::steady_clock;
    std::unique_ptr<SceneDrawer> drawer;
    int drawn_restarts = -1;
    std::set<std::string> reported;  // the drawing's problems, each once
    bool dragging = false;
    std::vector<WindowEvent> events;
    auto last = Clock::now();
    window.set_screen_saver(false);
    while (!viewer.closed()) {
        events.clear();
        window.poll(events);
        for (const WindowEvent& e : events) {
            if (e.type == WindowEventType::Quit) viewer.key("Escape");
            // Holding an arrow or the step key goes on seeking or stepping.
            if (e.type == WindowEventType::KeyDown &&
                (!e.repeat || e.key == "Left" || e.key == "Right" || e.key == "."))
                viewer.key(e.key);
            if (e.type == WindowEventType::MouseDown && e.button == 1) dragging = true;
            if (e.type == WindowEventType::MouseUp && e.button == 1) dragging = false;
            if (e.type == WindowEventType::MouseMove && dragging) viewer.drag(e.dx, e.dy);
            if (e.type == WindowEventType::Wheel) viewer.wheel(e.dy);
        }
        if (viewer.closed()) break;
        const auto now = Clock::now();
        viewer.advance(std::chrono::duration<double>(now - last).count());
        last = now;

        // A run started again brings its own assets: the old uploads go with the old drawer.
        if (viewer.restarts() != drawn_restarts) {
            drawer.reset();
            drawer = std::make_unique<SceneDrawer>(renderer);
            drawn_restarts = viewer.restarts();
        }
        // The run keeps its recorded screen; a window of another size shows it stretched to fit.
        int width = 0, height = 0;
        window.drawable_size(width, height);
        Runtime& rt = viewer.session().runtime();
        renderer.begin_frame(width, height, rt.time().game_time);
        SceneFrame frame;
        if (drawer->build_scene(rt, frame)) {
            if (auto v = viewer.view()) frame.camera = *v;
            renderer.draw_scene(frame);
        }
        std::vector<UiCommand> ui;
        drawer->build_ui(rt, ui);
        scale_ui(ui, float(width) / float(viewer.width()), float(height) / float(viewer.height()));
        viewer.timeline(width, ui);
        renderer.draw_ui(ui);
        for (const std::string& e : renderer.take_errors())
            if (reported.insert(e).second) rt.log().error(e);
        renderer.end_frame();
        window.swap();
        const int rate = std::max(window.refresh_rate(), 1);
        std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(1.0 / rate)));
    }
    window.set_screen_saver(true);

    if (!viewer.error().empty()) return fail(viewer.error());
    if (const std::string f = viewer.failure(); !f.empty()) {
        std::fprintf(stderr, "touchdown: %s\n", f.c_str());
        return 1;
    }
    if (const std::string line = viewer.checks_line(); !line.empty())
        std::fprintf(stderr, "[info] %s\n", line.c_str());
    return 0;
}

int run_replay_window(const Options& opt) {
    if (!opt.record.empty()) return fail("--record works only with --headless");
    nlohmann::json doc;
    if (auto e = read_replay_file(opt.replay, doc); !e.empty()) return fail(e);
    int width = opt.width, height = opt.height;
    if (auto e = read_replay_size(doc, opt.replay, width, height); !e.empty()) return fail(e);

    // The touches were made on the recorded screen: the window has its size, pixel for pixel.
    WindowOptions wo;
    wo.title = "Touchdown replay: " + std::filesystem::path(opt.replay).filename().string();
    wo.width = width;
    wo.height = height;
    wo.high_dpi = false;
    GameWindow gw;
    if (auto e = open_game_window(wo, opt, false, " (use --headless without a display)", gw);
        !e.empty())
        return fail(e);
    return run_replay_viewer(*gw.window, *gw.renderer, opt, doc, opt.replay);
}

}  // namespace td
