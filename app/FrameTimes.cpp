/*
 * Keeps the duration of each frame in memory and, once a file is open, also writes the frame as a
 * CSV row. Opening comes first, since rows added earlier reach only the summary. Closing reports
 * write errors that adding rows does not, and the summary still works afterwards because it reads
 * the kept durations.
 */
#include "app/FrameTimes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace td {

double frame_percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    // Nearest rank: the p99 of 100 frames is the 99th, so one slow frame in a hundred shows.
    const double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * double(values.size()));
    // Ranks count from 1: the median of 5 values has rank ceil(2.5) = 3, index 2. A fraction of 0
    // gives rank 0, so it is raised to 1 before the subtraction.
    const size_t at = size_t(std::max(rank, 1.0)) - 1;
    // Reorders only the by-value copy, so the caller's frame order survives.
    std::nth_element(values.begin(), values.begin() + long(at), values.end());
    return values[at];
}

FrameTimes::~FrameTimes() {
    if (file_) std::fclose(file_);
}

bool FrameTimes::open(const std::string& path, std::string& error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = path + ": cannot write the frame times: " + std::strerror(errno);
        return false;
    }
    std::fputs(
        "frame,scene,frame_ms,input_ms,step_ms,world_ms,ui_ms,present_ms,draw_calls,triangles,"
        "texture_binds,ui_batches,world_scale\n",
        file_);
    return true;
}

void FrameTimes::add(const FrameTime& r) {
    frame_ms_.push_back(r.frame_ms());
    if (!file_) return;
    // Scene names are plain identifiers; a comma or quote would still not split the row.
    std::string scene = r.scene;
    std::replace_if(
        scene.begin(), scene.end(), [](char c) { return c == ',' || c == '"' || c == '\n'; }, '_');
    // The duration was pushed above, so the size is this row's number, starting at 1.
    std::fprintf(file_, "%zu,%s,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d,%d,%d,%.3f\n", frame_ms_.size(),
                 scene.c_str(), r.frame_ms(), r.input_ms, r.step_ms, r.world_ms, r.ui_ms,
                 r.present_ms, r.stats.draw_calls, r.stats.triangles, r.stats.texture_binds,
                 r.stats.ui_batches, double(r.world_scale));
}

bool FrameTimes::close(std::string& error) {
    if (!file_) return true;
    // The error flag must be read before fclose, which ends the stream's life.
    const bool ok = !std::ferror(file_);
    int err = ok ? 0 : EIO;
    // Closing flushes buffered rows, so a full disk may show up only here.
    if (std::fclose(file_) != 0 && !err) err = errno;
    file_ = nullptr;
    if (err) {
        error = path_ + ": cannot write the frame times: " + std::strerror(err);
        return false;
    }
    return true;
}

std::string FrameTimes::summary() const {
    char line[160];
    std::snprintf(line, sizeof line, "frame time over %zu frames: median %.2f ms, p99 %.2f ms",
                  frame_ms_.size(), frame_percentile(frame_ms_, 0.5),
                  frame_percentile(frame_ms_, 0.99));
    return line;
}

}  // namespace td
