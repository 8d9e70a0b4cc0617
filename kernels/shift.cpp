// Wrap-around frame shift and row-channel rotations.
#include "kernels/shift.h"

#include "gfx/picture.h"

#include <cstring>

namespace {

// n mod m in 0..m-1 for any 32-bit n (m > 0), without overflow.
inline int32_t true_mod(int32_t n, int32_t m)
{
    // The % operator keeps the sign of n, so a negative remainder gets m added: -3 mod 10 goes
    // from -3 to 7.
    int64_t r = static_cast<int64_t>(n) % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

} // namespace

void frame_shift_wrap(uint32_t *dst, const uint32_t *src, int32_t dx, int32_t dy)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w <= 0 || h <= 0)
        return;
    dx = true_mod(dx, w);
    dy = true_mod(dy, h);
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t *s = src + static_cast<size_t>((y + dy) % h) * w;
        uint32_t *d = dst + static_cast<size_t>(y) * w;
        // The row is copied in two runs. With w = 10 and dx = 3, source pixels 0..6 land on 3..9,
        // then 7..9 wrap to 0..2.
        std::memcpy(d + dx, s, static_cast<size_t>(w - dx) * 4);
        if (dx != 0)
            std::memcpy(d, s + (w - dx), static_cast<size_t>(dx) * 4);
    }
}

void row_channel_rotate_mod(const uint8_t *src, uint8_t *dst, int32_t n)
{
    const int32_t w = render_size.width;
    if (w <= 0)
        return;
    n = true_mod(n, w);
    for (int32_t k = 0; k < w; ++k) {
        // Both k and n are below w, so one subtraction is enough to wrap.
        int32_t from = k + n < w ? k + n : k + n - w;
        dst[4 * k] = src[4 * from];
    }
}

void row_channel_rotate(const uint8_t *src, uint8_t *dst, int32_t n)
{
    const int32_t w = render_size.width;
    if (w <= 0)
        return;
    n = true_mod(n, w);
    // With w = 10, n = 3 moves pixels 3..9 to 0..6 and clears 7..9, while n = 8 clears 0..1 and
    // moves 0..7 to 2..9. An n of exactly w / 2 takes the second branch.
    if (w - n > n) {
        for (int32_t k = 0; k < w - n; ++k)
            dst[4 * k] = src[4 * (k + n)];
        for (int32_t k = w - n; k < w; ++k)
            dst[4 * k] = 0;
    } else {
        for (int32_t k = 0; k < w - n; ++k)
            dst[4 * k] = 0;
        for (int32_t j = 0; j < n; ++j)
            dst[4 * (w - n + j)] = src[4 * j];
    }
}
