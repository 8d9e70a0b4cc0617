// Type 6 of the mk-schm render: the grid of pulsing tiles.
//
// A grid may hold a tile for every frame pixel, so the per-tile work is kept small: the
// pulse takes the quick sine (mkschm_pulse.h), and a tile of at most small_side pixels a
// side is sampled straight into the frame, through the resampler's own steps and weights,
// rather than scaled into the work frame and copied. Larger tiles take that way still.
#include "sources/mkschm/mkschm_grid.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/resample.h"
#include "sources/mkschm/mkschm_pulse.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

vector_lanes::lanes mkscheme_widest_lanes()
{
    using vector_lanes::lanes;
    return vector_lanes::avx512_lanes() ? lanes::avx512 : vector_lanes::avx2_lanes() ? lanes::avx2 : lanes::sse2;
}

namespace {

// The tile grid's pulse at most: twice a cell, the panel's largest "spd".
constexpr int32_t tile_pulse_max = 512;

// Tiles up to this many pixels a side are drawn straight into the frame.
constexpr int32_t small_side = 16;
constexpr int32_t small_steps = small_side * (small_side + 1) / 2;

int32_t half(int32_t a)
{
    return a / 2;
}

// The side of a tile on screen for a cell side and a pulse, at most the frame's side.
int32_t tile_side(int32_t cell, int32_t pulse, int32_t frame_side)
{
    return std::min(((cell * pulse) >> 8) + 1, frame_side);
}

// How resample_bilinear32 walks a source side of n pixels for every output size s up to
// small_side: entries s (s - 1) / 2 .. s (s + 1) / 2 - 1 hold each output pixel's source
// pixel and the sixteenth of the way to the next one (16.16 steps of (n - 1) 65536 / s).
struct side_steps {
    int32_t pixel[small_steps];
    uint8_t sixteenth[small_steps];
};

void side_steps_fill(side_steps &steps, int32_t n)
{
    for (int32_t s = 1; s <= small_side; ++s) {
        const int64_t step = (static_cast<int64_t>(n - 1) * 65536) / s;
        int64_t f = 0;
        for (int32_t k = 0, e = s * (s - 1) / 2; k < s; ++k, ++e, f += step) {
            steps.pixel[e] = static_cast<int32_t>(f >> 16);
            steps.sixteenth[e] = static_cast<uint8_t>((f >> 12) & 15);
        }
    }
}

// The resampler's weighted sum of bytes 0 and 2 of four pixels (weights w).
inline uint32_t mix_bytes02(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const uint8_t *w)
{
    constexpr uint32_t lanes = 0x00FF00FFu;
    return ((a & lanes) * w[0] + (b & lanes) * w[1] + (c & lanes) * w[2] + (d & lanes) * w[3]) >> 8;
}

// One resampled pixel: the 2 x 2 block at p (its right and lower neighbours right and down
// pixels on) under weights w; A is 255.
inline uint32_t bilinear_pixel(const uint32_t *p, ptrdiff_t right, ptrdiff_t down, const uint8_t *w)
{
    return 0xFF000000u | (mix_bytes02(p[0], p[right], p[down], p[down + right], w) & 0x00FF00FFu) |
           ((mix_bytes02(p[0] >> 8, p[right] >> 8, p[down] >> 8, p[down + right] >> 8, w) & 0xFFu) << 8);
}

// The tiles' source: tw x th pixels each, rows stride pixels apart, sampled as
// resample_bilinear32 samples them.
struct tile_sampling {
    int32_t tw, th, stride;
    ptrdiff_t right, down; // the neighbours a sample mixes in (0 for a side of one pixel)
    side_steps across, along;
};

// A tile of at most small_side pixels a side, dw x dh, drawn at (x, y) into the fw x fh
// frame exactly as resample_bilinear32 into a dw x dh picture and img_blit of that draw it.
void draw_small_tile(uint32_t *frame, int32_t fw, int32_t fh, const uint32_t *tile, const tile_sampling &s,
                     int32_t dw, int32_t dh, int32_t x, int32_t y)
{
    const int32_t u0 = std::max(0, -x), u1 = std::min(dw, fw - x);
    const int32_t v0 = std::max(0, -y), v1 = std::min(dh, fh - y);
    if (u0 >= u1 || v0 >= v1)
        return;
    uint32_t *out = frame + static_cast<ptrdiff_t>(y + v0) * fw + x;
    if (s.tw == 1 && s.th == 1) {
        // A one-pixel tile scales to one colour.
        const uint32_t colour = bilinear_pixel(tile, 0, 0, bilinear_weights);
        for (int32_t v = v0; v < v1; ++v, out += fw)
            std::fill(out + u0, out + u1, colour);
        return;
    }
    const int32_t *rows = s.along.pixel + dh * (dh - 1) / 2;
    const uint8_t *row_parts = s.along.sixteenth + dh * (dh - 1) / 2;
    if (s.tw == 1) {
        // A tile one pixel wide scales to rows of one colour each.
        for (int32_t v = v0; v < v1; ++v, out += fw) {
            const uint32_t colour = bilinear_pixel(tile + static_cast<ptrdiff_t>(rows[v]) * s.stride, 0, s.down,
                                                   bilinear_weights + row_parts[v] * 64);
            std::fill(out + u0, out + u1, colour);
        }
        return;
    }
    const int32_t *columns = s.across.pixel + dw * (dw - 1) / 2;
    const uint8_t *column_parts = s.across.sixteenth + dw * (dw - 1) / 2;
    // A tile one pixel high scales to rows all alike: the first is copied.
    const int32_t sampled_rows = s.th == 1 ? v0 + 1 : v1;
    uint32_t *first = out;
    for (int32_t v = v0; v < sampled_rows; ++v, out += fw) {
        const uint32_t *row = tile + static_cast<ptrdiff_t>(rows[v]) * s.stride;
        const uint8_t *weights = bilinear_weights + row_parts[v] * 64;
        for (int32_t u = u0; u < u1; ++u)
            out[u] = bilinear_pixel(row + columns[u], s.right, s.down, weights + column_parts[u] * 4);
    }
    for (int32_t v = sampled_rows; v < v1; ++v, out += fw)
        std::copy(first + u0, first + u1, out + u0);
}

// A tile's shape on screen for one pulse: its size, and its corner from the cell's corner
// (centred on the cell's centre).
struct tile_shape {
    int32_t dw, dh;
    int32_t dx, dy;
    bool small;
};

// The grid as the render lays it out.
struct tile_grid {
    uint32_t *frame;
    int32_t fw, fh;
    int32_t columns, rows, cw, ch;
    const uint32_t *pixels;
    tile_sampling s;
    tile_shape shapes[tile_pulse_max + 1]; // by pulse, 0 .. the largest
    int32_t last_tile[tile_pulse_max + 1]; // by pulse: the last tile drawn with it (j columns + i), or -1

    const uint32_t *tile(int32_t cell) const
    {
        const int32_t j = cell / columns, i = cell % columns;
        return pixels + static_cast<size_t>(j) * static_cast<size_t>(s.th) * static_cast<size_t>(s.stride) +
               static_cast<size_t>(i) * static_cast<size_t>(s.tw);
    }
};

// A run of count tiles of row j from column i0 on, of pulses m, drawn one after another.
void draw_run(tile_grid &g, uint32_t *work, int32_t j, int32_t i0, int32_t count, const int32_t *m)
{
    const tile_sampling &s = g.s;
    const int32_t cell0 = j * g.columns + i0;
    const uint32_t *tile = g.tile(cell0);
    const int32_t y0 = j * g.ch;
    for (int32_t n = 0; n < count; ++n, tile += s.tw) {
        const tile_shape &shape = g.shapes[m[n]];
        const int32_t x = (i0 + n) * g.cw + shape.dx, y = y0 + shape.dy;
        g.last_tile[m[n]] = cell0 + n;
        if (shape.small) {
            draw_small_tile(g.frame, g.fw, g.fh, tile, s, shape.dw, shape.dh, x, y);
            continue;
        }
        // A tile never exceeds the frame, so it always fits the work frame.
        resample_bilinear32(work, shape.dw, shape.dh, tile, s.tw, s.th, s.stride);
        picture scaled{};
        scaled.type = 2;
        scaled.width = shape.dw;
        scaled.height = shape.dh;
        scaled.pixels = reinterpret_cast<uint8_t *>(work);
        img_blit(g.frame, x, y, -1, -1, &scaled, 0, 0);
    }
}

// The work frame as it would be had every tile been scaled there in turn. Each tile writes
// its first dw x dh pixels, so pixel p keeps the last tile larger than p: the tiles larger
// than every later one (keepers, each strictly smaller and later than the one before)
// hold the work frame from the next keeper's size to their own. Tiles drawn straight into
// the frame have theirs written here; a keeper scaled in the work frame holds them already.
void work_restore(const tile_grid &g, uint32_t *work, int32_t largest_pulse)
{
    uint32_t scaled[small_side * small_side];
    int32_t later = -1; // the latest tile of the larger sizes
    int32_t keeper = -1, keeper_size = 0;
    const auto finish = [&](int32_t until) {
        if (keeper < 0)
            return;
        const tile_shape &shape = g.shapes[keeper];
        if (shape.small) {
            resample_bilinear32(scaled, shape.dw, shape.dh, g.tile(g.last_tile[keeper]), g.s.tw, g.s.th, g.s.stride);
            std::memcpy(work + until, scaled + until, static_cast<size_t>(keeper_size - until) * sizeof(uint32_t));
        }
    };
    // The pulses from the largest down (sizes grow with the pulse), those of one size taken
    // as one: its last tile is the latest of theirs.
    for (int32_t p = largest_pulse; p >= 0;) {
        const int32_t size = g.shapes[p].dw * g.shapes[p].dh;
        int32_t last = -1, pulse = -1;
        for (; p >= 0 && g.shapes[p].dw * g.shapes[p].dh == size; --p)
            if (g.last_tile[p] > last) {
                last = g.last_tile[p];
                pulse = p;
            }
        if (last > later) {
            finish(size);
            keeper = pulse;
            keeper_size = size;
            later = last;
        }
    }
    finish(0);
}

} // namespace

void mkscheme_tile_grid(const mkscheme_state &st, uint32_t *frame, uint32_t *work, const picture &d, int32_t now)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    if (!work || st.v2 <= 0 || st.v3 <= 0)
        return;
    tile_grid g;
    g.frame = frame;
    g.fw = fw;
    g.fh = fh;
    // At most one cell per frame pixel.
    g.columns = std::min(st.v2, fw);
    g.rows = std::min(st.v3, fh);
    g.cw = fw / g.columns;
    g.ch = fh / g.rows;
    tile_sampling &s = g.s;
    s.tw = d.width / g.columns;
    s.th = d.height / g.rows;
    if (s.tw < 1 || s.th < 1)
        return;
    s.stride = d.width;
    s.right = s.tw > 1 ? 1 : 0;
    s.down = s.th > 1 ? s.stride : 0;
    side_steps_fill(s.across, s.tw);
    side_steps_fill(s.along, s.th);
    g.pixels = reinterpret_cast<const uint32_t *>(d.pixels);

    const int32_t period = st.v6 == 0 ? 1 : st.v6;
    const int32_t amp = half(std::clamp(st.v1, 0, tile_pulse_max));
    const int64_t phase = now % period;
    // The pulse runs from 0 to 2 amp.
    for (int32_t m = 0; m <= 2 * amp; ++m) {
        tile_shape &shape = g.shapes[m];
        shape.dw = tile_side(g.cw, m, fw);
        shape.dh = tile_side(g.ch, m, fh);
        shape.dx = half(g.cw) - (shape.dw >> 1);
        shape.dy = half(g.ch) - (shape.dh >> 1);
        shape.small = shape.dw <= small_side && shape.dh <= small_side;
        g.last_tile[m] = -1;
    }
    // A pulse of 0 gives one-pixel tiles; when the largest pulse does too, no sine matters.
    const bool pulsing = g.shapes[2 * amp].dw > 1 || g.shapes[2 * amp].dh > 1;

    // The pulses of a run of tiles of a row are taken together, then the tiles drawn.
    constexpr int32_t run = 256;
    double phases[run];
    int32_t pulses[run] = {};
    const vector_lanes::lanes lanes = mkscheme_widest_lanes();
    for (int32_t j = 0; j < g.rows; ++j)
        for (int32_t i0 = 0; i0 < g.columns; i0 += run) {
            const int32_t count = std::min(run, g.columns - i0);
            if (pulsing) {
                // Tile (i, j) advances the phase by k = i j v7.
                const int64_t step = static_cast<int64_t>(j) * st.v7;
                mkscheme_tile_phases(phase, period, i0 * step, step, count, phases, lanes);
                mkscheme_tile_pulses(phases, count, amp, pulses, lanes);
            }
            draw_run(g, work, j, i0, count, pulses);
        }
    work_restore(g, work, 2 * amp);
}
