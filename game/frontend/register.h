#pragma once
namespace td {
class Registry;
void register_frontend(Registry& r);
}  // namespace td
