// gen_picblock_round: writes the picblock source's round mask, an 8-bit grey 320 x 320 TGA.
//
//   gen_picblock_round OUTPUT.tga
//
// A soft disc: full white (255) within 80 % of the radius from the centre, falling off
// smoothly (smoothstep) to black (0) at the radius, black beyond it and in the corners. The
// source takes its grey levels as the alpha of its round blocks.
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_picblock_round OUTPUT.tga\n");
        return 2;
    }
    constexpr int32_t size = 320;
    const auto disc = [](double u, double v) {
        // u, v run 0..1 over the pixels' centres; r is the distance from the middle in radii.
        const double dx = (u - 0.5) * 2.0, dy = (v - 0.5) * 2.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        const double t = std::clamp((1.0 - r) / 0.2, 0.0, 1.0);
        return t * t * (3.0 - 2.0 * t);
    };
    if (tga_save_grey_function_at(argv[1], size, size, disc) != 0) {
        std::fprintf(stderr, "gen_picblock_round: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
