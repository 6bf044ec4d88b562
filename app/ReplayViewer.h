#pragma once
// The replay viewer: a recorded run played back in the window with a timeline bar at the
// bottom. Space pauses, [ and ] set the speed (0.25x to 4x), . steps a frame while paused,
// Left and Right seek 5 s, C cycles the run's cameras and a free orbit camera (drag to orbit,
// wheel to zoom around the airplane), Escape closes it. The run itself only ever sees the
// recorded input: the viewer's keys and the mouse never reach the game.
//
// The run steps on the fixed 1/60 s clock without sound, and the replay's state checks are
// compared as it goes. A seek back starts the run again from its first frame and steps it to
// the target without drawing (a frame costs microseconds), so the checks are compared again
// on the way; a seek forward steps on from where it is.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Session.h"
#include "platform/render/RenderTypes.h"

namespace td {

class Camera;
class Window;
class Renderer;

// What the viewer does with the run; drives it without a window (the window loop and the
// tests feed it the same calls).
class ReplayViewer {
public:
    static constexpr double kSpeeds[] = {0.25, 0.5, 1.0, 2.0, 4.0};
    static constexpr double kSeekSeconds = 5.0;

    // Reads the replay (its events, state checks and recorded size) and starts the run at its
    // first frame, paused or playing. "" or what is wrong, naming `name`.
    std::string open(const Options& opt, const nlohmann::json& replay, const std::string& name);

    // A key of the viewer's own; true when it was one (any other key is dropped, not passed on).
    bool key(const std::string& name);
    // The left button dragged by (dx, dy) pixels, y up; the wheel by notches, away positive.
    void drag(float dx, float dy);
    void wheel(float notches);

    // Real seconds since the last call: steps the frames the speed asks for unless paused.
    void advance(double real_seconds);
    // Shows the run at `frame` (clamped to the run), re-simulating from the start when it lies
    // behind the current frame.
    void seek(int64_t frame);

    // With a bound of --frames or --seconds the viewer closes by itself at the run's end
    // (scripted checks); otherwise it waits on the last frame.
    void close_at_end() { close_at_end_ = true; }
    bool closed() const { return closed_; }
    bool paused() const { return paused_; }
    double speed() const { return kSpeeds[speed_index_]; }
    int64_t frame() const { return session_->frames(); }
    int64_t total_frames() const { return total_frames_; }
    // How many times the run was started again from its first frame (for the tests).
    int restarts() const { return restarts_; }

    // 0 is the camera the run shows; then the scene's other cameras; the last, the orbit.
    size_t camera_index();
    size_t camera_count();
    std::string camera_name();
    // The view to draw the world from; none keeps the run's own camera.
    std::optional<CameraView> view();

    // The timeline bar along the bottom and the viewer's status, in the frame's pixels from the
    // lower left.
    void timeline(int width, std::vector<UiCommand>& out);

    Session& session() { return *session_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Why the viewer closed on its own when the run could not go on; "" otherwise.
    const std::string& error() const { return error_; }
    // The first state check that did not hold; "" while all did.
    std::string failure() const;
    // The state checks' line for the log ("FILE: N of M state checks passed").
    std::string checks_line() const;

private:
    std::string restart();
    void step_one();
    void at_end();
    bool ended();
    std::vector<Camera*> other_cameras();
    Vec3 orbit_target();

    Options options_;
    nlohmann::json replay_;
    std::string name_;
    Script script_;
    int width_ = 1280, height_ = 720;
    std::unique_ptr<Session> session_;
    int64_t total_frames_ = 0;
    bool paused_ = false;
    size_t speed_index_ = 2;
    double owed_frames_ = 0;  // a fraction of a frame carried to the next advance
    bool closed_ = false;
    std::string error_;
    bool close_at_end_ = false;
    bool session_started_ = false;
    int restarts_ = 0;
    bool orbit_ = false;
    size_t other_ = 0;  // 0: the run's camera; k: the k-th of the others
    float orbit_yaw_ = 30, orbit_pitch_ = 20, orbit_distance_ = 25;
};

// Plays a replay in the window until the player closes the viewer (Escape or the window). The
// run keeps the screen size it was recorded on (its touches were made there); a window of
// another size shows it stretched to fit. The class-wide values of a game running in the same
// window are put back when the viewer closes. 0, or 1 when a state check did not hold (said on
// stderr), or 2 when the replay cannot be played.
int run_replay_viewer(Window& window, Renderer& renderer, const Options& opt,
                      const nlohmann::json& replay, const std::string& name);

// `touchdown --replay FILE` in the window: reads the file, opens the window at the recorded
// size and runs the viewer.
int run_replay_window(const Options& opt);

}  // namespace td
