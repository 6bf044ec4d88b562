#pragma once
// Arithmetic on the profile's 32-bit balances (cash, life). A sum past the int range stops at
// the limit instead of overflowing, which in C++ would be undefined behaviour.
#include <limits>

namespace td {

constexpr int saturating_add(int a, int b) {
    int r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

constexpr int saturating_sub(int a, int b) {
    int r = 0;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

constexpr int saturating_mul(int a, int b) {
    int r = 0;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) == (b < 0) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace td
