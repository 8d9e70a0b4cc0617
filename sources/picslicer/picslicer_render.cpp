// The picslicer render (message 4): vertical and horizontal strips, levels, the mesh. The one
// place that reads the vector width (picslicer_width_allowed) and chooses the strips' path, in
// the order of the table in picslicer.h; every step below takes the width as a value.
#include "sources/picslicer/picslicer.h"
#include "sources/picslicer/picslicer_compose.h"
#include "sources/picslicer/picslicer_edges.h"
#include "sources/picslicer/picslicer_rows.h"
#include "sources/picslicer/picslicer_settle.h"
#include "sources/picslicer/picslicer_width.h"
#include "sources/picslicer/picslicer_work.h"

#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "kernels/luma_grid.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace {

// a wrapped into 0 .. n - 1 (n at least 1), also for negative a.
int32_t wrap(int64_t a, int32_t n)
{
    const int64_t r = a % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
}

// What a render needs: the photo, the frame's size, the engine time and the blend table's
// checks, made once for the many short drawings of a render.
struct render_ctx {
    uint32_t *frame;
    int32_t width, height;
    int32_t t;
    const picture &photo;
    picslicer_width lanes; // read once a render
    alpha_table table;
    bool ends_exact; // the table's row 0 adds nothing and row 127 keeps the frame's byte
};

// Whether a blend through the photo's own alpha at the alpha byte a leaves the frame as it
// is; such blends are left out.
bool blend_keeps_frame(const render_ctx &c, uint8_t a)
{
    return alpha_draw_keeps_frame(c.ends_exact, a);
}

// The size of the strip at position pos, at least 1.
int32_t strip_size(const picslicer_state &st, int32_t t, int64_t pos)
{
    const int32_t h = st.v3 / 2;
    const int32_t size = source_trunc(st.v1 + h + h * source_sine(t - pos * st.v4, st.v2));
    return size < 1 ? 1 : size;
}

// The offset of the strip at position pos, over the room q.
int32_t strip_offset(const picslicer_state &st, int32_t t, int64_t pos, int32_t q)
{
    const int32_t first = source_trunc(q + q * source_sine(t - pos * st.v6, st.v5));
    return source_trunc(first + q + q * source_sine(t - pos * st.v8, st.v7));
}

// Whether strip k is drawn under the skip pattern.
bool strip_drawn(const picslicer_state &st, int64_t k)
{
    return st.skip == 0 || (k + st.skip_add) % st.skip == 0;
}

// A part of the photo at (x, y) of the frame from (sx, sy): copied when photo_alfa is 255,
// else blended through the photo's alpha with photo_alfa's low byte.
void draw_part(const picslicer_state &st, const render_ctx &c, int32_t x, int32_t y, int32_t w, int32_t h,
               int32_t sx, int32_t sy)
{
    if (st.photo_alfa == 255)
        img_blit(c.frame, x, y, w, h, &c.photo, sx, sy);
    else if (!blend_keeps_frame(c, static_cast<uint8_t>(st.photo_alfa)))
        img_draw_alpha_checked(c.table, c.frame, x, y, w, h, &c.photo, sx, sy, 1, static_cast<uint8_t>(st.photo_alfa));
}

// Frame columns from .. to - 1 of the rows 0 .. rows - 1 from the photo rows sy .. sy + rows - 1,
// each column from the photo's column at its own (wrapped) position, column i with
// alpha[i - from].
void draw_edge_band(const render_ctx &c, int32_t sy, int32_t rows, int32_t from, int32_t to, const uint8_t *alpha)
{
    const auto *photo = reinterpret_cast<const uint32_t *>(c.photo.pixels) + static_cast<int64_t>(sy) * c.photo.width;
    while (from < to) {
        const int32_t sx = wrap(from, c.photo.width);
        const int32_t n = std::min(to - from, c.photo.width - sx);
        img_draw_alpha_rows(c.table, c.frame + from, c.width, photo + sx, c.photo.width, alpha, n, rows);
        from += n;
        alpha += n;
    }
}

// The number of shade edges from the first that can change the frame, of the first n: the
// edges after the last one whose blend changes anything are left out.
int32_t edges_that_show(const picslicer_state &st, const render_ctx &c, int32_t n)
{
    while (n > 0 && blend_keeps_frame(c, picslicer_edge_alpha(st, n - 1)))
        --n;
    return n;
}

// The fading edges of the vertical strips: for each strip, v9 columns before it (its own
// first column included) and v9 after it, edge j at picslicer_edge_alpha(j), each column from the
// strip's photo row down to the photo's bottom. Drawn strip after strip, so every pixel
// takes its blends in the order the strips give them (a strip's two bands do not meet).
void vertical_edges(const picslicer_state &st, const render_ctx &c, std::span<const picslicer_column> strips)
{
    // Edges beyond the frame's width never land.
    const int32_t n = edges_that_show(st, c, std::min(st.v9, c.width));
    if (n <= 0)
        return;
    std::vector<uint8_t> after(static_cast<size_t>(n)), before(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j)
        after[static_cast<size_t>(j)] = before[static_cast<size_t>(n - 1 - j)] = picslicer_edge_alpha(st, j);
    if (c.table.built_in && c.lanes == picslicer_width::avx512) {
        picslicer_draw_edge_columns_avx512(c.frame, c.width, c.height, c.photo, strips, after);
        return;
    }
    for (const picslicer_column &s : strips) {
        const int32_t rows = std::min(c.height, c.photo.height - s.sy);
        const int32_t first = std::max(0, s.x - (n - 1));
        draw_edge_band(c, s.sy, rows, first, s.x + 1, before.data() + (first - (s.x - (n - 1))));
        const int32_t end = s.x + s.size; // past the strip
        if (end < c.width)
            draw_edge_band(c, s.sy, rows, end, static_cast<int32_t>(std::min<int64_t>(c.width, int64_t{end} + n)),
                           after.data());
    }
}

// The vertical strips that the skip pattern draws, in order.
std::vector<picslicer_column> column_strips(const picslicer_state &st, const render_ctx &c)
{
    const picture &p = c.photo;
    const int32_t q = ((p.height - c.height) >> 1) / 2;
    std::vector<picslicer_column> strips;
    int64_t k = 0;
    for (int32_t x = 0; x < c.width; ++k) {
        const int32_t size = strip_size(st, c.t, x);
        if (strip_drawn(st, k))
            strips.push_back({x, size, wrap(strip_offset(st, c.t, x, q), p.height)});
        x = static_cast<int32_t>(std::min<int64_t>(c.width, int64_t{x} + size));
    }
    return strips;
}

// The vertical strips, or with shade only their fading edges.
void vertical_strips(const picslicer_state &st, const render_ctx &c, std::span<const picslicer_column> strips)
{
    if (st.shade) {
        vertical_edges(st, c, strips);
        return;
    }
    for (const picslicer_column &s : strips)
        draw_part(st, c, s.x, 0, s.size, c.height, wrap(s.x, c.photo.width), s.sy);
}

std::vector<picslicer_row> row_strips(const picslicer_state &st, const render_ctx &c)
{
    const picture &p = c.photo;
    const int32_t q = ((p.width - c.width) >> 1) / 2;
    std::vector<picslicer_row> strips;
    int64_t k = 0;
    for (int64_t y = 0; y < c.height; ++k) {
        const int32_t size = strip_size(st, c.t, y);
        // The edges read the photo at the strip's own column: a photo narrower than the
        // frame gives a negative offset, which lies outside the photo's rows.
        const int32_t sx = wrap(strip_offset(st, c.t, y, q), p.width);
        strips.push_back({static_cast<int32_t>(y), size, sx, strip_drawn(st, k)});
        y += size;
    }
    return strips;
}

// Per frame row, whether an opaque strip copy (photo_alfa 255) replaces the whole row: the
// copy is cut at the photo's right and bottom edges, so it must reach across the frame and
// down to the row.
std::vector<uint8_t> copied_rows(const picslicer_state &st, const render_ctx &c, std::span<const picslicer_row> strips)
{
    std::vector<uint8_t> copied(static_cast<size_t>(c.height), 0);
    if (st.photo_alfa != 255)
        return copied;
    for (const picslicer_row &s : strips) {
        if (!s.drawn || c.photo.width - s.sx < c.width)
            continue;
        const int32_t rows = std::min({s.size, c.photo.height - wrap(s.y, c.photo.height), c.height - s.y});
        std::fill_n(copied.begin() + s.y, rows, uint8_t{1});
    }
    return copied;
}

// The fading edge rows of a horizontal strip at row y, size rows high, in the order they are
// drawn: for each edge j the row above (y - j) and the row below, each within the frame, with
// its alpha; edges that leave the frame as it is are passed over. draw(row, alpha, below).
template <class Draw>
void each_edge_row(const picslicer_state &st, const render_ctx &c, int32_t y, int32_t size, int32_t edges, Draw draw)
{
    const int64_t after = int64_t{y} + size;
    for (int32_t j = 0; j < edges && (y - j >= 0 || after + j < c.height); ++j) {
        const uint8_t a = picslicer_edge_alpha(st, j);
        if (blend_keeps_frame(c, a))
            continue;
        if (y - j >= 0)
            draw(y - j, a, false);
        if (after + j < c.height)
            draw(static_cast<int32_t>(after + j), a, true);
    }
}

// The blended horizontal strips (photo_alfa not 255) and their fading edge rows as row
// drawings in order, for picslicer_draw_row_blends_avx512; false where it does not draw them.
bool horizontal_rows(const picslicer_state &st, const render_ctx &c, std::span<const picslicer_row> strips,
                     int32_t edges)
{
    if (st.photo_alfa == 255 || !c.table.built_in || c.lanes != picslicer_width::avx512)
        return false;
    const picture &p = c.photo;
    const auto strip_alpha = static_cast<uint8_t>(st.photo_alfa);
    const bool strips_show = !blend_keeps_frame(c, strip_alpha);
    struct row_blends {
        std::vector<picslicer_row_blend> blends;
    };
    std::vector<picslicer_row_blend> &blends = picslicer_thread_work<row_blends>().blends;
    blends.clear();
    for (const picslicer_row &s : strips) {
        if (!s.drawn)
            continue;
        const int32_t y = s.y, sy = wrap(y, p.height);
        // The strip's rows, cut at the frame's and the photo's bottom.
        const int32_t rows = strips_show ? std::min({s.size, c.height - y, p.height - sy}) : 0;
        for (int32_t r = 0; r < rows; ++r)
            blends.push_back({y + r, sy + r, s.sx, strip_alpha});
        each_edge_row(st, c, y, s.size, edges,
                      [&](int32_t edge, uint8_t a, bool) { blends.push_back({edge, edge, s.sx, a}); });
    }
    picslicer_draw_row_blends_avx512(c.frame, c.width, c.height, p, blends);
    return true;
}

// The horizontal strips in order, with their fading edge rows. An edge row below a strip
// that a later copy replaces whole is left out: nothing drawn there before the copy shows.
void horizontal_strips(const picslicer_state &st, const render_ctx &c, std::span<const picslicer_row> strips,
                       std::span<const uint8_t> copied)
{
    const picture &p = c.photo;
    // Edges beyond the frame's height never land.
    const int32_t edges = st.shade ? edges_that_show(st, c, std::min(st.v9, c.height)) : 0;
    if (horizontal_rows(st, c, strips, edges))
        return;
    for (const picslicer_row &s : strips) {
        if (!s.drawn)
            continue;
        const int32_t y = s.y;
        draw_part(st, c, 0, y, c.width, s.size, s.sx, wrap(y, p.height));
        if (!st.shade)
            continue;
        each_edge_row(st, c, y, s.size, edges, [&](int32_t edge, uint8_t a, bool below) {
            if (!below || !copied[static_cast<size_t>(edge)])
                img_draw_alpha_checked(c.table, c.frame, 0, edge, c.width, 1, &p, s.sx, edge, 1, a);
        });
    }
}

} // namespace

picslicer_width picslicer_width_allowed()
{
    if (vector_lanes::avx512_lanes())
        return picslicer_width::avx512;
    return vector_lanes::avx2_lanes() ? picslicer_width::avx2 : picslicer_width::sse2;
}

void picslicer_render(const picslicer_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    uint32_t *kept = st.keep_bg ? source_bg_frame(row) : nullptr;
    if (kept)
        std::memcpy(frame, kept, bytes);

    const picture *photo = source_choice_entry(picslicer_photos, st.photo);
    if (photo && photo->pixels && photo->width > 0 && photo->height > 0) {
        const picslicer_width lanes = picslicer_width_allowed();
        const render_ctx c{frame, width, height, source_now_ms(),
                           *photo, lanes, alpha_table_check(), coltab_ends_exact()};
        const std::vector<picslicer_row> rows = st.dir_h ? row_strips(st, c) : std::vector<picslicer_row>{};
        const std::vector<uint8_t> copied = copied_rows(st, c, rows);
        // Where opaque horizontal copies replace every row, nothing the vertical strips
        // draw can show.
        const bool all_copied = std::all_of(copied.begin(), copied.end(), [](uint8_t row) { return row != 0; });
        const std::vector<picslicer_column> columns =
            st.dir_v && !(st.dir_h && all_copied) ? column_strips(st, c) : std::vector<picslicer_column>{};
        if (!picslicer_draw_settled(st, frame, width, height, *photo, c.table.built_in, columns, rows)) {
            // Directions whose blends are many enough go through tables of them composed.
            const int32_t column_edges = edges_that_show(st, c, std::min(st.v9, width)),
                          row_edges = edges_that_show(st, c, std::min(st.v9, height));
            const picslicer_compose_choice compose =
                picslicer_compose_pays(columns, rows, width, height, column_edges, row_edges);
            auto composed = [&](std::span<const picslicer_column> v, std::span<const picslicer_row> h) {
                return picslicer_draw_composed(c.lanes, st, frame, width, height, *photo, c.table.built_in, v, h,
                                               column_edges, row_edges);
            };
            if (!(compose.both && composed(columns, rows))) {
                if (!(compose.columns && composed(columns, {})))
                    vertical_strips(st, c, columns);
                if (!(compose.rows && composed({}, rows)))
                    horizontal_strips(st, c, rows, copied);
            }
        }
    }

    if (st.levels < 255) {
        const auto level = static_cast<uint32_t>(std::clamp(st.levels, 0, 255));
        pix_mul_colour(frame, level << 16 | level << 8 | level);
    }
    if (kept)
        std::memcpy(kept, frame, bytes);
    if (st.overlay)
        picslicer_mesh(st, frame);
}

void picslicer_mesh(const picslicer_state &st, uint32_t *frame)
{
    if (!frame || render_size.width <= 0 || render_size.height <= 0)
        return;
    luma_height_grid(frame, 0, st.pos_x, st.pos_y, st.level_x, st.level_y, st.pos2_x, st.pos2_y, st.level2_x,
                     st.level2_y, &st.col_r, static_cast<uint8_t>(std::clamp(st.overlay_alfa, 0, 255)));
}
