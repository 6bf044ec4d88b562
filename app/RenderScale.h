#pragma once
// The render scale: how much of the screen's resolution the 3D world is drawn at (the HUD and
// the panels always get the full screen). The player fixes it in their settings file, or it is
// automatic: each scene starts at the full resolution; while the smoothed frame time stays over
// the budget the scale steps down, by as much as the world's pixels would need to fit (a
// frame's cost grows with the square of the scale); once the frame expected at a higher scale
// stays well under the budget it steps back up. Drawing the world apart and scaling it up
// costs a pass of its own, which a scene whose world is cheap (the menus) does not win back: a
// first step down that does not make the frames faster is tried once more at the lowest scale,
// then taken back. What a scene shows may change (a panel opened over the world, the runway
// left behind), so once a scene two slow seconds ask for a second opinion: at the lowest scale
// the full resolution is tried again, at a full resolution a step down did not pay for the
// lowest is. Each change waits for the frame time to settle first, so the scale does not
// flicker.
//
// A replay holds the scale at the full resolution, so that its frames draw the same pixels.
#include <optional>
#include <utility>

namespace td {

struct RenderScaleTuning {
    double budget_ms = 1000.0 / 60.0;  // one frame of a 60 Hz display
    float lowest = 0.5f;               // the automatic scale goes no lower: below it the
                                       // world blurs more than a slow frame annoys
    float step = 0.05f;                // the least change
    double aim = 0.9;                  // a step down aims at this share of the budget
    double gain = 0.9;         // a step down must bring the frame under this share of before
    double smoothing = 0.1;    // the weight of a new frame in the smoothed frame time
    int settle_frames = 30;    // frames over budget before a step down, and after any change
    int raise_frames = 120;    // frames well under before a step up: slow up, quick down
    int recheck_frames = 120;  // frames over budget before the second opinion
    double raise_below = 0.8;  // share of the budget the frame must expect at the higher scale
};

class RenderScale {
public:
    // fixed: the player's number, 0.25..1 (the settings check it); none: automatic.
    explicit RenderScale(std::optional<double> fixed = std::nullopt, RenderScaleTuning t = {});

    // The scale a new scene or screen starts at: the full resolution, or the fixed one.
    float start();
    // One frame's work in ms, without the sleep to the display's rate; returns the scale to
    // draw the next frame at.
    float frame(double work_ms);
    // While held the scale stays where it is.
    void hold(bool held) { held_ = held; }

    float scale() const { return scale_; }
    bool automatic() const { return !fixed_; }
    double smoothed_ms() const { return smoothed_ms_; }

private:
    void changed(float to);

    std::optional<double> fixed_;
    RenderScaleTuning tuning_;
    float scale_ = 1.0f;
    bool held_ = false;
    bool measured_ = false;  // smoothed_ms_ holds a frame
    double smoothed_ms_ = 0;
    int settling_ = 0;  // frames left before the next judgement
    int over_ = 0, under_ = 0;
    // The step down from the full resolution being judged: the smoothed frame time before it.
    std::optional<std::pair<float, double>> stepped_from_;
    float floor_ = 0;  // no step down below this (a step that did not pay, taken back)
    // The full resolution tried again after a long slow spell at the lowest: the scale and
    // frame time it came from.
    std::optional<std::pair<float, double>> rechecked_from_;
    bool rechecked_ = false;  // a second opinion, either way, once a scene
};

}  // namespace td
