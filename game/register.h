#pragma once
// Lists every behaviour class of the game for the registry.

namespace td {
class Registry;
void register_game(Registry& registry);
}  // namespace td
