#pragma once

namespace td {
class Registry;
void register_store(Registry& registry);
}  // namespace td
