// Scripts driving the UI through real touches.
#include <gtest/gtest.h>

#include "platform/input/Script.h"
#include "platform/ui/ScriptPlayer.h"
#include "tests/platform/ui/UiWorld.h"

namespace td::testing {
namespace {

// A parse failure is reported but does not stop the test: the script is returned either way, so
// later expectations still run against whatever was parsed.
Script parse(const char* text) {
    ScriptParse p = parse_script(text, "test.json");
    EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.errors.front());
    return p.script;
}

// Runs frames as the headless program does: the player first, then the frame.
void play(UiWorld& w, ScriptPlayer& player, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Time comes from the runtime's own frame count, not from i, so a second play() carries on
        // along the script's timeline instead of restarting it.
        player.update(double(w.runtime.time().frame) / 60.0);
        w.step();
    }
}

TEST(ScriptPlayer, TapsByPathReachTheHandlerAndMissingPathsAreSkipped) {
    UiWorld w;
    // Each button passes its own number, so the handler's hits tell which one was pressed: 4 for
    // Play, 5 for Store.
    w.button(*w.canvas, "Play", {500, 300, 200, 100}, 4);
    Object& hidden = w.make(*w.canvas, "Menu");
    w.button(hidden, "Store", {0, 0, 100, 100}, 5);
    hidden.set_active(false);
    double moved = 0;
    ScriptPlayer player(
        parse(R"({"events": [
        {"at": 0.1, "tap": "/Canvas/Nothing"},
        {"at": 0.2, "tap": "/Canvas/Menu/Store"},
        {"at": 0.3, "tap": "/Canvas/Play"},
        {"at": 0.4, "advance_clock": 360}]})"),
        w.runtime, *w.input, [&](double s) { moved += s; }, "test.json");
    // 40 frames are about 0.67 s, past the last event at 0.4 s with room for the tap to be
    // released.
    play(w, player, 40);
    EXPECT_EQ(w.handler->hits, std::vector<int>{4});  // the hidden control is not pressed
    EXPECT_TRUE(w.log.contains("test.json: events[0] (tap): no object at '/Canvas/Nothing'"))
        << "log lacks the skipped event";
    // Only the path that names no object counts as an error; the tap on the inactive Store adds
    // none.
    EXPECT_EQ(player.error_count(), 1);
    EXPECT_EQ(moved, 360.0);
    EXPECT_TRUE(player.finished());
}

TEST(ScriptPlayer, SlidesHoldsAndKeys) {
    UiWorld w;
    Object& t = w.widget(*w.canvas, "Throttle", {100, 100, 300, 30});
    auto& s = t.add_component<Slider>();
    s.value = 0.2f;
    Object& h = w.widget(*w.canvas, "Hold", {600, 100, 100, 100});
    auto& pe = h.add_component<PointerEvents>();
    // Down records 1 and up records 0, so the order of hits shows which half of the hold has
    // happened.
    pe.onPointerDown.push_back({w.logic, "Handler", "hit", Arg(1)});
    pe.onPointerUp.push_back({w.logic, "Handler", "hit", Arg(0)});
    ScriptPlayer player(parse(R"({"events": [
        {"at": 0.0, "slide": "/Canvas/Throttle", "to": 1.0},
        {"at": 0.5, "hold": "/Canvas/Hold", "for": 0.5},
        {"at": 0.5, "key": "Escape"}]})"),
                        w.runtime, *w.input);
    play(w, player, 5);
    EXPECT_FLOAT_EQ(s.value, 1.0f);

    play(w, player, 27);  // to 0.53 s: the hold is down, the key was pressed and let go
    EXPECT_EQ(w.handler->hits, std::vector<int>{1});
    EXPECT_FALSE(w.input->key("Escape"));
    // The hold ends at 0.5 + 0.5 = 1.0 s; 72 frames in all reach 1.2 s.
    play(w, player, 40);
    EXPECT_EQ(w.handler->hits, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace td::testing
