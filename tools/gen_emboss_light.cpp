// gen_emboss_light: writes the emboss effect's light picture, an 8-bit grey 256 x 256 TGA.
//
//   gen_emboss_light OUTPUT.tga
//
// Pixel (column c, row r) is the light reflected by a surface whose slopes are c - 127
// across and r - 127 down (the emboss kernel looks slopes up this way): a flat surface
// reads mid grey, slopes facing the light (from the upper left, somewhat raised) brighten
// towards a specular highlight, slopes facing away darken; the outermost band fades to black
// so that slopes steeper than the picture covers meet the map's zero entries without a step.
#include "gfx/tga.h"
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_emboss_light OUTPUT.tga\n");
        return 2;
    }
    const double lx = -0.45, ly = -0.45, lz = 0.77; // unit-length light direction
    const double depth = 72.0;                       // slope scale: a difference of 72 tilts by 45 degrees
    // Half-vector highlight towards a viewer straight above.
    const double hx = lx, hy = ly, hz = lz + 1.0;
    const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double highlight_flat = std::pow(hz / hl, 24.0);
    std::vector<uint8_t> pixels(256 * 256);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) {
            const double sx = c - 127.0, sy = r - 127.0;
            const double len = std::sqrt(sx * sx + sy * sy + depth * depth);
            const double nx = sx / len, ny = sy / len, nz = depth / len;
            const double diffuse = nx * lx + ny * ly + nz * lz;
            const double highlight = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl), 24.0);
            // Measured from what a flat surface reflects, so flat areas read mid grey.
            double v = 128.0 + 150.0 * (diffuse - lz) + 90.0 * (highlight - highlight_flat);
            const double edge = std::min(std::min(c, 255 - c), std::min(r, 255 - r));
            if (edge < 12.0)
                v *= edge / 12.0;
            pixels[r * 256 + c] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    if (tga_save_at(argv[1], pixels.data(), 256, 256, 1) != 0) {
        std::fprintf(stderr, "gen_emboss_light: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
