/*
 * Parses hex colour text into float channels and blends two colours.
 */
#include "platform/math/Color.h"

#include <algorithm>

namespace td {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> Color::from_hex(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    // Seven characters give i = 0 to 2, so alpha keeps its preset 1; nine also give i = 3, which
    // fills it.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = hex_digit(text[1 + i * 2]);
        const int lo = hex_digit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // Dividing by 255 maps ff to exactly 1, while 80 becomes 128 / 255, about 0.502.
        channels[i] = float(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

Color lerp(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace td
