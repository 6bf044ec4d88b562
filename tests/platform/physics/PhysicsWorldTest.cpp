// The physics world through its scene components: bodies, colliders and the events they send.
//
// Sections (marked "// ---- name ----"):
//   fixture                           an event recorder and a world with its runtime
//   resting, height fields, meshes    bodies at rest on each ground, the ground files
//   triggers                          enter, stay and leave; what sends them and what stops them
//   collisions and forces             hits, force modes, gravity and freezing, tunnelling
//   queries                           rays and overlaps
//   colliders on bodies               changes between a collider and its body are seen
//   determinism and scene fields      same inputs, same results; fields through the registry
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/register.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestWorld.h"

namespace td {
namespace {

// ---- fixture ----

// Writes every physics event it gets as "kind other-object".
struct Recorder : Component {
    // Kept in order of arrival, so tests can ask for the first and last event as well as count
    // them.
    std::vector<std::string> events;
    // The Collision comes in by reference and is copied here to be read after the step. Its object
    // pointer is copied as it is, so read it only while that object lives.
    std::vector<Collision> hits;
    // The name is that of the object holding the other collider, not of its body: a zone entered
    // by a sphere on the ship's child "Probe" records "enter Probe".
    void trigger_enter(Collider& o) override { events.push_back("enter " + o.object().name); }
    void trigger_stay(Collider& o) override { events.push_back("stay " + o.object().name); }
    void trigger_exit(Collider& o) override { events.push_back("exit " + o.object().name); }
    void collision_enter(Collision& c) override {
        events.push_back("hit " + c.object->name);
        hits.push_back(c);
    }
    // Compares whole strings, so the name must be given in full along with the kind, as in "enter
    // Zone".
    int count(const std::string& e) const {
        return int(std::count(events.begin(), events.end(), e));
    }
};

// googletest builds a new fixture for each test, so no object or body is carried from one test to
// the next. Tests set a scene up through box() and body(), advance it with step() and then read
// recorders, positions or queries.
struct Physics : ::testing::Test {
    testing::TestWorld w;
    // Owned by the runtime inside w; this pointer only borrows it for direct queries.
    PhysicsWorld* world = nullptr;

    Physics() {
        register_physics(w.registry);
        world = &w.runtime.add_module(std::make_unique<PhysicsWorld>());
    }
    // One frame of exactly one physics step.
    void step(int n = 1) { w.step(n, PhysicsWorld::kStep); }

    // Makes an object with a collider but no body, which is scenery until body() is called on it.
    // Size is the full extent: a ground 1 high placed at y = -0.5 has its top at 0.
    Object& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        Object& o = w.make(name);
        o.set_position(pos);
        auto& c = o.add_component<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    Rigidbody& body(Object& o, bool gravity = true) {
        auto& b = o.add_component<Rigidbody>();
        b.useGravity = gravity;
        return b;
    }
};

// ---- resting, height fields, meshes ----

TEST_F(Physics, BoxesComeToRestOnEveryKindOfGround) {
    // Two boxes over a terrain that is low along x = 0..10 and high along x = 20..30 (rows run
    // along z, so swapping the axes would put both boxes at the same height). The field's
    // origin corner sits at the object's position.
    Object& terrain = w.make("Terrain");
    // With 4 columns 10 apart the field covers x = 100..130 and z = 50..60. Low at x = 102 is over
    // samples of height 0 and High at x = 128 over samples of 3, both lowered by the object's y of
    // -1.
    terrain.set_position({100, -1, 50});
    terrain.add_component<HeightFieldCollider>().set_heights({0, 0, 3, 3, 0, 0, 3, 3}, 4, 2, 10);
    Object& low = box("Low", {102, 8, 55}, {1, 1, 1});
    Object& high = box("High", {128, 8, 55}, {1, 1, 1});
    // A mesh quad at y = 5 scaled by 2, away from the terrain.
    Object& plate = w.make("Plate");
    plate.set_position({0, 5, 0});
    plate.set_local_scale({2, 1, 2});
    // Both triangles are wound so that their cross product points up: for 0, 2, 1 the edges (10,
    // 0, 10) and (10, 0, 0) give +y.
    plate.add_component<MeshCollider>().set_triangles(
        {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    Object& on_mesh = box("OnMesh", {8, 9, 0}, {1, 1, 1});  // inside only thanks to the scale
    for (Object* o : {&low, &high, &on_mesh})
        body(*o);
    step(200);
    // Each rest height is the ground plus half a box: -1 + 0.5 for Low, 2 + 0.5 for High and 5 +
    // 0.5 on the plate. The speed check below makes sure a box is at rest and not just passing
    // that height.
    struct Case {
        Object* o;
        float rest_y;
    } cases[] = {{&low, -0.5f}, {&high, 2.5f}, {&on_mesh, 5.5f}};
    for (auto& c : cases) {
        EXPECT_NEAR(c.o->position().y, c.rest_y, 0.05f) << c.o->name;
        EXPECT_LT(c.o->get_component<Rigidbody>()->velocity().length(), 0.05f) << c.o->name;
    }
}

TEST(HeightField, BilinearHeightsClampAtTheEdges) {
    // Samples are stored row by row: 0, 2, 4 along z = 0 and 10, 12, 14 along z = 2. The point (3,
    // 1) lies halfway between columns 1 and 2, giving 3 and 13, and halfway between the rows,
    // giving 8. Points outside take the nearest edge height, so (-5, -5) gives 0 and (50, 50)
    // gives 14.
    HeightField f;
    f.cols = 3;
    f.rows = 2;
    f.cell = 2;
    f.heights = {0, 2, 4, 10, 12, 14};
    struct {
        float x, z, h;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {4, 2, 14}, {0, 1, 5}, {-5, -5, 0}, {50, 50, 14}, {3, 1, 8}};
    for (auto& c : cases)
        EXPECT_NEAR(f.height_at(c.x, c.z), c.h, 1e-5f) << c.x << "," << c.z;
}

TEST(HeightField, ReadsJsonAndPgmAndSaysWhatIsWrong) {
    std::string err;
    auto j =
        parse_height_field(R"({"cols": 2, "rows": 2, "cell": 5, "heights": [0, 1, 2, 3]})", &err);
    ASSERT_TRUE(j) << err;
    EXPECT_FLOAT_EQ(j->at(1, 1), 3);
    // The width counts the gaps between columns, not the columns: 2 columns 5 apart span 5.
    EXPECT_FLOAT_EQ(j->width(), 5);

    // 3 × 2 samples, 16-bit big-endian, with a comment in the header.
    std::string pgm = "P5\n# terrain\n3 2\n65535\n";
    // The high byte goes first. Values are scaled by the header's maximum, so the second sample,
    // 65535, reads back as 1.
    for (unsigned v : {0u, 65535u, 32768u, 1u, 2u, 3u}) {
        pgm += char(v >> 8);
        pgm += char(v & 0xff);
    }
    auto p = parse_height_field(pgm, &err);
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(p->cols, 3);
    EXPECT_EQ(p->rows, 2);
    EXPECT_FLOAT_EQ(p->at(1, 0), 1.0f);
    HeightFieldCollider hc;
    hc.heightField = p;
    // The samples of a PGM run from 0 to 1 and heightScale stretches them: 32768 / 65535 * 200 is
    // about 100.002, hence the tolerance. The grid spacing comes from cellSize.
    hc.heightScale = 200;
    hc.cellSize = 4;
    ASSERT_TRUE(hc.field());
    EXPECT_NEAR(hc.field()->at(2, 0), 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(hc.field()->cell, 4);

    struct {
        std::string bytes, says;
    } bad[] = {
        {R"({"cols": 2, "rows": 2, "heights": [0, 1, 2]})", "expected 4"},
        {R"({"cols": 1, "rows": 2, "heights": [0, 1]})", "cols"},
        {R"({"cols": 2, "rows": 2, "heights": [0, 1, "x", 3]})", "entry 2"},
        {"P5\n3 2\n65535\n\x01\x02", "too short"},
        {"hello", "neither"},
    };
    // The same err string serves every case, so it is emptied first; otherwise a message left from
    // the case before could satisfy the search.
    for (auto& b : bad) {
        err.clear();
        EXPECT_FALSE(parse_height_field(b.bytes, &err)) << b.says;
        EXPECT_NE(err.find(b.says), std::string::npos) << err;
    }
}

TEST(CollisionMesh, ReadsBothPositionFormsAndRejectsBadIndices) {
    std::string err;
    auto flat =
        parse_collision_mesh(R"({"positions": [0,0,0, 1,0,0, 0,0,1], "indices": [0,1,2]})", &err);
    ASSERT_TRUE(flat) << err;
    auto nested = parse_collision_mesh(
        R"({"positions": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0,1,2]})", &err);
    ASSERT_TRUE(nested) << err;
    // Three loose numbers per point and one nested array per point must give the same list, so
    // later code need not know which form the file used.
    EXPECT_EQ(flat->positions, nested->positions);
    // Each entry breaks one rule: index 2 with only positions 0 and 1, two indices where a
    // triangle needs three, two loose numbers where a point needs three, and no positions at all.
    struct {
        const char* json;
        const char* says;
    } bad[] = {
        {R"({"positions": [[0,0,0],[1,0,0]], "indices": [0,1,2]})", "past the 2 positions"},
        {R"({"positions": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0,1]})", "multiple of 3"},
        {R"({"positions": [0,0], "indices": []})", "multiple of 3"},
        {R"({"indices": []})", "positions"},
    };
    for (auto& b : bad) {
        err.clear();
        EXPECT_FALSE(parse_collision_mesh(b.json, &err)) << b.json;
        EXPECT_NE(err.find(b.says), std::string::npos) << err;
    }
}

// Loads assets from a folder of its own.
struct FolderReader : FieldReader {
    Assets folder;
    explicit FolderReader(std::filesystem::path root) : folder(std::move(root)) {}
    // References to other objects are dropped, as the field read through this reader names a file
    // and not an object.
    void defer(const std::string&, std::function<std::string(Object*)>) override {}
    Assets* assets() override { return &folder; }
    const Registry* registry() override { return nullptr; }
};

TEST_F(Physics, TerrainFieldLoadsItsFileOrSaysWhatIsWrong) {
    const TempDir dir("td-physics");
    dir.write("terrain/good.json", R"({"cols": 2, "rows": 2, "cell": 3, "heights": [1, 1, 1, 1]})");
    dir.write("terrain/bad.json", R"({"cols": 2, "rows": 2, "heights": [1]})");
    FolderReader reader(dir.path);
    const ClassInfo* info = w.registry.find("HeightFieldCollider");
    ASSERT_TRUE(info);
    // Made from the registry alone, with no object or world around it, so only the field's own
    // read and write are at work.
    auto c = info->create();
    const FieldInfo* f = info->field("heightField");
    ASSERT_TRUE(f);
    // read() returns its complaint as text, and an empty string means success. write() must then
    // give back the path, not the loaded heights, so that a saved scene still names its file.
    EXPECT_EQ(f->read(*c, "terrain/good.json", reader), "");
    EXPECT_EQ(f->write(*c), "terrain/good.json");
    auto& hc = static_cast<HeightFieldCollider&>(*c);
    ASSERT_TRUE(hc.field());
    EXPECT_FLOAT_EQ(hc.field()->width(), 3);
    // The message has to carry both the file's name and the parser's reason, so whoever edits the
    // scene knows which file to mend and how.
    const std::string err = f->read(*c, "terrain/bad.json", reader);
    EXPECT_NE(err.find("terrain/bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find("expected 4"), std::string::npos) << err;
    // A file that is not there and a path that climbs out of the folder must both end in a
    // message, as must the good path when the reader is a NoReferences.
    EXPECT_NE(f->read(*c, "terrain/missing.json", reader), "");
    EXPECT_NE(f->read(*c, "../outside.json", reader), "");
    NoReferences none;
    EXPECT_NE(f->read(*c, "terrain/good.json", none), "");
}

// ---- triggers ----

TEST_F(Physics, MovedBodyEntersStaysAndLeavesATrigger) {
    Object& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto& zone_rec = zone.add_component<Recorder>();
    // The collider is on a child of the body: both objects hear the events.
    Object& ship = w.make("Ship");
    body(ship, false);
    auto& ship_rec = ship.add_component<Recorder>();
    Object& probe = w.make(ship, "Probe");
    probe.add_component<SphereCollider>().radius = 0.25f;
    auto& probe_rec = probe.add_component<Recorder>();

    int inside = 0;
    // The zone reaches to 1 on each side and the sphere adds 0.25, so they overlap while |x| <
    // 1.25. In steps of 0.5 that holds at -1, -0.5, 0, 0.5 and 1, which are the five steps counted
    // in `inside`.
    for (float x = -3; x <= 3.01f; x += 0.5f) {
        ship.set_position({x, 0, 0});
        step();
        if (std::fabs(x) < 1.25f) ++inside;
    }
    ASSERT_EQ(inside, 5);
    for (Recorder* r : {&ship_rec, &probe_rec}) {
        EXPECT_EQ(r->count("enter Zone"), 1);
        // As many stays as steps inside means that the step which sends the enter sends a stay
        // too, and the step which sends the exit does not.
        EXPECT_EQ(r->count("stay Zone"), inside);
        EXPECT_EQ(r->count("exit Zone"), 1);
        EXPECT_EQ(r->events.front(), "enter Zone");
        EXPECT_EQ(r->events.back(), "exit Zone");
    }
    // The zone hears one set of events for the one collider, named after the child that holds it.
    EXPECT_EQ(zone_rec.count("enter Probe"), 1);
    EXPECT_EQ(zone_rec.count("stay Probe"), inside);
    EXPECT_EQ(zone_rec.count("exit Probe"), 1);
}

TEST_F(Physics, TwoCollidersOfOneBodyEnterTwice) {
    Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& rec = zone.add_component<Recorder>();
    Object& ship = w.make("Ship");
    // The first step runs with the ship well outside, so both enters come from the move at the
    // second step. They are counted per collider and not per body: the zone must name Left and
    // Right once each.
    ship.set_position({10, 0, 0});
    body(ship, false);
    w.make(ship, "Left").add_component<BoxCollider>();
    Object& right = w.make(ship, "Right");
    right.set_local_position({1, 0, 0});
    right.add_component<BoxCollider>();
    step();
    ship.set_position({0, 0, 0});
    step();
    EXPECT_EQ(rec.count("enter Left"), 1);
    EXPECT_EQ(rec.count("enter Right"), 1);
}

TEST_F(Physics, TriggersNeedABodyOnOneSide) {
    Object& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto& rec = zone.add_component<Recorder>();
    box("Scenery", {0, 0, 0}, {1, 1, 1});
    Object& kin = box("Kinematic", {0, 0.5f, 0}, {1, 1, 1});
    // A kinematic body counts as a body here, though it is not moved by gravity. The scenery box
    // overlaps the zone just as much but has none, so three steps bring no event for it.
    body(kin).isKinematic = true;
    step(3);
    EXPECT_EQ(rec.count("enter Scenery"), 0);
    EXPECT_EQ(rec.count("enter Kinematic"), 1);
}

TEST_F(Physics, ColliderGoneInsideATriggerSendsNoMoreEvents) {
    enum How { Disable, Hide, Remove };
    // The collider on the body's object, or on a child of it (the body stays).
    for (bool on_child : {false, true}) {
        // Six cases, each in a world of its own, as a removal or a hidden object would otherwise
        // reach into the next one.
        for (How how : {Disable, Hide, Remove}) {
            SCOPED_TRACE(std::to_string(how) + (on_child ? " on a child" : ""));
            testing::TestWorld tw;
            register_physics(tw.registry);
            tw.runtime.add_module(std::make_unique<PhysicsWorld>());
            Object& zone = tw.make("Zone");
            zone.add_component<BoxCollider>().isTrigger = true;
            auto& zone_rec = zone.add_component<Recorder>();
            Object& ship = tw.make("Ship");
            ship.add_component<Rigidbody>().useGravity = false;
            Object& holder = on_child ? tw.make(ship, "Hull") : ship;
            auto& col = holder.add_component<SphereCollider>();
            auto& ship_rec = ship.add_component<Recorder>();
            tw.step(2, PhysicsWorld::kStep);
            ASSERT_EQ(zone_rec.count("enter " + holder.name), 1);
            // The collider is already inside and has been announced. From here the zone's list
            // must not grow at all: neither more stays nor an exit, whichever way the collider
            // goes.
            const size_t before = zone_rec.events.size();
            if (how == Disable) col.set_enabled(false);
            if (how == Hide) holder.set_active(false);
            if (how == Remove) tw.runtime.remove(holder);
            tw.step(5, PhysicsWorld::kStep);
            EXPECT_EQ(zone_rec.events.size(), before);
            // When the ship itself holds the collider and is removed, its recorder goes with it
            // and ship_rec must not be read. In the other cases the ship is still there and must
            // not have heard an exit.
            if (how != Remove || on_child) {
                EXPECT_EQ(ship_rec.count("exit Zone"), 0);
            }
        }
    }
}

TEST_F(Physics, TriggerTurnedSolidCollidesAtTheNextStep) {
    Object& ground = box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    auto& ground_rec = ground.add_component<Recorder>();
    // The plane's bottom is at 0.3 - 0.5 = -0.2, so it is 0.2 deep in the ground from the start.
    // While it is a trigger that overlap gives an enter but no hit.
    Object& plane = box("Plane", {0, 0.3f, 0}, {2, 1, 4}, true);  // sinks into the ground
    body(plane, false);
    auto& plane_rec = plane.add_component<Recorder>();
    step(3);
    EXPECT_EQ(plane_rec.count("enter Ground"), 1);
    EXPECT_EQ(plane_rec.count("hit Ground"), 0);
    // Written straight into the field with nothing else told, so the step itself has to notice the
    // change.
    plane.get_component<BoxCollider>()->isTrigger = false;
    step();
    EXPECT_EQ(plane_rec.count("hit Ground"), 1);
    EXPECT_EQ(ground_rec.count("hit Plane"), 1);
    // Without gravity only the contact moves the plane. Fully out it would be at y = 0.5, and the
    // check leaves a little for the overlap a solver lets stand.
    step(30);
    EXPECT_GT(plane.position().y, 0.45f);  // pushed out of the ground
}

// ---- collisions and forces ----

TEST_F(Physics, FallingBodyHitsTheGroundOnce) {
    Object& ground = box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    ground.tag = "Environment";
    auto& ground_rec = ground.add_component<Recorder>();
    Object& crate = box("Crate", {0, 3, 0}, {1, 1, 1});
    body(crate);
    auto& crate_rec = crate.add_component<Recorder>();
    // 150 steps of 0.02 are 3 seconds. The fall takes under one of them, so the crate rests on the
    // ground for the remainder and that long contact must not be reported as further hits.
    step(150);
    EXPECT_EQ(crate_rec.count("hit Ground"), 1);
    EXPECT_EQ(ground_rec.count("hit Crate"), 1);
    ASSERT_EQ(crate_rec.hits.size(), 1u);
    const Collision& c = crate_rec.hits[0];
    EXPECT_EQ(c.object->tag, "Environment");
    EXPECT_EQ(c.other, ground.get_component<Collider>());
    // Seen from the crate, the normal points up, from the ground towards the object that gets the
    // event. A fall of 2.5 units gives a speed of about 7, so the bound of 5 below leaves room.
    EXPECT_GT(c.normal.y, 0.9f);
    EXPECT_LT(c.relative_velocity.y, -5.0f);  // fell about 2.5 units
    EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
}

TEST_F(Physics, ForceModesChangeTheVelocityAsDocumented) {
    // With mass 4 and a step of 0.02, a push of 3000 gives 15 as a force, 60 as an acceleration,
    // 750 as an impulse and 3000 as a velocity change. Only the first two depend on the step and
    // only Force and Impulse on the mass.
    struct {
        ForceMode mode;
        float dz;
    } cases[] = {{ForceMode::Force, 3000 * 0.02f / 4},
                 {ForceMode::Acceleration, 3000 * 0.02f},
                 {ForceMode::Impulse, 3000.0f / 4},
                 {ForceMode::VelocityChange, 3000}};
    for (auto& c : cases) {
        Object& o = w.make("Body");
        Rigidbody& b = body(o, false);
        b.mass = 4;
        step();
        b.add_force({0, 0, 3000}, c.mode);
        step();
        // The tolerance grows with the expected value, since one fixed bound would be too loose
        // for 15 or too tight for 3000.
        EXPECT_NEAR(b.velocity().z, c.dz, c.dz * 1e-5f) << int(c.mode);
        step();  // a force lasts one step
        EXPECT_NEAR(b.velocity().z, c.dz, c.dz * 1e-5f) << int(c.mode);
        w.runtime.remove(o);
    }
}

TEST_F(Physics, GravitySwitchesOnAndFreezingStopsTheBodyInPlace) {
    Object& o = box("Plane", {0, 50, 0}, {2, 1, 4});
    Rigidbody& b = body(o, false);
    b.set_velocity({10, 0, 5});
    b.set_angular_velocity({0, 1, 0.5f});
    step(10);
    EXPECT_FLOAT_EQ(b.velocity().y, 0);
    b.useGravity = true;
    step(10);
    // Ten steps of 0.02 are 0.2 seconds of gravity, about -1.96.
    EXPECT_NEAR(b.velocity().y, -9.81f * 0.2f, 1e-3f);
    b.freeze_all();
    // Taken before any further step, so the exact comparisons below also catch a body that drifts
    // for one step before the freeze takes hold.
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    step(50);
    EXPECT_EQ(o.position(), p);
    EXPECT_EQ(o.rotation(), q);
    EXPECT_EQ(b.velocity(), Vec3{});
    // Hidden and shown again, the body comes back with its freeze.
    o.set_active(false);
    // The physics runs once while the object is hidden. Without this step it would be hidden and
    // shown again between two steps, and the world would never meet it hidden.
    step();
    o.set_active(true);
    step(20);
    EXPECT_EQ(o.position(), p);
    EXPECT_EQ(b.velocity(), Vec3{});
}

// Game code writes a body's fields directly; steps with the same fields change nothing in Bullet,
// so a write must still reach it at the next step.
TEST_F(Physics, BodyFieldsWrittenDirectlyTakeEffectAtTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(Rigidbody&)> write;
        std::function<void(const Rigidbody&)> check;  // after one more step
    };
    const Case cases[] = {
        {"gravity on", [](Rigidbody& b) { b.useGravity = true; },
         [](const Rigidbody& b) {
             // One step of gravity exactly: the write must neither be missed nor come a step late.
             EXPECT_NEAR(b.velocity().y, -9.81f * PhysicsWorld::kStep, 1e-4f);
         }},
        {"x frozen", [](Rigidbody& b) { b.freezePositionX = true; },
         [](const Rigidbody& b) { EXPECT_EQ(b.velocity().x, 0); }},
        {"turning frozen", [](Rigidbody& b) { b.freezeRotationY = true; },
         [](const Rigidbody& b) { EXPECT_EQ(b.angular_velocity().y, 0); }},
        {"drag", [](Rigidbody& b) { b.drag = 10; },
         [](const Rigidbody& b) { EXPECT_LT(b.velocity().x, 9.0f); }},
    };
    // testing::Test leaves TestBody abstract, so an empty one is needed to make a fixture by hand.
    // That gives each case a new world inside a single test.
    struct Fresh : Physics {
        void TestBody() override {}
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh p;
        Object& o = p.box("Plane", {0, 50, 0}, {1, 1, 1});
        Rigidbody& b = p.body(o, false);
        b.set_velocity({10, 0, 0});
        b.set_angular_velocity({0, 1, 0});
        // A few steps with unchanged fields come first, so that the write lands on a body that has
        // settled into its old settings. The two assertions after them make sure that the starting
        // speeds are as set.
        p.step(3);
        ASSERT_EQ(b.velocity().y, 0);
        ASSERT_NEAR(b.velocity().x, 10, 1e-4f);
        c.write(b);
        p.step();
        c.check(b);
    }
}

TEST_F(Physics, FastBodiesDoNotTunnelThroughThinWalls) {
    // At 70 units a second a step covers 1.4. After 7 steps the climbing plane is at 9.8 with its
    // top at 10.3, under the wall's 10.4; after 8 it is at 11.2 with its bottom at 10.7, over the
    // wall's 10.6. No step ends touching the wall, so only a swept test can stop it.
    struct {
        const char* name;
        Vec3 size;  // zero for a sphere of radius 0.1
        Vec3 velocity, wall_pos, wall_size;
        int axis;
    } cases[] = {
        // Placed so that without sweeping one step ends just before the wall and the next
        // just past it.
        {"plane climbing", {2, 1, 4}, {0, 70, 0}, {0, 10.5f, 0}, {20, 0.2f, 20}, 1},
        {"plane diving", {2, 1, 4}, {0, -70, 0}, {0, -10.5f, 0}, {20, 0.2f, 20}, 1},
        {"small ball", {}, {70, 0, 0}, {10.05f, 0, 0}, {0.2f, 20, 20}, 0},
    };
    for (auto& c : cases) {
        Object& wall = box("Wall", c.wall_pos, c.wall_size);
        Object& o = w.make("Fast");
        if (c.size == Vec3{}) {
            o.add_component<SphereCollider>().radius = 0.1f;
        } else {
            o.add_component<BoxCollider>().size = c.size;
        }
        body(o, false).set_velocity(c.velocity);
        // Unstopped it would travel 70 units. The offset from the wall times the velocity is
        // negative while the body has the wall ahead of it, whichever way it flies, so one check
        // serves all the directions.
        step(50);
        // Still on the side it came from.
        EXPECT_LT((o.position()[c.axis] - c.wall_pos[c.axis]) * c.velocity[c.axis], 0) << c.name;
        // The walls of the first two cases and the path of the third share the space around the
        // origin, so both objects go and a step runs before the next case.
        w.runtime.remove(o);
        w.runtime.remove(wall);
        step();
    }
}

// ---- queries ----

TEST_F(Physics, RaysHitTheNearestColliderTheMaskAllows) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Object& water = box("Water", {0, 1, 0}, {20, 0.2f, 20});
    water.tag = "Water";
    water.layer = 4;
    box("Ignored", {0, 5, 0}, {20, 0.2f, 20}).layer = 2;
    box("Zone", {0, 7, 0}, {20, 0.2f, 20}, true);
    // Going down from y = 10 the tops are Zone 7.1, Ignored 5.1, Water 1.1 and Ground 0, and each
    // distance is 10 minus the top. The rows show that the default mask leaves out layer 2, that
    // clearing bit 4 lets the ray through the water, and that an empty mask hits nothing even with
    // triggers on.
    struct {
        uint32_t mask;
        bool triggers;
        const char* hit;
        float distance;
    } cases[] = {
        {kDefaultRaycastLayers, false, "Water", 8.9f},
        {kDefaultRaycastLayers & ~(1u << 4), false, "Ground", 10.0f},
        {~0u, false, "Ignored", 4.9f},
        {kDefaultRaycastLayers, true, "Zone", 2.9f},
        {0u, true, nullptr, 0},
    };
    for (auto& c : cases) {
        auto hit = world->raycast({0, 10, 0}, {0, -1, 0}, INFINITY, c.mask, c.triggers);
        if (!c.hit) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit) << c.hit;
        EXPECT_EQ(hit->object->name, c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.hit;
        EXPECT_NEAR(hit->point.y, 10 - c.distance, 1e-3f) << c.hit;
        EXPECT_NEAR(hit->normal.y, 1, 1e-4f) << c.hit;
    }
    // This ray ends at y = 5, so it does pass the tops of Zone and Ignored. Finding nothing shows
    // that, with no arguments given, triggers and layer 2 are both skipped.
    EXPECT_FALSE(world->raycast({0, 10, 0}, {0, -1, 0}, 5.0f));  // too short to reach
    EXPECT_FALSE(world->raycast({0, 10, 0}, {0, 1, 0}));         // nothing above
    // A zero direction points nowhere and must give no hit.
    EXPECT_FALSE(world->raycast({0, 10, 0}, {0, 0, 0}));
}

TEST_F(Physics, RayAndOverlapFindTheChildColliderOfABody) {
    Object& ship = w.make("Ship");
    body(ship, false);
    w.make(ship, "Hull").add_component<BoxCollider>();
    Object& wing = w.make(ship, "Wing");
    wing.set_local_position({3, 0, 0});
    wing.add_component<SphereCollider>();
    // No step has run yet, so the query itself has to take in colliders added since. The hit names
    // the wing that holds the collider and not the ship that holds the body.
    auto hit = world->raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &wing);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    // The wing's surface starts at x = 2.5, 0.3 away and within the radius, while the hull ends at
    // 0.5, which is 1.7 away. From x = 1.5 both are 1 away, so a radius of 1.2 finds the two of
    // them.
    auto near = world->overlap_sphere({2.2f, 0, 0}, 0.5f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(&near[0]->object(), &wing);
    EXPECT_EQ(world->overlap_sphere({1.5f, 0, 0}, 1.2f).size(), 2u);
}

// ---- colliders on bodies: what is seen again ----

// A ship (a body without gravity, under a fleet) with an arm holding a probe sphere at x = 3; a
// ray straight down finds where the probe is now and how high its top is.
struct ProbeScene : Physics {
    // These initializers run in the order of declaration, after the Physics base has set up the
    // registry and the world. Each one uses the object before it, so the order must stay as it is.
    Object& fleet = w.make("Fleet");
    Object& ship = w.make(fleet, "Ship");
    Object& arm = w.make(ship, "Arm");
    Object& probe = w.make(arm, "Probe");
    SphereCollider& col = probe.add_component<SphereCollider>();
    ProbeScene() {
        body(ship, false);
        probe.set_local_position({3, 0, 0});
    }
    // Lets a ProbeScene be made directly, as the table of changes does for each case; the tests
    // built on it override this.
    void TestBody() override {}
    // The probe's top where a ray down at x finds it, or NAN.
    float top_at(float x, bool triggers = true) {
        // NAN fails every EXPECT_NEAR, so a lost probe cannot pass for one at some height. It is
        // also the answer when another object is hit first.
        auto hit =
            world->raycast({x, 10, 0}, {0, -1, 0}, INFINITY, kDefaultRaycastLayers, triggers);
        return hit && hit->object == &probe ? hit->point.y : NAN;
    }
};
using Probe = ProbeScene;

TEST_F(Probe, ChangesBetweenAColliderAndItsBodyAreSeenAtTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(ProbeScene&)> change;
        float x, top;  // where the probe is found then
    };
    // The probe starts at x = 3 with radius 0.5. Moving the arm by 2 puts it at 5, turning the arm
    // half round at -3, and doubling a scale above it gives 3 * 2 = 6 with radius 1, so the top
    // rises to 1 as well.
    const Case cases[] = {
        {"its object moved",
         [](ProbeScene& p) {
             p.probe.set_local_position({5, 0, 0});
         },
         5, 0.5f},
        {"its parent moved",
         [](ProbeScene& p) {
             p.arm.set_local_position({2, 0, 0});
         },
         5, 0.5f},
        {"its parent turned",
         [](ProbeScene& p) {
             p.arm.set_local_euler({0, 180, 0});
         },
         -3, 0.5f},
        {"its center written",
         [](ProbeScene& p) {
             p.col.center = {2, 0, 0};
         },
         5, 0.5f},
        {"its radius written", [](ProbeScene& p) { p.col.radius = 1; }, 3, 1},
        {"its parent scaled",
         [](ProbeScene& p) {
             p.arm.set_local_scale({2, 2, 2});
         },
         6, 1},
        {"the body scaled",
         [](ProbeScene& p) {
             p.ship.set_local_scale({2, 2, 2});
         },
         6, 1},
        {"the fleet scaled",
         [](ProbeScene& p) {
             p.fleet.set_local_scale({2, 2, 2});
         },
         6, 1},
    };
    for (bool trigger : {false, true}) {  // in the body's compound, or following it
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (trigger ? " (trigger)" : ""));
            ProbeScene p;
            p.col.isTrigger = trigger;
            p.step();
            // Checked before the change, so that a probe found later at a new place is known to
            // have left the old one.
            ASSERT_NEAR(p.top_at(3), 0.5f, 1e-3f);
            c.change(p);
            p.step();
            EXPECT_NEAR(p.top_at(c.x), c.top, 1e-3f);
            // A collider left behind as a second copy would still be hit at 3. The radius case is
            // left out because the probe stays there.
            if (c.x != 3) {
                EXPECT_TRUE(std::isnan(p.top_at(3)));
            }
            // From then on it goes with the body, at its new place in it.
            p.ship.set_position({10, 0, 0});
            p.step();
            EXPECT_NEAR(p.top_at(10 + c.x), c.top, 1e-3f);
        }
    }
}

TEST_F(Probe, AProbeMovedUnderAnotherBodyGoesWithItAndTellsIt) {
    box("Zone", {20, 0, 0}, {2, 2, 2}, true);
    Object& tug = w.make("Tug");
    tug.set_position({0, 0, 5});
    body(tug, false);
    auto& tug_rec = tug.add_component<Recorder>();
    auto& ship_rec = ship.add_component<Recorder>();
    step();
    probe.set_parent(&tug);  // keeps its place in the world: (3, 0, 0)
    step();
    EXPECT_NEAR(top_at(3), 0.5f, 1e-3f);
    ship.set_position({-10, 0, 0});
    // Under the tug at (0, 0, 5) the probe's offset is (3, 0, -5), so the tug at (17, 0, 5)
    // carries it to (20, 0, 0). The ship goes the other way, to show that the probe no longer
    // follows it.
    tug.set_position({17, 0, 5});  // the probe goes to (20, 0, 0), into the zone
    step();
    // Triggers are left out because the zone's top at 1 is above the probe's at 0.5: the ray would
    // meet the zone first and top_at() would answer NAN.
    EXPECT_NEAR(top_at(20, false), 0.5f, 1e-3f);
    EXPECT_EQ(tug_rec.count("enter Zone"), 1);
    EXPECT_EQ(ship_rec.count("enter Zone"), 0);
}

TEST_F(Probe, AHiddenProbeMovedMeanwhileComesBackWhereItIsNow) {
    step();
    arm.set_active(false);
    step();
    EXPECT_TRUE(std::isnan(top_at(3)));
    // Both moves happen while the probe is hidden and a step passes before it is shown. It must
    // come back at 1 + 2 + 3 = 6, not at the 3 where it vanished.
    arm.set_local_position({2, 0, 0});
    ship.set_position({1, 0, 0});
    step();
    arm.set_active(true);
    step();
    EXPECT_NEAR(top_at(6), 0.5f, 1e-3f);
}

TEST_F(Probe, WithItsBodyGoneTheProbeIsSceneryThatFollowsItsObject) {
    step();
    // Only the body is switched off; the probe's collider stays on and is still found, now
    // following its own object.
    ship.get_component<Rigidbody>()->set_enabled(false);
    step();
    EXPECT_NEAR(top_at(3), 0.5f, 1e-3f);
    arm.set_local_position({2, 0, 0});
    step();
    EXPECT_NEAR(top_at(5), 0.5f, 1e-3f);
    // Back on its body, the collider must take up the offset changed in the meantime: 10 + 2 + 3 =
    // 15.
    ship.get_component<Rigidbody>()->set_enabled(true);
    step();
    ship.set_position({10, 0, 0});
    step();
    EXPECT_NEAR(top_at(15), 0.5f, 1e-3f);
}

// ---- determinism and scene fields ----

std::string pile_summary() {
    // Builds a world of its own on each call, so two calls have only the process in common and any
    // difference comes from state outside the world or from unsteady order.
    testing::TestWorld tw;
    register_physics(tw.registry);
    tw.runtime.add_module(std::make_unique<PhysicsWorld>());
    Object& ground = tw.make("Ground");
    ground.set_position({0, -0.5f, 0});
    ground.add_component<BoxCollider>().size = {20, 1, 20};
    std::vector<Object*> crates;
    std::vector<Recorder*> recs;
    for (int i = 0; i < 6; ++i) {
        Object& o = tw.make("Crate" + std::to_string(i));
        // Small offsets and turns make the crates tumble against each other, so the outcome hangs
        // on the order in which contacts are solved.
        o.set_position({0.3f * float(i % 2), 1.0f + 1.1f * float(i), 0.2f * float(i % 3)});
        o.set_euler({float(i) * 7, float(i) * 13, 0});
        o.add_component<BoxCollider>();
        o.add_component<Rigidbody>();
        recs.push_back(&o.add_component<Recorder>());
        crates.push_back(&o);
    }
    tw.step(150, PhysicsWorld::kStep);
    std::ostringstream out;
    // Nine significant digits tell any two different floats apart, so equal text means equal poses
    // and not just close ones.
    out.precision(9);
    for (size_t i = 0; i < crates.size(); ++i) {
        const Vec3 p = crates[i]->position();
        const Quat q = crates[i]->rotation();
        out << p.x << ' ' << p.y << ' ' << p.z << ' ' << q.x << ' ' << q.y << ' ' << q.z << ' '
            << q.w;
        // Events are written in the order they came, so a changed order fails the comparison even
        // if the crates end in the same places.
        for (auto& e : recs[i]->events)
            out << ' ' << e;
        out << '\n';
    }
    return out.str();
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameResults) {
    const std::string a = pile_summary();
    EXPECT_EQ(a, pile_summary());
    // Two piles that never touched anything would agree as well; this makes sure that there were
    // collisions to compare.
    EXPECT_NE(a.find("hit Ground"), std::string::npos);
}

TEST_F(Physics, ColliderFieldsRoundTripThroughTheRegistry) {
    const ClassInfo* info = w.registry.find("BoxCollider");
    ASSERT_TRUE(info);
    auto c = info->create();
    NoReferences reader;
    const Json in = {{"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {2, 3, 4}}};
    // Each value is read into the same collider and written straight back, and must come out as
    // the same JSON.
    for (auto& [name, value] : in.items()) {
        const FieldInfo* f = info->field(name);
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->read(*c, value, reader), "") << name;
        EXPECT_EQ(f->write(*c), value) << name;
    }
    EXPECT_EQ(static_cast<BoxCollider&>(*c).size, (Vec3{2, 3, 4}));
    // Text where a vector belongs must give a message and not be passed over in silence.
    EXPECT_NE(info->field("size")->read(*c, "big", reader), "");

    const ClassInfo* body_info = w.registry.find("Rigidbody");
    ASSERT_TRUE(body_info);
    auto b = body_info->create();
    // A negative mass is a proper number, so read() takes it. Whether the value makes sense is
    // left to the class's checks, where an empty string again means no complaint.
    ASSERT_EQ(body_info->field("mass")->read(*b, -1, reader), "");
    bool complained = false;
    for (auto& check : body_info->checks)
        complained |= !check(*b).empty();
    EXPECT_TRUE(complained);
}

}  // namespace
}  // namespace td
