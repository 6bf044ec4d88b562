#pragma once

namespace td {
class Registry;
void register_state(Registry& registry);
}  // namespace td
