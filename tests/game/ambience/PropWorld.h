#pragma once
// A headless runtime with the game's classes registered, input, sound and animation, for props
// built in code: make() an object, add() a behaviour with its scene values, step frames.
#include <memory>
#include <string>

#include "game/register.h"
#include "platform/anim/Animation.h"
#include "platform/anim/register.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/audio/register.h"
#include "platform/input/Input.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/ui/register.h"
#include "tests/support/TestWorld.h"

namespace td::testing {

struct PropWorld {
    TestWorld w;
    Input* input = nullptr;
    RecordingAudioBackend* audio = nullptr;

    PropWorld() {
        register_ui(w.registry);
        register_anim(w.registry);
        register_audio(w.registry);
        register_physics(w.registry);
        register_render(w.registry);
        register_game(w.registry);
        w.registry.reset_class_values();  // class-wide values outlive worlds; start fresh
        add_audio_loader(w.assets);
        input = &w.runtime.add_module(std::make_unique<Input>());
        auto backend = std::make_unique<RecordingAudioBackend>();
        audio = backend.get();
        w.runtime.add_module(std::make_unique<Audio>(std::move(backend)));
        w.runtime.add_module(std::make_unique<AnimSystem>());
    }

    Object& make(const std::string& name, Vec3 position = {}) {
        Object& o = w.make(name);
        o.set_position(position);
        return o;
    }
    // Adds a behaviour disabled, lets `setup` give it its scene values, then enables it, as a
    // scene load would.
    template <class T, class Fn>
    T& add(Object& o, Fn setup) {
        // Made by the registry, so that delayed calls find the class's operations by name.
        std::unique_ptr<Component> c = w.registry.find<T>()->create();
        c->set_enabled(false);
        T& ref = static_cast<T&>(o.add_component(std::move(c)));
        setup(ref);
        ref.set_enabled(true);
        return ref;
    }
    template <class T>
    T& add(Object& o) {
        return add<T>(o, [](T&) {});
    }
    void step(int frames = 1, float dt = 1.0f / 60.0f) { w.step(frames, dt); }
    Prefs& prefs() { return *w.prefs; }
};

}  // namespace td::testing
