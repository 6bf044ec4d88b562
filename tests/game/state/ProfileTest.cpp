/*
 * Checks integer arithmetic that clamps at the int limits, and the helpers that read and write
 * saved profile entries. The arithmetic runs from a table of operand pairs. Each profile test
 * makes its own in-memory store, so no saved value passes from one test to another.
 */
#include <climits>

#include <gtest/gtest.h>

#include "game/state/Profile.h"
#include "game/state/Saturating.h"
#include "platform/prefs/Prefs.h"

namespace td {
namespace {

TEST(Saturating, StopsAtTheLimitsInsteadOfOverflowing) {
    struct Case {
        int a, b, sum, difference;
    };
    // INT_MAX - 5 plus 100 would pass the limit by 95, so the sum clamps while the difference
    // stays exact.
    const Case cases[] = {
        {10000, 500, 10500, 9500},
        {INT_MAX, 1, INT_MAX, INT_MAX - 1},
        {INT_MAX - 5, 100, INT_MAX, INT_MAX - 105},
        {INT_MIN, -1, INT_MIN, INT_MIN + 1},
        {INT_MIN, 1, INT_MIN + 1, INT_MIN},
        {0, INT_MIN, INT_MIN, INT_MAX},  // -INT_MIN does not fit
        {-1, INT_MIN, INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(saturating_sub(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
    // INT_MAX / 2 is 1073741823; three times that is beyond the int range, and the sign of the
    // product picks the limit.
    EXPECT_EQ(saturating_mul(INT_MAX / 2, 3), INT_MAX);
    EXPECT_EQ(saturating_mul(INT_MAX / 2, -3), INT_MIN);
    EXPECT_EQ(saturating_mul(-20000, 3), -60000);
}

TEST(Profile, FirstRunWritesOnlyAbsentEntries) {
    auto prefs = Prefs::in_memory();
    prefs->set_int(profile::kCash, 0);  // a balance spent to 0 is not a first run
    EXPECT_FALSE(profile::create_if_absent(*prefs, profile::kCash, profile::kFirstCash));
    EXPECT_EQ(prefs->get_int(profile::kCash), 0);

    EXPECT_TRUE(profile::create_if_absent(*prefs, profile::kLife, profile::kFirstLife));
    // Read back by its literal key, so a change to the constant's text fails here.
    EXPECT_EQ(prefs->get_int("health_Index"), 30000);
    EXPECT_TRUE(profile::create_if_absent(*prefs, profile::kAdStatus, profile::kFirstAdStatus));
    // The second call finds the entry, returns false and leaves "true" in place.
    EXPECT_FALSE(profile::create_if_absent(*prefs, profile::kAdStatus, "false"));
    EXPECT_EQ(prefs->get_string("AdStatus"), "true");
}

TEST(Profile, AdvertSwitchIsOnOnlyForTheExactText) {
    auto prefs = Prefs::in_memory();
    // With no entry saved at all, adverts count as off.
    EXPECT_FALSE(profile::ads_on(*prefs));
    for (const char* off : {"True", "true ", "1", "false", ""}) {
        prefs->set_string(profile::kAdStatus, off);
        EXPECT_FALSE(profile::ads_on(*prefs)) << '"' << off << '"';
    }
    prefs->set_string(profile::kAdStatus, "true");
    EXPECT_TRUE(profile::ads_on(*prefs));
}

TEST(Profile, PlaneKeysExistOnlyForIndicesOneToSix) {
    EXPECT_EQ(profile::plane_key(0), "");
    EXPECT_EQ(profile::plane_key(1), "plane_1");
    EXPECT_EQ(profile::plane_key(6), "plane_6");
    EXPECT_EQ(profile::plane_key(7), "");
}

}  // namespace
}  // namespace td
