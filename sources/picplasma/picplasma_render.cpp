// The picplasma render (message 4): rows read from a swinging start with blue-picked steps.
#include "sources/picplasma/picplasma.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"

#include <algorithm>

namespace {

// Each row's reading position hangs on the pixel it has just read, a chain of loads that
// waits on the memory once long steps leave the cache. The rows' chains do not depend on
// each other, so a group of rows is drawn side by side, one pixel of each in turn, and the
// loads of the group overlap.
constexpr int32_t rows_at_once = 8;

// Draws n frame rows from out on (row k at out + k x width), row k read from start[k] with
// the step table steps[k].
template <int32_t n>
void draw_rows(uint32_t *out, int32_t width, const uint32_t *src, int64_t end, const int64_t *start,
               const int64_t *const *steps)
{
    int64_t pos[n];
    std::copy(start, start + n, pos);
    for (int32_t x = 0; x < width; ++x)
        for (int32_t k = 0; k < n; ++k) {
            if (static_cast<uint64_t>(pos[k]) >= static_cast<uint64_t>(end))
                pos[k] = 0; // at or past the picture's end: its first pixel
            const uint32_t p = src[pos[k]];
            out[static_cast<size_t>(k) * static_cast<size_t>(width) + static_cast<size_t>(x)] = p;
            pos[k] += 1 + steps[k][p & 0xFF];
        }
}

} // namespace

void picplasma_steps(int64_t (&table)[256], int64_t m)
{
    // i m / 127 = i (m / 127) + i (m mod 127) / 127: the second part's quotient and
    // remainder run on by one addition a step, the remainder carrying at most once. The
    // magnitude is worked out and the sign put back, as the division truncates toward zero.
    const int64_t size = m < 0 ? -m : m;
    const int64_t whole = size / 127, part = size % 127;
    int64_t quotient = 0, remainder = 0;
    for (int32_t i = 0; i < 128; ++i) {
        table[i] = m < 0 ? -quotient : quotient;
        table[255 - i] = table[i]; // (127 - j) m / 127 at 128 + j
        quotient += whole;
        remainder += part;
        if (remainder >= 127) {
            remainder -= 127;
            ++quotient;
        }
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

    // Each row of a group has its step table; a row of the same height as the row above
    // shares that row's.
    int64_t tables[rows_at_once][256];
    const int64_t *steps[rows_at_once];
    int64_t start[rows_at_once];
    for (int32_t y0 = 0; y0 < height; y0 += rows_at_once) {
        const int32_t n = std::min(rows_at_once, height - y0);
        int64_t above = 0;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t y = y0 + k;
            const int64_t m = picplasma_height(st, t, y);
            if (k > 0 && m == above) {
                steps[k] = steps[k - 1];
            } else {
                picplasma_steps(tables[k], m);
                steps[k] = tables[k];
            }
            above = m;
            start[k] = int64_t{y % pic.height} * pic.width + xoff;
        }
        uint32_t *out = frame + static_cast<size_t>(y0) * static_cast<size_t>(width);
        if (n == rows_at_once) {
            draw_rows<rows_at_once>(out, width, src, end, start, steps);
        } else {
            for (int32_t k = 0; k < n; ++k)
                draw_rows<1>(out + static_cast<size_t>(k) * static_cast<size_t>(width), width, src, end, start + k,
                             steps + k);
        }
    }
}
