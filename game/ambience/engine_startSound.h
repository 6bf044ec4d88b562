#pragma once
// Plays the engine start once when the scene starts, if sound effects are on then. Turning them
// on later does not start it.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class AudioSource;
struct AudioClip;

class engine_startSound : public Behaviour {
public:
    // Scene values.
    std::shared_ptr<AudioClip> engine_startsound;

    static void describe(ClassBuilder<engine_startSound>& c);
    void started() override;

private:
    Ref<AudioSource> source;  // the object's own source
};

}  // namespace td
