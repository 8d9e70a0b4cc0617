// gen_paintblob: writes the painter's brush, an 8-bit grey 512 x 512 TGA.
//
//   gen_paintblob OUTPUT.tga
//
// A radial cone centred on pixel (256, 256), where the painter centres its stamps: the grey
// level is 255 less the distance from the centre, rounded, and 0 from 255 pixels out. The
// painter's ramp takes the levels from 256 - size up, so a ramp of size n paints a round
// brush of radius n - 1 pixels, strongest in the middle.
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_paintblob OUTPUT.tga\n");
        return 2;
    }
    constexpr int side = 512, centre = 256;
    std::vector<uint8_t> pixels(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const long distance = std::lround(std::hypot(double(x - centre), double(y - centre)));
            pixels[size_t(y) * side + x] = static_cast<uint8_t>(std::max(0L, 255 - distance));
        }
    if (tga_save_at(argv[1], pixels.data(), side, side, 1) != 0) {
        std::fprintf(stderr, "gen_paintblob: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
