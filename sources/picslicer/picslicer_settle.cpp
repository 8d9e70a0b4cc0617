// Shaded strips drawn as one table step a pixel where their blends settle it (see
// picslicer_settle.h for why that gives the bytes of drawing them one by one).
#include "sources/picslicer/picslicer_settle.h"

#include "gfx/picture.h"
#include "gfx/tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The row of the blend table that a blend through the photo's own alpha A at the alpha byte
// a takes.
uint32_t blend_row(uint32_t photo_alpha, uint8_t a)
{
    return a == 255 ? photo_alpha >> 1 : (photo_alpha * a) >> 9;
}

// For each photo alpha, the row the blends of the alpha bytes take, and whether they all
// take that one.
struct rows_of_alphas {
    std::array<uint8_t, 256> row;
    std::array<bool, 256> one;
};

rows_of_alphas rows_of(std::span<const uint8_t> alphas)
{
    rows_of_alphas r{};
    for (uint32_t a = 0; a < 256; ++a) {
        r.row[a] = static_cast<uint8_t>(blend_row(a, alphas[0]));
        r.one[a] = std::all_of(alphas.begin(), alphas.end(),
                               [&](uint8_t alpha) { return blend_row(a, alpha) == r.row[a]; });
    }
    return r;
}

// Calls at(x, y, source) for every frame pixel with the photo pixel its blends read (photo
// row sy + y, column sx + x, x wrapped into the photo's width, which only happens with sx 0)
// while it returns true; false when it stopped.
template <typename At>
bool each_pixel(const picture &photo, int32_t width, int32_t height, int32_t sx, int32_t sy, At &&at)
{
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width + sx;
        for (int32_t x = 0, col = 0; x < width; ++x, col = col + 1 == photo.width ? 0 : col + 1)
            if (!at(x, y, src[col]))
                return false;
    }
    return true;
}

// The alpha bytes of every blend the strips make: each edge's, and the horizontal strips'
// own where they are drawn.
std::vector<uint8_t> alphas_drawn(const picslicer_state &st, int32_t edges, bool horizontal)
{
    std::vector<uint8_t> alphas;
    if (horizontal)
        alphas.push_back(static_cast<uint8_t>(st.photo_alfa));
    for (int32_t j = 0; j < edges; ++j)
        alphas.push_back(picslicer_edge_alpha(st, j));
    std::sort(alphas.begin(), alphas.end());
    alphas.erase(std::unique(alphas.begin(), alphas.end()), alphas.end());
    return alphas;
}

// Adds 1 over [from, to) of a count kept as differences.
void add_span(std::vector<int32_t> &diff, int64_t from, int64_t to)
{
    const auto n = static_cast<int64_t>(diff.size()) - 1;
    from = std::clamp<int64_t>(from, 0, n);
    to = std::clamp<int64_t>(to, 0, n);
    if (from < to) {
        ++diff[static_cast<size_t>(from)];
        --diff[static_cast<size_t>(to)];
    }
}

// The smallest count over positions 0 .. n - 1 of a count kept as differences.
int32_t least(const std::vector<int32_t> &diff)
{
    int32_t running = 0, lowest = INT32_MAX;
    for (size_t i = 0; i + 1 < diff.size(); ++i) {
        running += diff[i];
        lowest = std::min(lowest, running);
    }
    return lowest;
}

// The blends each frame column takes from the vertical strips' edges (n edges a side).
int32_t fewest_column_blends(std::span<const picslicer_column> columns, int32_t width, int32_t n)
{
    std::vector<int32_t> diff(static_cast<size_t>(width) + 1, 0);
    for (const picslicer_column &s : columns) {
        add_span(diff, int64_t{s.x} - (n - 1), int64_t{s.x} + 1);
        add_span(diff, int64_t{s.x} + s.size, int64_t{s.x} + s.size + n);
    }
    return least(diff);
}

// The blends each frame row takes from the drawn horizontal strips and their edges.
int32_t fewest_row_blends(std::span<const picslicer_row> rows, int32_t height, int32_t edges)
{
    std::vector<int32_t> diff(static_cast<size_t>(height) + 1, 0);
    for (const picslicer_row &s : rows) {
        if (!s.drawn)
            continue;
        const int64_t end = int64_t{s.y} + s.size;
        add_span(diff, s.y, end);
        add_span(diff, int64_t{s.y} - (edges - 1), int64_t{s.y} + 1);
        add_span(diff, end, end + edges);
    }
    return least(diff);
}

// Where the byte d ends after enough blends of the source byte s at row h, for every s and
// d, and the most blends any byte takes to get there (at most 255).
struct settle_table {
    uint8_t end[256][256];
    int32_t longest = 0;
};

std::unique_ptr<settle_table> settle_table_of(uint32_t h)
{
    auto t = std::make_unique<settle_table>();
    for (uint32_t s = 0; s < 256; ++s) {
        uint8_t f[256];
        for (uint32_t d = 0; d < 256; ++d)
            f[d] = static_cast<uint8_t>((coltab[h][s] + coltab[127 - h][d]) & 255);
        uint8_t *end = t->end[s];
        int32_t steps[256];
        // A byte that f lowers falls to where f's value does, one step later, worked out
        // before it; one that f raises rises to where f's value does, worked out before it
        // from the top.
        for (uint32_t d = 0; d < 256; ++d)
            if (f[d] == d) {
                end[d] = static_cast<uint8_t>(d);
                steps[d] = 0;
            } else if (f[d] < d) {
                end[d] = end[f[d]];
                steps[d] = steps[f[d]] + 1;
            }
        for (uint32_t d = 256; d-- > 0;)
            if (f[d] > d) {
                end[d] = end[f[d]];
                steps[d] = steps[f[d]] + 1;
            }
        t->longest = std::max(t->longest, *std::max_element(steps, steps + 256));
    }
    return t;
}

} // namespace

picslicer_source picslicer_one_source(std::span<const picslicer_column> columns, std::span<const picslicer_row> rows,
                                      const picture &photo, int32_t width, int32_t height)
{
    const int32_t pw = photo.width, ph = photo.height;
    picslicer_source no{};
    picslicer_source s{};
    s.vertical = !columns.empty();
    int32_t drawn_rows = 0;
    for (const picslicer_row &r : rows)
        if (r.drawn) {
            if (drawn_rows++ > 0 && r.sx != s.sx)
                return no;
            s.sx = r.sx;
        }
    s.horizontal = drawn_rows > 0;
    s.sy = s.vertical ? columns.front().sy : 0;
    for (const picslicer_column &c : columns)
        if (c.sy != s.sy)
            return no;
    if (s.vertical && ph - s.sy < height)
        return no;
    if (s.horizontal && (ph < height || pw - s.sx < width))
        return no;
    if (s.vertical && s.horizontal && (s.sx != 0 || s.sy != 0 || pw < width))
        return no;
    s.one = true;
    return s;
}

bool picslicer_draw_settled(const picslicer_state &st, uint32_t *frame, int32_t width, int32_t height,
                            const picture &photo, bool built_in, std::span<const picslicer_column> columns,
                            std::span<const picslicer_row> rows)
{
    constexpr int32_t settled = 255; // blends that settle any byte at any row
    constexpr int32_t tried_rows = 8; // rows whose tables are made to find fewer blends enough
    if (!built_in || !st.shade || st.photo_alfa == 255 || st.v9 <= 0)
        return false;
    const picslicer_source source = picslicer_one_source(columns, rows, photo, width, height);
    if (!source.one)
        return false;
    const bool vertical = source.vertical, horizontal = source.horizontal;
    const int32_t sx = source.sx, sy = source.sy;

    const int32_t column_edges = std::min(st.v9, width), row_edges = std::min(st.v9, height);
    const int32_t fewest = (vertical ? fewest_column_blends(columns, width, column_edges) : 0) +
                           (horizontal ? fewest_row_blends(rows, height, row_edges) : 0);
    if (fewest <= 0)
        return false;
    const rows_of_alphas row_of =
        rows_of(alphas_drawn(st, std::max(vertical ? column_edges : 0, horizontal ? row_edges : 0), horizontal));
    std::array<std::unique_ptr<settle_table>, 128> tables;
    if (fewest < settled || !std::all_of(row_of.one.begin(), row_of.one.end(), [](bool one) { return one; })) {
        // The rows the photo's pixels take: none at which the alpha bytes split, and, with
        // fewer than 255 blends a pixel, enough for the longest way to a row's end.
        std::array<bool, 128> used{};
        if (!each_pixel(photo, width, height, sx, sy, [&](int32_t, int32_t, uint32_t s) {
                used[row_of.row[s >> 24]] = true;
                return row_of.one[s >> 24];
            }))
            return false;
        if (fewest < settled) {
            if (std::count(used.begin(), used.end(), true) > tried_rows)
                return false;
            for (size_t h = 0; h < used.size(); ++h)
                if (used[h] && (tables[h] = settle_table_of(static_cast<uint32_t>(h)))->longest > fewest)
                    return false;
        }
    }

    each_pixel(photo, width, height, sx, sy, [&](int32_t x, int32_t y, uint32_t s) {
        uint32_t &d = frame[static_cast<int64_t>(y) * width + x];
        const uint32_t h = row_of.row[s >> 24];
        auto &table = tables[h];
        if (!table)
            table = settle_table_of(h);
        const auto &end = table->end;
        d = (d & 0xFF000000u) | uint32_t{end[s >> 16 & 255][d >> 16 & 255]} << 16 |
            uint32_t{end[s >> 8 & 255][d >> 8 & 255]} << 8 | end[s & 255][d & 255];
        return true;
    });
    return true;
}
