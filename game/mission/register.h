#pragma once

namespace td {
class Registry;
void register_mission(Registry& registry);
}  // namespace td
