#pragma once
// The animation components for the registry: Animation.
namespace td {
class Registry;
void register_anim(Registry& registry);
}  // namespace td
