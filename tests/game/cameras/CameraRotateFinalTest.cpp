// The tilt camera in its two variants: the drag measured from where it began inside the touch
// area, the endless auto-turn, pinch and wheel zoom, the pitch fold and clamp, and the orbit
// variant's switch and target choice.
#include <gtest/gtest.h>

#include "game/cameras/CameraRotateFinal.h"
#include "platform/math/Mathf.h"
#include "platform/prefs/Prefs.h"
#include "tests/game/cameras/CameraWorld.h"

namespace td::testing {
namespace {

TEST(CameraRotateFinal, ClampAngleFoldsOnceByHalfATurnThenClamps) {
    struct Case {
        float angle, min, max, want;
    };
    const Case cases[] = {
        {350, -1000, 1000, 170},   {350, -40, 80, 80}, {-200, -1000, 1000, -20},
        {-400, -1000, 1000, -220}, {30, -40, 80, 30},  {-60, -40, 80, -40},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraRotateFinal::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

struct Tilt : CameraWorld {
    CameraRotateFinal& cam;
    explicit Tilt(const char* variant, Vec3 euler = {10, 30, 0})
        : CameraWorld({0, 5, -12}, {0, 0, 0}), cam(add_camera(variant, euler)) {
        CameraRotateFinal::isRotateCamera = false;
    }
    CameraRotateFinal& add_camera(const char* variant, Vec3 euler) {
        camera.set_euler(euler);
        return add<CameraRotateFinal>([&](CameraRotateFinal& c) {
            c.variant = variant;
            c.target = &target;
        });
    }
};

TEST(CameraRotateFinal, APitchOf350BecomesTheUpperLimit) {
    Tilt t("turn", {-10, 0, 0});  // read back as 350
    t.step();
    EXPECT_FLOAT_EQ(t.cam.y, 80);
    EXPECT_LT(angle_between(t.camera.rotation(), Quat::from_euler(80 + 19.74528f, t.cam.x, 0)),
              0.01f);
}

TEST(CameraRotateFinal, KeepsTurningByItselfTowardTheLastDragsSide) {
    Tilt t("turn");
    t.step();
    const float x0 = t.cam.x;
    t.step(10);
    EXPECT_NEAR(t.cam.x, x0 - 11, 1e-3f);  // toward decreasing yaw before any drag

    // A finger resting without moving does not turn it; the auto-turn goes on.
    t.input->press_finger(0, {500, 300});
    t.step();
    const float x1 = t.cam.x;
    t.step(5);
    EXPECT_NEAR(t.cam.x, x1 - 5.5f, 1e-3f);

    // A drag to the right turns it by the distance from the drag's start, and the auto-turn
    // follows that side.
    t.input->move_finger(0, {580, 300});
    t.step();
    EXPECT_NEAR(t.cam.x, x1 - 5.5f + 80.0f / 80 + 1.1f, 1e-3f);
    EXPECT_TRUE(t.cam.right);
    t.input->release_finger(0);
    t.step();
    const float x2 = t.cam.x;
    t.step(4);
    EXPECT_NEAR(t.cam.x, x2 + 4.4f, 1e-3f);
}

TEST(CameraRotateFinal, ADragIsMeasuredFromTheLastStartInsideTheArea) {
    // The turn variant's area spans 0.75 of the width: up to 960 pixels.
    Tilt t("turn");
    t.step();
    t.input->press_finger(0, {1200, 300});  // begins outside
    t.step();
    const float x0 = t.cam.x, y0 = t.cam.y;
    t.input->move_finger(0, {800, 300});  // moves inside: measured from the screen origin
    t.step();
    EXPECT_NEAR(t.cam.x, x0 + 800.0f / 80 + 1.1f, 1e-3f);
    EXPECT_NEAR(t.cam.y, y0 - 300.0f / 80, 1e-3f);  // dragging up lowers the pitch
    t.input->release_finger(0);
    t.step();

    t.input->press_finger(1, {400, 200});  // a drag that begins inside
    t.step();
    const float x1 = t.cam.x;
    t.input->move_finger(1, {440, 200});
    t.step();
    EXPECT_NEAR(t.cam.x, x1 + 40.0f / 80 + 1.1f, 1e-3f);
}

float range(Tilt& t) {
    return distance(t.camera.position(), t.target.position());
}

TEST(CameraRotateFinal, OrbitStaysWhereTheSceneSetItUntilSwitchedOn) {
    Tilt t("orbit");
    const Vec3 at = t.camera.position();
    t.step();
    t.input->press_finger(0, {300, 300});
    t.step();
    t.input->move_finger(0, {390, 300});
    t.step();
    EXPECT_EQ(t.camera.position(), at);
    EXPECT_TRUE(t.cam.right);  // the drag still counted

    CameraRotateFinal::isRotateCamera = true;
    t.step();
    EXPECT_NEAR(range(t), 12.5f, 1e-3f);
    // "EnterShop" = 1 moves the orbit to the second target.
    Object& shop = t.w.make("Shop");
    shop.set_position({100, 0, 0});
    t.cam.target2 = &shop;
    t.w.prefs->set_int("EnterShop", 1);
    t.step();
    EXPECT_NEAR(distance(t.camera.position(), shop.position()), 12.5f, 1e-3f);
    CameraRotateFinal::isRotateCamera = false;
}

TEST(CameraRotateFinal, PinchAndWheelZoomWithinTheLimits) {
    Tilt t("orbit");
    CameraRotateFinal::isRotateCamera = true;
    t.step();
    t.input->press_finger(0, {300, 300});
    t.input->press_finger(1, {500, 300});
    t.step();
    // The second finger spreads 4 pixels: half of that comes off the distance.
    t.input->move_finger(1, {504, 300});
    t.step();
    EXPECT_NEAR(range(t), 10.5f, 1e-3f);
    t.input->move_finger(1, {530, 300});
    t.step();
    EXPECT_NEAR(range(t), 10, 1e-3f);  // distanceMin
    t.input->release_finger(0);
    t.input->release_finger(1);
    t.step();
    t.input->wheel(-3);  // the wheel toward the player backs off
    t.step();
    EXPECT_NEAR(range(t), 13, 1e-3f);
    t.input->wheel(-9);
    t.step();
    EXPECT_NEAR(range(t), 15, 1e-3f);  // distanceMax
    CameraRotateFinal::isRotateCamera = false;
}

TEST(CameraRotateFinal, AnUnknownVariantIsRefusedByName) {
    CameraRotateFinal c;
    c.variant = "spin";
    Registry r;
    register_game(r);
    const ClassInfo* info = r.find<CameraRotateFinal>();
    ASSERT_TRUE(info);
    std::string found;
    for (auto& check : info->checks)
        if (std::string e = check(c); !e.empty()) found = e;
    EXPECT_EQ(found, "variant: expected \"orbit\" or \"turn\", got \"spin\"");
}

TEST(CameraRotateFinal, CalibrationMapsTheRestingPostureOntoTheXAxis) {
    Tilt t("turn");
    t.input->set_acceleration(Vec3{0, -0.6f, -0.8f});
    t.step();
    t.cam.calibrateAccelerometer();
    const Vec3 v = t.cam.getAccelerometer({0, -0.6f, -0.8f});
    EXPECT_NEAR(v.x, 1, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    EXPECT_NEAR(v.z, 0, 1e-4f);
}

}  // namespace
}  // namespace td::testing
