#pragma once

namespace td {

class Registry;
void register_sound(Registry& r);

}  // namespace td
