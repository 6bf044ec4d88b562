#include "game/audio/PlaySound.h"

#include "game/audio/MyAudioSettings.h"

#include "game/state/Profile.h"
#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/math/Random.h"
#include "platform/prefs/Prefs.h"

namespace td {

namespace {

// The first checks wait a moment after scene start, for every source to be set up.
constexpr float kStartDelay = 0.1f;
// The brake is heard a little softer than the other sounds.
constexpr float kBrakeVolume = 0.7f;
// Each typed letter ticks at a volume drawn from this range.
constexpr float kTypingVolumeMin = 0.2f;
constexpr float kTypingVolumeMax = 0.3f;

}  // namespace

void PlaySound::describe(ClassBuilder<PlaySound>& c) {
    c.field("awakeAudioSources", &PlaySound::awakeAudioSources);
    c.field("PlaneAudioSources", &PlaySound::PlaneAudioSources);
    c.field("FlyAudioSources", &PlaySound::FlyAudioSources);
    c.field("buttonClickSound", &PlaySound::buttonClickSound);
    c.field("typing_Sound", &PlaySound::typing_Sound);
    c.field("explosionSound", &PlaySound::explosionSound);
    c.field("splashSound", &PlaySound::splashSound);
    c.field("collectSound", &PlaySound::collectSound);
    c.field("star_Sound", &PlaySound::star_Sound);
    c.field("landing_in", &PlaySound::landing_in);
    c.field("landing_out", &PlaySound::landing_out);
    c.field("LandedSuccessfully", &PlaySound::LandedSuccessfully);
    c.field("mission_complete", &PlaySound::mission_complete);
    c.field("mission_failed", &PlaySound::mission_failed);
    c.field("follow_route_line", &PlaySound::follow_route_line);
    c.field("out_of_route", &PlaySound::out_of_route);
    c.field("pass_through_squares", &PlaySound::pass_through_squares);
    c.field("slow_speed_down", &PlaySound::slow_speed_down);
    c.field("increase_speed", &PlaySound::increase_speed);
    c.field("Welldone", &PlaySound::Welldone);
    c.field("brake", &PlaySound::brake);
    c.field("lovely_seaside", &PlaySound::lovely_seaside);
    c.field("dont_worry", &PlaySound::dont_worry);
    c.field("oh_my_gosh", &PlaySound::oh_my_gosh);
    c.field("the_engine_is_almost_to_blow", &PlaySound::the_engine_is_almost_to_blow);

    c.instance(&PlaySound::instance);
    c.unlisted_class_value(&PlaySound::played, {});
    c.unlisted_class_value(&PlaySound::played_volume, {});
    c.op("PlayButtonSound", &PlaySound::PlayButtonSound);
    c.op("PlayCrashSound", &PlaySound::PlayCrashSound);
    c.op("PlaysplashSound", &PlaySound::PlaysplashSound);
    c.op("PlayCollectSound", &PlaySound::PlayCollectSound);
    c.op("PlayStarSound", &PlaySound::PlayStarSound);
    c.op("PlayWelldoneSound", &PlaySound::PlayWelldoneSound);
    c.op("PlayFailedSound", &PlaySound::PlayFailedSound);
    c.op("PlayCompleteSound", &PlaySound::PlayCompleteSound);
    c.op("PlayGearInSound", &PlaySound::PlayGearInSound);
    c.op("PlayGearOutSound", &PlaySound::PlayGearOutSound);
    c.op("PlayFollowRouteSound", &PlaySound::PlayFollowRouteSound);
    c.op("PlayOutOfRouteSound", &PlaySound::PlayOutOfRouteSound);
    c.op("PlayPassThroughSound", &PlaySound::PlayPassThroughSound);
    c.op("PlayIncreaseSpeedSound", &PlaySound::PlayIncreaseSpeedSound);
    c.op("PlayLandedSuccessfullySound", &PlaySound::PlayLandedSuccessfullySound);
    c.op("PlaySlowSpeedSound", &PlaySound::PlaySlowSpeedSound);
    c.op("PlayBrakeSound", &PlaySound::PlayBrakeSound);
    c.op("PlayLovely_seaside_Sound", &PlaySound::PlayLovely_seaside_Sound);
    c.op("PlayDont_WorrySound", &PlaySound::PlayDont_WorrySound);
    c.op("PlayO_myGoshSound", &PlaySound::PlayO_myGoshSound);
    c.op("PlayThe_Engine_blownSound", &PlaySound::PlayThe_Engine_blownSound);
    c.op("play_Typing_Sound1", &PlaySound::play_Typing_Sound1);
    c.op("BgMusicCheck", &PlaySound::BgMusicCheck);
    c.op("PlaneSoundCheck", &PlaySound::PlaneSoundCheck);
    c.op("flySoundCheck", &PlaySound::flySoundCheck);
    c.op("PauseBgMusic", &PlaySound::PauseBgMusic);
    c.op("flySound_Pause", &PlaySound::flySound_Pause);
    c.op("UpdateValuesFromPrefs", &PlaySound::UpdateValuesFromPrefs);
    c.op("startDelay", &PlaySound::startDelay);
}

// ---- switches --------------------------------------------------------------------------------

// The player's two switches live in the audio settings; a switch is on only when it is 1.
bool PlaySound::music_on() {
    return MyAudioSettings::background == 1;
}

bool PlaySound::effects_on() {
    return MyAudioSettings::soundEffects == 1;
}

// ---- lifecycle -------------------------------------------------------------------------------

void PlaySound::created() {
    // The newest object wins: creating a second one takes the pointer over from the first.
    instance = this;
    // Music only: the effects switch is loaded by the audio settings.
    const Prefs& p = runtime().prefs();
    // Without a saved key the class-wide value stays as it is.
    if (p.has_key(profile::kBackgroundSound))
        MyAudioSettings::background = p.get_int(profile::kBackgroundSound);
}

void PlaySound::started() {
    invoke(&PlaySound::startDelay, kStartDelay);
}

void PlaySound::frame() {
    if (voices_waiting_.empty() || real_now() < voice_ends_) return;
    // Switched off while waiting: the lines are dropped, as they would not have played.
    if (!effects_on()) {
        voices_waiting_.clear();
        return;
    }
    // Held while nobody can hear it (paused, a dialog's silence), so the line is not wasted.
    Audio* audio = runtime().module<Audio>();
    if (!audio || audio->listener_volume() <= 0) return;
    Clip next = std::move(voices_waiting_.front());
    voices_waiting_.pop_front();
    start_voice(next);
}

void PlaySound::destroyed() {
    // If a newer object has already taken the pointer over, destroying the old one must not clear
    // it.
    if (instance == this) instance = nullptr;
}

void PlaySound::startDelay() {
    // The checks come before the volume change, so a silent listener stays silent until the
    // switches have been applied to the loops. Their three records therefore hold the volume from
    // before the change.
    BgMusicCheck();
    PlaneSoundCheck();
    flySoundCheck();
    if (Audio* audio = runtime().module<Audio>()) audio->set_listener_volume(1);
}

// ---- named sounds ----------------------------------------------------------------------------

void PlaySound::named(const char* name, const Clip& clip, float volume) {
    Audio* audio = runtime().module<Audio>();
    // Recorded ahead of the tests below, so a call counts even when effects are off, the clip is
    // empty or there is no audio module. The two lists grow together: entry i of one belongs to
    // entry i of the other.
    played.emplace_back(name);
    // This is the listener's volume at the time of the call, or 1 without an audio module, and not
    // the `volume` argument.
    played_volume.push_back(audio ? audio->listener_volume() : 1.0f);
    if (audio && clip && effects_on()) audio->play_clip_at_point(clip, object().position(), volume);
}

// Speech is timed in real time: the clips play at their own speed whatever the time scale.
double PlaySound::real_now() const {
    return runtime().time().real_time;
}

void PlaySound::voice(const char* name, const Clip& clip) {
    Audio* audio = runtime().module<Audio>();
    played.emplace_back(name);
    played_volume.push_back(audio ? audio->listener_volume() : 1.0f);
    if (!audio || !clip || !effects_on()) return;
    if (real_now() >= voice_ends_ && voices_waiting_.empty()) {
        start_voice(clip);
        return;
    }
    // Two lines at once cannot be understood: this one waits its turn. The same line asked
    // for again while it waits would only say it twice.
    for (const Clip& c : voices_waiting_)
        if (c == clip) return;
    voices_waiting_.push_back(clip);
}

void PlaySound::start_voice(const Clip& clip) {
    runtime().module<Audio>()->play_clip_at_point(clip, object().position(), 1);
    voice_ends_ = real_now() + clip->length_seconds();
}

void PlaySound::PlayButtonSound() {
    named("PlayButtonSound", buttonClickSound);
}
void PlaySound::PlayCrashSound() {
    named("PlayCrashSound", explosionSound);
}
void PlaySound::PlaysplashSound() {
    named("PlaysplashSound", splashSound);
}
void PlaySound::PlayCollectSound() {
    named("PlayCollectSound", collectSound);
}
void PlaySound::PlayStarSound() {
    named("PlayStarSound", star_Sound);
}
void PlaySound::PlayWelldoneSound() {
    voice("PlayWelldoneSound", Welldone);
}
void PlaySound::PlayFailedSound() {
    named("PlayFailedSound", mission_failed);
}
void PlaySound::PlayCompleteSound() {
    named("PlayCompleteSound", mission_complete);
}
void PlaySound::PlayGearInSound() {
    named("PlayGearInSound", landing_in);
}
void PlaySound::PlayGearOutSound() {
    named("PlayGearOutSound", landing_out);
}
void PlaySound::PlayFollowRouteSound() {
    voice("PlayFollowRouteSound", follow_route_line);
}
void PlaySound::PlayOutOfRouteSound() {
    voice("PlayOutOfRouteSound", out_of_route);
}
void PlaySound::PlayPassThroughSound() {
    voice("PlayPassThroughSound", pass_through_squares);
}
void PlaySound::PlayIncreaseSpeedSound() {
    voice("PlayIncreaseSpeedSound", increase_speed);
}
void PlaySound::PlayLandedSuccessfullySound() {
    voice("PlayLandedSuccessfullySound", LandedSuccessfully);
}
void PlaySound::PlaySlowSpeedSound() {
    voice("PlaySlowSpeedSound", slow_speed_down);
}
void PlaySound::PlayBrakeSound() {
    named("PlayBrakeSound", brake, kBrakeVolume);
}
void PlaySound::PlayLovely_seaside_Sound() {
    voice("PlayLovely_seaside_Sound", lovely_seaside);
}
void PlaySound::PlayDont_WorrySound() {
    voice("PlayDont_WorrySound", dont_worry);
}
void PlaySound::PlayO_myGoshSound() {
    voice("PlayO_myGoshSound", oh_my_gosh);
}
void PlaySound::PlayThe_Engine_blownSound() {
    voice("PlayThe_Engine_blownSound", the_engine_is_almost_to_blow);
}
void PlaySound::play_Typing_Sound1() {
    // Drawn on every call, so a typed line does not tick at one flat level.
    named("play_Typing_Sound1", typing_Sound,
          runtime().random().range(kTypingVolumeMin, kTypingVolumeMax));
}

// ---- source switches -------------------------------------------------------------------------

// A paused source resumes where it stopped and a playing loop goes on, so a check never
// restarts a loop (and never clicks at it). Hidden sources stay silent, as they would anyway:
// the arrays list every airplane's sources and only the shown airplane's sound.
void PlaySound::play_all(const std::vector<Ref<AudioSource>>& sources, bool on) {
    for (const Ref<AudioSource>& r : sources) {
        AudioSource* s = r.get();
        // An empty entry is skipped, so the sources after it are still handled.
        if (!s) continue;
        if (!on) {
            // Pausing rather than stopping keeps the place, so a later check with the switch on
            // can resume from there.
            s->pause();
        } else if (s->is_paused()) {
            // Asked before is_playing(): a paused source that reports itself as not playing would
            // otherwise reach play() and start over.
            s->unpause();
        } else if (!s->is_playing() && s->active()) {
            // A source that is hidden now is not started when it is shown later, unless another
            // check runs.
            s->play();
        }
    }
}

void PlaySound::BgMusicCheck() {
    named("BgMusicCheck", nullptr);
    play_all(awakeAudioSources, music_on());
}
void PlaySound::PlaneSoundCheck() {
    named("PlaneSoundCheck", nullptr);
    play_all(PlaneAudioSources, effects_on());
}
void PlaySound::flySoundCheck() {
    named("flySoundCheck", nullptr);
    play_all(FlyAudioSources, effects_on());
}
void PlaySound::PauseBgMusic() {
    named("PauseBgMusic", nullptr);
    play_all(awakeAudioSources, false);
}
// The callers' own steps bring the silence (the listener volume, hidden sources).
void PlaySound::flySound_Pause() {
    named("flySound_Pause", nullptr);
}
void PlaySound::UpdateValuesFromPrefs() {
    named("UpdateValuesFromPrefs", nullptr);
    MyAudioSettings::load(runtime().prefs());
}

// ---- general sounds --------------------------------------------------------------------------

void PlaySound::PlayEffect(AudioSource* audioSrc, const Clip& clip, float volume, bool loop) {
    // A source outside any scene has nowhere to play.
    if (!audioSrc || !audioSrc->object().runtime() || !effects_on()) return;
    if (loop) {
        audioSrc->play();
    } else if (clip) {
        audioSrc->play_one_shot(clip, volume);
    } else if (audioSrc->clip) {
        audioSrc->play_one_shot(audioSrc->clip, volume);
    }
}

void PlaySound::PlayOneShot(AudioSource* audioSrc, const Clip& clip, float volume, bool loop) {
    // Forwards its arguments unchanged, so the switch test and the clip fallback hold here too,
    // and `loop` still plays the source itself instead of a one-shot.
    PlayEffect(audioSrc, clip, volume, loop);
}

void PlaySound::PlayClipAtPoint(const Clip& clip, Vec3 position, float volume) {
    Audio* audio = runtime().module<Audio>();
    // Makes the same tests as named(), but plays at the caller's position and adds nothing to the
    // record.
    if (audio && clip && effects_on()) audio->play_clip_at_point(clip, position, volume);
}

}  // namespace td
