#pragma once
namespace td {
class Registry;
void register_ads(Registry& r);
}  // namespace td
