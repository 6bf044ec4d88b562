#pragma once

namespace td {
class Registry;
void register_cameras(Registry& r);
}  // namespace td
