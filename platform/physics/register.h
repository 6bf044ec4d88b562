#pragma once
// The physics component classes for the registry.
namespace td {
class Registry;
void register_physics(Registry& r);
}  // namespace td
