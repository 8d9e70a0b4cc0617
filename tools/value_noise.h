// value_noise.h: smooth value noise for the picture generators.
#pragma once

#include <cmath>
#include <cstdint>

// A pseudo-random value 0..1 at the lattice point (x, y) for the seed.
inline double value_noise_lattice(int x, int y, uint32_t seed)
{
    uint32_t s = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ seed;
    s ^= s >> 13;
    s *= 2654435761u;
    s ^= s >> 16;
    return (s & 1023) / 1023.0;
}

// Smooth value noise 0..1: the lattice values cosine-interpolated between the points.
inline double value_noise(double x, double y, uint32_t seed)
{
    const double pi = 3.14159265358979323846;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = (1 - std::cos((x - x0) * pi)) / 2, fy = (1 - std::cos((y - y0) * pi)) / 2;
    const double top = value_noise_lattice(x0, y0, seed) * (1 - fx) + value_noise_lattice(x0 + 1, y0, seed) * fx;
    const double bottom =
        value_noise_lattice(x0, y0 + 1, seed) * (1 - fx) + value_noise_lattice(x0 + 1, y0 + 1, seed) * fx;
    return top * (1 - fy) + bottom * fy;
}
