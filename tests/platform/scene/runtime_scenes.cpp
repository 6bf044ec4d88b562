// Scene files through the runtime: loading, what survives a load, validation messages,
// prefab instances and copies. Fixtures: tests/data/assets.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/scene/Scenes.h"
#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Gives the scene files a component with one value per instance and one shared by the whole class.
// As loads is static, it outlives any SceneWorld in the same process, so a test that relies on it
// sets it first.
class Counter : public Behaviour {
public:
    int value = 0;
    static inline int loads = 0;  // a class-wide value
    static void describe(ClassBuilder<Counter>& c) {
        c.field("value", &Counter::value);
        // Registered apart from the fields because it belongs to no instance. A test sets it to 3,
        // loads another scene and still expects 3.
        c.class_value("loads", &Counter::loads, 0);
    }
};

// Holds one of each kind of link that a scene file can fill: an object, a component, a list of
// objects, and a plain number beside them. It has no field called count, and the "many" case below
// relies on that.
class Holder : public Behaviour {
public:
    Ref<Object> target;
    Ref<Counter> counter;
    std::vector<Ref<Object>> list;
    float speed = 1;
    static void describe(ClassBuilder<Holder>& c) {
        // Because of required(), a scene that leaves target empty gets the error "required
        // reference is not set", so a Holder in a scene that should load needs a target.
        c.field("target", &Holder::target).required();
        c.field("counter", &Holder::counter);
        c.field("list", &Holder::list);
        c.field("speed", &Holder::speed);
    }
};

// Asks for a scene in frame() and notes which scene late_frame() still sees.
class Loader : public Behaviour {
public:
    std::string next;
    static inline std::string scene_seen_late;
    static void describe(ClassBuilder<Loader>&) {}
    void frame() override {
        // The request only takes effect after late_frame() has run, which is why scene_seen_late
        // still gets the old name. The empty check lets a Loader without a next scene sit in a
        // scene and do nothing.
        if (!next.empty()) runtime().request_scene({next});
    }
    void late_frame() override { scene_seen_late = runtime().scene_name; }
};

// A runtime on the test assets with the scene list installed. The three classes are registered
// under the names the scene files use, so this has to happen before the first load; an
// unregistered name is reported as "unknown class".
struct SceneWorld : testing::TestWorld {
    SceneWorld() : TestWorld(std::filesystem::path(TD_TEST_DATA_DIR) / "assets") {
        registry.add<Counter>("Counter");
        registry.add<Holder>("Holder");
        registry.add<Loader>("Loader");
        auto list = std::make_shared<SceneList>();
        std::vector<std::string> errors;
        // EXPECT and not ASSERT, since a fatal assertion returns from its function with a value
        // and does not compile in a constructor.
        EXPECT_TRUE(load_scene_list(assets, *list, errors));
        install_scenes(runtime, list);
    }
    // Loads at once instead of at the end of a frame, and returns false when the scene did not
    // start.
    bool load(const std::string& name) { return runtime.load_scene_now({name}); }
    template <class T>
    T& get(const std::string& path) {
        // Throws on a wrong path or a missing component, so the test fails with the path in the
        // message instead of following a null pointer. The result is a plain reference; to watch
        // an object across a load, the tests keep a Ref<Object>, which turns false once the object
        // is gone.
        Object* o = runtime.find_path(path);
        if (!o) throw std::runtime_error("no object at " + path);
        T* c = o->get_component<T>();
        if (!c) throw std::runtime_error("no such component at " + path);
        return *c;
    }
    // Collects the errors of the world's whole life so far, in log order. A check at the end of a
    // test therefore covers its earlier loads too.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& l : log.lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }
};

// ---- loading -------------------------------------------------------------------------------

TEST(Scenes, LoadAtTheEndOfTheFrameKeepsClassValuesAndSurvivorsOnly) {
    SceneWorld w;
    ASSERT_TRUE(w.load("First")) << ::testing::PrintToString(w.errors());
    EXPECT_EQ(w.runtime.scene_name, "First");
    EXPECT_EQ(w.runtime.scene_index, 0);
    // Taken before the load so that the same three objects can be told apart afterwards: /Stay and
    // /Go/Lift survive, /Go does not.
    Ref<Object> stay(w.runtime.find_path("/Stay"));
    Ref<Object> go(w.runtime.find_path("/Go"));
    Ref<Object> lift(w.runtime.find_path("/Go/Lift"));
    ASSERT_TRUE(stay && go && lift);
    EXPECT_EQ(w.get<Holder>("/Go").list.at(0).get(), lift.get()) << "relative to the holder";
    w.runtime.step(1.0f / 60);

    Counter::loads = 3;
    w.get<Loader>("/Go").next = "Second";
    // This one step does it all: frame() asks for Second, late_frame() notes First, and then the
    // load happens.
    w.runtime.step(1.0f / 60);
    EXPECT_EQ(Loader::scene_seen_late, "First") << "the old scene finishes its frame";
    EXPECT_EQ(w.runtime.scene_name, "Second");
    EXPECT_EQ(w.runtime.scene_index, 1);
    EXPECT_EQ(Counter::loads, 3);
    EXPECT_FALSE(go);
    EXPECT_EQ(w.runtime.find_path("/Stay"), stay.get());
    EXPECT_EQ(w.get<Counter>("/Stay").value, 7);
    // A marked child survives as a root, where it was in the world.
    ASSERT_TRUE(lift);
    EXPECT_EQ(lift->parent(), nullptr);
    // Lift was a child of /Go, so its position must be carried over in world terms when the parent
    // goes.
    EXPECT_EQ(lift->position(), (Vec3{5, 1, 0}));
    EXPECT_NE(w.runtime.find_path("/Arrival/Gate"), nullptr);
    EXPECT_EQ(w.runtime.roots().size(), 3u);  // Stay, Lift, Arrival

    // A scene outside the list has no index; its references reach the survivors.
    ASSERT_TRUE(w.load("chained/Reunion")) << ::testing::PrintToString(w.errors());
    EXPECT_EQ(w.runtime.scene_index, -1);
    auto& reunion = w.get<Holder>("/Reunion");
    EXPECT_EQ(reunion.target.get(), stay.get());
    EXPECT_EQ(reunion.counter.get(), &w.get<Counter>("/Stay"));
    EXPECT_EQ(reunion.list.at(0).get(), lift.get());
    EXPECT_EQ(w.runtime.find_path("/Arrival"), nullptr);
    EXPECT_TRUE(w.errors().empty()) << ::testing::PrintToString(w.errors());
}

TEST(Scenes, ASurvivorsTimedRemovalStillHappensAfterALoad) {
    SceneWorld w;
    ASSERT_TRUE(w.load("First"));
    Ref<Object> stay(w.runtime.find_path("/Stay"));
    // The load follows with no step between, so none of the 0.5 seconds has passed and the object
    // must still be there after it. The 40 steps of 1/60 then add up to about 0.67 seconds, past
    // the deadline; 30 would only just reach it.
    w.runtime.remove(*stay, 0.5f);
    ASSERT_TRUE(w.load("Second"));
    ASSERT_TRUE(stay);
    for (int i = 0; i < 40; ++i)
        w.runtime.step(1.0f / 60);
    EXPECT_FALSE(stay);
}

TEST(Scenes, LoadByIndexAndUnknownNames) {
    SceneWorld w;
    // With an empty name the index picks the scene: 1 is Second, the second entry of the list.
    ASSERT_TRUE(w.runtime.load_scene_now({"", 1}));
    EXPECT_EQ(w.runtime.scene_name, "Second");
    EXPECT_FALSE(w.load("Nowhere"));
    EXPECT_EQ(w.errors(), std::vector<std::string>{"scene 'Nowhere' is not in the scene list"});
    EXPECT_EQ(w.runtime.scene_name, "Second");
}

TEST(Scenes, ABrokenSceneDoesNotStartAndTheOldOneGoesOn) {
    SceneWorld w;
    ASSERT_TRUE(w.load("First"));
    // Stale points at /Go, which is in the running scene but does not outlive it.
    EXPECT_FALSE(w.load("Stale"));
    // Each problem gets its own line, followed by one summary line with the count.
    EXPECT_EQ(w.errors(), (std::vector<std::string>{
                              "scenes/Stale.json: /Late: Holder.target: no object at '/Go'",
                              "scene 'Stale' did not start: 1 problem(s)"}));
    EXPECT_EQ(w.runtime.scene_name, "First");
    EXPECT_NE(w.runtime.find_path("/Go"), nullptr);
    EXPECT_EQ(w.runtime.find_path("/Late"), nullptr);
}

// ---- validation ----------------------------------------------------------------------------

struct BrokenCase {
    // Without folder or extension, because the test builds both a file path and a scene name from
    // it.
    const char* file;  // under scenes/broken/
    std::vector<std::string> errors;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside BrokenCase.
// Without it, a failure would print the struct as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.file;
}

class BrokenScene : public ::testing::TestWithParam<BrokenCase> {};

// Runs each file twice: building it directly gives the exact errors, compared in order and number,
// and loading it by name must then fail. The world starts empty, so any root left at the end would
// come from the broken scene.
TEST_P(BrokenScene, ReportsEveryProblemWithFileObjectClassAndField) {
    SceneWorld w;
    const std::string rel = std::string("scenes/broken/") + GetParam().file + ".json";
    BuiltScene built = build_scene_file(w.runtime, rel);
    EXPECT_EQ(built.errors, GetParam().errors);
    EXPECT_FALSE(w.runtime.load_scene_now({std::string("broken/") + GetParam().file}));
    EXPECT_TRUE(w.runtime.roots().empty()) << "the scene does not start";
}

// Order matters in the expected lists. In "many", the dangling target of /A comes after the field
// errors of /B, so reference errors follow those found while reading the objects. The last
// argument names each test after its file, so file names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BrokenScene,
    ::testing::Values(
        BrokenCase{"unknown_class",
                   {"scenes/broken/unknown_class.json: /A: Nope.(class): unknown class"}},
        BrokenCase{
            "unknown_field",
            {"scenes/broken/unknown_field.json: /A: Counter.valu: no such field (did you mean "
             "'value'?)"}},
        BrokenCase{"wrong_type",
                   {"scenes/broken/wrong_type.json: /A: Holder.speed: expected a number, got the "
                    "text \"fast\""}},
        BrokenCase{"dangling",
                   {"scenes/broken/dangling.json: /A/B: Holder.target: no object at "
                    "'../Nowhere'"}},
        BrokenCase{"required_empty",
                   {"scenes/broken/required_empty.json: /A: Holder.target: required reference "
                    "is not set"}},
        BrokenCase{"bad_json",
                   {"scenes/broken/bad_json.json: 2:18: syntax error while parsing object key - "
                    "unexpected '}'; expected string literal"}},
        BrokenCase{"unknown_key", {"scenes/broken/unknown_key.json: /A: colour: unknown key"}},
        BrokenCase{"override_missing",
                   {"scenes/broken/override_missing.json: /C: overrides: no object 'Lid/Knob' "
                    "in prefab 'prefabs/Crate.json'"}},
        BrokenCase{"self_prefab",
                   {"prefabs/Loop.json: /L/Again: prefab: 'prefabs/Loop.json' contains itself"}},
        BrokenCase{"many",
                   {"scenes/broken/many.json: (file): lights: unknown key",
                    "scenes/broken/many.json: /A: Holder.count: no such field",
                    "scenes/broken/many.json: /B: layer: expected a whole number from 0 to 31",
                    "scenes/broken/many.json: /B: Counter.value: expected a whole number, got "
                    "the number 1.5",
                    "scenes/broken/many.json: /A: Holder.target: no object at '/Missing'"}}),
    [](const auto& info) { return std::string(info.param.file); });

// Checked on its own, the prefab's root is called Loop, hence "/Loop/Again" here against
// "/L/Again" when a scene places it as L. The Stale line is the same one that loading that scene
// logs, without the summary.
TEST(Scenes, CheckAllAssetsValidatesScenesAndPrefabs) {
    SceneWorld w;
    // Crate's "/Outside" is left to the scenes that place it; Loop is wrong on its own (and
    // said once, though the scene broken/self_prefab places it too). Prefabs come first.
    EXPECT_EQ(check_all_assets(w.runtime),
              (std::vector<std::string>{
                  "prefabs/Loop.json: /Loop/Again: prefab: 'prefabs/Loop.json' contains itself",
                  "scenes/Stale.json: /Late: Holder.target: no object at '/Go'"}));
}

// ---- prefabs and copies --------------------------------------------------------------------

TEST(Scenes, PrefabInstancesTakeOverridesAndKeepTheirOwnReferences) {
    SceneWorld w;
    ASSERT_TRUE(w.load("Prefabs")) << ::testing::PrintToString(w.errors());
    Object* c1 = w.runtime.find_path("/C1");
    Object* c2 = w.runtime.find_path("/C2");
    Object* outside = w.runtime.find_path("/Outside");
    ASSERT_TRUE(c1 && c2 && outside);
    EXPECT_EQ(c1->tag, "Big");
    EXPECT_EQ(c1->position(), (Vec3{1, 0, 0}));
    EXPECT_EQ(c2->tag, "Untagged");

    auto& h1 = w.get<Holder>("/C1");
    auto& h2 = w.get<Holder>("/C2");
    EXPECT_EQ(h1.target.get(), c1->find("Lid"));
    EXPECT_EQ(h2.target.get(), c2->find("Lid")) << "\"~/\" is the instance, not the first copy";
    // 5 is C1's own value; the prefab file gives 1, as C2 here and the fresh instance in the next
    // test show.
    EXPECT_EQ(h1.counter->value, 5);
    EXPECT_EQ(h2.counter->value, 1);
    EXPECT_FALSE(c2->find("Lid")->active_self());
    ASSERT_EQ(h2.list.size(), 2u);
    EXPECT_EQ(h2.list[0].get(), c2);
    EXPECT_EQ(h2.list[1].get(), outside);
}

TEST(Scenes, CopiesPointInsideThemselvesAndOutsideWhereTheOriginalDid) {
    SceneWorld w;
    ASSERT_TRUE(w.load("Prefabs"));
    Object* c1 = w.runtime.find_path("/C1");
    // Copies the running object, not its prefab file. References within C1 must move to the copy's
    // own objects, while the one to /Outside keeps its target. The given position replaces C1's
    // {1, 0, 0}.
    Object* copy = w.runtime.instantiate(*c1, {0, 0, 10}, Quat::identity());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, c1);
    auto& h = *copy->get_component<Holder>();
    EXPECT_EQ(h.target.get(), copy->find("Lid"));
    EXPECT_EQ(h.counter.get(), copy->find("Lid")->get_component<Counter>());
    EXPECT_EQ(h.counter->value, 5) << "the copy has the instance's values";
    ASSERT_EQ(h.list.size(), 2u);
    EXPECT_EQ(h.list[0].get(), copy);
    EXPECT_EQ(h.list[1].get(), w.runtime.find_path("/Outside"));
    EXPECT_EQ(copy->position(), (Vec3{0, 0, 10}));

    // A placed prefab file likewise.
    auto prefab = w.assets.get<Prefab>("prefabs/Crate.json");
    ASSERT_TRUE(prefab);
    // Built from the file, so the counter is back at 1, where the copy of C1 above had 5.
    Object* fresh = instantiate(w.runtime, *prefab, {3, 0, 0}, Quat::identity());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->get_component<Holder>()->target.get(), fresh->find("Lid"));
    EXPECT_EQ(fresh->get_component<Holder>()->counter->value, 1);
    EXPECT_TRUE(w.errors().empty()) << ::testing::PrintToString(w.errors());
}

}  // namespace
}  // namespace td
