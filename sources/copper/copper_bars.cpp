// The copper source's bars: one pass of one orientation, each bar a stack of blended lines.
#include "sources/copper/copper.h"

#include "core/fields.h"
#include "core/frames.h"
#include "sources/kit/kit.h"

#include <algorithm>

namespace {

// The colour table holds one entry per bar; a pass draws no more bars than it holds.
constexpr int32_t bar_colour_count = 32;

// base + (amp div 2) + (amp div 2) * the sine.
int32_t swing_value(int32_t base, int32_t amp, int64_t p, int32_t period)
{
    return source_trunc(base + amp / 2 + (amp / 2) * source_sine(p, period));
}

// Sets every pixel of the rectangle, cut to the frame, to 0.
void erase_rect(uint32_t *frame, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, render_size.width), y1 = std::min(y + h, render_size.height);
    for (int32_t row = y0; row < y1; ++row)
        std::fill(frame + static_cast<int64_t>(row) * render_size.width + x0,
                  frame + static_cast<int64_t>(row) * render_size.width + x1, 0u);
}

// One line of a bar: a row (horizontal bars) or a column (vertical bars), spanning s0 to
// s0 + length - 1 along it.
struct bar_lines {
    uint32_t *frame;
    bool vertical;
    int32_t s0, length;
    bool shade;
    int32_t step;

    void segment(int32_t line, int32_t from, int32_t to, const uint8_t *rgb, int32_t a) const
    {
        const auto k = static_cast<uint8_t>(a);
        if (vertical)
            source_draw.line_coltab(frame, line, from, line, to, rgb, k);
        else
            source_draw.line_coltab(frame, from, line, to, line, rgb, k);
    }

    // Segments whose end lies before their start go to the line primitive as they are: it
    // covers the pixels between the two ends.
    void draw(int32_t line, const uint8_t *rgb, int32_t a) const
    {
        if (!shade) {
            segment(line, s0, s0 + length - 1, rgb, a);
            return;
        }
        for (int32_t j = 0; j < 32; ++j)
            segment(line, s0 + j * step, s0 + (j + 1) * step - 1, rgb, (j * a) >> 5);
        segment(line, s0 + 32 * step, s0 + length - 32 * step - 1, rgb, a);
        const int32_t e0 = s0 + length - 32 * step;
        for (int32_t j = 0; j < 32; ++j)
            segment(line, e0 + j * step, e0 + (j + 1) * step - 1, rgb, ((31 - j) * a) >> 5);
    }
};

} // namespace

void copper_render_bars(uint32_t *frame, const copper_state &st, int32_t x, int32_t y, int32_t w, int32_t h,
                        int orientation, uint8_t erase, uint8_t shade, int32_t shade_size)
{
    if (!frame)
        return;
    const int64_t t = source_now_ms();
    const int32_t half = source_trunc(st.bar_size + st.amp2 * source_sine(t, st.time2)) >> 1;
    const int32_t opacity = clamp_int(swing_value(st.alfa, st.alfa_amp, t, st.alfa_time), 0, 127);

    const int32_t bars = std::min(st.bar_cnt, bar_colour_count);
    uint8_t copper_bar_colours[bar_colour_count][3];
    for (int32_t i = 0; i < bars; ++i) {
        copper_bar_colours[i][0] =
            static_cast<uint8_t>(clamp_int(swing_value(st.col_r, st.col_ra, t - int64_t{i} * st.col_rm, st.col_rs), 0, 255));
        copper_bar_colours[i][1] =
            static_cast<uint8_t>(clamp_int(swing_value(st.col_g, st.col_ga, t - int64_t{i} * st.col_gm, st.col_gs), 0, 255));
        copper_bar_colours[i][2] =
            static_cast<uint8_t>(clamp_int(swing_value(st.col_b, st.col_ba, t - int64_t{i} * st.col_bm, st.col_bs), 0, 255));
    }

    if (erase)
        erase_rect(frame, x, y, w, h);
    if (bars <= 0 || half <= 0)
        return;

    const bool vertical = orientation == copper_vertical;
    const int32_t centre = vertical ? x + (w >> 1) : y + (h >> 1);
    const int32_t swing = (vertical ? w >> 1 : h >> 1) - half;
    const bar_lines lines{frame, vertical, vertical ? y : x, vertical ? h : w, shade != 0, shade_size >> 5};

    for (int32_t i = 0; i < bars; ++i) {
        const int32_t pos = source_trunc(centre + swing * source_sine(t + int64_t{i} * st.mul1, st.time1));
        const uint8_t *rgb = copper_bar_colours[i];
        for (int32_t k = 0; k < half; ++k)
            lines.draw(pos - half + k, rgb, static_cast<int32_t>(int64_t{k} * opacity / half));
        for (int32_t k = 0; k < half; ++k)
            lines.draw(pos + k, rgb, opacity - static_cast<int32_t>(int64_t{k} * opacity / half));
    }
}
