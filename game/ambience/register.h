#pragma once

namespace td {

class Registry;

void register_ambience(Registry& r);

}  // namespace td
