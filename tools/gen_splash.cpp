// gen_splash: writes the loading splash's two pictures, 384 x 256 each.
//
//   gen_splash OUTPUT.tga picture   the splash: 32-bit colours
//   gen_splash OUTPUT.tga mask      its mask: 8-bit grey
//
// The splash shows picture row r on screen row 255 - r, so the picture is stored upside
// down. Its first 64 rows (the bottom band on screen) are added twice, the second time
// weighted by the mask: they stay below 128 so that the sum never folds over. The mask is
// bright in the middle and falls off towards the edges.
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int width = 384, height = 256;

uint8_t byte_of(double v)
{
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The splash as seen on screen (row 0 at the top): a violet to blue gradient, a bright ring
// around the middle and a banded strip along the bottom.
void screen_pixel(int x, int y, uint8_t bgr[3])
{
    const double fy = y / 255.0;
    double b = 70 + 90 * fy, g = 18 + 20 * fy, r = 90 - 50 * fy;
    const double dx = x - 191.5, dy = y - 110.0;
    const double ring = std::exp(-std::pow((std::sqrt(dx * dx + dy * dy) - 70.0) / 6.0, 2.0));
    b += 90 * ring;
    g += 70 * ring;
    r += 60 * ring;
    if (y >= height - 64) {
        const double band = 0.5 + 0.5 * std::sin(x / 9.0);
        b = 40 + 60 * band;
        g = 30 + 40 * band;
        r = 20 + 30 * band;
    }
    bgr[0] = byte_of(b);
    bgr[1] = byte_of(g);
    bgr[2] = byte_of(r);
}

uint8_t mask_value(int x, int y)
{
    const double dx = (x - 191.5) / 192.0, dy = (y - 127.5) / 128.0;
    return byte_of(255.0 * std::max(0.0, 1.0 - 0.8 * (dx * dx + dy * dy)));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "picture") != 0 && std::strcmp(argv[2], "mask") != 0)) {
        std::fprintf(stderr, "usage: gen_splash OUTPUT.tga picture|mask\n");
        return 2;
    }
    const bool mask = std::strcmp(argv[2], "mask") == 0;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * (mask ? 1 : 4));
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            const int screen_y = height - 1 - r;
            const size_t i = static_cast<size_t>(r) * width + x;
            if (mask) {
                pixels[i] = mask_value(x, screen_y);
            } else {
                screen_pixel(x, screen_y, &pixels[4 * i]);
                pixels[4 * i + 3] = 255;
            }
        }
    if (tga_save_at(argv[1], pixels.data(), width, height, mask ? 1 : 2) != 0) {
        std::fprintf(stderr, "gen_splash: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
