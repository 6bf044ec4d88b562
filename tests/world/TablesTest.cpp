// The generator writes the menu's level panel and store from the same tables as the catalogue:
// in the shipped world and in one grown to ten missions and five airplanes (tests/world/
// grow_world.py, a maintainer's table entries), the panel has a button, a text and a briefing
// per mission, three to a page, and the store a price and a description per airplane, each
// the catalogue's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/state/Catalogue.h"
#include "platform/core/JsonFile.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Compares a world's generated JSON with its catalogue, entry by entry. Both tests go through
// expect_menu_matches_catalogue, one on the shipped assets and one on a world that a Python script
// first writes to a temporary directory. There the menu scene is loaded once, find walks its
// object tree by path, component picks a component by class, and text_of joins the two for labels.
// The pointers they return lead into the loaded JSON, which must outlive them.
Json read(const fs::path& file) {
    Json j;
    std::string e = read_json_file(file, j);
    EXPECT_EQ(e, "");
    return j;
}

// The object at "/A/B/C" of a scene file, or null.
const Json* find(const Json& scene, const std::string& path) {
    const Json* list = &scene["objects"];
    const Json* found = nullptr;
    // Starts behind the leading slash. For "/Canvas/Store" the first round takes characters 1 to
    // 6, the second 8 to 12, and at = 14 then exceeds the length of 13 and ends the walk.
    size_t at = 1;
    while (at <= path.size()) {
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string name = path.substr(at, end - at);
        found = nullptr;
        // The search does not stop at a match, so among siblings of the same name the last one
        // wins.
        for (const Json& o : *list)
            if (o.value("name", "") == name) found = &o;
        if (!found) return nullptr;
        // Static, because list keeps its address into the next round; a path that goes on below a
        // leaf finds nothing in it and returns null.
        static const Json none = Json::array();
        list = found->contains("children") ? &(*found)["children"] : &none;
        at = end + 1;
    }
    return found;
}

// Accepts a null object, so the result of find can be passed straight in; the first component of
// the class is returned.
const Json* component(const Json* o, const std::string& cls) {
    if (o && o->contains("components"))
        for (const Json& c : (*o)["components"])
            if (c["class"] == cls) return &c;
    return nullptr;
}

// A missing text comes back as a marker holding the path, so the caller's comparison fails with
// the place in its message.
std::string text_of(const Json& scene, const std::string& path) {
    const Json* t = component(find(scene, path), "Text");
    return t ? (*t)["text"].get<std::string>() : "<no text at " + path + ">";
}

// The menu of the world in `assets` against the catalogue beside it.
void expect_menu_matches_catalogue(const fs::path& assets) {
    // A failed ASSERT leaves only this function, and the calling test carries on after it.
    Catalogue c;
    std::string error;
    ASSERT_TRUE(Catalogue::read((assets / "missions.json").string(), c, &error)) << error;
    const Json menu = read(assets / "scenes" / "Menu.json");

    const Json* store = component(find(menu, "/StoreManager"), "Store_Manager");
    ASSERT_NE(store, nullptr);
    // Sizes are asserted before the loop because indexing a const JSON array past its end is not
    // checked.
    ASSERT_EQ((*store)["prices_Val"].size(), size_t(c.airplane_count()));
    ASSERT_EQ((*store)["plane_specifications"].size(), size_t(c.airplane_count()));
    ASSERT_EQ((*store)["players"].size(), size_t(c.airplane_count()));
    for (int i = 0; i < c.airplane_count(); ++i) {
        SCOPED_TRACE("airplane " + std::to_string(i));
        const AirplaneEntry& a = *c.airplane(i);
        EXPECT_EQ((*store)["prices_Val"][i], a.price);
        // The store holds the scene path of each airplane's specification panel, and the labels
        // are looked up below it.
        const std::string spec = (*store)["plane_specifications"][i];
        EXPECT_EQ(text_of(menu, spec + "/Description"), a.description);
        std::string upper = a.name;
        // The menu shows names in capitals. The cast is needed because toupper is undefined for
        // negative char values.
        for (char& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(text_of(menu, spec + "/Name"), upper);
        EXPECT_NE(find(menu, "/Canvas/Store/PlaneButtons/Plane" + std::to_string(i)), nullptr);
        EXPECT_NE(find(menu, "/Stage/Turntable/Plane" + std::to_string(i)), nullptr);
    }

    const Json* panel = component(find(menu, "/Main_Menu"), "Menu_Manager");
    ASSERT_NE(panel, nullptr);
    const size_t n = size_t(c.mission_count());
    EXPECT_EQ((*panel)["levels_buttons"].size(), n);
    EXPECT_EQ((*panel)["levels_disable_buttons"].size(), n);
    EXPECT_EQ((*panel)["mission"].size(), n);
    ASSERT_EQ((*panel)["all_objective_text"].size(), n);
    // Rounds up to whole pages of three: 9 missions give 3 pages, 10 give 4.
    const int pages = (c.mission_count() + 2) / 3;
    // Levels count from 1, while the JSON arrays and the airplanes count from 0.
    for (int level = 1; level <= c.mission_count(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const MissionEntry& m = *c.mission(level);
        EXPECT_EQ((*panel)["all_objective_text"][level - 1], m.briefing);
        // Levels 1 to 3 fall on Page1, and level 4 gives 3 / 3 + 1 = Page2.
        const std::string page =
            "/Canvas/Levels/Carousel/Content/Page" + std::to_string((level - 1) / 3 + 1);
        const std::string button = page + "/Level" + std::to_string(level);
        ASSERT_NE(find(menu, button), nullptr);
        std::string title = m.title;
        for (char& ch : title)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(text_of(menu, button + "/Title"), title);
        const Json* b = component(find(menu, button), "Button");
        ASSERT_NE(b, nullptr);
        ASSERT_EQ((*b)["onClick"].size(), 1u);
        EXPECT_EQ((*b)["onClick"][0]["op"], "level" + std::to_string(level) + "_Button");
        // A negative lock_overlay means the mission has no overlay. The index counts from 0 and
        // the names from 1, so 0 belongs to locked_level1 and LockedLevel1.
        if (m.lock_overlay >= 0) {
            const std::string field = "locked_level" + std::to_string(m.lock_overlay + 1);
            ASSERT_TRUE(panel->contains(field)) << field;
            const std::string lock = page + "/LockedLevel" + std::to_string(m.lock_overlay + 1);
            EXPECT_EQ((*panel)[field], lock) << "the overlay stands on its level's page";
            EXPECT_NE(find(menu, lock), nullptr) << lock;
        }
    }
    const Json* snap = component(find(menu, "/Canvas/Levels/Carousel"), "ScrollRectSnap");
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ((*snap)["screens"], pages);
    EXPECT_EQ((*snap)["items"].size(), size_t(pages));
    // One page past the last must be absent, which catches a leftover page: with 10 missions,
    // Page5.
    EXPECT_EQ(find(menu, "/Canvas/Levels/Carousel/Content/Page" + std::to_string(pages + 1)),
              nullptr);

    std::vector<std::string> list;
    const Json scenes = read(assets / "scenes" / "scenes.json");
    for (const Json& s : scenes["scenes"])
        list.push_back(s.get<std::string>());
    const std::vector<std::string> problems = c.check_scenes(list, "missions.json");
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    for (const MissionEntry& m : c.missions)
        EXPECT_TRUE(fs::is_regular_file(assets / "scenes" / (m.scene + ".json"))) << m.scene;
}

TEST(WorldTables, TheShippedMenuShowsTheCataloguesMissionsAndAirplanes) {
    expect_menu_matches_catalogue(TD_ASSETS_DIR);
}

TEST(WorldTables, ATenthMissionAndAFifthAirplaneAreTableEntriesOnly) {
    TempDir out("td-grown-world");
    const fs::path script = fs::path(TD_TEST_DATA_DIR).parent_path() / "world" / "grow_world.py";
    // The script's output and errors go to a log in the same directory, which the assertion below
    // prints if the script fails.
    const std::string cmd = "python3 '" + script.string() + "' 10 5 --out '" + out.path.string() +
                            "' > '" + (out.path / "log.txt").string() + "' 2>&1";
    ASSERT_EQ(run_tool(cmd), 0) << slurp(out.path / "log.txt");
    Catalogue c;
    std::string error;
    ASSERT_TRUE(Catalogue::read((out.path / "missions.json").string(), c, &error)) << error;
    // The counts show that the world really grew; the comparison at the end would also pass on a
    // smaller world that agrees with itself.
    EXPECT_EQ(c.mission_count(), 10);
    EXPECT_EQ(c.airplane_count(), 5);
    // Index 4 is the fifth airplane, and its model path is relative to the world's directory.
    EXPECT_TRUE(fs::is_regular_file(out.path / c.airplane(4)->model));
    expect_menu_matches_catalogue(out.path);
}

}  // namespace
}  // namespace td
