// The records one pass of copper bars is cut into (the segments of its lines, the runs of
// positions they cover, the bands of lines the same bars draw) and the bodies that blend a run
// 16 lines at a time under the built-in blend table.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace copper_detail {

// The colour table holds one entry per bar; a pass draws no more bars than it holds.
inline constexpr int32_t bar_colour_count = 32;

// One segment of a bar line, from `from` to `to` along the line (either way round), and how
// its opacity follows from the line's: (scale a) >> 5, with scale j for lead-in segment j,
// 31 - j for lead-out segment j and 32 (the line's own opacity) for the middle.
struct bar_segment {
    int32_t from, to;
    int32_t scale;

    int32_t opacity(int32_t a) const { return (scale * a) >> 5; }
};

// The segments of the lines of one pass: every line spans s0 to s0 + length - 1 along it, flat
// or shaded in 65 segments, so all lines share them. Only those that reach the frame along the
// line are kept, in drawing order: one wholly before or past the frame would blend no pixel.
struct line_segments {
    bar_segment reaching[65];
    int count = 0;

    line_segments(int64_t along, int32_t s0, int32_t length, bool shade, int32_t step)
    {
        // Segments whose end lies before their start are kept as they are: the line primitive
        // covers the pixels between the two ends.
        auto add = [&](int64_t from, int64_t to, int32_t scale) {
            if (std::max(from, to) < 0 || std::min(from, to) >= along)
                return;
            reaching[count++] = {static_cast<int32_t>(from), static_cast<int32_t>(to), scale};
        };
        const int64_t start = s0, end = int64_t{s0} + length; // the span is start .. end - 1
        if (!shade) {
            add(start, end - 1, 32);
            return;
        }
        for (int32_t j = 0; j < 32; ++j)
            add(start + int64_t{j} * step, start + int64_t{j + 1} * step - 1, j);
        add(start + 32 * int64_t{step}, end - 32 * int64_t{step} - 1, 32);
        const int64_t e0 = end - 32 * int64_t{step};
        for (int32_t j = 0; j < 32; ++j)
            add(e0 + int64_t{j} * step, e0 + (j + 1) * int64_t{step} - 1, 31 - j);
    }
};

// A run of positions along the lines, first .. last, that the same segments cover.
struct position_run {
    int32_t first, last;
    uint8_t segment[65]; // indexes into line_segments::reaching, in drawing order
    int count;
};

// The bars that draw one line, in bar order, each with its opacity on that line.
struct line_bars {
    uint8_t bar[bar_colour_count];
    uint8_t opacity[bar_colour_count];
    int count = 0;

    bool operator==(const line_bars &o) const
    {
        return count == o.count && std::equal(bar, bar + count, o.bar) &&
               std::equal(opacity, opacity + count, o.opacity);
    }
};

// A run of lines, first .. last, that the same bars draw at the same opacities.
struct line_band {
    int32_t first, last;
    line_bars bars;
};

// How far a blend at weight k draws the values of a channel together: the built-in keep row
// scales them by (127 - k) / 127, so the distance between two values shrinks by that factor,
// here as 256 ln(127 / (127 - k)). Blends whose pulls add up to 256 ln 1024 scale a distance
// of 255 down to a quarter, which most often (one_result checks it) leaves one value.
inline const std::array<int32_t, 128> &blend_pulls()
{
    static const std::array<int32_t, 128> pulls = [] {
        std::array<int32_t, 128> p{};
        for (int32_t w = 0; w < 127; ++w)
            p[w] = static_cast<int32_t>(256 * std::log(127.0 / (127 - w)));
        p[127] = 1 << 16; // row 0 keeps nothing
        return p;
    }();
    return pulls;
}
inline int32_t pull_of(int32_t k) { return blend_pulls()[k]; }
inline constexpr int32_t one_value_pull = 1775; // 256 ln 1024
// Lines whose blends pull this far are still tried through all their bars when they fall
// short of one_value_pull.
inline constexpr int32_t worth_trying_pull = one_value_pull / 2;

// Runs whose pixels take at most this many blends from each bar (positions times segments)
// are blended line by line, 16 lines at a time (blend_thin_run_avx512), not band by band as
// rectangles: a short shade step cuts each line into many such runs, and there each band's
// chain, put together and then worked through for a few pixels, costs more than blending
// those pixels directly. Past about this many blends, and one pixel at a time (without the
// vector body), the rectangles cost less.
inline constexpr int32_t thin_run_blends = 32;

// Each bar's opacity on each line of a pass, and its colour: what a thin run's lanes look up.
struct bars_across_lines {
    static constexpr uint8_t not_drawn = 255; // above every opacity (0..127)

    int bars = 0;
    int32_t lines = 0;
    int32_t first = 0, last = -1;     // the lines any bar draws
    std::vector<uint8_t> opacity;     // [bar * lines + line]
    uint32_t colour[bar_colour_count]; // B | G << 8 | R << 16
    uint8_t most[bar_colour_count];    // each bar's greatest opacity on any line

    void fill(const std::vector<line_band> &bands, int32_t line_count, const uint8_t (*colours)[3], int bar_count)
    {
        bars = bar_count;
        lines = line_count;
        first = bands.front().first;
        last = bands.back().last;
        opacity.assign(static_cast<size_t>(bars) * lines, not_drawn);
        std::fill_n(most, bar_colour_count, uint8_t{0});
        for (const line_band &band : bands)
            for (int i = 0; i < band.bars.count; ++i) {
                const uint8_t bar = band.bars.bar[i], a = band.bars.opacity[i];
                std::fill_n(opacity.begin() + int64_t{bar} * lines + band.first, band.last - band.first + 1, a);
                most[bar] = std::max(most[bar], a);
            }
        for (int b = 0; b < bars; ++b)
            colour[b] = uint32_t{colours[b][2]} | uint32_t{colours[b][1]} << 8 | uint32_t{colours[b][0]} << 16;
    }
};

// Whether the blends of any line's bars through the segments of a run may draw its values
// together as far as fill_one_value_lines_avx512 tries: each bar at its greatest opacity pulls
// at least as far as on any line.
inline bool may_reach_one_value(const bars_across_lines &across, const line_segments &segs, const position_run &run)
{
    int32_t pull = 0;
    for (int b = 0; b < across.bars; ++b)
        for (int s = 0; s < run.count; ++s)
            pull += pull_of(segs.reaching[run.segment[s]].opacity(across.most[b]));
    return pull >= worth_trying_pull;
}

// The pixels of a pass by line and position along the line.
struct pass_pixels {
    uint32_t *frame;
    int32_t line_step, position_step; // 1 and the width for columns, the width and 1 for rows

    uint32_t *at(int32_t line, int32_t position) const
    {
        return frame + int64_t{line} * line_step + int64_t{position} * position_step;
    }
};

// Blends the pixels of a thin run (at most thin_run_blends blends a bar) on lines first .. last
// as drawing every line segment by segment would: each pixel takes its line's bars in bar
// order, each with the run's segments in drawing order (weights of 0 too, as the line
// primitive blends them). 16 lines at a time, under the built-in blend table, whose entries
// are worked out instead of looked up, since every line has its own weights. Lines marked
// filled[line] == mark are left out (filled may be null). Needs AVX-512.
void blend_thin_run_avx512(const pass_pixels &pixels, const bars_across_lines &across, const line_segments &segs,
                           const position_run &run, int32_t first, int32_t last, const uint8_t *filled,
                           uint8_t mark);

// Where the blends of a line's bars through the segments of a run (of any length) bring every
// value of each channel to one result, sets the run's pixels on that line to it, keeping A,
// and marks the line: filled[line] = mark. Lines whose blends keep values apart, or that
// would need too many of them to bring together, are left as they are. 16 lines at a time,
// under the built-in blend table; with every_line, 16 lines are filled only where the blends
// of every line that any bar draws draw its values together far enough (for a body that
// blends the 16 lines at once, and gains only when none is left to blend). Needs AVX-512.
void fill_one_value_lines_avx512(const pass_pixels &pixels, const bars_across_lines &across,
                                 const line_segments &segs, const position_run &run, uint8_t *filled, uint8_t mark,
                                 bool every_line);

} // namespace copper_detail
