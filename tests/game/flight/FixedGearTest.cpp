// An airplane whose catalogue entry has fixed gear: the gear button does nothing the player
// could mistake for a raise, while a retractable gear still toggles.
#include <gtest/gtest.h>

#include "tests/game/flight/FlightWorld.h"

namespace td::testing {
namespace {

TEST(FixedGear, TheGearButtonLeavesFixedGearDownAndSilent) {
    for (bool retractable : {false, true}) {
        SCOPED_TRACE(retractable ? "retractable" : "fixed");
        FlightWorld f;
        f.catalogue.catalogue.airplanes[0].retractable_gear = retractable;
        f.step();
        f.activator->players = {f.plane};
        f.activator->landing_DownGear();  // as the gear button sends it
        f.step();
        EXPECT_EQ(f.heli->landing_gear_lowered(), !retractable);
        EXPECT_EQ(f.heli->gear_unlocked(), !retractable);
    }
}

}  // namespace
}  // namespace td::testing
