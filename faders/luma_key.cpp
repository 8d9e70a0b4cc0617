#include "faders/luma_key.h"

#include "faders/outline.h"

#include "gfx/picture.h"
#include "gfx/tables.h"

#include <algorithm>

namespace {

inline int32_t key_sum(uint32_t p)
{
    return int32_t(p & 0xFF) + int32_t((p >> 8) & 0xFF) + int32_t((p >> 16) & 0xFF);
}

int64_t frame_pixels()
{
    return int64_t{render_size.width} * render_size.height;
}

template <typename Keep>
void copy_where(uint32_t *dst, const uint32_t *src, Keep keep)
{
    const int64_t n = frame_pixels();
    for (int64_t i = 0; i < n; ++i)
        if (keep(key_sum(src[i])))
            dst[i] = src[i];
}

} // namespace

void luma_key_copy_above(uint32_t *dst, const uint32_t *src, int32_t level)
{
    const int32_t t = 765 - 3 * level;
    copy_where(dst, src, [t](int32_t s) { return s > t; });
}

void luma_key_copy_below(uint32_t *dst, const uint32_t *src, int32_t level)
{
    const int32_t t = 765 - 3 * level;
    copy_where(dst, src, [t](int32_t s) { return s < t; });
}

void luma_key_outline(uint32_t *dst, const uint32_t *src, int32_t level, uint32_t colour)
{
    const int32_t t = 765 - 3 * level;
    outline_walk([&](int64_t j) { return key_sum(src[j]) > t; }, [&](int64_t i) { dst[i] = colour; });
}

void luma_key_shade(int32_t s, uint32_t *dst, const uint32_t *key, int32_t level)
{
    if (s < 0 || s >= luma_key_set_count)
        return;
    const int32_t *offsets = luma_key_tables[s].offsets3 + 6 * std::clamp(level, 0, 255);
    const int64_t n = frame_pixels();
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t *row = coltab[127 - (offsets[key_sum(key[i])] >> 8)];
        const uint32_t x = dst[i];
        dst[i] = (x & 0xFF000000u) | uint32_t{row[(x >> 16) & 0xFF]} << 16 | uint32_t{row[(x >> 8) & 0xFF]} << 8 |
                 row[x & 0xFF];
    }
}
