// The scene fades that move pieces of the start frame: "stripe_shift" and "block_move".
#include "faders/fx/fx.h"
#include "faders/scene_fx.h"

#include "gfx/alpha.h"
#include "gfx/line.h"
#include "gfx/pixelops.h"
#include "platform/platform.h"

#include <cmath>
#include <cstring>

// Redraws pieces of the start frame at offsets worked out from the elapsed time, at an alpha that
// falls as the fade goes on. The prepares change the start frame itself, so they belong once
// before a fade: a second block prepare would darken it again. The stripes are drawn over a fresh
// copy of the mix, while the blocks go onto what scratch already holds.
uint8_t fx_block_directions[fx_blow_rows * fx_blow_columns];

namespace {

constexpr int stripe_size = 16;
constexpr int8_t block_steps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

void copy_frame(uint32_t *dst, const uint32_t *src)
{
    std::memcpy(dst, src, size_t(render_size.width) * size_t(render_size.height) * 4);
}

} // namespace

void fx_stripe_prepare(uint32_t *start)
{
    picture pic = img_frame_picture(start);
    img_set_alpha(&pic, 255);
}

int32_t fx_stripe_parse(const char *text)
{
    // Only the exact text "ver" selects columns; the case counts, and text must not be null.
    return std::strcmp(text, "ver") == 0 ? 1 : 0;
}

void fx_fade_stripe_shift(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t duration,
                          int32_t parameter)
{
    copy_frame(scratch, mix);
    if (duration <= 0)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    const picture old = img_frame_picture(start);
    const uint8_t alpha = static_cast<uint8_t>(255 - fx_fade_progress(elapsed, duration));
    // The time shift between neighbouring stripes, in ms: it grows from 20 * 16 = 320 at the start
    // to 120 * 16 = 1920 at the end, so the wave along the stripes keeps changing shape.
    const int64_t step = (int64_t{elapsed} * 100 / duration + 20) * stripe_size;
    const int64_t clock = int64_t{fx_scene_fade_state.start_time} + elapsed;
    const bool vertical = parameter == 1;
    // The swing starts at nothing and widens with time: halfway through, rows on a 1280 wide frame
    // reach up to 640 pixels to either side.
    const int64_t amplitude = int64_t{elapsed} * (vertical ? h : w) / duration;
    const int32_t extent = vertical ? w : h;
    // A last stripe may be partly outside: with an extent of 1080 the 68th starts at 1072 and has
    // 8 pixels inside.
    for (int32_t k = 0; int64_t{k} * stripe_size < extent; ++k) {
        // One full swing takes one duration. With a duration of 1000 and a clock of 250, stripe 0
        // is a quarter turn in, at full amplitude. The remainder is taken in integers, so a large
        // clock costs no precision.
        const double phase = static_cast<double>((clock + k * step) % duration) * 6.283185306 / duration;
        const double swing = std::sin(phase) * static_cast<double>(amplitude);
        const int32_t offset = static_cast<int32_t>(swing); // |swing| <= amplitude, a frame size at most
        const int32_t at = k * stripe_size;
        if (vertical)
            img_draw_alpha(scratch, at, offset, stripe_size, h, &old, at, 0, 1, 0, alpha);
        else
            img_draw_alpha(scratch, offset, at, w, stripe_size, &old, 0, at, 1, 0, alpha);
    }
}

void fx_block_prepare(uint32_t *start)
{
    for (uint8_t &d : fx_block_directions)
        d = static_cast<uint8_t>(sys_rand() % 8);
    // Each colour byte is scaled by 224 / 256, so 200 becomes 175. The multiply also clears alpha,
    // so the alpha bytes must be set after it.
    pix_mul_colour(start, 0x00E0E0E0u);
    picture pic = img_frame_picture(start);
    img_set_alpha(&pic, 255);
}

void fx_fade_block_move(uint32_t *scratch, uint32_t *start, uint32_t *, int32_t elapsed, int32_t duration,
                        int32_t parameter)
{
    if (duration <= 0)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    const picture old = img_frame_picture(start);
    const int64_t d = int64_t{elapsed} * parameter / duration;
    // Whole pixels only: a width of 1366 gives blocks of 34, and the last 6 columns belong to no
    // block.
    const int32_t bw = w / fx_blow_columns, bh = h / fx_blow_rows;
    const int32_t alpha = 255 - fx_fade_progress(elapsed, duration);
    constexpr uint8_t black[3] = {0, 0, 0};
    for (int r = 0; r < fx_blow_rows; ++r)
        for (int c = 0; c < fx_blow_columns; ++c) {
            const int8_t *step = block_steps[fx_block_directions[r * fx_blow_columns + c] & 7];
            // Kept in 64 bits until the test below has dropped blocks outside the frame, so the
            // narrowing to 32 bits cannot overflow. With a parameter of 40, direction 0 has moved
            // a block by (-20, -20) at half time.
            const int64_t x = int64_t{c} * bw + step[0] * d;
            const int64_t y = int64_t{r} * bh + step[1] * d;
            // Nothing of a block that has left the frame (its lines included) is drawn.
            if (x - 1 >= w || x + bw < 0 || y - 1 >= h || y + bh + 1 < 0)
                continue;
            const int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
            img_draw_alpha(scratch, xi, yi, bw, bh, &old, xi, yi, 1, 0, static_cast<uint8_t>(alpha));
            // Black lines at half the block's alpha run just outside its top and left edges and
            // set it off from its neighbours.
            line_aa(scratch, xi, yi - 1, xi + bw, yi - 1, black, static_cast<uint8_t>(alpha / 2), 0);
            line_aa(scratch, xi - 1, yi - 1, xi - 1, yi + bh + 1, black, static_cast<uint8_t>(alpha / 2), 0);
        }
}
