// line_dispatch.h: where the antialiased lines choose their bodies (internal to gfx/). The
// vector width is read here alone, once per call of a line function (line_lanes_allowed), and
// handed down as a line_lanes value; the choices below take it with the walk's shape and the
// thresholds named here. The bodies themselves never look at the width: a body named _avx2 runs
// 256-bit AVX2 lanes, one named _avx512 512-bit AVX-512 (F, BW, VL) lanes, and any other only
// the baseline's 128-bit SSE2 lanes. The map in line.h lists the strategies in this order.
#pragma once

#include "gfx/vector_lanes.h"

#include <cstdint>

// The widest lanes the lines' bodies may run.
enum class line_lanes : uint8_t { sse2, avx2, avx512 };

// The lanes the processor has and the tests allow (vector_lanes::set_widest_lanes).
inline line_lanes line_lanes_allowed()
{
    if (vector_lanes::avx512_lanes())
        return line_lanes::avx512;
    return vector_lanes::avx2_lanes() ? line_lanes::avx2 : line_lanes::sse2;
}

// ---- One walk's positions in lanes ---------------------------------------------------------------

// The fewest positions a walk hands to the lanes (eight AVX2 lanes), and the walk's reach there:
// the frame below 2^31 pixels and the minor coordinates in 0..2^31 (line.cpp's lanes_fit).
constexpr int32_t fewest_lanes_positions = 8;

// A walk along x that moves a row at most once in this many positions is drawn by rows, sixteen
// positions at a time (their pixels on the two or three rows they reach).
constexpr int64_t row_walk_positions = 16;
// One that moves a row more often, but at most once in this many positions, is drawn by rows
// too, a masked blend of each row the sixteen reach: below it the rows' masked blends cost more
// than the single pixels' gathers.
constexpr int64_t slanted_rows_positions = 3;

// The body that draws the positions of a walk (x_major: along x; step: the minor coordinate's
// 16.16 step) from its first position in lanes, in the order tried; pairs: the plain walk.
enum class walk_body : uint8_t {
    rows_avx512,    // along x, a row at most every row_walk_positions positions
    slanted_avx512, // along x, a row at most every slanted_rows_positions positions
    steep_avx512,   // along x, steeper: each position's two pixels gathered and scattered
    upright_avx512, // along y: each position's pair gathered and scattered as one 64-bit element
    eights_avx2,    // eight positions at a time, their pixels loaded one by one
    pairs,          // the plain walk: one pair at a time
};

inline walk_body walk_body_for(bool x_major, int64_t step, line_lanes lanes)
{
    const int64_t slope = step < 0 ? -step : step;
    if (lanes == line_lanes::avx512) {
        if (!x_major)
            return walk_body::upright_avx512;
        if (row_walk_positions * slope <= 65536)
            return walk_body::rows_avx512;
        if (slanted_rows_positions * slope <= 65536)
            return walk_body::slanted_avx512;
        return walk_body::steep_avx512;
    }
    return lanes == line_lanes::avx2 ? walk_body::eights_avx2 : walk_body::pairs;
}

// A walk along y on whole pixels (upright or at 45 degrees) in a band: four pairs at a time
// where AVX2 runs and four are left.
inline bool upright_fours(int32_t count, line_lanes lanes)
{
    return count >= 4 && lanes != line_lanes::sse2;
}

// A walk along x crossing a band: its runs on the rows just outside the band, each pair with
// one pixel inside, are drawn by rows (row_side_positions_avx512) with AVX-512 alone.
inline bool band_edge_runs(line_lanes lanes)
{
    return lanes == line_lanes::avx512;
}

// The pair A B of a batch (standing for A B A B) draws the major coordinates both walks share
// at once (pair_positions_avx512) with AVX-512, when both walks gather their pixels (along y,
// or along x moving a row more often than every slanted_rows_positions positions) and at least
// pair_shared_positions of them are left.
constexpr int32_t pair_shared_positions = 16;
inline bool pair_gathered(bool x_major, int64_t step, line_lanes lanes)
{
    const int64_t slope = step < 0 ? -step : step;
    return lanes == line_lanes::avx512 && (!x_major || slope > 65536 / slanted_rows_positions);
}

// For the tests alone: line_aa with skip_first 0 drawn blends times over (1 or 2) with the body
// given, whichever walk_body_for would choose, the positions it leaves (and a walk that does not
// fit the lanes, and body pairs) by the plain walk. The body must suit the walk (along x or y,
// and its slope, as walk_body_for gives it) and run on the processor.
void line_aa_forced(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb, uint8_t alpha,
                    walk_body body, int32_t blends);

// ---- A batch's bands -------------------------------------------------------------------------

// A band (or, to size the bands, the frame) is turned on its side when its walks along y take
// at least as many positions as it has pixels and its walks along x at most half as many; the
// turned copy draws walks along x with AVX-512 alone. While a band's walks are listed, the test
// with no pixels tells as soon as those along x are too many, so that the list is dropped.
inline bool band_turned(int64_t upright_positions, int64_t across_positions, int64_t pixels, line_lanes lanes)
{
    return upright_positions >= pixels && across_positions * 2 <= upright_positions &&
           (across_positions == 0 || lanes == line_lanes::avx512);
}

// In the turned copy, an upright walk that stays in a column for 15 positions or more (15 |step|
// < 65536) is drawn sixteen positions at a time with AVX-512; others run by run, eight positions
// at a time with AVX2 (turned_run_avx2), else one by one. The copy is turned 8 x 8 pixels at a
// time with AVX2 (turn_tile_avx2).
constexpr int64_t turned_chunk_positions = 15;
inline bool turned_in_chunks(int64_t step, line_lanes lanes)
{
    const int64_t slope = step < 0 ? -step : step;
    return turned_chunk_positions * slope < 65536 && lanes == line_lanes::avx512;
}

// ---- The channel strips ------------------------------------------------------------------------

// line_aa_strip_channel sets its pieces up in lanes (line_channel_lanes.cpp) with AVX2, sixteen
// at a time with AVX-512, and with AVX-512 blends walks of line_channel_rows::shortest_walk
// positions or more sixteen at a time (line_channel_rows.cpp); without AVX2 it draws the pieces
// one by one (line_channel.cpp).
inline bool channel_rows(line_lanes lanes)
{
    return lanes == line_lanes::avx512;
}

// ---- Loops the compiler vectorises -----------------------------------------------------------------

// loop(args...) as compiled for AVX2 where the lanes allow, else as compiled for the baseline
// (vector_lanes::run_vectorised with the width handed down).
template <auto loop, typename... Args>
void run_rows(line_lanes lanes, Args... args)
{
    if (lanes != line_lanes::sse2)
        vector_lanes::run_avx2<loop>(args...);
    else
        loop(args...);
}
