#pragma once
// The frame-time log of `--frame-times FILE`: one CSV row a frame with where the frame's time
// went and what the drawing cost, and the median and p99 of the frame time at the end.
//
// Columns, times in milliseconds:
//   frame      the frame's number, from 1
//   scene      the scene running after the frame's step
//   frame_ms   the frame's work, from the start of its input to the end of its present (the
//              window's sleep to the display rate is not counted)
//   input_ms   the window's events to the game's input
//   step_ms    the game step: behaviours, physics, the touch controls, a script's events
//   world_ms   building the UI's list (it decides whether the world shows at all), then the
//              3D world's draw list, and submitting the world
//   ui_ms      submitting the HUD, the panels and the overlays
//   present_ms ending the frame and the swap (or, for a screenshot, reading it back and
//              writing the PNG)
//   draw_calls, triangles, texture_binds, ui_batches   the renderer's counts for the frame
//   world_scale the render scale the frame's 3D world was drawn at (1: the screen's own size)
// The times are the main thread's: a driver that draws behind the calls (a GPU, or Mesa's
// rasteriser threads) makes the world's pixels show up in whichever later phase waits for them.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace td {

// One frame's row.
struct FrameTime {
    std::string scene;
    double input_ms = 0, step_ms = 0, world_ms = 0, ui_ms = 0, present_ms = 0;
    FrameStats stats;
    float world_scale = 1;
    double frame_ms() const { return input_ms + step_ms + world_ms + ui_ms + present_ms; }
};

// The value below which `fraction` (0..1) of the values lie, by nearest rank; 0 for none.
double frame_percentile(std::vector<double> values, double fraction);

class FrameTimes {
public:
    FrameTimes() = default;
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    // Creates the file and writes the header; false with "FILE: reason" in error.
    bool open(const std::string& path, std::string& error);
    bool is_open() const { return file_ != nullptr; }
    void add(const FrameTime& row);
    // Closes the file; false with the reason when a row could not be written.
    bool close(std::string& error);
    // "frame time over N frames: median X ms, p99 Y ms".
    std::string summary() const;

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::vector<double> frame_ms_;
};

}  // namespace td
