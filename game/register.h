#pragma once
// Lists every behaviour class of the game for the registry.

namespace td {
class Registry;
void register_game(Registry& registry);
// Every class the shipped program knows: the runtime's components (UI, physics, animation,
// audio, drawing) and the game's. The program and the scene fuzzer take the same list.
void register_shipped(Registry& registry);
}  // namespace td
