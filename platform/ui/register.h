#pragma once
// The UI component classes for the registry.
namespace td {
class Registry;
void register_ui(Registry& r);
}  // namespace td
