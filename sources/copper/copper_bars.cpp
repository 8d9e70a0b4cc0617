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

// One segment of a bar line, from `from` to `to` along the line (either way round), and how
// its opacity follows from the line's.
struct bar_segment {
    int32_t from, to;
    enum : uint8_t { lead_in, middle, lead_out } kind;
    int32_t j; // the segment's number within its lead-in or lead-out

    int32_t opacity(int32_t a) const
    {
        switch (kind) {
        case lead_in: return (j * a) >> 5;
        case lead_out: return ((31 - j) * a) >> 5;
        default: return a;
        }
    }
};

// The lines of one pass: rows (horizontal bars) or columns (vertical bars), each spanning s0
// to s0 + length - 1 along it, flat or shaded in 65 segments. Every line of a pass has the
// same segments, so the ones that reach the frame are worked out once: a segment wholly
// before or past the frame along the line, like a line outside the frame, would blend no
// pixel, and is not drawn.
struct bar_lines {
    uint32_t *frame;
    bool vertical;
    int32_t lines_in_frame; // rows or columns of the frame
    bar_segment reaching[65];
    int count = 0;

    bar_lines(uint32_t *frame_, bool vertical_, int32_t s0, int32_t length, bool shade, int32_t step)
        : frame(frame_), vertical(vertical_), lines_in_frame(vertical_ ? render_size.width : render_size.height)
    {
        const int64_t along = vertical ? render_size.height : render_size.width;
        // Segments whose end lies before their start go to the line primitive as they are: it
        // covers the pixels between the two ends.
        auto add = [&](int64_t from, int64_t to, uint8_t kind, int32_t j) {
            if (std::max(from, to) < 0 || std::min(from, to) >= along)
                return;
            reaching[count++] = {static_cast<int32_t>(from), static_cast<int32_t>(to),
                                 static_cast<decltype(bar_segment::kind)>(kind), j};
        };
        const int64_t start = s0, end = int64_t{s0} + length; // the span is start .. end - 1
        if (!shade) {
            add(start, end - 1, bar_segment::middle, 0);
            return;
        }
        for (int32_t j = 0; j < 32; ++j)
            add(start + int64_t{j} * step, start + int64_t{j + 1} * step - 1, bar_segment::lead_in, j);
        add(start + 32 * int64_t{step}, end - 32 * int64_t{step} - 1, bar_segment::middle, 0);
        const int64_t e0 = end - 32 * int64_t{step};
        for (int32_t j = 0; j < 32; ++j)
            add(e0 + int64_t{j} * step, e0 + int64_t{j + 1} * step - 1, bar_segment::lead_out, j);
    }

    void draw(int32_t line, const uint8_t *rgb, int32_t a) const
    {
        for (int i = 0; i < count; ++i) {
            const bar_segment &s = reaching[i];
            const auto k = static_cast<uint8_t>(s.opacity(a));
            if (vertical)
                source_draw.line_coltab(frame, line, s.from, line, s.to, rgb, k);
            else
                source_draw.line_coltab(frame, s.from, line, s.to, line, rgb, k);
        }
    }
};

// The k of 0 .. half - 1 whose line first + k lies inside the frame's lines 0 .. lines - 1,
// as k_from .. k_to (empty when k_from > k_to).
void lines_in_frame(int64_t first, int32_t half, int32_t lines, int64_t &k_from, int64_t &k_to)
{
    k_from = std::max<int64_t>(0, -first);
    k_to = std::min<int64_t>(half - 1, lines - 1 - first);
}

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
    const bar_lines lines(frame, vertical, vertical ? y : x, vertical ? h : w, shade != 0, shade_size >> 5);
    if (lines.count == 0)
        return;

    for (int32_t i = 0; i < bars; ++i) {
        const int32_t pos = source_trunc(centre + swing * source_sine(t + int64_t{i} * st.mul1, st.time1));
        const uint8_t *rgb = copper_bar_colours[i];
        int64_t k_from = 0, k_to = 0;
        lines_in_frame(int64_t{pos} - half, half, lines.lines_in_frame, k_from, k_to);
        for (int64_t k = k_from; k <= k_to; ++k)
            lines.draw(static_cast<int32_t>(pos - half + k), rgb, static_cast<int32_t>(k * opacity / half));
        lines_in_frame(pos, half, lines.lines_in_frame, k_from, k_to);
        for (int64_t k = k_from; k <= k_to; ++k)
            lines.draw(static_cast<int32_t>(pos + k), rgb, opacity - static_cast<int32_t>(k * opacity / half));
    }
}
