#pragma once
// The game in a window, and screenshots from a hidden one.

namespace td {
struct Options;
// The window's main loop; returns the exit status.
int run_desktop(const Options& options);
// Runs on the fixed headless clock for the asked seconds and writes that frame as a PNG.
int run_screenshot(const Options& options);
}  // namespace td
