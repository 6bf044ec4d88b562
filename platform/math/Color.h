// Linear RGBA colour, each channel nominally 0..1.
#pragma once

#include <optional>
#include <string_view>

namespace td {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // "#rrggbb" or "#rrggbbaa" (hex digits in either case); nullopt for anything else.
    static std::optional<Color> from_hex(std::string_view text);

    constexpr bool operator==(const Color&) const = default;
};

// Channel-wise, t clamped to 0..1.
Color lerp(Color a, Color b, float t);

}  // namespace td
