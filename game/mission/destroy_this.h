#pragma once
// A route marker: a sprite in the air that the airplane collects by flying through its trigger
// volume. The first entry counts it into `Game_Manager::sprite_obj_count`, turns it white,
// plays its sounds, reveals the next markers of the route, and removes it a second later.
// Every entry of the player also counts into the class-wide `CheckPoint_counter`, which starts
// again from 0 whenever a marker starts (a revealed marker starts when it is first shown).
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class AudioSource;
struct AudioClip;

class destroy_this : public Behaviour {
public:
    // Scene values.
    int this_number = 0;              // the marker's number in the route
    std::shared_ptr<AudioClip> clip;  // played once when collected
    // Run-time state.
    bool play_once = true;  // not collected yet
    Ref<AudioSource> source;
    // Class-wide values.
    static inline int CheckPoint_counter = 0;  // player entries since the last marker started

    static void describe(ClassBuilder<destroy_this>& c);
    void started() override;
    void trigger_enter(Collider& other) override;

    // Delayed call: 1 s after the collection.
    void destroy_this_obj();

private:
    void collect();
};

}  // namespace td
