// Seeded random numbers that repeat exactly for a seed on every platform and standard library:
// std::mt19937_64 (its output is fixed by the standard) with our own conversions.
#pragma once

#include <cstdint>
#include <random>

namespace td {

class Random {
public:
    explicit Random(uint64_t seed = 0) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }

    // Uniform in [min, max], both ends included.
    float range(float min, float max);
    // Uniform in [min, max), unbiased; min when max <= min.
    int range(int min, int max);
    // Uniform in [0, 1], both ends included.
    float value();

private:
    std::mt19937_64 engine_;
};

}  // namespace td
