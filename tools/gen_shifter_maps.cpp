// gen_shifter_maps: writes the shifter source's grey maps, 8-bit 1280 x 720 TGA files.
//
//   gen_shifter_maps OUTPUT.tga twirl_x|twirl_y|shift
//
// The shifter reads each byte b of the twirl pair as a displacement: (b >> 5) - 4 pixels
// across (twirl_x, -4..3) and b >> 5 down (twirl_y, 0..7). The pair describes a swirl
// around the picture's middle, strongest near it and fading outwards: across, the pull
// turns about the middle; down, it rides on a constant 4 rows, so that the swirl's upward
// half stays within 0..7 (its largest downward pull is held to 7). Each byte sits in the
// middle of its 32-value step.
// shift.tga holds slanted sine bands: each byte is how many pixels back along the rows the
// shifter takes a pixel from.
#include "tools/kind_generator.h"
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t width = 1280, height = 720;
constexpr double pi = 3.14159265358979323846;

// The swirl's pull at (u, v) (0..1 over the picture): a turn about the middle, in pixels,
// at most 3.5, falling off with the distance from it.
void swirl(double u, double v, double &across, double &down)
{
    const double x = (u - 0.5) * width / height, y = v - 0.5;
    const double r = std::sqrt(x * x + y * y);
    if (r < 1e-9) {
        across = down = 0;
        return;
    }
    const double strength = 3.5 * std::exp(-r * 4.0) * std::min(1.0, r * 20.0);
    across = -y / r * strength;
    down = x / r * strength;
}

// The grey value (0..1) of a displacement d of a 32-value step: d's step's middle.
double step_middle(double d, double lo, double hi)
{
    const double whole = std::clamp(std::floor(d + 0.5), lo, hi);
    return ((whole - lo) * 32 + 16) / 255.0;
}

int write(const char *output, const char *kind)
{
    if (std::strcmp(kind, "twirl_x") == 0)
        return tga_save_grey_function_at(output, width, height, [](double u, double v) {
            double across = 0, down = 0;
            swirl(u, v, across, down);
            return step_middle(across, -4, 3);
        });
    if (std::strcmp(kind, "twirl_y") == 0)
        return tga_save_grey_function_at(output, width, height, [](double u, double v) {
            double across = 0, down = 0;
            swirl(u, v, across, down);
            return step_middle(4.0 + down, 0, 7);
        });
    if (std::strcmp(kind, "shift") == 0)
        return tga_save_grey_function_at(output, width, height, [](double u, double v) {
            return 0.5 + 0.5 * std::sin(2 * pi * (v * 9 + u * 2));
        });
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_shifter_maps", "twirl_x|twirl_y|shift", write);
}
