// The airplane's camera set, the look-around rig and the small follow and hold cameras.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/audio/PlaySound.h"
#include "game/cameras/CamController.h"
#include "game/cameras/SmoothFollowBB.h"
#include "game/cameras/rotate_cam.h"
#include "platform/math/Quat.h"
#include "tests/game/flight/FlightWorld.h"
#include "tests/support/ExpectNear.h"

namespace td::testing {
namespace {

// Returns the index of the enabled entry, or -1 when the whole set is off, as after a crash. Two
// enabled entries record a failure without stopping the scan, and the later index is returned.
int enabled_camera(const FlightWorld& f) {
    int on = -1;
    for (int i = 0; i < 4; ++i)
        if (f.cameras[i]->is_enabled()) {
            EXPECT_EQ(on, -1) << "one camera of the set at a time";
            on = i;
        }
    return on;
}

// FlightWorld is built first, so its cameras and airplane exist when this constructor tags entry 0
// and takes the flight sound from the airplane.
struct CameraSet : FlightWorld {
    AudioSource* fly = nullptr;
    CameraSet() {
        cameras[0]->object().tag = "MainCamera";
        fly = heli->plane_fly.get();
        w.make("SoundManager").add_component<PlaySound>();
        w.step();
        // Cleared after the first frame, so that the list holds just what the presses play.
        PlaySound::played.clear();
    }
};

TEST(CameraButton, CyclesThroughTheSetWithAClickAndFourPressesComeBackToTheStart) {
    CameraSet f;
    EXPECT_EQ(enabled_camera(f), 0);
    // Each value is the index expected after one more press: three steps forward, then 3 wraps to
    // 0.
    for (int press : {1, 2, 3, 0}) {
        f.heli->switchCamera();
        EXPECT_EQ(f.heli->camera_index(), press);
        EXPECT_EQ(enabled_camera(f), press);
    }
    EXPECT_EQ(PlaySound::played, std::vector<std::string>(4, "PlayButtonSound"));
}

TEST(CameraButton, TheSpecialCamerasLeaveTheButtonsIndexWhereItWas) {
    // Both operations are taken as member pointers, so one body checks them. Each gets a fresh
    // world, as the second would otherwise start from the first one's camera.
    for (auto op : {&HeliController::switch_cam, &HeliController::planecontroller_destroy}) {
        CameraSet f;
        f.heli->switchCamera();  // entry 1
        (f.heli->*op)();
        EXPECT_EQ(f.heli->camera_index(), 1);
        if (op == &HeliController::switch_cam)
            EXPECT_EQ(enabled_camera(f), 3) << "the fall camera";
        else
            EXPECT_EQ(enabled_camera(f), -1) << "the crash camera instead of the set";
        // The index stayed at 1, so this press goes to 2 and not on from the fall camera's 3. The
        // helper also fails if entry 3 is still enabled beside it.
        f.heli->switchCamera();
        EXPECT_EQ(enabled_camera(f), 2) << "on from where the button left it";
    }
}

TEST(CameraButton, OnlyTheMainCameraHearsTheEngineTheOthersTheFlight) {
    CameraSet f;
    // The closing 1 after 0 checks that coming back to the main camera does not leave the sounds
    // stuck in its setting.
    for (int press : {1, 2, 3, 0, 1}) {
        f.heli->switchCamera();
        // Entry 0 is the one the fixture tagged MainCamera. The two mutes must be opposites: entry
        // 0 has the engine audible and the flight sound muted, the other entries the reverse.
        const bool main = press == 0;
        EXPECT_EQ(f.engine->mute, !main) << "entry " << press;
        EXPECT_EQ(f.fly->mute, main) << "entry " << press;
    }
}

// ---- the look-around rig ---------------------------------------------------------------------

struct Rig {
    FlightWorld f;  // for its input and audio; the rig is its own object
    rotate_cam* rig = nullptr;
    Animation* anim = nullptr;
    Vec2 at{640, 360};

    Rig() {
        Object& o = f.w.make("LookRig");
        anim = &o.add_component<Animation>();
        // No clip may run before a look is asked for, or playing() would report it as the answer
        // to a stroke.
        anim->playAutomatically = false;
        for (const char* n :
             {"camera_rot_left", "camera_rot_up", "camera_rot_right", "camera_rot_down"})
            anim->clips.push_back(clip(n, 2.5f));
        rig = &o.add_component<rotate_cam>();
        // The rig turns its own object, which also carries the Animation with the clips.
        rig->camera_obj = &o;
        f.w.step();
    }
    // A finger from the screen's middle, moved by (dx, dy) pixels, then lifted.
    void stroke(float dx, float dy) {
        // Press, move and release each get a frame of their own, so the rig sees a beginning, a
        // movement and an end. Done within one frame, the finger's path could not be followed.
        f.input->press_finger(5, at);
        f.w.step();
        f.input->move_finger(5, at + Vec2{dx, dy});
        f.w.step();
        f.input->release_finger(5);
        f.w.step(2);
    }
    // Gives the first clip found running, in the listed order, or an empty string when the rig is
    // still; the cases use the empty string for no look.
    std::string playing() {
        for (const char* n :
             {"camera_rot_left", "camera_rot_up", "camera_rot_right", "camera_rot_down"})
            if (anim->is_playing(n)) return n;
        return "";
    }
};

TEST(LookAround, SwipesAndTapsAskForTheseLooks) {
    struct Case {
        float dx, dy;  // screen pixels, y up
        const char* clip;
    };
    const Case cases[] = {
        {-100, 100, "camera_rot_left"},   // left and up: left
        {-100, -100, "camera_rot_left"},  //
        {100, -100, "camera_rot_right"},  // right and down: right
        {100, 100, ""},                   // right and up: nothing
        {0, 0, "camera_rot_up"},          // a tap
        {79, 300, "camera_rot_up"},       // less than 80 px to the right is not yet sideways
        {-80, -300, "camera_rot_up"},     // nor 80 px to the left
        {80, -300, "camera_rot_right"},   // 80 px to the right already is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        // A new rig for each case, because a look left over from the case before would first have
        // to be turned back.
        Rig r;
        r.stroke(c.dx, c.dy);
        EXPECT_EQ(r.playing(), c.clip);
        // A requested look ends looking ahead at once, while its clip is still running; a stroke
        // that asks for nothing leaves it true.
        EXPECT_EQ(r.rig->looking_ahead(), std::string(c.clip).empty());
    }
}

TEST(LookAround, FromOneLookToAnotherItTurnsBackFirstAndDropsRequestsMeanwhile) {
    Rig r;
    r.rig->call_up();
    // The clips last 2.5 s, so 2.6 s is just past the end of the turn.
    r.f.w.step_seconds(2.6);
    // A flag is true while its look may be asked for. At rest in a look that look's own flag is
    // false and the other three are true; during a turn all four are false.
    EXPECT_FALSE(r.rig->up) << "looking up";
    EXPECT_TRUE(r.rig->left && r.rig->right && r.rig->down);
    r.rig->call_up();  // the look it has: ignored
    EXPECT_FALSE(r.rig->up);
    EXPECT_TRUE(r.rig->left && r.rig->right && r.rig->down);

    r.rig->call_left();
    EXPECT_EQ(r.playing(), "camera_rot_up");
    // Turning back is the same clip run in reverse, so up has to finish before left can begin.
    EXPECT_EQ(r.anim->state("camera_rot_up").speed, -1) << "back down first";
    // 0.1 s before the reversed clip ends, so the next request still falls within the turn.
    r.f.w.step_seconds(2.4);
    r.rig->call_right();  // during the turn: dropped
    EXPECT_NE(r.playing(), "camera_rot_left");
    r.f.w.step_seconds(0.2);
    EXPECT_EQ(r.playing(), "camera_rot_left");
    EXPECT_EQ(r.anim->state("camera_rot_left").speed, 1);
    // Back 2.5 s and out 2.5 s make 5.0 s; 2.4 + 0.2 + 2.4 lands on that moment, with the turn not
    // yet closed.
    r.f.w.step_seconds(2.4);  // 5.0 s after the request
    EXPECT_FALSE(r.rig->left || r.rig->right || r.rig->up || r.rig->down) << "still turning";
    r.f.w.step_seconds(0.2);
    EXPECT_FALSE(r.rig->left);
    EXPECT_TRUE(r.rig->right && r.rig->up && r.rig->down) << "looking left, not right";
}

// ---- follow and hold cameras -----------------------------------------------------------------

TEST(FollowCameras, HoldTheirOffsetFromTheTargetAndLookAtIt) {
    TestWorld w;
    Object& target = w.make("Target");
    target.set_position({10, 30, 5});
    target.set_euler({0, 90, 0});  // heading +x
    Object& behind = w.make("Behind");
    auto& bb = behind.add_component<SmoothFollowBB>();
    bb.target = &target;
    bb.distance = 12;
    bb.RotationY = -6;
    Object& ahead = w.make("Ahead");
    auto& bb1 = ahead.add_component<SmoothFollowBB1>();
    bb1.target = &target;
    bb1.distance = 8;
    Object& idle = w.make("Idle");
    idle.set_position({1, 2, 3});
    idle.add_component<SmoothFollowBB>();  // no target: stays
    w.step();

    // Heading +x, 12 behind gives x 10 - 12 = -2. The offset is subtracted, so RotationY -6 raises
    // the camera: 30 + 6 = 36.
    expect_near(behind.position(), Vec3{-2, 36, 5}, 1e-3f);
    // This one stands in front: x 10 + 8 = 18. Its height, 7 below the target, comes from the
    // component's own settings, as the test sets just the distance.
    expect_near(ahead.position(), Vec3{18, 23, 5}, 1e-3f);
    for (Object* cam : {&behind, &ahead})
        expect_near(cam->forward(), (target.position() - cam->position()).normalized(), 1e-3f);
    EXPECT_EQ(idle.position(), (Vec3{1, 2, 3}));

    // After frames at rest, a target carried by its parent is still followed.
    w.step(3);
    Object& carrier = w.make("Carrier");
    // The carrier is still at the origin here, so the target stays where it is. Moving the carrier
    // then changes the target's world position but not its local one, and the camera has to
    // notice: z 5 + 20 = 25.
    target.set_parent(&carrier);
    carrier.set_position({0, 0, 20});
    w.step();
    expect_near(behind.position(), Vec3{-2, 36, 25}, 1e-3f);
    expect_near(behind.forward(), (target.position() - behind.position()).normalized(), 1e-3f);
}

// A camera at rest behind a target that stands still still answers game code that moves it,
// changes its settings or gives it another target.
TEST(FollowCameras, AtRestTheySeeTheCameraMovedASettingChangedAndAnotherTarget) {
    struct Case {
        const char* what;
        // Changes one thing on a settled camera; the second argument is used by the case that
        // swaps the target.
        std::function<void(SmoothFollowBB&, Object& other)> change;
    };
    const Case cases[] = {
        {"camera moved", [](SmoothFollowBB& bb, Object&) { bb.object().set_position({}); }},
        {"camera turned",
         [](SmoothFollowBB& bb, Object&) {
             bb.object().set_euler({0, 10, 0});
         }},
        {"distance", [](SmoothFollowBB& bb, Object&) { bb.distance = 20; }},
        {"offset", [](SmoothFollowBB& bb, Object&) { bb.RotationZ = 3; }},
        {"target", [](SmoothFollowBB& bb, Object& other) { bb.target = &other; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        Object& target = w.make("Target");
        target.set_position({10, 30, 5});
        target.set_euler({0, 90, 0});
        Object& other = w.make("Other");
        other.set_position({-50, 8, 0});
        Object& cam = w.make("Behind");
        auto& bb = cam.add_component<SmoothFollowBB>();
        bb.target = &target;
        bb.distance = 12;
        // Several frames without change, so that the camera is at rest before the case disturbs
        // it.
        w.step(3);
        c.change(bb, other);
        w.step();
        // Read after the change, so the target case is measured against the new object.
        const Object& t = *bb.target;
        // The expected place is worked out from the current settings. With distance 20 the x
        // before the offset is 10 - 20 = -10; RotationZ 3 gives z 5 - 3 = 2.
        const Vec3 want = t.position() - t.forward().normalized() * float(bb.distance) -
                          Vec3{bb.RotationX, bb.RotationY, bb.RotationZ};
        expect_near(cam.position(), want, 1e-3f);
        expect_near(cam.forward(), (t.position() - cam.position()).normalized(), 1e-3f);
    }
}

TEST(CamController, NearTheGroundTheStartingAnglesComeBackHigherUpTheyAreLeftAlone) {
    struct Case {
        float height;
        bool snaps_back;
    };
    // Height 20 still snaps back and 25 does not, so the limit lies from 20 up to below 25.
    for (const Case c : {Case{25, false}, Case{20, true}, Case{3, true}}) {
        TestWorld w;
        Object& cam = w.make("Camera");
        cam.set_local_euler({10, 20, 0});
        cam.add_component<CamController>();
        // The starting angles must be taken by the end of this frame, before the test turns the
        // camera away.
        w.step();
        cam.set_position({0, c.height, 0});
        cam.set_local_euler({40, -60, 0});
        w.step();
        const Vec3 want = c.snaps_back ? Vec3{10, 20, 0} : Vec3{40, -60, 0};
        // Directions are compared, not angles, since different Euler angles can describe the same
        // rotation.
        expect_near(cam.forward(), Quat::from_euler(want) * Vec3::forward(), 1e-4f);
    }
}

}  // namespace
}  // namespace td::testing
