#include "app/Program.h"

#include <cstdio>

namespace td {

int run_program(int, char**) {
    std::fprintf(stderr, "touchdown: not built yet\n");
    return 1;
}

}  // namespace td
