#pragma once
// The render scale: how much of the screen's resolution the 3D world is drawn at (the HUD and
// the panels always get the full screen). The player fixes it in their settings file, or it is
// automatic: at most about a megapixel of world to start with (a phone's 2400x1080 starts near
// 0.6, a 1280x720 window at 1), then lowered a step while the smoothed frame time stays over
// the budget and raised a step once the frame expected at the higher scale stays well under it.
// Each change waits for the frame time to settle first, so the scale does not flicker.
//
// A measured run (a replay, or an unpaced run on the fixed clock) holds the scale where the
// screen's size puts it: its frames then draw the same pixels on every run, so a benchmark
// repeats instead of measuring the controller.
#include <optional>

namespace td {

struct RenderScaleTuning {
    double budget_ms = 1000.0 / 60.0;  // one frame of a 60 Hz display
    double max_world_pixels = 1.0e6;   // the automatic scale's ceiling
    float lowest = 0.5f;               // the automatic scale goes no lower: below it the
                                       // world blurs more than a slow frame annoys
    float step = 0.05f;
    double smoothing = 0.1;    // the weight of a new frame in the smoothed frame time
    int settle_frames = 30;    // frames over budget before a step down, and after any change
    int raise_frames = 120;    // frames well under before a step up: slow up, quick down
    double raise_below = 0.8;  // share of the budget the frame must expect at the higher scale
};

// The largest scale (per side) whose world keeps within max_pixels, from 0.25 to 1.
float megapixel_scale(int width, int height, double max_pixels);

class RenderScale {
public:
    // fixed: the player's number, 0.25..1 (the settings check it); none: automatic.
    explicit RenderScale(std::optional<double> fixed = std::nullopt, RenderScaleTuning t = {});

    // The scale for a screen of this size; a new size starts the automatic scale over.
    float start(int width, int height);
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
    float ceiling_ = 1.0f;
    float scale_ = 1.0f;
    bool held_ = false;
    bool measured_ = false;  // smoothed_ms_ holds a frame
    double smoothed_ms_ = 0;
    int settling_ = 0;  // frames left before the next judgement
    int over_ = 0, under_ = 0;
};

}  // namespace td
