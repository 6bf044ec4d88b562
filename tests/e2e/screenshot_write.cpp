// A screenshot that cannot be written fails the run with the reason, instead of leaving an
// empty file behind and exiting 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

TEST(Screenshot, AWriteToAFullDiskFailsWithTheReason) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the suite runs under xvfb)";
    RunResult r = touchdown({"--screenshot", "/dev/full", "--scene", "Splash", "--seconds", "0.1",
                             "--size", "320x240"});
    EXPECT_NE(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("/dev/full: cannot write PNG: No space left on device"), std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace td
