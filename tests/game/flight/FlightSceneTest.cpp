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

namespace td::testing {
namespace {

namespace fs = std::filesystem;

// An assets folder of the fixture's scenes and clips plus the game's sounds and textures.
struct FixtureAssets {
    TempDir dir{"td_flight"};
    FixtureAssets() {
        const fs::path data = fs::path(TD_TEST_DATA_DIR) / "flight";
        fs::create_directory_symlink(data / "scenes", dir.path / "scenes");
        fs::create_directory_symlink(data / "clips", dir.path / "clips");
        fs::create_directory_symlink(fs::path(TD_ASSETS_DIR) / "sounds", dir.path / "sounds");
        fs::create_directory_symlink(fs::path(TD_ASSETS_DIR) / "textures", dir.path / "textures");
        fs::create_symlink(fs::path(TD_ASSETS_DIR) / "resources.json", dir.path / "resources.json");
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
        manager.isPlaying = true;
        Game_Manager::instance = &manager;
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
    EXPECT_EQ(heli.speedBoost, 0);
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

}  // namespace
}  // namespace td::testing
