#pragma once
// Equality of two texts, compared in place a word at a time. The names a frame compares
// (operations, object names) are short, and a call of memcmp for each costs more than the
// comparison itself.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace td {

inline bool same_text(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    auto same = [&](size_t at, auto word) {
        decltype(word) x, y;
        std::memcpy(&x, p + at, sizeof x);
        std::memcpy(&y, q + at, sizeof y);
        return x == y;
    };
    if (n >= 8) {
        // Whole words, then the last word again (overlapping) for the rest.
        for (size_t i = 0; i + 8 <= n; i += 8)
            if (!same(i, uint64_t{})) return false;
        return n % 8 == 0 || same(n - 8, uint64_t{});
    }
    if (n >= 4) return same(0, uint32_t{}) && same(n - 4, uint32_t{});
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

}  // namespace td
