// The fuel gauge and the two bonus offers, on the small mission of MissionFixture with a gauge
// of 12 step marks, a needle, the countdown on its panel and a recorder on the chosen airplane
// that counts the pushes down.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/mission/Fuel_count_down.h"
#include "tests/game/mission/MissionFixture.h"

namespace td::testing {
namespace {

// Counts the `fuel_end_force` messages that reach its object.
class PushRecorder : public Behaviour {
public:
    int pushes = 0;
    // Binds the message name to the method, so a push sent to the airplane by that name is counted
    // here.
    static void describe(ClassBuilder<PushRecorder>& c) {
        c.op("fuel_end_force", &PushRecorder::fuel_end_force);
    }
    void fuel_end_force() { ++pushes; }
};

// One more than the starting index of 11, so the indices 11 down to 0 each have a mark, and an
// empty tank at -1 pushes 12 times a tick.
constexpr int kMarks = 12;

// Builds the mission and keeps plain pointers into it. They are filled while the manager is being
// configured and stay valid as long as `m` does.
struct FuelWorld {
    MissionWorld m;
    Game_Manager* gm = nullptr;
    Object* needle = nullptr;
    Text* digit = nullptr;
    PushRecorder* pushes = nullptr;

    FuelWorld() {
        m.w.registry.add<PushRecorder>("PushRecorder");
        m.w.registry.add<Fuel_count_down>("Fuel_count_down");
        // The callback sets up the manager before the first step, so the gauge, needle and
        // countdown are in place when the mission starts.
        gm = &m.build([&](Game_Manager& g) {
            g.fuel_decrease_rate = 1;  // a tick a second
            Object& gauge = m.w.make(*m.root, "Gauge");
            needle = &m.w.make(gauge, "Needle");
            g.Fuel_needle = needle;
            for (int i = 0; i < kMarks; ++i)
                g.fuel.emplace_back(&m.w.make(gauge, "Step" + std::to_string(i)));
            auto& count = m.fuelCounter->add_component<Fuel_count_down>();
            count.fuel_counter_bg = m.fuelCounter;
            digit = &m.w.make(*m.fuelCounter, "Digit").add_component<Text>();
            count.count_down_text = digit;
        });
        pushes = &m.planes[0]->add_component<PushRecorder>();
        // This single step also shifts the later samples: after n calls of tick(), 60n + 1 frames
        // have run, which puts a check just past a whole second instead of on it.
        m.step();  // mission start
    }
    // Steps to just after the next tick.
    void tick(int n = 1) {
        // Sixty steps make one second, which is one tick at the decrease rate of 1 set above.
        for (int i = 0; i < n; ++i)
            m.step(60);
    }
    void open_throttle() { m.throttle->set_value(1); }
    // In -180..180 (Euler angles come back in 0..360).
    float needle_angle() const { return std::remainder(needle->local_euler().z, 360.0f); }
};

// Twenty ticks are more than the twelve that would take the index from 11 to -1, so spending at
// any point would show.
TEST(Fuel, AMissionWhoseThrottleIsNeverOpenedSpendsNothing) {
    FuelWorld f;
    f.tick(20);
    EXPECT_EQ(f.gm->fuel_index, 11);
    EXPECT_FALSE(f.gm->fuel_in_use());
    EXPECT_FALSE(f.m.alertFuel->active_self());
}

// Opening the throttle latches fuel use: one tick with it open and two with it closed spend three,
// 11 to 8.
TEST(Fuel, OnceOpenedTicksSpendEvenWithTheThrottleClosed) {
    FuelWorld f;
    f.open_throttle();
    f.tick();
    f.m.throttle->set_value(0);
    f.tick(2);
    EXPECT_EQ(f.gm->fuel_index, 8);
    EXPECT_TRUE(f.gm->fuel_in_use());
}

TEST(Fuel, TheNeedleStepsAndTheOfferComesAtTheTenthSpendingTick) {
    FuelWorld f;
    f.open_throttle();
    // Nine angles, 15 degrees apart, one for each tick that takes the index from 11 down to 2.
    const float expected[] = {-50, -35, -20, -5, 10, 25, 40, 55, 70};
    for (float angle : expected) {
        f.tick();
        EXPECT_NEAR(f.needle_angle(), angle, 1e-3) << "fuel index " << f.gm->fuel_index;
    }
    EXPECT_EQ(f.gm->fuel_index, 2);
    EXPECT_FALSE(f.m.alertFuel->active_self());
    EXPECT_TRUE(f.m.fuelAudio->mute);

    // Spending this tick as usual would leave 1, but the offer steps in and the index reads 2
    // again.
    f.tick();  // the tenth
    EXPECT_TRUE(f.m.alertFuel->active_self());
    EXPECT_EQ(f.gm->fuel_index, 2) << "the budget is set back to 2";
    EXPECT_TRUE(Game_Manager::end_fuel_once);
    EXPECT_FALSE(f.gm->offer_still_to_make());
    EXPECT_FALSE(f.m.fuelAudio->mute) << "the alarm sounds";
    EXPECT_NEAR(f.needle_angle(), 70, 1e-3) << "the offer's tick leaves the needle";

    // Ticks wait while the offer is up.
    f.tick(5);
    // Five unguarded ticks would have taken the index from 2 to below zero.
    EXPECT_EQ(f.gm->fuel_index, 2);
}

// Follows the refusal from the offer to the empty tank. end_fuel_once stays set through the
// countdown and holds the ticks back; once it clears, the index runs 2, 1, 0, -1, and the pushes
// start only at -1.
TEST(Fuel, DecliningCountsDownThenThreeTicksEmptyTheTankAndPushOncePerEntry) {
    FuelWorld f;
    f.open_throttle();
    f.tick(10);
    ASSERT_TRUE(f.m.alertFuel->active_self());

    f.gm->close_fuel_bonus();
    EXPECT_FALSE(f.m.alertFuel->active_self());
    EXPECT_TRUE(f.m.fuelCounter->active_self());
    EXPECT_FALSE(f.m.fuelAudio->mute);
    // The countdown reads 3, 2, 1 and hides itself as the hold ends 2 s later.
    f.m.step(10);
    EXPECT_EQ(f.digit->text, "3");
    f.m.step(50);
    EXPECT_EQ(f.digit->text, "2");
    EXPECT_TRUE(Game_Manager::end_fuel_once);
    f.m.step(40);
    EXPECT_EQ(f.digit->text, "1");
    f.m.step(25);
    EXPECT_FALSE(Game_Manager::end_fuel_once);
    EXPECT_FALSE(f.m.fuelCounter->active_self());
    EXPECT_EQ(f.gm->fuel_index, 2) << "no tick spends during the countdown";

    f.tick(2);
    EXPECT_EQ(f.gm->fuel_index, 0);
    // Index 0 is still not empty: the airplane is pushed only once a tick finds nothing left to
    // spend.
    EXPECT_EQ(f.pushes->pushes, 0);
    EXPECT_FALSE(f.m.alertFuel->active_self()) << "the offer comes once per mission";
    EXPECT_FALSE(f.m.fuelAudio->mute);
    f.tick();
    EXPECT_EQ(f.gm->fuel_index, -1);
    // The recorder receives one message per gauge entry within a single tick, hence 12 and not 1.
    EXPECT_EQ(f.pushes->pushes, kMarks);
    EXPECT_TRUE(f.m.fuelAudio->mute) << "the alarm stops when the tank is empty";
    f.tick();
    EXPECT_EQ(f.pushes->pushes, 2 * kMarks) << "and again on every tick after";
}

// Accepting differs from declining in that no countdown follows and end_fuel_once clears
// immediately, so the very next tick spends.
TEST(Fuel, TakingTheBonusRefillsAndNeverOffersAgain) {
    FuelWorld f;
    f.open_throttle();
    f.tick(10);
    ASSERT_TRUE(f.m.alertFuel->active_self());
    f.gm->Bonus_fuel();
    EXPECT_EQ(f.gm->fuel_index, 11);
    EXPECT_FALSE(f.m.alertFuel->active_self());
    EXPECT_FALSE(Game_Manager::end_fuel_once) << "play resumes at once";
    EXPECT_TRUE(f.m.fuelAudio->mute);
    EXPECT_EQ(f.m.sounds().count("PlayButtonSound"), 1u);

    // Eleven ticks take 11 to 0, passing the level where the first offer came without raising
    // another; the twelfth empties the tank and pushes.
    f.tick(11);
    EXPECT_EQ(f.gm->fuel_index, 0);
    EXPECT_FALSE(f.m.alertFuel->active_self());
    f.tick();
    EXPECT_EQ(f.pushes->pushes, kMarks);
}

TEST(Fuel, TheBackKeyDeclinesTheOfferWithoutPausingAndDoesNothingDuringTheCountdown) {
    FuelWorld f;
    f.open_throttle();
    f.tick(10);
    ASSERT_TRUE(f.m.alertFuel->active_self());

    // With the offer up, the back key has the same visible result as close_fuel_bonus(): the offer
    // closes and the countdown panel opens.
    f.m.back_key();
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FALSE(f.m.pauseDialogue->active_self());
    EXPECT_FALSE(f.m.alertFuel->active_self());
    EXPECT_TRUE(f.m.fuelCounter->active_self());

    // The second press comes while the countdown runs, and must neither open the pause dialog nor
    // hide the panel.
    f.m.back_key();
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FALSE(f.m.pauseDialogue->active_self());
    EXPECT_TRUE(f.m.fuelCounter->active_self());
}

TEST(Fuel, TicksChangeNothingOnceLandedOrWhileAResultOrPauseStands) {
    struct Case {
        const char* name;
        // The states are static flags, so lambdas without captures are enough and each converts to
        // a plain function pointer.
        void (*apply)();
    };
    const Case cases[] = {
        {"landed", [] { HeliController::islanded_Success = false; }},
        {"complete", [] { Game_Manager::isComplete = true; }},
        {"failed", [] { Game_Manager::isFailed = true; }},
        {"paused", [] { Game_Manager::isPause = true; }},
    };
    for (const Case& c : cases) {
        FuelWorld f;
        f.open_throttle();
        // Spending first takes the index to 8, so the check can tell a frozen gauge from one that
        // never started or was refilled.
        f.tick(3);
        c.apply();
        const float angle = f.needle_angle();
        f.tick(3);
        EXPECT_EQ(f.gm->fuel_index, 8) << c.name;
        // Compared exactly, since a tick that does nothing must not rewrite the needle at all.
        EXPECT_EQ(f.needle_angle(), angle) << c.name;
    }
}

// The required count is the larger of 11 and the starting fuel index: an index of 5 still needs 11
// entries, and 20 needs 20. The entries must also be distinct objects.
TEST(Fuel, TheSceneCheckWantsAnEntryForEveryIndexATickSees) {
    Registry r;
    register_mission(r);
    const ClassInfo* info = r.find("Game_Manager");
    ASSERT_NE(info, nullptr);
    // Owns the objects, while the cases hold raw pointers to them, so the pool has to outlive the
    // table.
    std::vector<std::unique_ptr<Object>> pool;
    auto distinct = [&](size_t n) {
        std::vector<Object*> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(pool.emplace_back(std::make_unique<Object>()).get());
        return out;
    };
    std::vector<Object*> twice = distinct(11);
    // Eleven entries satisfy the count, which leaves the repeated object as the only fuel problem
    // to report.
    twice[5] = twice[3];
    struct Case {
        int fuel_index;
        std::vector<Object*> entries;
        std::string problem;
    };
    const Case cases[] = {
        {11, distinct(11), ""},
        {11, distinct(2), "fuel: needs at least 11 entries (one per fuel step), has 2"},
        {5, distinct(10), "fuel: needs at least 11 entries (one per fuel step), has 10"},
        {20, distinct(11), "fuel: needs at least 20 entries (one per fuel step), has 11"},
        {20, distinct(20), ""},
        {11, twice, "fuel: entries 3 and 5 are the same object"},
    };
    for (const Case& c : cases) {
        Game_Manager g;
        g.fuel_index = c.fuel_index;
        for (Object* o : c.entries)
            g.fuel.emplace_back(o);
        std::string found;
        // A bare manager may fail checks on other fields too, so only messages that begin with
        // "fuel:" are kept. An empty result means the fuel list passed.
        for (auto& check : info->checks)
            if (std::string e = check(g); e.rfind("fuel:", 0) == 0) found = e;
        EXPECT_EQ(found, c.problem) << c.fuel_index << " / " << c.entries.size();
    }
}

TEST(BonusLife, GrantsTheLifeOfTheMissionsRowAndShowsTheLoadingOverlay) {
    struct Case {
        int level, added;
    };
    // Each row pairs a level with the life it grants on top of the 100 saved below; level 2 ends
    // at 10100, and level 1 adds nothing.
    const Case cases[] = {{1, 0}, {2, 10000}, {3, 10000}, {5, 30000}, {8, 70000}, {9, 90000}};
    for (const Case& c : cases) {
        MissionWorld m;
        m.prefs().set_int(profile::kLife, 100);
        m.prefs().set_int(profile::kLevelPlayed, 20);  // a replay: play starts
        Game_Manager& gm = m.build([&](Game_Manager& g) { g.current_Level = c.level; });
        m.step();
        gm.Bonus_health();
        // The test calls the grant itself, straight after the request, so no ad has to play.
        gm.bonus_health_granted();
        // The static index and the saved life must agree after the grant.
        EXPECT_EQ(Game_Manager::index, 100 + c.added) << c.level;
        EXPECT_EQ(m.prefs().get_int(profile::kLife), 100 + c.added) << c.level;
        EXPECT_TRUE(m.loading->active_self());
        EXPECT_EQ(gm.reloaded_scene(), 3) << "the loaded scene's index";
        EXPECT_EQ(m.sounds().count("PlayButtonSound"), 1u);
    }
}

TEST(BonusLife, AFirstEntryShortOfLifeShowsTheOffer) {
    // The two values sit on either side of the limit: 9999 brings the offer and holds play back,
    // while exactly 10000 is enough to start.
    for (int life : {9999, 10000}) {
        MissionWorld m;
        m.prefs().set_int(profile::kLife, life);
        m.prefs().set_int(profile::kLevelPlayed, 0);
        Object* offer = nullptr;
        Game_Manager& gm = m.build([&](Game_Manager& g) {
            offer = &m.w.make(*m.root, "LifeOffer");
            // Hidden beforehand, so finding it active can only mean the mission start showed it.
            offer->set_active(false);
            g.life_offer = offer;
        });
        m.step();
        EXPECT_EQ(gm.isPlaying, life >= 10000);
        EXPECT_EQ(offer->active_self(), life < 10000) << life;
    }
}

}  // namespace
}  // namespace td::testing
