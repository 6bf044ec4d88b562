#pragma once
// The drawing component classes for the registry.
namespace td {
class Registry;
void register_render(Registry& r);
}  // namespace td
