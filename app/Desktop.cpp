#include "app/Desktop.h"

#include <cstdio>

#include "app/Options.h"

namespace td {

int run_desktop(const Options&) {
    std::fprintf(stderr, "touchdown: the game window is not built yet; use --headless (see --help)\n");
    return 2;
}

int run_screenshot(const Options&) {
    std::fprintf(stderr, "touchdown: screenshots are not built yet\n");
    return 2;
}

}  // namespace td
