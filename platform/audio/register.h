#pragma once
// The audio components for the registry: AudioSource, AudioListener.
namespace td {
class Registry;
void register_audio(Registry& registry);
}  // namespace td
