#pragma once

namespace td {
class Registry;
void register_flight(Registry& registry);
}  // namespace td
