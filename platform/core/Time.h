#pragma once
// The clocks of the frame loop. Frame time is real time times the time scale; game time is the
// sum of frame times.
#include <cstdint>

namespace td {

struct Time {
    static constexpr float kFixedStep = 0.02f;

    float delta = 0;           // frame time of this frame (fixed step inside physics steps)
    float unscaled_delta = 0;  // real time of this frame
    float smooth_delta = 1.0f / 60.0f;
    double game_time = 0;  // sum of frame times
    double real_time = 0;  // sum of real frame times since the runtime started
    float time_scale = 1;
    int64_t frame = 0;           // frames stepped so far
    int target_frame_rate = -1;  // requested frame rate; -1 = as fast as the display allows
    bool never_sleep = false;    // keep the screen awake
    int screen_width = 1280;
    int screen_height = 720;
};

}  // namespace td
