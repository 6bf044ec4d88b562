#include "game/audio/PlaySound.h"

#include "platform/audio/Audio.h"

namespace td {

void PlaySound::describe(ClassBuilder<PlaySound>& c) {
    c.instance(&PlaySound::instance);
    c.unlisted_class_value(&PlaySound::played);
    c.unlisted_class_value(&PlaySound::played_volume);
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
}

void PlaySound::created() {
    instance = this;
}

void PlaySound::destroyed() {
    if (instance == this) instance = nullptr;
}

void PlaySound::named(const char* name) {
    played.emplace_back(name);
    const Audio* audio = runtime().module<Audio>();
    played_volume.push_back(audio ? audio->listener_volume() : 1.0f);
}

void PlaySound::PlayButtonSound() {
    named("PlayButtonSound");
}
void PlaySound::PlayCrashSound() {
    named("PlayCrashSound");
}
void PlaySound::PlaysplashSound() {
    named("PlaysplashSound");
}
void PlaySound::PlayCollectSound() {
    named("PlayCollectSound");
}
void PlaySound::PlayStarSound() {
    named("PlayStarSound");
}
void PlaySound::PlayWelldoneSound() {
    named("PlayWelldoneSound");
}
void PlaySound::PlayFailedSound() {
    named("PlayFailedSound");
}
void PlaySound::PlayCompleteSound() {
    named("PlayCompleteSound");
}
void PlaySound::PlayGearInSound() {
    named("PlayGearInSound");
}
void PlaySound::PlayGearOutSound() {
    named("PlayGearOutSound");
}
void PlaySound::PlayFollowRouteSound() {
    named("PlayFollowRouteSound");
}
void PlaySound::PlayOutOfRouteSound() {
    named("PlayOutOfRouteSound");
}
void PlaySound::PlayPassThroughSound() {
    named("PlayPassThroughSound");
}
void PlaySound::PlayIncreaseSpeedSound() {
    named("PlayIncreaseSpeedSound");
}
void PlaySound::PlayLandedSuccessfullySound() {
    named("PlayLandedSuccessfullySound");
}
void PlaySound::PlaySlowSpeedSound() {
    named("PlaySlowSpeedSound");
}
void PlaySound::PlayBrakeSound() {
    named("PlayBrakeSound");
}
void PlaySound::PlayLovely_seaside_Sound() {
    named("PlayLovely_seaside_Sound");
}
void PlaySound::PlayDont_WorrySound() {
    named("PlayDont_WorrySound");
}
void PlaySound::PlayO_myGoshSound() {
    named("PlayO_myGoshSound");
}
void PlaySound::PlayThe_Engine_blownSound() {
    named("PlayThe_Engine_blownSound");
}
void PlaySound::play_Typing_Sound1() {
    named("play_Typing_Sound1");
}

// The sources these switch come with the sound step.
void PlaySound::BgMusicCheck() {
    named("BgMusicCheck");
}
void PlaySound::PlaneSoundCheck() {
    named("PlaneSoundCheck");
}
void PlaySound::flySoundCheck() {
    named("flySoundCheck");
}
void PlaySound::PauseBgMusic() {
    named("PauseBgMusic");
}
void PlaySound::flySound_Pause() {
    named("flySound_Pause");
}
void PlaySound::UpdateValuesFromPrefs() {
    named("UpdateValuesFromPrefs");
}

}  // namespace td
