#pragma once
// The sound manager: the one place through which the game plays its short sounds and switches
// its long-running sources. One per scene that makes sound; the last one created is `instance`.
// Each named sound is a positional one-shot at the manager's object, heard only while the
// sound-effects switch is 1; the three source arrays follow the music and effects switches.
// Voice cues (the spoken lines) take turns: one asked for while another is still being spoken
// waits, in call order, for the one before to end, then plays with its own clip and volume at
// the manager; a line already waiting is not queued a second time. Other sounds never wait.
// Every named operation also records its name in `played` (and the listener volume at that
// moment in `played_volume`), so callers and tests see what was asked for, heard or not.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Vec3.h"

namespace td {

class AudioSource;
struct AudioClip;

class PlaySound : public Behaviour {
public:
    using Clip = std::shared_ptr<AudioClip>;

    // Scene references: the long-running sources.
    std::vector<Ref<AudioSource>> awakeAudioSources;  // the music
    std::vector<Ref<AudioSource>> PlaneAudioSources;  // the airplanes' running sounds
    std::vector<Ref<AudioSource>> FlyAudioSources;    // the flight sounds
    // Scene values: the clips of the named sounds (none: that sound is silent).
    Clip buttonClickSound;
    Clip typing_Sound;
    Clip explosionSound;
    Clip splashSound;
    Clip collectSound;
    Clip star_Sound;
    Clip landing_in;
    Clip landing_out;
    Clip LandedSuccessfully;
    Clip mission_complete;
    Clip mission_failed;
    Clip follow_route_line;
    Clip out_of_route;
    Clip pass_through_squares;
    Clip slow_speed_down;
    Clip increase_speed;
    Clip Welldone;
    Clip brake;
    Clip lovely_seaside;
    Clip dont_worry;
    Clip oh_my_gosh;
    Clip the_engine_is_almost_to_blow;

    // Class-wide values.
    static inline PlaySound* instance = nullptr;
    static inline std::vector<std::string> played;   // names of the named sounds, in call order
    static inline std::vector<float> played_volume;  // the listener volume at each of them

    // Calls `op` on the sound manager of the loaded scene, when there is one.
    static void play(void (PlaySound::*op)()) {
        if (instance) (instance->*op)();
    }

    static void describe(ClassBuilder<PlaySound>& c);
    void created() override;
    void started() override;
    void frame() override;  // starts the next waiting voice cue once the one before has ended
    void destroyed() override;

    // Named sounds.
    void PlayButtonSound();
    void PlayCrashSound();
    void PlaysplashSound();
    void PlayCollectSound();
    void PlayStarSound();
    void PlayWelldoneSound();
    void PlayFailedSound();
    void PlayCompleteSound();
    void PlayGearInSound();
    void PlayGearOutSound();
    void PlayFollowRouteSound();
    void PlayOutOfRouteSound();
    void PlayPassThroughSound();
    void PlayIncreaseSpeedSound();
    void PlayLandedSuccessfullySound();
    void PlaySlowSpeedSound();
    void PlayBrakeSound();
    void PlayLovely_seaside_Sound();
    void PlayDont_WorrySound();
    void PlayO_myGoshSound();
    void PlayThe_Engine_blownSound();
    void play_Typing_Sound1();

    // Source switches.
    void BgMusicCheck();
    void PlaneSoundCheck();
    void flySoundCheck();
    void PauseBgMusic();
    void flySound_Pause();
    void UpdateValuesFromPrefs();
    // The first checks, 0.1 s after scene start.
    void startDelay();

    // General sounds. Both class-wide ones are the same: with `loop`, start the source's own
    // clip; otherwise play `clip` (or, without it, the source's own clip) once at `volume`.
    static void PlayEffect(AudioSource* audioSrc, const Clip& clip, float volume, bool loop);
    static void PlayOneShot(AudioSource* audioSrc, const Clip& clip, float volume, bool loop);
    void PlayClipAtPoint(const Clip& clip, Vec3 position, float volume);

private:
    // The music and sound-effects switches; only 1 is on.
    static bool music_on();
    static bool effects_on();

    void named(const char* name, const Clip& clip, float volume = 1);
    // A spoken line: played now when no other line is being spoken, else queued.
    void voice(const char* name, const Clip& clip);
    void start_voice(const Clip& clip);
    double real_now() const;

    std::deque<Clip> voices_waiting_;
    double voice_ends_ = 0;  // real time at which the line being spoken ends
    static void play_all(const std::vector<Ref<AudioSource>>& sources, bool on);
};

}  // namespace td
