#pragma once
// The `touchdown` program: command line, choice of backends, headless runs and the window.

namespace td {
int run_program(int argc, char** argv);
}  // namespace td
