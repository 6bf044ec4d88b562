/*
 * Counts the player's passes through a marker's trigger and collects the marker on the first of
 * them. Entries by objects without the "Player" tag are dropped at once; for the player,
 * `play_once` lets a single call through to `collect`, which schedules `destroy_this_obj` for the
 * removal. The entry counter is shared by the whole class, while `play_once` belongs to one
 * marker.
 */
#include "game/mission/destroy_this.h"

#include "game/audio/MyAudioSettings.h"
#include "game/audio/PlaySound.h"
#include "game/mission/Follow_Checkpoints.h"
#include "game/mission/Game_Manager.h"
#include "game/state/Saturating.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/render/SceneComponents.h"

namespace td {

namespace {
constexpr float kRemoveDelay = 1;  // a collected marker stays white this long
}  // namespace

void destroy_this::describe(ClassBuilder<destroy_this>& c) {
    c.field("this_number", &destroy_this::this_number);
    c.field("clip", &destroy_this::clip);
    c.state("play_once", &destroy_this::play_once);
    c.state("source", &destroy_this::source);
    c.class_value("CheckPoint_counter", &destroy_this::CheckPoint_counter, 0);
    c.op("destroy_this_obj", &destroy_this::destroy_this_obj);
}

void destroy_this::started() {
    CheckPoint_counter = 0;
    source = object().get_component<AudioSource>();
}

void destroy_this::trigger_enter(Collider& other) {
    if (other.object().tag != "Player") return;
    CheckPoint_counter = saturating_add(CheckPoint_counter, 1);
    if (auto* sprite = object().get_component<SpriteRenderer>()) sprite->color = Color::white();
    if (play_once) collect();
}

void destroy_this::collect() {
    // Cleared before anything else, since a second collection would schedule another removal and
    // raise `sprite_obj_count` twice for one marker.
    play_once = false;
    invoke(&destroy_this::destroy_this_obj, kRemoveDelay);
    // Without a route instance only the reveal is skipped; the marker is still counted and
    // removed.
    if (Follow_Checkpoints* route = Follow_Checkpoints::Chk_instance.get())
        route->activate_checkpoint(this_number);
    Game_Manager::sprite_obj_count = saturating_add(Game_Manager::sprite_obj_count, 1);
    // Later entries in the same step still count into CheckPoint_counter: the trigger's events
    // of this step are already on their way.
    if (auto* box = object().get_component<BoxCollider>()) box->set_enabled(false);
    if (PlaySound::instance) PlaySound::instance->PlayCollectSound();
    // `source` is null when the object carries no AudioSource, and the clip is then skipped.
    if (source && clip) source->play_one_shot(clip, float(MyAudioSettings::soundEffects));
}

void destroy_this::destroy_this_obj() {
    play_once = true;
    runtime().remove(object());
}

}  // namespace td
