// The catalogue of missions and airplanes: the shipped file holds the game's values, a file
// round-trips through the reader, a broken file is refused with every problem named by file,
// entry and field, and the checks against an assets folder find missing models and scenes.
#include "game/state/Catalogue.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Assets.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

using testing::catalogue_json;
using testing::CatalogueAssets;
using testing::extend_catalogue;
using testing::make_catalogue;
using testing::shipped_catalogue;
using Json = nlohmann::ordered_json;

// Missions are looked up by a number that starts at 1 or by scene name, airplanes by an index that
// starts at 0. Every lookup hands back a pointer, so the tests can check a miss against null.
TEST(ShippedCatalogue, HoldsTheGamesValues) {
    const Catalogue c = shipped_catalogue();
    // Missions may grow past nine, but the airplane count has to match exactly, because the loop
    // below indexes a four-entry price table by it. Both are ASSERTs so that a short catalogue
    // ends the test before a null entry is dereferenced.
    ASSERT_GE(c.mission_count(), 9);
    ASSERT_EQ(c.airplane_count(), 4);
    EXPECT_EQ(c.mission(1)->scene, "Level1");
    EXPECT_EQ(c.mission(1)->price, 10000);
    EXPECT_EQ(c.mission(1)->current_Level, 2);
    EXPECT_EQ(c.mission("Level3")->missionTime, 90);
    EXPECT_TRUE(c.mission("Level4")->seagull_intro);
    EXPECT_TRUE(c.mission("Level4")->air_start);
    EXPECT_EQ(c.mission("Level7")->entries_to_land, 5);
    const MissionEntry* last = c.mission("Level9");
    ASSERT_NE(last, nullptr);
    // Pointers are compared, not fields: lookup by name and lookup by number must reach the same
    // stored entry.
    EXPECT_EQ(last, c.mission(9));
    // The two prices are separate values, and this mission is where a mix-up would show: 110000
    // against 90000.
    EXPECT_EQ(last->price, 110000);
    EXPECT_EQ(last->life_price, 90000);
    EXPECT_FALSE(last->area);
    EXPECT_TRUE(c.mission("Level1")->area);
    // Misses give null: a scene that is no mission, the number 0 just below the range, and the
    // number just past the last mission.
    EXPECT_EQ(c.mission("Menu"), nullptr);
    EXPECT_EQ(c.mission(0), nullptr);
    EXPECT_EQ(c.mission(c.mission_count() + 1), nullptr);

    const int prices[] = {0, 20000, 40000, 80000};
    for (int i = 0; i < c.airplane_count(); ++i)
        EXPECT_EQ(c.airplane(i)->price, prices[i]) << "airplane " << i;
    EXPECT_FALSE(c.airplane(0)->retractable_gear);
    EXPECT_TRUE(c.airplane(3)->retractable_gear);
    EXPECT_TRUE(c.airplane(3)->fast);
    // With indices from 0, the count itself is the first index out of range; for four airplanes
    // that is 4.
    EXPECT_EQ(c.airplane(c.airplane_count()), nullptr);
}

TEST(ShippedCatalogue, AgreesWithTheShippedFolder) {
    Assets assets(TD_ASSETS_DIR);
    // The second argument is only the name put in front of each problem; the folder being checked
    // comes from the Assets object.
    const std::vector<std::string> problems = shipped_catalogue().check(assets, "missions.json");
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only if the list has an entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// Every field written and read back: a field read into the wrong member or under the wrong
// name shows here. Values differ from the defaults and from each other.
TEST(CatalogueFile, EveryFieldReadsBackAsWritten) {
    Catalogue c = make_catalogue(10, 5);
    // Index 6 is mission number 7, since the vector counts from 0 while mission() counts from 1.
    MissionEntry& m = c.missions[6];
    // 75.5 has an exact binary form, so the plain equality check after the trip through text does
    // not depend on rounding.
    m.missionTime = 75.5f;
    m.seagull_intro = m.air_start = m.engine_at_start = m.always_open = m.continues = true;
    m.area = false;
    m.entries_to_land = 4;
    // An overlay may belong to one mission only, so this value must differ from any other
    // mission's, or the reader would refuse the file and the test would stop at the read.
    m.lock_overlay = 2;
    c.airplanes[4].retractable_gear = c.airplanes[4].fast = true;
    TempDir dir;
    const auto file = dir.write("missions.json", catalogue_json(c).dump());

    Catalogue back;
    std::string error;
    ASSERT_TRUE(Catalogue::read(file.string(), back, &error)) << error;
    // The counts are asserted before the loops because a missing entry would come back as null and
    // be dereferenced there.
    ASSERT_EQ(back.mission_count(), 10);
    ASSERT_EQ(back.airplane_count(), 5);
    for (int n = 1; n <= 10; ++n) {
        const MissionEntry &a = *c.mission(n), &b = *back.mission(n);
        // Adds the scene name to any failure in this pass, as the field checks alone would not
        // tell which mission differed.
        SCOPED_TRACE(a.scene);
        EXPECT_EQ(b.scene, a.scene);
        EXPECT_EQ(b.title, a.title);
        EXPECT_EQ(b.briefing, a.briefing);
        EXPECT_EQ(b.price, a.price);
        EXPECT_EQ(b.life_price, a.life_price);
        EXPECT_EQ(b.current_Level, a.current_Level);
        EXPECT_EQ(b.missionTime, a.missionTime);
        EXPECT_EQ(b.seagull_intro, a.seagull_intro);
        EXPECT_EQ(b.air_start, a.air_start);
        EXPECT_EQ(b.area, a.area);
        EXPECT_EQ(b.engine_at_start, a.engine_at_start);
        EXPECT_EQ(b.entries_to_land, a.entries_to_land);
        EXPECT_EQ(b.always_open, a.always_open);
        EXPECT_EQ(b.lock_overlay, a.lock_overlay);
        EXPECT_EQ(b.continues, a.continues);
    }
    for (int i = 0; i < 5; ++i) {
        const AirplaneEntry &a = *c.airplane(i), &b = *back.airplane(i);
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.model, a.model);
        EXPECT_EQ(b.price, a.price);
        EXPECT_EQ(b.description, a.description);
        EXPECT_EQ(b.retractable_gear, a.retractable_gear);
        EXPECT_EQ(b.fast, a.fast);
    }
}

// A broken catalogue: what is changed in a good file with two missions and two airplanes, and
// the problems the reader must name (after "<file>: "), one a line.
struct Broken {
    const char* what;
    // Edits the parsed JSON in place, before it is written out. Working on JSON rather than on a
    // Catalogue allows faults that the struct cannot hold, such as text for a price or an unknown
    // key.
    std::function<void(Json&)> change;
    // Order counts: the list is compared whole with what the reader reports.
    std::vector<std::string> problems;
};

// Each case damages its own fresh copy of a good file, reads it, and compares the complete problem
// list. When adding a case, list every problem the change causes, not just the intended one; a
// renamed key, for instance, gives two.
TEST(CatalogueFile, RefusesABrokenFileNamingEntryAndField) {
    const std::vector<Broken> cases = {
        {"a price with a fraction",
         [](Json& j) { j["missions"][1]["price"] = 10000.5; },
         {"missions[1]: price: must be a whole number"}},
        {"a price as text",
         [](Json& j) { j["airplanes"][1]["price"] = "20000"; },
         {"airplanes[1]: price: must be a whole number"}},
        {"a price past any int",
         [](Json& j) { j["missions"][0]["price"] = 10000000000LL; },
         {"missions[0]: price: is too large"}},
        {"negative prices",
         [](Json& j) {
             // One fault in each list: the reader must carry on after the first and report
             // missions before airplanes.
             j["missions"][0]["life_price"] = -1;
             j["airplanes"][1]["price"] = -20000;
         },
         {"missions[0]: life_price: must not be below 0",
          "airplanes[1]: price: must not be below 0"}},
        {"a reward row of 0",
         [](Json& j) { j["missions"][1]["current_Level"] = 0; },
         {"missions[1]: current_Level: must be 1 or more"}},
        {"a lock overlay below -1",
         [](Json& j) { j["missions"][0]["lock_overlay"] = -2; },
         {"missions[0]: lock_overlay: must be -1 (none) or an overlay from 0"}},
        {"one lock overlay for two missions",
         [](Json& j) {
             // Both missions claim overlay 0. The problem is put on the later entry and points
             // back to the earlier one, so only missions[1] is named.
             j["missions"][0]["lock_overlay"] = 0;
             j["missions"][1]["lock_overlay"] = 0;
         },
         {"missions[1]: lock_overlay: 0 is cleared by missions[0] already"}},
        {"a scene twice",
         [](Json& j) { j["missions"][1]["scene"] = "Level1"; },
         {"missions[1]: scene: 'Level1' is listed twice (also missions[0])"}},
        {"a scene that climbs out of scenes/",
         [](Json& j) { j["missions"][0]["scene"] = "../x"; },
         {"missions[0]: scene: must be a scene's plain name, not '../x'"}},
        {"a model outside assets/",
         [](Json& j) { j["airplanes"][0]["model"] = "/etc/passwd"; },
         {"airplanes[0]: model: must be a path inside assets/, not '/etc/passwd'"}},
        {"an unknown gear",
         [](Json& j) { j["airplanes"][0]["gear"] = "folding"; },
         {"airplanes[0]: gear: must be \"fixed\" or \"retractable\", not \"folding\""}},
        {"a misspelt key",
         [](Json& j) {
             // The value is copied under the wrong name before the right key is erased, so the
             // entry lacks 'price' and also has a stranger one letter away from it. Within an
             // entry the missing key is reported ahead of the unknown one.
             j["missions"][1]["prise"] = j["missions"][1]["price"];
             j["missions"][1].erase("price");
         },
         {"missions[1]: price: is missing",
          "missions[1]: unknown key 'prise' (did you mean 'price'?)"}},
        {"a key two edits off",
         [](Json& j) { j["airplanes"][0]["fasts"] = true; },
         {"airplanes[0]: unknown key 'fasts' (did you mean 'fast'?)"}},
        {"a key far from any",
         [](Json& j) { j["airplanes"][1]["colour"] = "red"; },
         {"airplanes[1]: unknown key 'colour'"}},
        {"tuning that is no object",
         [](Json& j) { j["missions"][0]["tuning"] = 3; },
         {"missions[0]: tuning: must be an object"}},
        {"an entry that is no object",
         [](Json& j) { j["airplanes"][1] = "Jet"; },
         {"airplanes[1]: must be an object"}},
        {"a misspelt list",
         [](Json& j) {
             // The same renaming at the top level, where the order is the other way round: the
             // unknown key comes first, then the missing list.
             j["mission"] = j["missions"];
             j.erase("missions");
         },
         {"unknown key 'mission' (did you mean 'missions'?)",
          "missions: must be a list of at least one mission"}},
        {"no airplanes",
         [](Json& j) { j["airplanes"] = Json::array(); },
         {"airplanes: must be a list of at least one airplane"}},
    };
    TempDir dir;
    for (const Broken& b : cases) {
        SCOPED_TRACE(b.what);
        // Built anew for each case, so that one case's damage cannot leak into the next; the file
        // of the same name is written again as well.
        Json j = catalogue_json(make_catalogue(2, 2));
        b.change(j);
        const std::string file = dir.write("missions.json", j.dump()).string();
        std::vector<std::string> expected;
        // The table leaves out the path because the temporary folder is known only at run time.
        for (const std::string& p : b.problems)
            expected.push_back(file + ": " + p);

        // Starts with one mission while the good file has two, so a count still at 1 afterwards
        // shows that nothing of the refused file was stored.
        Catalogue out = make_catalogue(1, 1);
        std::vector<std::string> problems;
        EXPECT_FALSE(Catalogue::read(file, out, problems));
        // A whole-vector comparison: an extra, missing or reordered problem fails, not only a
        // wrong text.
        EXPECT_EQ(problems, expected);
        EXPECT_EQ(out.mission_count(), 1) << "a refused file leaves the catalogue as it was";
    }
}

TEST(CatalogueFile, AFileThatCannotBeParsedIsNamedWithItsPlace) {
    TempDir dir;
    Catalogue out;
    std::string error;
    const std::string missing = (dir.path / "missions.json").string();
    EXPECT_FALSE(Catalogue::read(missing, out, &error));
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // check. The rest of the message is left open.
    EXPECT_EQ(error.rfind(missing + ":", 0), 0u) << error;

    // The line break puts the missing value on the second line, which is why the error must go on
    // with "2:" after the file name.
    const std::string bad = dir.write("bad.json", "{\"missions\": [\n  {\"scene\": }]}").string();
    EXPECT_FALSE(Catalogue::read(bad, out, &error));
    EXPECT_EQ(error.rfind(bad + ": 2:", 0), 0u) << error;
}

// Uses the overload that takes one string instead of a list. Problems are joined by a line break
// with none at the end, and each line repeats the file name.
TEST(CatalogueFile, TheOneTextErrorHoldsEveryProblemALine) {
    TempDir dir;
    Json j = catalogue_json(make_catalogue(2, 2));
    j["missions"][0]["price"] = -1;
    j["airplanes"][1]["gear"] = "none";
    const std::string file = dir.write("missions.json", j.dump()).string();
    Catalogue out;
    std::string error;
    EXPECT_FALSE(Catalogue::read(file, out, &error));
    EXPECT_EQ(error,
              file + ": missions[0]: price: must not be below 0\n" + file +
                  ": airplanes[1]: gear: must be \"fixed\" or \"retractable\", not \"none\"");
}

TEST(CatalogueAgainstAssets, NamesAModelThatIsNoFileAndASceneNotListed) {
    Assets assets(TD_ASSETS_DIR);
    Catalogue c = extend_catalogue(shipped_catalogue(), 10, 5);
    // This path is refused for leaving assets/, whether or not such a file exists. The added
    // airplanes[4] has a well-formed path but no file, so the two entries give two different
    // messages.
    c.airplanes[1].model = "../missions.json";

    const std::vector<std::string> models = c.check_models(assets, "missions.json");
    // Asserted because both elements are indexed below; it also shows that the other three
    // airplanes' models raise no problem.
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(
        models[0],
        "missions.json: airplanes[1]: model: '../missions.json' is not a path inside assets/");
    // Only the beginning is compared, since the message continues after "is no file in " with text
    // this test does not fix.
    EXPECT_EQ(models[1].rfind("missions.json: airplanes[4]: model: "
                              "'prefabs/models/Plane4.json' is no file in ",
                              0),
              0u)
        << models[1];

    // Splash and Menu are no missions, yet they must cause no problem: the check asks whether each
    // mission's scene is listed, not the reverse. Levels 1 to 9 are listed, leaving only Level10,
    // at index 9, to be reported.
    std::vector<std::string> list = {"Splash", "Menu"};
    for (int n = 1; n <= 9; ++n)
        list.push_back("Level" + std::to_string(n));
    EXPECT_EQ(c.check_scenes(list, "missions.json"),
              std::vector<std::string>{
                  "missions.json: missions[9]: scene: 'Level10' is not in scenes/scenes.json"});
}

TEST(CatalogueAgainstAssets, AFixtureFolderWithTenMissionsAndFiveAirplanesPassesTheChecks) {
    // Counted before anything is extended, to compare with a fresh reading at the end.
    const int shipped = shipped_catalogue().mission_count();
    const Catalogue c = extend_catalogue(shipped_catalogue(), 10, 5);
    CatalogueAssets folder(c);
    Catalogue back;
    std::string error;
    // Reads the folder's own file rather than using c directly, so writing, reading and checking
    // are all covered.
    ASSERT_TRUE(Catalogue::read(folder.catalogue_file().string(), back, &error)) << error;
    EXPECT_EQ(back.mission_count(), 10);
    EXPECT_EQ(back.airplane_count(), 5);
    EXPECT_EQ(back.mission(10)->scene, "Level10");
    Assets assets(folder.path());
    // An extension of the same size fails against the shipped folder in the test above; here the
    // fixture folder must supply what the added mission and airplane need.
    const std::vector<std::string> problems = back.check(assets, "missions.json");
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The copy is the folder's own: the shipped catalogue is untouched.
    EXPECT_EQ(shipped_catalogue().mission_count(), shipped);
}

}  // namespace
}  // namespace td
