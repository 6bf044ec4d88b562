#pragma once
// A camera object with one camera behaviour, a target and the touch input, on a 1280 x 720
// screen.
#include <memory>
#include <string>

#include "game/register.h"
#include "platform/input/Input.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "tests/support/TestWorld.h"

namespace td::testing {

struct CameraWorld {
    TestWorld w;
    Input* input = nullptr;
    Object& camera;
    Object& target;

    CameraWorld(Vec3 camera_at, Vec3 target_at)
        : camera(w.make("Camera")), target(w.make("Target")) {
        register_physics(w.registry);
        register_render(w.registry);
        register_game(w.registry);
        input = &w.runtime.add_module(std::make_unique<Input>());
        camera.set_position(camera_at);
        target.set_position(target_at);
    }
    // Adds the behaviour with its scene values set by `setup`, then enables it.
    template <class T, class Fn>
    T& add(Fn setup) {
        std::unique_ptr<Component> c = w.registry.find<T>()->create();
        c->set_enabled(false);
        T& ref = static_cast<T&>(camera.add_component(std::move(c)));
        setup(ref);
        ref.set_enabled(true);
        return ref;
    }
    void step(int frames = 1) { w.step(frames); }
};

}  // namespace td::testing
