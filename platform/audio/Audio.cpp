#include "platform/audio/Audio.h"

#include <algorithm>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/SameText.h"

namespace td {

// ---- AudioSource ---------------------------------------------------------------------------

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip);
    c.field("playOnAwake", &AudioSource::playOnAwake);
    c.field("loop", &AudioSource::loop);
    c.field("mute", &AudioSource::mute);
    c.field("volume", &AudioSource::volume).range(0, 1);
    c.field("pitch", &AudioSource::pitch);
    c.field("spatialBlend", &AudioSource::spatialBlend).range(0, 1);
    c.op("Play", &AudioSource::play);
    c.op("Pause", &AudioSource::pause);
    c.op("UnPause", &AudioSource::unpause);
    c.op("Stop", &AudioSource::stop);
}

Audio* AudioSource::audio() const {
    Runtime* rt = object().runtime();
    if (!rt) return nullptr;
    // Modules live as long as their runtime; one that is missing may still be added.
    if (rt != audio_runtime_ || !audio_) {
        audio_ = rt->module<Audio>();
        audio_runtime_ = rt;
    }
    return audio_;
}

void AudioSource::play() {
    if (auto* a = audio()) a->play_source(*this);
}
void AudioSource::pause() {
    if (auto* a = audio()) a->pause_source(*this, true);
}
void AudioSource::unpause() {
    if (auto* a = audio()) a->pause_source(*this, false);
}
void AudioSource::stop() {
    if (auto* a = audio()) a->stop_source(*this);
}
bool AudioSource::is_playing() const {
    auto* a = audio();
    return a && a->source_playing(*this);
}
bool AudioSource::is_paused() const {
    auto* a = audio();
    return a && a->source_paused(*this);
}
// Setting a value the source already has changes nothing the voices need to hear now; field
// writes made beside the setters reach them in the sound step of the frame.
void AudioSource::set_mute(bool on) {
    if (mute == on) return;
    mute = on;
    if (auto* a = audio()) a->source_changed(*this);
}
void AudioSource::set_pitch(float p) {
    if (pitch == p) return;
    pitch = p;
    if (auto* a = audio()) a->source_changed(*this);
}
void AudioSource::set_volume(float v) {
    const float c = std::clamp(v, 0.0f, 1.0f);
    if (volume == c) return;
    volume = c;
    if (auto* a = audio()) a->source_changed(*this);
}
void AudioSource::play_one_shot(const std::shared_ptr<AudioClip>& c, float volume_scale) {
    if (auto* a = audio()) a->play_one_shot(*this, c, volume_scale);
}

void AudioSource::enabled() {
    if (playOnAwake && clip) play();
}

// A hidden or disabled source falls silent.
void AudioSource::disabled() {
    stop();
}

void AudioListener::listeners_changed() {
    if (Runtime* rt = object().runtime())
        if (auto* a = rt->module<Audio>()) a->listeners_changed();
}

// ---- Audio ---------------------------------------------------------------------------------

Audio::Audio(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {}

Audio::~Audio() {
    for (auto& p : playing_)
        backend_->stop(p.voice);
}

double Audio::now(const Component* c) const {
    if (c && c->object().runtime()) return c->object().runtime()->time().game_time;
    return rt_ ? rt_->time().game_time : 0.0;
}

namespace {
// Whether o.path() is `path`, without building it: names are compared in place from the
// end of the path up the chain.
bool path_is(const Object& o, std::string_view path) {
    for (const Object* cur = &o; cur; cur = cur->parent()) {
        const std::string& n = cur->name;
        if (path.size() < n.size() + 1) return false;
        const size_t at = path.size() - n.size();
        if (path[at - 1] != '/' || !same_text(path.substr(at), n)) return false;
        path.remove_suffix(n.size() + 1);
    }
    return path.empty();
}
}  // namespace

// Every playing source is looked at every frame: the voice is kept and refreshed in place, its
// object path built again only when the object was renamed or moved in the tree, and its
// position read again only when the object moved (and only if it is placed in the world).
bool Audio::refresh(const AudioSource& s, Playing& p) const {
    Voice& v = p.sound;
    bool changed = false;
    auto set = [&](auto& field, auto value) {
        if (field == value) return;
        field = value;
        changed = true;
    };
    if (v.clip != p.clip) {
        v.clip = p.clip;
        v.clip_path = p.clip ? p.clip->path : std::string();
        changed = true;
    }
    const Object& o = s.object();
    if (!path_is(o, v.source)) {
        v.source = o.path();
        changed = true;
    }
    set(v.one_shot, p.one_shot);
    set(v.positional, s.spatialBlend >= 0.5f);
    if (v.positional && place(o, p)) changed = true;
    set(v.volume, std::clamp(s.volume * p.volume_scale, 0.0f, 1.0f));
    set(v.pitch, s.pitch);
    set(v.muted, s.mute);
    set(v.loop, p.one_shot ? false : s.loop);
    return changed;
}

// The whole voice, its position included, for a start.
const Voice& Audio::voice_for(const AudioSource& s, Playing& p) const {
    refresh(s, p);
    place(s.object(), p);
    return p.sound;
}

bool Audio::place(const Object& o, Playing& p) {
    const uint64_t version = o.world_version();
    if (p.placed_object == &o && p.placed_version == version) return false;
    p.placed_object = &o;
    p.placed_version = version;
    const Vec3 pos = o.position();
    if (p.sound.position == pos) return false;
    p.sound.position = pos;
    return true;
}

void Audio::play_source(AudioSource& s) {
    // Play restarts the source's own clip; its one-shots go on.
    std::erase_if(playing_, [&](const Playing& p) {
        if (p.key != &s || p.one_shot) return false;
        backend_->stop(p.voice);
        return true;
    });
    if (!s.clip) return;
    Playing p;
    p.key = &s;
    p.source = &s;
    p.clip = s.clip;
    p.voice = backend_->play(voice_for(s, p), now(&s));
    if (p.voice) playing_.push_back(std::move(p));
}

void Audio::play_one_shot(AudioSource& s, const std::shared_ptr<AudioClip>& clip,
                          float volume_scale) {
    if (!clip) return;
    Playing p;
    p.key = &s;
    p.source = &s;
    p.clip = clip;
    p.one_shot = true;
    p.volume_scale = volume_scale;
    p.voice = backend_->play(voice_for(s, p), now(&s));
    if (p.voice) playing_.push_back(std::move(p));
}

void Audio::play_clip_at_point(const std::shared_ptr<AudioClip>& clip, Vec3 point, float volume) {
    if (!clip) return;
    Voice v;
    v.clip = clip;
    v.clip_path = clip->path;
    v.at_point = true;
    v.positional = true;
    v.position = point;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    Playing p;
    p.clip = clip;
    p.voice = backend_->play(v, now(nullptr));
    if (p.voice) playing_.push_back(std::move(p));
}

void Audio::pause_source(AudioSource& s, bool paused) {
    for (auto& p : playing_)
        if (p.key == &s && p.paused != paused) {
            p.paused = paused;
            backend_->set_paused(p.voice, paused);
        }
}

void Audio::stop_source(AudioSource& s) {
    std::erase_if(playing_, [&](const Playing& p) {
        if (p.key != &s) return false;
        backend_->stop(p.voice);
        return true;
    });
}

bool Audio::source_playing(const AudioSource& s) const {
    for (auto& p : playing_)
        if (p.key == &s && !p.one_shot) return !p.paused && backend_->is_active(p.voice);
    return false;
}

bool Audio::source_paused(const AudioSource& s) const {
    for (auto& p : playing_)
        if (p.key == &s && !p.one_shot) return p.paused && backend_->is_active(p.voice);
    return false;
}

void Audio::source_changed(AudioSource& s) {
    for (auto& p : playing_)
        if (p.key == &s && refresh(s, p)) backend_->update_voice(p.voice, p.sound);
}

// The first shown listener, searched for only when listeners came or went.
AudioListener* Audio::heard_listener() {
    if (!rt_) return nullptr;
    AudioListener* l = listener_.get();
    if (listener_dirty_ || listener_runtime_ != rt_ || (l && !l->active())) {
        l = nullptr;
        rt_->live_components_of(listeners_);
        for (AudioListener* c : listeners_)
            if (c->active()) {
                l = c;
                break;
            }
        listener_ = l;
        listener_runtime_ = rt_;
        listener_dirty_ = false;
        listener_sent_ = false;  // a new object may sit where a removed one was
    }
    return l;
}

// The backend hears of the listener when it moved, turned or changed volume.
void Audio::update_listener() {
    const AudioListener* l = heard_listener();
    const Object* o = l ? &l->object() : nullptr;
    const uint64_t version = o ? o->world_version() : 0;
    if (listener_sent_ && o == sent_object_ && version == sent_version_ &&
        listener_volume_ == sent_volume_)
        return;
    const Vec3 pos = o ? o->position() : Vec3{};
    const Quat rot = o ? o->rotation() : Quat{};
    sent_object_ = o;
    sent_version_ = version;
    if (listener_sent_ && same_bits(pos, sent_position_) && same_bits(rot, sent_rotation_) &&
        listener_volume_ == sent_volume_)
        return;
    listener_sent_ = true;
    sent_position_ = pos;
    sent_rotation_ = rot;
    sent_volume_ = listener_volume_;
    backend_->set_listener(pos, rot, listener_volume_);
}

void Audio::set_listener_volume(float v) {
    listener_volume_ = std::clamp(v, 0.0f, 1.0f);
    // Applied at once, so a pause that silences the game is heard in the same frame.
    update_listener();
}

void Audio::draw_phase(Runtime& rt) {
    rt_ = &rt;
    backend_->update(rt.time().unscaled_delta);

    update_listener();

    std::erase_if(playing_, [&](const Playing& p) {
        if (!backend_->is_active(p.voice)) return true;
        if (p.key && !p.source) {  // the source went away without telling us
            backend_->stop(p.voice);
            return true;
        }
        return false;
    });
    // Sources follow their objects, and field writes (volume = 0.2) reach the voices; a voice
    // whose settings did not change is left alone.
    for (auto& p : playing_)
        if (p.key && refresh(*p.source, p)) backend_->update_voice(p.voice, p.sound);
}

void Audio::component_removed(Component& c) {
    if (dynamic_cast<AudioListener*>(&c)) listener_dirty_ = true;
    if (!dynamic_cast<AudioSource*>(&c)) return;
    std::erase_if(playing_, [&](const Playing& p) {
        if (p.key != &c) return false;
        backend_->stop(p.voice);
        return true;
    });
}

}  // namespace td
