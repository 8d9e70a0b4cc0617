// bgra: a 32-bit pixel from its blue, green, red and alpha bytes, as frames store it.
#pragma once

#include <cstdint>

inline uint32_t bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a = 0)
{
    return b | (g << 8) | (r << 16) | (a << 24);
}
