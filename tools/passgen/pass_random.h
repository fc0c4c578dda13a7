#pragma once
// Deterministic random numbers for the pass generator: the same seed gives the
// same pass on every machine (the standard library's distributions may
// differ between libraries, so they are not used).
#include <cmath>
#include <cstdint>

namespace wl::passrandom {

// splitmix64's finaliser.
inline std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A number in [0, 1) for (seed, stream, index).
inline double unit(std::uint64_t seed, std::uint64_t stream, std::int64_t index) {
    const std::uint64_t h = mix(mix(mix(seed) ^ stream) ^ static_cast<std::uint64_t>(index));
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

inline double smoothStep(double t) { return t * t * (3 - 2 * t); }

// Smooth value noise in [-1, 1] with knots at the whole numbers.
inline double noise1(std::uint64_t seed, std::uint64_t stream, double x) {
    const double k = std::floor(x);
    const double a = unit(seed, stream, static_cast<std::int64_t>(k));
    const double b = unit(seed, stream, static_cast<std::int64_t>(k) + 1);
    return 2 * (a + (b - a) * smoothStep(x - k)) - 1;
}

// Smooth value noise in [-1, 1] over the plane, knots at whole numbers.
inline double noise2(std::uint64_t seed, std::uint64_t stream, double x, double y) {
    const double kx = std::floor(x), ky = std::floor(y);
    const auto at = [&](double i, double j) {
        return unit(seed, stream, static_cast<std::int64_t>(i) * 73856093 ^ static_cast<std::int64_t>(j) * 19349663);
    };
    const double tx = smoothStep(x - kx), ty = smoothStep(y - ky);
    const double top = at(kx, ky) + (at(kx + 1, ky) - at(kx, ky)) * tx;
    const double bottom = at(kx, ky + 1) + (at(kx + 1, ky + 1) - at(kx, ky + 1)) * tx;
    return 2 * (top + (bottom - top) * ty) - 1;
}

}  // namespace wl::passrandom
