#pragma once
// Equality of two texts, character for character (no case folding).
#include <string_view>

namespace td {

inline bool same_text(std::string_view a, std::string_view b) {
    return a == b;
}

}  // namespace td
