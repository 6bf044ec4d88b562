#pragma once
// The media under assets/ checked as the game would load them: every font (.ttf), texture
// (.png, .jpg, .jpeg, .bmp, .tga) and sound (.wav), for `touchdown --check`.
#include <string>
#include <vector>

namespace td {

class Assets;

// One line per problem, "path: what is wrong" with the path relative to assets/, in path
// order; empty when all is well. Never throws.
std::vector<std::string> check_media(const Assets& assets);

}  // namespace td
