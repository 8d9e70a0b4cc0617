// gen_dotcol: writes the dot colour picture "wendarolith\dotcol.tga".
//
// Usage: gen_dotcol <output-file>
//
// A 32 x 1 uncompressed 24-bit true-colour TGA whose pixels are the 32 dot colours
// (dot_colour_default: fully saturated hues around the colour wheel, red first). The
// engine colours its dot sprites with the first 32 pixels.
#include "gfx/tables.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_dotcol <output-file>\n");
        return 2;
    }
    constexpr int width = dot_colour_count, height = 1;
    uint8_t file[18 + width * height * 3] = {};
    file[2] = 2; // uncompressed true colour
    file[12] = width & 255;
    file[13] = width >> 8;
    file[14] = height & 255;
    file[15] = height >> 8;
    file[16] = 24;
    for (int j = 0; j < width; ++j) {
        const uint32_t c = dot_colour_default(j);
        file[18 + 3 * j] = static_cast<uint8_t>(c);           // B
        file[18 + 3 * j + 1] = static_cast<uint8_t>(c >> 8);  // G
        file[18 + 3 * j + 2] = static_cast<uint8_t>(c >> 16); // R
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(file), sizeof file);
    out.close();
    if (!out) {
        std::fprintf(stderr, "gen_dotcol: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
