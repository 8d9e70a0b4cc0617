// The copper source's bars: one pass of one orientation, each bar a stack of blended lines.
#include "sources/copper/copper.h"
#include "sources/copper/copper_runs.h"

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

using namespace copper_detail;

namespace {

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

struct copper_pass_work::tables {
    std::vector<line_band> bands;
    bars_across_lines across;
    std::vector<uint8_t> filled;
};

copper_pass_work::copper_pass_work() = default;
copper_pass_work::~copper_pass_work() = default;
copper_pass_work::copper_pass_work(copper_pass_work &&) noexcept = default;
copper_pass_work &copper_pass_work::operator=(copper_pass_work &&) noexcept = default;

void copper_pass_work::release()
{
    tables_.reset();
}

copper_pass_work::tables &copper_pass_work::get()
{
    if (!tables_)
        tables_ = std::make_unique<tables>();
    return *tables_;
}

copper_pass_work copper_row_work[copper_work_rows];

void copper_release()
{
    for (copper_pass_work &work : copper_row_work)
        work.release();
}

void copper_render_bars(uint32_t *frame, const copper_state &st, int32_t x, int32_t y, int32_t w, int32_t h,
                        int orientation, uint8_t erase, uint8_t shade, int32_t shade_size, copper_pass_work &work)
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
    copper_pass_work::tables &kept = work.get();
    std::vector<line_band> &bands = kept.bands;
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
    // first thin run.
    bars_across_lines &across = kept.across;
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
    // The lines of a run filled with one value, marked with the run's index (at most 129).
    const bool thin_bands = !bands.empty() && int64_t{4} * static_cast<int64_t>(bands.size()) >=
                                                  bands.back().last - bands.front().first + 1;
    std::vector<uint8_t> &filled = kept.filled;
    constexpr int32_t thin_fill_positions = 8;
    filled.assign(static_cast<size_t>(lines), 0xFF);
    for (int r = 0; r < run_count; ++r) {
        const position_run &run = runs[r];
        if ((run.last - run.first + 1) * run.count <= thin_run_blends && !under_middle(run) &&
            blend_thin_runs_by_lines()) {
            // Past a few positions, lines whose blends bring every value to one result are
            // filled at less cost than blending each position.
            const bool fill_first =
                run.last - run.first + 1 >= thin_fill_positions && may_reach_one_value(across, segs, run);
            if (fill_first)
                fill_one_value_lines_avx512(pixels, across, segs, run, filled.data(), static_cast<uint8_t>(r), true);
            blend_thin_run_avx512(pixels, across, segs, run, across.first, across.last,
                                  fill_first ? filled.data() : nullptr, static_cast<uint8_t>(r));
            continue;
        }
        auto draw_band = [&](const line_band &band) {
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
                return;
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
        };
        if (!blend_thin_runs_by_lines()) {
            for (const line_band &band : bands)
                draw_band(band);
            draw_waiting(run);
            continue;
        }
        // The lines whose blends bring every value to one result are filled 16 at a time; the
        // rest of each band is drawn as before. Bands many lines high are left whole: there
        // one chain a band costs less than looking at every line.
        const auto mark = static_cast<uint8_t>(r);
        if (thin_bands && may_reach_one_value(across, segs, run))
            fill_one_value_lines_avx512(pixels, across, segs, run, filled.data(), mark, false);
        for (const line_band &band : bands) {
            for (int32_t first = band.first; first <= band.last; ++first) {
                if (filled[first] == mark)
                    continue;
                int32_t last = first;
                while (last < band.last && filled[last + 1] != mark)
                    ++last;
                draw_band({first, last, band.bars});
                first = last;
            }
        }
        draw_waiting(run);
    }
}
