// The airplane, HUD and joystick as a scene file wires them (tests/data/flight), loaded and
// validated through the registry like a mission scene.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/anim/AnimationClip.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UiSystem.h"
#include "tests/game/flight/FlightWorld.h"
#include "tests/support/TempFiles.h"

#include <nlohmann/json.hpp>

namespace td::testing {
namespace {

namespace fs = std::filesystem;

// An assets folder of the fixture's scenes and clips plus the game's sounds and textures.
struct FixtureAssets {
    TempDir dir{"td_flight"};
    FixtureAssets() {
        const fs::path data = fs::path(TD_TEST_DATA_DIR) / "flight";
        // Copies, not links: the assets refuse links that lead out of their folder.
        const auto all = fs::copy_options::recursive;
        fs::copy(data / "scenes", dir.path / "scenes", all);
        fs::copy(data / "clips", dir.path / "clips", all);
        fs::copy(fs::path(TD_ASSETS_DIR) / "sounds", dir.path / "sounds", all);
        fs::copy(fs::path(TD_ASSETS_DIR) / "textures", dir.path / "textures", all);
        fs::copy(fs::path(TD_ASSETS_DIR) / "resources.json", dir.path / "resources.json");
    }
};

// The folder comes first, so it is there before the runtime's assets point at it.
struct SceneWorld : FixtureAssets, TestWorld {
    Game_Manager manager;
    Input* input = nullptr;

    SceneWorld() : TestWorld(dir.path) {
        register_everything(registry);
        registry.reset_class_values();
        add_texture_loader(assets);
        add_clip_loader(assets);
        add_audio_loader(assets);
        input = &runtime.add_module(std::make_unique<Input>());
        runtime.add_module(std::make_unique<UiSystem>());
        runtime.add_module(std::make_unique<AnimSystem>());
        runtime.add_module(std::make_unique<Audio>(std::make_unique<RecordingAudioBackend>()));
        MissionView::current = MissionView{&manager, true, nullptr};
    }
    std::vector<std::string> load(const std::string& file) {
        BuiltScene built = build_scene_file(runtime, file);
        if (built.errors.empty()) runtime.add_roots(std::move(built.roots));
        return built.errors;
    }
    template <class T>
    T& get(const std::string& path) {
        Object* o = runtime.find_path(path);
        if (!o) throw std::runtime_error("no object " + path);
        T* c = o->get_component<T>();
        if (!c) throw std::runtime_error(path + " lacks the component");
        return *c;
    }
};

std::string joined(const std::vector<std::string>& v) {
    std::string all;
    for (auto& s : v)
        all += s + "\n";
    return all;
}

TEST(FlightScene, WiredAirplaneTakesOffTurnsWithTheStickAndHolds) {
    SceneWorld s;
    auto errors = s.load("scenes/Flight.json");
    ASSERT_TRUE(errors.empty()) << joined(errors);
    s.step();
    auto& heli = s.get<HeliController>("/Airplanes/Plane0");
    auto& image = s.get<ScreenImage>("/HUD/Joystick");
    EXPECT_NE(image.texture, nullptr) << "no touch: the handle texture is put back";
    EXPECT_EQ(s.log.game_lines().size(), 0u);

    s.get<Slider>("/HUD/Throttle").set_value(1);
    s.step(5 * 60);
    ASSERT_GT(heli.current_speed(), 0.6f);
    EXPECT_EQ(s.get<Text>("/HUD/Speed").text,
              std::to_string(int(std::lround(heli.current_speed() * 280 / 1.5f))));

    // A finger on the handle pushed half its travel to the right turns the airplane right.
    const Rect rest = image.pixelInset;
    const Vec2 centre = rest.center();
    s.input->press_finger(1, centre);
    s.step();
    s.input->move_finger(1, centre + Vec2{rest.width * 0.25f, 0});
    s.step();
    EXPECT_NEAR(Aircraft_Handle::position.x, 0.5f, 1e-4);
    const float heading = heli.attitude().y;
    s.step(120);
    EXPECT_GT(heli.attitude().y, heading + 1);
    s.input->release_finger(1);
    s.step();
    EXPECT_EQ(Aircraft_Handle::position, (Vec2{0, 0}));

    // The hold control through its pointer events.
    const Rect hold = *UiSystem::rect_of(*s.runtime.find_path("/HUD/Hold"));
    s.input->press_finger(2, hold.center());
    s.step(2);
    EXPECT_TRUE(plane_activator::instance->buttonHold);
    EXPECT_TRUE(s.runtime.find_path("/HUD/HoldOn")->active_self());
    EXPECT_EQ(heli.boost_factor(), 0);
    s.input->release_finger(2);
    s.step(2);
    EXPECT_FALSE(plane_activator::instance->buttonHold);
    EXPECT_FALSE(s.runtime.find_path("/HUD/HoldOn")->active_self());
}

TEST(FlightScene, JoystickSettingsAreCheckedWhenTheSceneLoads) {
    SceneWorld s;
    const std::string all = joined(s.load("scenes/BadStick.json"));
    EXPECT_NE(all.find("scenes/BadStick.json: /Stick: Aircraft_Handle.deadZone: each component "
                       "must be below 1"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("/NoImage: Aircraft_Handle.gui: the object has no ScreenImage"),
              std::string::npos)
        << all;
}

// The fixture's airplane scene with one component's fields changed, written beside it.
struct EditCase {
    const char* object;  // path of the object whose component is edited
    const char* cls;
    const char* field;
    const char* value;  // JSON text, written as it stands
    const char* problem;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.cls << "." << c.field << " = " << c.value;
}

class FlightSceneEdit : public ::testing::TestWithParam<EditCase> {};

// Finds the object at `path` (names from the root) in a scene file's object list.
Json* object_at(Json& list, std::string_view path) {
    const size_t slash = path.find('/', 1);
    const std::string first(
        path.substr(1, slash == std::string_view::npos ? path.npos : slash - 1));
    for (auto& o : list)
        if (o.value("name", "") == first) {
            if (slash == std::string_view::npos) return &o;
            return o.contains("children") ? object_at(o["children"], path.substr(slash)) : nullptr;
        }
    return nullptr;
}

TEST_P(FlightSceneEdit, IsRefusedWithFileObjectClassAndField) {
    const EditCase& c = GetParam();
    SceneWorld s;
    Json scene = Json::parse(slurp(fs::path(TD_TEST_DATA_DIR) / "flight/scenes/Flight.json"));
    Json* o = object_at(scene["objects"], c.object);
    ASSERT_NE(o, nullptr) << c.object;
    bool edited = false;
    for (auto& comp : (*o)["components"])
        if (comp["class"] == c.cls) {
            comp[c.field] = "@value@";
            edited = true;
        }
    ASSERT_TRUE(edited);
    std::string text = scene.dump(1);
    text.replace(text.find("\"@value@\""), 9, c.value);
    s.dir.write("edited/Flight.json", text);

    const std::string all = joined(s.load("edited/Flight.json"));
    const std::string want = std::string("edited/Flight.json: ") + c.object + ": " + c.cls + "." +
                             c.field + ": " + c.problem;
    EXPECT_NE(all.find(want), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(
    FlightScene, FlightSceneEdit,
    ::testing::Values(
        EditCase{"/Airplanes/Plane0", "HeliController", "speed", "0.5", "is run-time state"},
        EditCase{"/Airplanes/Plane0", "HeliController", "isPlane_Exspeed", "1",
                 "is run-time state"},
        EditCase{"/Airplanes/Plane0", "HeliController", "speedBoost", "1", "is run-time state"},
        EditCase{"/Airplanes/Plane0", "HeliController", "bend_yAxis", "120",
                 "must be within 0..90, is 120"},
        EditCase{"/Airplanes/Plane0", "HeliController", "shadow_height", "1e39",
                 "expected a finite number, got 1e+39, beyond the float range"},
        EditCase{"/HUD/Speed", "Text", "alignment", "\"Centre\"",
                 "the text \"Centre\" is not one of UpperLeft"}));

// A copy is made from the scene data alone: the run-time state stays with the original.
TEST(FlightScene, ACopyOfALiveObjectLeavesItsRunTimeStateBehind) {
    SceneWorld s;
    Object& original = s.make("Activator");
    original.add_component<plane_activator>().buttonHold = true;
    std::unique_ptr<Object> copy = clone_object(s.runtime, original);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->get_component<plane_activator>()->buttonHold);
    for (auto& l : s.log.lines())
        EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

// A number beyond even a double's range stops the file from being read at all.
TEST(FlightScene, ANumberBeyondEveryRangeRefusesTheFile) {
    SceneWorld s;
    std::string text = slurp(fs::path(TD_TEST_DATA_DIR) / "flight/scenes/Flight.json");
    const std::string plane = "\"class\": \"HeliController\",";
    text.replace(text.find(plane), plane.size(), plane + " \"shadow_height\": 1e400,");
    s.dir.write("edited/Flight.json", text);
    const std::string all = joined(s.load("edited/Flight.json"));
    EXPECT_NE(all.find("edited/Flight.json"), std::string::npos) << all;
    EXPECT_NE(all.find("number out of range"), std::string::npos) << all;
}

}  // namespace
}  // namespace td::testing
