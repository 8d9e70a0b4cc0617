// The picwave render (message 4): the scan of wave segments over the kept frame.
#include "sources/picwave/picwave.h"

#include "core/fields.h"
#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/alpha_row_blocks.h"
#include "sources/picwave/picwave_phase_cycle.h"
#include "sources/picwave/picwave_segments.h"
#include "sources/picwave/picwave_walk.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <memory>
#include <span>
#include <vector>

namespace {

// The wave entry of row y; rows past the table have none.
int32_t *wave_entry(picwave_state &st, int32_t y)
{
    return y >= 0 && y < picwave_wave_rows ? &st.wave[y] : nullptr;
}

// With keep_bg the scan draws into the kept frame, which is then copied into the deck's frame:
// row by row as the scan leaves each, while the row's pixels are still in the nearer caches,
// rather than the whole frame after the scan, which reads it back from memory. The copy is the
// same: a row's segments write that row alone, and only while the scan is on it, and the scan
// only moves down, so a row it has left holds what it holds once the scan has ended.
struct rows_out {
    const uint32_t *from;
    uint32_t *to; // none without keep_bg: the scan then draws into the deck's frame itself
    size_t width;
    int32_t next = 0; // the first row not copied yet

    // Rows next .. row copied.
    void through(int32_t row)
    {
        if (!to || row < next)
            return;
        const size_t at = static_cast<size_t>(next) * width, count = static_cast<size_t>(row + 1 - next) * width;
        std::memcpy(to + at, from + at, count * 4);
        next = row + 1;
    }
};

// A gathered row of the scan (none while row is -1): its wave entry and its segments (sys:
// their source rows, or empty where they are the row); then the rows down to it copied out.
void draw_row(picwave_state &st, picwave_row_segments &segments, rows_out &out, int32_t row, int32_t alpha,
              int32_t first_prev, int32_t wave, std::span<const int32_t> cols, std::span<const int32_t> sys)
{
    if (row < 0)
        return;
    if (int32_t *w = wave_entry(st, row))
        *w = wave;
    segments.draw_row(row, alpha, first_prev, cols, sys);
    out.through(row);
}

// The scan through the frame: segments from both pictures, wave entries of every row. The
// steps of a row are gathered (the column each reached, and its source row when that moves)
// and drawn together when the scan leaves the row. The loop runs some million times a frame
// at small steps, so what it carries from step to step stays in local variables.
void scan(picwave_state &st, uint32_t *frame, rows_out &out, const picture &p1, const picture &p2, int32_t t,
          int32_t height)
{
    const int32_t w1 = p1.width;
    if (w1 <= 0 || height <= 0)
        return;
    const int32_t q = std::max(0, p2.height - height) / 2 / 2;
    std::memset(st.wave, 0, sizeof st.wave);
    const uint8_t own1 = st.pic1 >= 0 ? 1 : 0, own2 = st.pic2 >= 0 ? 1 : 0;
    const int32_t h5 = st.v5 / 2, v4 = st.v4, v7 = st.v7, v8 = st.v8;
    // A step of 0 (a sine near -1) is made up by the next steps while the phase moves the
    // sine on. It repeats for ever when every step is 0 (v5 below 2) or when the phase
    // moves by whole periods of v4 (v2 a multiple of v4, 0 included): such a step counts
    // as 1, so the scan always reaches the last row.
    const bool step_repeats = h5 < 1 || source_rem(st.v2, st.v4) == 0;
    int64_t x = 0, y = 0; // 64 bits: v5 from a copied state may be as large as it likes
    int32_t prev = 0;
    const int32_t a9 = source_trunc(st.v9 * source_sine(t, st.v6)); // the sideways shift
    // The segments are short: the blend table is checked once for all of them. The vector
    // lanes are read here alone, once a render, and handed to the walk and the rows.
    const alpha_table table = alpha_table_check();
    const int32_t lanes = alpha_row_block_lanes();
    picwave_row_segments segments(table, lanes, frame, p1, p2, own1, own2, a9);
    // The scan's phases t - o1 (step and first swing) and t - o2 (second swing), pass by pass
    // from their cycles; what a pass works out is also kept per remainder, for cycles too long
    // to keep.
    picwave_phase_cycle<int32_t> step_phase(t, v4, st.v2);
    picwave_phase_cycle<double> swing1_phase(t, v7, st.v2), swing2_phase(t, v8, st.v3);
    auto steps = std::make_unique<picwave_remainder_memo<int32_t>>();
    auto step_of = [&steps, h5, v4, step_repeats](int64_t r) {
        return steps->at(r, [h5, v4, step_repeats](int64_t rr) {
            const int32_t step = source_trunc(h5 + h5 * source_sine(rr, v4));
            return step < 1 && step_repeats ? 1 : step;
        });
    };
    std::unique_ptr<picwave_remainder_memo<double>> swing1, swing2; // only with room below the frame
    if (q > 0) {
        swing1 = std::make_unique<picwave_remainder_memo<double>>();
        swing2 = std::make_unique<picwave_remainder_memo<double>>();
    }
    auto sine1 = [&swing1, v7](int64_t r) { return swing1->at(r, [v7](int64_t rr) { return source_sine(rr, v7); }); };
    auto sine2 = [&swing2, v8](int64_t r) { return swing2->at(r, [v8](int64_t rr) { return source_sine(rr, v8); }); };
    // The row being gathered: its steps' columns and source rows, the prev of its first step,
    // its cross-fade alpha (which depends on the row alone) and its wave entry.
    std::vector<int32_t> cols(static_cast<size_t>(std::min(w1, 4096)) + 64), sys;
    size_t n = 0;
    int32_t row_now = -1, first_prev = 0, alpha = 0, wave = 0;
    // The steps sixteen at a time with the AVX-512 lanes, eight with the AVX2 lanes, where
    // their columns stay below 2^31.
    const bool columns_fit = int64_t{w1} + 16 * std::max<int64_t>(2 * int64_t{h5}, 1) < (int64_t{1} << 31);
    const auto walk = !columns_fit ? nullptr
                      : lanes == 16  ? picwave_walk_avx512
                      : lanes == 8   ? picwave_walk_avx2
                                     : nullptr;
    if (q == 0) {
        // Source rows that do not move: the same scan with only the steps' columns to gather.
        // The steps are worked out a batch ahead (the phase alone decides them), and the
        // columns walked without a call until a step wraps, so that the walk's state stays in
        // registers. A row starts where a step wraps (the first row before the first step).
        constexpr size_t batch = 512;
        int32_t ahead[batch];
        row_now = 0;
        alpha = picwave_alpha(st, t, 0);
        for (;;) {
            step_phase.take(ahead, batch, step_of);
            if (cols.size() - n < batch)
                cols.resize(2 * cols.size() + batch);
            size_t i = 0;
            while (i < batch) {
                if (walk) {
                    picwave_walk_at at{x, wave, prev, n};
                    i = walk(at, ahead, nullptr, i, batch, w1, a9, 0, cols.data(), nullptr);
                    x = at.x;
                    wave = at.wave;
                    prev = at.prev;
                    n = at.n;
                }
                int32_t *c = cols.data();
                for (; i < batch; ++i) {
                    x += ahead[i];
                    if (x >= w1)
                        break;
                    const auto col = static_cast<int32_t>(x);
                    wave = (prev + wave + a9) >> 1;
                    c[n++] = col;
                    prev = std::max(0, col - 20);
                }
                if (i == batch)
                    break;
                y += x / w1;
                x %= w1;
                if (y >= height) {
                    draw_row(st, segments, out, row_now, alpha, first_prev, wave, {cols.data(), n}, {});
                    return;
                }
                draw_row(st, segments, out, row_now, alpha, first_prev, wave, {cols.data(), n}, {});
                row_now = static_cast<int32_t>(y);
                first_prev = prev;
                alpha = picwave_alpha(st, t, row_now);
                wave = (prev + a9) >> 1; // the wrapping step is the row's first
                const auto col = static_cast<int32_t>(x);
                cols[0] = col;
                n = 1;
                prev = std::max(0, col - 20);
                ++i;
            }
        }
    }
    // Source rows that move: the same walk, each step's swing (times q) worked out in the same
    // batch as the steps. The source row trunc(row + 2q + swing q) lies within row .. row + 4q
    // (each sine at most 1 in size), so the plain conversion gives what source_trunc gives.
    constexpr size_t batch = 512;
    int32_t ahead[batch];
    double swings[batch], second[batch];
    sys.resize(cols.size());
    row_now = 0;
    alpha = picwave_alpha(st, t, 0);
    double base = 2.0 * q; // row + 2q
    for (;;) {
        step_phase.take(ahead, batch, step_of);
        swing1_phase.take(swings, batch, sine1);
        swing2_phase.take(second, batch, sine2);
        for (size_t i = 0; i < batch; ++i)
            swings[i] = (swings[i] + second[i]) * q;
        if (cols.size() - n < batch) {
            cols.resize(2 * cols.size() + batch);
            sys.resize(cols.size());
        }
        size_t i = 0;
        while (i < batch) {
            if (walk) {
                picwave_walk_at at{x, wave, prev, n};
                i = walk(at, ahead, swings, i, batch, w1, a9, base, cols.data(), sys.data());
                x = at.x;
                wave = at.wave;
                prev = at.prev;
                n = at.n;
            }
            int32_t *c = cols.data(), *r = sys.data();
            for (; i < batch; ++i) {
                x += ahead[i];
                if (x >= w1)
                    break;
                const auto col = static_cast<int32_t>(x);
                wave = (prev + wave + a9) >> 1;
                c[n] = col;
                r[n++] = static_cast<int32_t>(base + swings[i]);
                prev = std::max(0, col - 20);
            }
            if (i == batch)
                break;
            y += x / w1;
            x %= w1;
            if (y >= height) {
                draw_row(st, segments, out, row_now, alpha, first_prev, wave, {cols.data(), n}, {sys.data(), n});
                return;
            }
            draw_row(st, segments, out, row_now, alpha, first_prev, wave, {cols.data(), n}, {sys.data(), n});
            row_now = static_cast<int32_t>(y);
            first_prev = prev;
            alpha = picwave_alpha(st, t, row_now);
            base = row_now + 2.0 * q;
            wave = (prev + a9) >> 1; // the wrapping step is the row's first
            const auto col = static_cast<int32_t>(x);
            cols[0] = col;
            sys[0] = static_cast<int32_t>(base + swings[i]);
            n = 1;
            prev = std::max(0, col - 20);
            ++i;
        }
    }
}

} // namespace

int32_t picwave_alpha(const picwave_state &st, int32_t t, int32_t y)
{
    const int32_t e1 = source_trunc(100 + 100 * source_sine(t, st.v1));
    // The ripple: the sum (t mod 100) + 3y in single precision, 3y radians added as well.
    const auto r = static_cast<float>(static_cast<int64_t>(t) % 100 + 3 * int64_t{y});
    const double b = std::sin(6.283185306 * r / 100 + 3.0 * y);
    const int64_t alpha = int64_t{source_trunc(e1 + 27 + 27 * b)} + st.cros;
    return static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, 255));
}

void picwave_render(picwave_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;
    // With keep_bg the segments are drawn over the kept frame in place, which then is the
    // frame: one copy instead of restoring it into the frame and saving it back.
    uint32_t *kept = st.keep_bg ? source_bg_frame(row) : nullptr;
    picture p1{}, p2{};
    rows_out out{kept, kept ? frame : nullptr, static_cast<size_t>(width)};
    if (source_choice_select(row, st.pic1, picwave_pictures, p1) &&
        source_choice_select(row, st.pic2, picwave_pictures, p2))
        scan(st, kept ? kept : frame, out, p1, p2, source_now_ms(), height);
    out.through(height - 1); // the rows the scan did not reach, or all
    if (st.overlay)
        picwave_lines_draw(st, frame);
}

void picwave_lines_draw(const picwave_state &st, uint32_t *frame)
{
    const int32_t hop = st.v11, height = render_size.height;
    if (hop <= 0 || height <= 0)
        return;
    for (int32_t i = 0; i < hop; ++i) {
        bool has_prev = false;
        int32_t px = 0, py = 0;
        for (int32_t y = 0; y < height; y += hop) {
            const int32_t k = static_cast<int32_t>((int64_t{i} + y) % height);
            const int32_t wave = k < picwave_wave_rows ? st.wave[k] : 0;
            const int32_t x = static_cast<int32_t>(int64_t{st.v10} + int64_t{i} * st.v13 + wave);
            const int32_t yy = y + (hop >> 1);
            if (has_prev && px >= 0)
                source_draw.line_aa(frame, px, py, x, yy, &st.col_r, static_cast<uint8_t>(st.v12), 0);
            has_prev = true;
            px = x;
            py = yy;
        }
    }
}
