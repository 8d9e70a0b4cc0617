// gen_pins400: writes the 400pins source's data.
//
//   gen_pins400 OUTPUT test_2
//
// test_2: the test picture, an 8-bit grey 1920 x 1080 TGA, white (255) with black (0) shapes
// on which the picture layout stands its pins: two rings around the middle, a band of
// discs along the top and the bottom, and a slanted bar; a one-pixel grey seam outside the
// inner ring, which the layout treats as white.
#include "tools/tga_output.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

double test_picture_level(int x, int y)
{
    const double dx = x - 960.0, dy = y - 540.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    bool black = (r >= 150 && r < 230) || (r >= 330 && r < 380);
    // Discs of radius 60 every 240 pixels in a band along the top and one along the bottom.
    for (int row : {110, 970}) {
        const double cx = std::fmod(x + 120.0, 240.0) - 120.0, cy = y - row;
        if (cx * cx + cy * cy < 60.0 * 60.0)
            black = true;
    }
    // A bar 60 pixels wide from the lower left towards the upper right.
    const double across = (x - 1.6 * (1080 - y)) / std::sqrt(1 + 1.6 * 1.6);
    if (std::fabs(across - 200.0) < 30.0 && y > 250 && y < 830)
        black = true;
    if (black)
        return 0;
    // One grey pixel of seam outside every shape, so that grey levels appear too.
    return r >= 230 && r < 231 ? 128 : 255;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || std::strcmp(argv[2], "test_2") != 0) {
        std::fprintf(stderr, "usage: gen_pins400 OUTPUT test_2\n");
        return 2;
    }
    if (tga_save_grey_levels_at(argv[1], 1920, 1080, test_picture_level) != 0) {
        std::fprintf(stderr, "gen_pins400: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
