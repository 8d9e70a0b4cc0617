// The moxalogo source's tiled fly-in of the colour logo.
#include "sources/moxalogo/moxalogo.h"

#include "gfx/alpha.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

// Draws the logo as 30 by 17 tiles of 64 pixels that slide into place and fade in as level rises.
// The fixed seed gives a tile the same delay and direction in each frame: the first can be drawn
// at level 2, and by 511 all stand opaque in place.
void moxalogo_logo_tiles(uint32_t *frame, int32_t level)
{
    constexpr int columns = 30, rows = 17, tile = 64;
    sys_srand(4919);
    // Levels below -1 draw nothing alike; holding them keeps the sums in range.
    const int32_t l = std::clamp(level, -1024, 768);
    int32_t alpha[columns * rows];
    for (int32_t &a : alpha)
        a = std::min(sys_rand() % 255 + l - 256, 255);
    const bool drawable = frame && moxalogo_logo.type == 2 && moxalogo_logo.pixels;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Both numbers are drawn before the skip, so hidden tiles don't shift the sequence for
            // later ones.
            const int32_t d1 = sys_rand(), d2 = sys_rand();
            const int32_t a = alpha[r * columns + c];
            if (a < 0 || !drawable)
                continue;
            const int32_t dx = d1 % 128 - 64;
            const auto dy = static_cast<int32_t>(200.0 * std::sin((d2 % 400 - 200) / 100.0));
            const int32_t x = tile * c + dx * (255 - a) / 255, y = tile * r + dy * (255 - a) / 255;
            img_draw_alpha(frame, x, y, tile, tile, &moxalogo_logo, tile * c, tile * r, 1, 0,
                           static_cast<uint8_t>(a));
        }
}
