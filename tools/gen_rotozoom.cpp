// gen_rotozoom: writes the rotozoom source's picture list and pictures.
//
//   gen_rotozoom OUTPUT KIND
//
// Kinds (every picture tiles without seams, as the source repeats it over the frame):
//   list     "rotozoom\list.txt", naming the three pictures below
//   checker  a 256 x 256 opaque 32-bit checkerboard of 32-pixel squares in two blues
//   weave    a 128 x 128 opaque 32-bit pattern of crossing sine bands in warm colours
//   bubbles  a 192 x 192 32-bit picture of soft green discs whose alpha follows them
#include "tools/kind_generator.h"
#include "tools/text_output.h"
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double two_pi = 6.283185307179586;

uint32_t argb(int a, int r, int g, int b)
{
    const auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

int write(const char *output, const char *kind)
{
    if (std::strcmp(kind, "list") == 0)
        return write_text_file(output, "checker.tga\nweave.tga\nbubbles.tga\n") ? 0 : 1;
    if (std::strcmp(kind, "checker") == 0)
        return tga_save_colours_at(output, 256, 256, [](int32_t x, int32_t y) {
            const bool dark = ((x / 32) + (y / 32)) % 2 != 0;
            return dark ? argb(255, 20, 40, 120) : argb(255, 90, 170, 240);
        }, true);
    if (std::strcmp(kind, "weave") == 0)
        return tga_save_colours_at(output, 128, 128, [](int32_t x, int32_t y) {
            const double u = 0.5 + 0.5 * std::sin(two_pi * x / 64.0);
            const double v = 0.5 + 0.5 * std::sin(two_pi * y / 32.0);
            return argb(255, 120 + static_cast<int>(130 * u), 60 + static_cast<int>(120 * v * u), 40);
        }, true);
    if (std::strcmp(kind, "bubbles") == 0)
        return tga_save_colours_at(output, 192, 192, [](int32_t x, int32_t y) {
            // Discs on a 64-pixel grid, so that the picture repeats seamlessly.
            const double dx = (x % 64) - 31.5, dy = (y % 64) - 31.5;
            const double r = std::hypot(dx, dy) / 30.0;
            const double a = std::clamp(1.0 - r, 0.0, 1.0);
            return argb(static_cast<int>(std::lround(255 * a)), 40, 160 + static_cast<int>(90 * a), 90);
        }, true);
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_rotozoom", "KIND", write);
}
