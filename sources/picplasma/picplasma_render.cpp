// The picplasma render (message 4): rows read from a swinging start with blue-picked steps.
#include "sources/picplasma/picplasma.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"

#include <cstring>

void picplasma_steps(int64_t (&table)[256], int64_t m)
{
    for (int64_t i = 0; i < 128; ++i) {
        table[i] = i * m / 127;
        table[128 + i] = (127 - i) * m / 127;
    }
}

int64_t picplasma_height(const picplasma_state &st, int32_t t, int32_t y)
{
    const int64_t dly = int64_t{st.v6} * y / 2;
    const int64_t phw = source_trunc(static_cast<double>(dly) + source_sine(t, st.v5) * static_cast<double>(dly));
    const int32_t half7 = st.v7 / 2;
    const int64_t amp = source_trunc(half7 + source_sine(int64_t{t} - phw, st.v4) * half7);
    // 64 bits: v8 and v7 from state lines reach 100000 each, beyond 32-bit products.
    return int64_t{st.v3} + ((int64_t{st.v8} * amp) >> 10);
}

void picplasma_render(const picplasma_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;
    picture pic{};
    if (!source_choice_select(row, st.pic, picplasma_pictures, pic) || pic.width <= 0 || pic.height <= 0)
        return;
    const auto *src = reinterpret_cast<const uint32_t *>(pic.pixels);
    const int64_t end = int64_t{pic.width} * pic.height;
    const int32_t t = source_now_ms();

    const int32_t half2 = st.v2 / 2;
    const int64_t xoff = source_trunc(half2 + source_sine(t, st.v1) * half2);

    int64_t steps[256];
    int64_t built = -1; // the height the table holds; rows of equal height share it
    for (int32_t y = 0; y < height; ++y) {
        const int64_t m = picplasma_height(st, t, y);
        if (m != built) {
            picplasma_steps(steps, m);
            built = m;
        }
        int64_t pos = int64_t{y % pic.height} * pic.width + xoff;
        uint32_t *out = frame + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            if (static_cast<uint64_t>(pos) >= static_cast<uint64_t>(end))
                pos = 0; // at or past the picture's end: its first pixel
            const uint32_t p = src[pos];
            out[x] = p;
            pos += 1 + steps[p & 0xFF];
        }
    }
}
