// The copper source's bars: one pass of one orientation, each bar a stack of blended lines.
#include "sources/copper/copper.h"

#include "core/fields.h"
#include "core/frames.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "sources/kit/kit.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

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

// Cuts the frame's positions 0 .. along - 1 into runs at every segment's ends (cut to the
// frame), so that within a run every position lies under the same segments. Runs under no
// segment are left out. Returns the number of runs (at most 130).
int position_runs(const line_segments &segs, int32_t along, position_run *runs)
{
    int32_t cuts[2 * 65 + 2];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = along;
    for (int i = 0; i < segs.count; ++i) {
        const bar_segment &s = segs.reaching[i];
        cuts[n++] = std::max(std::min(s.from, s.to), 0);
        cuts[n++] = std::min(std::max(s.from, s.to), along - 1) + 1;
    }
    std::sort(cuts, cuts + n);
    n = static_cast<int>(std::unique(cuts, cuts + n) - cuts);
    int count = 0;
    for (int c = 0; c + 1 < n; ++c) {
        position_run &r = runs[count];
        r.first = cuts[c];
        r.last = cuts[c + 1] - 1;
        r.count = 0;
        for (int i = 0; i < segs.count; ++i) {
            const bar_segment &s = segs.reaching[i];
            if (std::min(s.from, s.to) <= r.first && std::max(s.from, s.to) >= r.last)
                r.segment[r.count++] = static_cast<uint8_t>(i);
        }
        if (r.count > 0)
            ++count;
    }
    return count;
}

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

// One blend of a line's pixel: each of B, G, R (channels 0, 1, 2) becomes keep[old] + add, in
// eight bits; the A byte stays (line_coltab's mix at one weight and colour).
struct blend_step {
    const uint8_t *keep;
    uint8_t add[4]; // B, G, R, 0
    // The blend keeps the order of values in every channel: old <= other gives
    // keep[old] + add <= keep[other] + add, with no carry past 255.
    bool keeps_order;
};

// The blend of each bar at each weight, each looked up in the blend table once a pass, when
// first needed, with whether it keeps the order of values.
class bar_blends {
public:
    explicit bar_blends(const uint8_t (*colours)[3]) : colours(colours) { std::fill_n(rises, 128, int8_t{-1}); }
    bar_blends(const bar_blends &) = delete;
    bar_blends &operator=(const bar_blends &) = delete;

    const blend_step &at(int bar, int32_t k)
    {
        blend_step &s = steps[bar][k];
        if (!s.keep) {
            const uint8_t *keep = coltab[127 - k], *add = coltab[k], *rgb = colours[bar];
            const uint8_t b = add[rgb[2]], g = add[rgb[1]], r = add[rgb[0]];
            s = {keep, {b, g, r, 0}, rising(127 - k) && keep[255] + std::max({b, g, r}) <= 255};
        }
        return s;
    }

private:
    const uint8_t (*colours)[3];
    blend_step steps[bar_colour_count][128] = {}; // a null keep row: not looked up yet
    int8_t rises[128];                            // per keep row: 1 never falls, 0 falls, -1 not known yet

    // Whether coltab row r never falls from one value to the next.
    bool rising(int r)
    {
        if (rises[r] < 0)
            rises[r] = std::is_sorted(coltab[r], coltab[r] + 256) ? 1 : 0;
        return rises[r] == 1;
    }
};

// The one value each channel ends at whatever it starts from, when the blends have one: with
// every step keeping the order of values, 0 and 255 end at the least and the greatest result
// any value can reach, so where those two meet every value ends there. Returns B, G and R in
// bytes 0, 1 and 2, or nothing when a step may turn the order round or the ends stay apart.
std::optional<uint32_t> one_result(const blend_step *steps, int n)
{
    uint32_t low[3] = {0, 0, 0}, high[3] = {255, 255, 255};
    for (int i = 0; i < n; ++i) {
        const blend_step &s = steps[i];
        if (!s.keeps_order)
            return std::nullopt;
        for (int c = 0; c < 3; ++c) {
            low[c] = s.keep[low[c]] + s.add[c];
            high[c] = s.keep[high[c]] + s.add[c];
        }
    }
    if (low[0] != high[0] || low[1] != high[1] || low[2] != high[2])
        return std::nullopt;
    return low[0] | low[1] << 8 | low[2] << 16;
}

// How far a blend at weight k draws the values of a channel together: the built-in keep row
// scales them by (127 - k) / 127, so the distance between two values shrinks by that factor,
// here as 256 ln(127 / (127 - k)). Blends whose pulls add up to 256 ln 1024 scale a distance
// of 255 down to a quarter, which most often (one_result checks it) leaves one value.
int32_t pull_of(int32_t k)
{
    static const std::array<int32_t, 128> pulls = [] {
        std::array<int32_t, 128> p{};
        for (int32_t w = 0; w < 127; ++w)
            p[w] = static_cast<int32_t>(256 * std::log(127.0 / (127 - w)));
        p[127] = 1 << 16; // row 0 keeps nothing
        return p;
    }();
    return pulls[k];
}
constexpr int32_t one_value_pull = 1775; // 256 ln 1024

// Sets B, G and R of every pixel of the rectangle x0..x1, y0..y1 to rgb, keeping A.
void fill_rgb(uint32_t *frame, int32_t width, int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t rgb)
{
    for (int32_t row = y0; row <= y1; ++row) {
        uint32_t *px = frame + int64_t{row} * width;
        for (int32_t col = x0; col <= x1; ++col)
            px[col] = (px[col] & 0xFF000000u) | rgb;
    }
}

// The channel values of a rectangle, one per lane: lane i holds a value of channel[i]
// (0 B, 1 G, 2 R). Each step blends every lane by its channel's add.
void blend_lanes(const blend_step *steps, int n, const uint8_t *channel, uint8_t *value, int lanes)
{
    for (int i = 0; i < n; ++i) {
        const blend_step &s = steps[i];
        for (int l = 0; l < lanes; ++l)
            value[l] = static_cast<uint8_t>(s.keep[value[l]] + s.add[channel[l]]);
    }
}

#define COPPER_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// blend_lanes 64 lanes at a time: a keep row's 256 bytes looked up as two tables of 128.
COPPER_VBMI void blend_lanes_vbmi(const blend_step *steps, int n, const uint8_t *channel, uint8_t *value, int lanes)
{
    for (int first = 0; first < lanes; first += 64) {
        const __mmask64 in = lanes - first >= 64 ? ~__mmask64{0} : (__mmask64{1} << (lanes - first)) - 1;
        __m512i v = _mm512_maskz_loadu_epi8(in, value + first);
        const __m512i ch = _mm512_maskz_loadu_epi8(in, channel + first);
        for (int i = 0; i < n; ++i) {
            const uint8_t *keep = steps[i].keep;
            const __m512i low = _mm512_permutex2var_epi8(_mm512_loadu_si512(keep), v, _mm512_loadu_si512(keep + 64));
            const __m512i high =
                _mm512_permutex2var_epi8(_mm512_loadu_si512(keep + 128), v, _mm512_loadu_si512(keep + 192));
            uint32_t add;
            std::memcpy(&add, steps[i].add, 4);
            const __m512i adds = _mm512_shuffle_epi8(_mm512_set1_epi32(static_cast<int32_t>(add)), ch);
            v = _mm512_add_epi8(_mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high), adds);
        }
        _mm512_mask_storeu_epi8(value + first, in, v);
    }
}

bool vbmi_lanes()
{
    static const bool vbmi = __builtin_cpu_supports("avx512vbmi");
    return vbmi && vector_lanes::avx512_lanes();
}

// The blends of the pixels of one band and run, worked out for each value of each channel
// that the rectangle's pixels hold: however many different pixels the rectangle holds, it
// blends each channel's value once.
class rectangle_blends {
public:
    // Blends every pixel of the rectangle x0..x1, y0..y1 of the frame with the n steps of chain.
    void draw(const blend_step *chain, int n, uint32_t *frame, int32_t width, int32_t x0, int32_t x1, int32_t y0,
              int32_t y1)
    {
        steps = chain;
        count = n;
        ++rectangle; // results worked out for an earlier rectangle no longer count
        // The first few values are worked out one by one as they come (a rectangle of a few
        // colours needs no more, and gathering would cost it more than it saves); at the next
        // new one, all values the rest of the rectangle holds are gathered and worked out at
        // once.
        constexpr int single_values = 6;
        int singles = 0;
        uint32_t in = ~frame[int64_t{y0} * width + x0], out = 0;
        for (int32_t row = y0; row <= y1; ++row) {
            uint32_t *px = frame + int64_t{row} * width;
            for (int32_t col = x0; col <= x1; ++col) {
                if (px[col] != in) {
                    in = px[col];
                    if (!known(in)) {
                        if (singles < single_values) {
                            work_out_one(in);
                            ++singles;
                        } else {
                            work_out_rest(frame, width, x0, x1, col, row, y1);
                        }
                    }
                    out = result_of(in);
                }
                px[col] = out;
            }
        }
    }

private:
    const blend_step *steps = nullptr;
    int count = 0;
    uint32_t rectangle = 0;
    uint32_t worked_for[3][256] = {};
    uint8_t result[3][256] = {};
    uint8_t channel[3 * 256] = {};
    uint8_t value[3 * 256] = {};

    bool known(uint32_t px) const
    {
        return worked_for[0][px & 0xFF] == rectangle && worked_for[1][(px >> 8) & 0xFF] == rectangle &&
               worked_for[2][(px >> 16) & 0xFF] == rectangle;
    }

    uint32_t result_of(uint32_t px) const
    {
        return (px & 0xFF000000u) | uint32_t{result[2][(px >> 16) & 0xFF]} << 16 |
               uint32_t{result[1][(px >> 8) & 0xFF]} << 8 | result[0][px & 0xFF];
    }

    void work_out_one(uint32_t px)
    {
        // The three channels' blends side by side: they do not wait on one another.
        uint32_t x[3] = {px & 0xFF, (px >> 8) & 0xFF, (px >> 16) & 0xFF};
        for (int i = 0; i < count; ++i) {
            const blend_step &s = steps[i];
            for (int c = 0; c < 3; ++c)
                x[c] = (s.keep[x[c]] + s.add[c]) & 0xFF;
        }
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = (px >> (8 * c)) & 0xFF;
            worked_for[c][v] = rectangle;
            result[c][v] = static_cast<uint8_t>(x[c]);
        }
    }

    // Works out every value not yet known of the pixels from (col, row) to the end of the
    // rectangle (those not drawn yet), all step by step at once: their blends do not wait on
    // one another, as one value's steps do.
    void work_out_rest(const uint32_t *frame, int32_t width, int32_t x0, int32_t x1, int32_t col, int32_t row, int32_t y1)
    {
        int lanes = 0;
        uint32_t last = ~frame[int64_t{row} * width + col];
        for (int32_t y = row; y <= y1; ++y) {
            const uint32_t *px = frame + int64_t{y} * width;
            for (int32_t x = y == row ? col : x0; x <= x1; ++x) {
                if (px[x] == last)
                    continue;
                last = px[x];
                for (int c = 0; c < 3; ++c) {
                    const uint32_t v = (last >> (8 * c)) & 0xFF;
                    if (worked_for[c][v] != rectangle) {
                        worked_for[c][v] = rectangle;
                        channel[lanes] = static_cast<uint8_t>(c);
                        value[lanes++] = static_cast<uint8_t>(v);
                    }
                }
            }
        }
        uint8_t x[3 * 256];
        std::copy(value, value + lanes, x);
        if (vbmi_lanes())
            blend_lanes_vbmi(steps, count, channel, x, lanes);
        else
            blend_lanes(steps, count, channel, x, lanes);
        for (int l = 0; l < lanes; ++l)
            result[channel[l]][value[l]] = x[l];
    }
};

// Runs whose pixels take at most this many blends from each bar (positions times segments)
// are blended line by line, 16 lines at a time (blend_thin_run_avx512), not band by band as
// rectangles: a short shade step cuts each line into many such runs, and there each band's
// chain, put together and then worked through for a few pixels, costs more than blending
// those pixels directly. Past about this many blends, and one pixel at a time (without the
// vector body), the rectangles cost less.
constexpr int32_t thin_run_blends = 32;

// Each bar's opacity on each line of a pass, and its colour: what a thin run's lanes look up.
struct bars_across_lines {
    static constexpr uint8_t not_drawn = 255; // above every opacity (0..127)

    int bars = 0;
    int32_t lines = 0;
    int32_t first = 0, last = -1;     // the lines any bar draws
    std::vector<uint8_t> opacity;     // [bar * lines + line]
    uint32_t colour[bar_colour_count]; // B | G << 8 | R << 16

    void fill(const std::vector<line_band> &bands, int32_t line_count, const uint8_t (*colours)[3], int bar_count)
    {
        bars = bar_count;
        lines = line_count;
        first = bands.front().first;
        last = bands.back().last;
        opacity.assign(static_cast<size_t>(bars) * lines, not_drawn);
        for (const line_band &band : bands)
            for (int i = 0; i < band.bars.count; ++i)
                std::fill_n(opacity.begin() + int64_t{band.bars.bar[i]} * lines + band.first,
                            band.last - band.first + 1, band.bars.opacity[i]);
        for (int b = 0; b < bars; ++b)
            colour[b] = uint32_t{colours[b][2]} | uint32_t{colours[b][1]} << 8 | uint32_t{colours[b][0]} << 16;
    }
};

// The pixels of a pass by line and position along the line.
struct pass_pixels {
    uint32_t *frame;
    int32_t line_step, position_step; // 1 and the width for columns, the width and 1 for rows

    uint32_t *at(int32_t line, int32_t position) const
    {
        return frame + int64_t{line} * line_step + int64_t{position} * position_step;
    }
};

#define COPPER_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// floor(x w / 127) in each 16-bit lane, for x of 0..255 and w of 0..127: the built-in blend
// table's entry in row w. x w is at most 32385, where (x w 33027) >> 22 is exact.
COPPER_AVX512 inline __m512i scaled_by_127ths(__m512i x, __m512i w)
{
    return _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_mullo_epi16(x, w), _mm512_set1_epi16(33027)), 6);
}

// B, G and R of 16 pixels at weights w (one per pixel, 0..127) under the built-in blend
// table, the A bytes 0: B and R are worked out in the 16-bit halves of each pixel's low and
// high bytes, G in the other.
COPPER_AVX512 inline __m512i scaled_rgb(__m512i px, __m512i w)
{
    const __m512i bytes_0_2 = _mm512_set1_epi32(0x00FF00FF);
    const __m512i w2 = _mm512_or_si512(w, _mm512_slli_epi32(w, 16));
    const __m512i b_r = scaled_by_127ths(_mm512_and_si512(px, bytes_0_2), w2);
    const __m512i g = scaled_by_127ths(_mm512_and_si512(_mm512_srli_epi32(px, 8), _mm512_set1_epi32(0xFF)), w2);
    return _mm512_or_si512(b_r, _mm512_slli_epi32(g, 8));
}

// Blends the pixels of a thin run on lines first .. last as drawing every line segment by
// segment would: each pixel takes its line's bars in bar order, each with the run's segments
// in drawing order (weights of 0 too, as the line primitive blends them). 16 lines at a time,
// under the built-in blend table, whose entries are worked out instead of looked up, since
// every line has its own weights.
COPPER_AVX512 void blend_thin_run_avx512(const pass_pixels &pixels, const bars_across_lines &across,
                                         const line_segments &segs, const position_run &run, int32_t first,
                                         int32_t last)
{
    const int32_t length = run.last - run.first + 1; // at most thin_run_blends
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i pixel_index = _mm512_mullo_epi32(lane, _mm512_set1_epi32(pixels.line_step));
    const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m512i not_drawn = _mm512_set1_epi32(bars_across_lines::not_drawn), top_row = _mm512_set1_epi32(127);
    for (int32_t line = first; line <= last; line += 16) {
        const __mmask16 in =
            last - line >= 15 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << (last - line + 1)) - 1);
        __m512i value[thin_run_blends];
        for (int32_t p = 0; p < length; ++p) {
            const uint32_t *px = pixels.at(line, run.first + p);
            value[p] = pixels.line_step == 1
                           ? _mm512_maskz_loadu_epi32(in, px)
                           : _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), in, pixel_index, px, 4);
        }
        for (int b = 0; b < across.bars; ++b) {
            const __m512i a = _mm512_cvtepu8_epi32(
                _mm_maskz_loadu_epi8(in, across.opacity.data() + int64_t{b} * across.lines + line));
            const __mmask16 drawn = _mm512_mask_cmpneq_epi32_mask(in, a, not_drawn);
            if (!drawn)
                continue;
            const __m512i colour = _mm512_set1_epi32(static_cast<int32_t>(across.colour[b]));
            for (int s = 0; s < run.count; ++s) {
                const int32_t scale = segs.reaching[run.segment[s]].scale;
                const __m512i k = _mm512_srli_epi32(_mm512_mullo_epi32(a, _mm512_set1_epi32(scale)), 5);
                const __m512i added = scaled_rgb(colour, k), keep = _mm512_sub_epi32(top_row, k);
                for (int32_t p = 0; p < length; ++p) {
                    const __m512i v = value[p];
                    const __m512i out = _mm512_or_si512(_mm512_and_si512(v, alpha),
                                                        _mm512_add_epi32(scaled_rgb(v, keep), added));
                    value[p] = _mm512_mask_mov_epi32(v, drawn, out);
                }
            }
        }
        for (int32_t p = 0; p < length; ++p) {
            uint32_t *px = pixels.at(line, run.first + p);
            if (pixels.line_step == 1)
                _mm512_mask_storeu_epi32(px, in, value[p]);
            else
                _mm512_mask_i32scatter_epi32(px, in, pixel_index, value[p], 4);
        }
    }
}

// The lines first .. last of one run, all blended by the same chain, not drawn yet.
struct waiting_rectangle {
    blend_step chain[bar_colour_count * 65];
    int count = 0;
    int32_t first = 0, last = 0;
    bool lines = false; // whether it holds any

    void take(const blend_step *steps, int n, const line_band &band)
    {
        std::copy(steps, steps + n, chain);
        count = n;
        first = band.first;
        last = band.last;
        lines = true;
    }

    bool same_blends(const blend_step *steps, int n) const
    {
        return n == count && std::equal(steps, steps + n, chain, [](const blend_step &a, const blend_step &b) {
                   return a.keep == b.keep && std::memcmp(a.add, b.add, sizeof a.add) == 0;
               });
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
    const int32_t width = render_size.width;
    const int32_t lines = vertical ? width : render_size.height; // the frame's rows or columns
    const int32_t along = vertical ? render_size.height : width;
    const int32_t centre = vertical ? x + (w >> 1) : y + (h >> 1);
    const int32_t swing = (vertical ? w >> 1 : h >> 1) - half;
    const line_segments segs(along, vertical ? y : x, vertical ? h : w, shade != 0, shade_size >> 5);
    if (segs.count == 0 || lines <= 0)
        return;
    position_run runs[2 * 65];
    const int run_count = position_runs(segs, along, runs);

    // Bar i's lines are pos - half + k for k = 0 .. 2 half - 1: the leading half rises to the
    // centre line pos at (k A) div half, the trailing half falls from it.
    int32_t pos[bar_colour_count];
    for (int32_t i = 0; i < bars; ++i)
        pos[i] = source_trunc(centre + swing * source_sine(t + int64_t{i} * st.mul1, st.time1));
    // Kept by each render thread, so that a pass allocates nothing once the thread has drawn a
    // frame of this size.
    thread_local std::vector<line_band> bands;
    bands.clear();
    for (int32_t line = 0; line < lines; ++line) {
        line_bars drawn;
        for (int32_t i = 0; i < bars; ++i) {
            const int64_t k = int64_t{line} - (int64_t{pos[i]} - half);
            if (k < 0 || k >= 2 * int64_t{half})
                continue;
            const int64_t a = k < half ? k * opacity / half : opacity - (k - half) * opacity / half;
            drawn.bar[drawn.count] = static_cast<uint8_t>(i);
            drawn.opacity[drawn.count++] = static_cast<uint8_t>(a);
        }
        if (drawn.count == 0)
            continue;
        if (!bands.empty() && bands.back().last == line - 1 && bands.back().bars == drawn)
            bands.back().last = line;
        else
            bands.push_back({line, line, drawn});
    }

    // Every pixel lies on one line and under one run of segments, so it takes the blends of the
    // bars of its line's band in bar order, each with the run's segments in drawing order: the
    // order in which drawing every line segment by segment blends it. All pixels of one band
    // and run take the same blends, so a row of equal pixels is blended once.
    // A blend at weight 0 leaves every pixel as it was where row 0 adds nothing and row 127
    // keeps every value: such steps are left out.
    const bool weight0_keeps = coltab_ends_exact();
    bar_blends bar_steps(copper_bar_colours);
    blend_step chain[bar_colour_count * 65];
    blend_step *const chain_end = chain + std::size(chain);
    rectangle_blends blends;
    waiting_rectangle waiting;
    auto draw_waiting = [&](const position_run &run) {
        if (!waiting.lines)
            return;
        const int32_t x0 = vertical ? waiting.first : run.first, x1 = vertical ? waiting.last : run.last;
        const int32_t y0 = vertical ? run.first : waiting.first, y1 = vertical ? run.last : waiting.last;
        blends.draw(waiting.chain, waiting.count, frame, width, x0, x1, y0, y1);
        waiting.lines = false;
    };
    // Thin runs are blended line by line where the vector body runs under the built-in
    // table; whether it does, and the bars laid out across the lines, are worked out at the
    // first thin run. Kept by each render thread, as the bands are.
    thread_local bars_across_lines across;
    enum { not_asked, by_lines, as_rectangles } thin_runs = not_asked;
    auto blend_thin_runs_by_lines = [&] {
        if (thin_runs == not_asked) {
            thin_runs = !bands.empty() && vector_lanes::avx512_lanes() && coltab_rows_built_in(128) ? by_lines
                                                                                                     : as_rectangles;
            if (thin_runs == by_lines)
                across.fill(bands, lines, copper_bar_colours, bars);
        }
        return thin_runs == by_lines;
    };
    // Under the middle segment every bar blends at its full opacity: there the rectangles
    // reach one value with a few last bars and are filled at once.
    auto under_middle = [&](const position_run &run) {
        return std::any_of(run.segment, run.segment + run.count,
                           [&](uint8_t s) { return segs.reaching[s].scale == 32; });
    };
    const pass_pixels pixels{frame, vertical ? 1 : width, vertical ? width : 1};
    for (int r = 0; r < run_count; ++r) {
        const position_run &run = runs[r];
        if ((run.last - run.first + 1) * run.count <= thin_run_blends && !under_middle(run) &&
            blend_thin_runs_by_lines()) {
            blend_thin_run_avx512(pixels, across, segs, run, across.first, across.last);
            continue;
        }
        for (const line_band &band : bands) {
            const int32_t x0 = vertical ? band.first : run.first, x1 = vertical ? band.last : run.last;
            const int32_t y0 = vertical ? run.first : band.first, y1 = vertical ? run.last : band.last;
            // The blends are put in from the last bar back, so that they end at chain_end in
            // drawing order; the bars from `next` on are in.
            blend_step *begin = chain_end;
            int next = band.bars.count;
            int32_t pull = 0;
            auto put_in_bar = [&](int b) {
                for (int s = run.count - 1; s >= 0; --s) {
                    const int32_t k = segs.reaching[run.segment[s]].opacity(band.bars.opacity[b]);
                    pull += pull_of(k);
                    if (k != 0 || !weight0_keeps)
                        *--begin = bar_steps.at(band.bars.bar[b], k);
                }
            };
            // Many bars over a line blend away whatever the pixel held: the last bars alone
            // often bring every value of a channel to one result. The fewest last bars whose
            // blends draw the values together far enough are tried first, then as many as
            // draw them twice as far, and so on; a rectangle whose blends do not reach one
            // result works out each of its values through all of them.
            std::optional<uint32_t> rgb;
            for (int32_t enough = one_value_pull; !rgb; enough *= 2) {
                while (next > 0 && pull < enough)
                    put_in_bar(--next);
                if (pull < one_value_pull)
                    break;
                rgb = one_result(begin, static_cast<int>(chain_end - begin));
                if (next == 0)
                    break;
            }
            if (rgb) {
                fill_rgb(frame, width, x0, x1, y0, y1, *rgb);
                continue;
            }
            while (next > 0)
                put_in_bar(--next);
            // Bands next to each other whose bars give the same blends here (short shade steps
            // scale most weights down to the same few) are worked out as one rectangle, so
            // that the values their pixels share are blended once.
            const int n = static_cast<int>(chain_end - begin);
            if (waiting.lines && waiting.last + 1 == band.first && waiting.same_blends(begin, n)) {
                waiting.last = band.last;
            } else {
                draw_waiting(run);
                waiting.take(begin, n, band);
            }
        }
        draw_waiting(run);
    }
}
