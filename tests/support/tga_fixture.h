// Builds small TGA files in memory for tests of the TGA readers and their callers.
#pragma once

#include <cstdint>
#include <vector>

// An 18-byte header of the given image type, depth and size, then id_length identification
// bytes ('#'), then body. Type 1 files get a colour map of 256 entries of 24 bits in their
// header (the body then starts with it).
inline std::vector<uint8_t> tga_file(uint8_t type, uint8_t depth, uint16_t w, uint16_t h,
                                     const std::vector<uint8_t> &body, uint8_t id_length = 0,
                                     uint8_t descriptor = 0)
{
    std::vector<uint8_t> f(18, 0);
    f[0] = id_length;
    f[1] = type == 1 ? 1 : 0;
    f[2] = type;
    if (type == 1) {
        f[6] = 1; // 256 entries
        f[7] = 24;
    }
    f[12] = w & 255;
    f[13] = w >> 8;
    f[14] = h & 255;
    f[15] = h >> 8;
    f[16] = depth;
    f[17] = descriptor;
    f.insert(f.end(), id_length, '#');
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// A colour-mapped TGA (image type 1) of w x h whose colour map holds the grey k at entry k
// and whose pixels all use entry 5: readers give it two palettes beside its pixels.
inline std::vector<uint8_t> tga_colour_mapped(uint16_t w, uint16_t h)
{
    std::vector<uint8_t> body;
    for (int k = 0; k < 256; ++k)
        body.insert(body.end(), 3, static_cast<uint8_t>(k));
    body.insert(body.end(), static_cast<size_t>(w) * h, uint8_t{5});
    return tga_file(1, 8, w, h, body);
}
