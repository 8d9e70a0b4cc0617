// The banded drawing of the composed strips (picslicer_compose_banded.h).
#include "sources/picslicer/picslicer_compose_banded.h"
#include "sources/picslicer/picslicer_compose_bands.h"
#include "sources/picslicer/picslicer_compose_sequences.h"
#include "sources/picslicer/picslicer_work.h"

#include <cstdint>

namespace {

// The sequences of the blends that may end each byte within a band are gathered while they are
// fewer than this many, counted as two edges a side for each strip whether or not the frame
// holds them (a 1280 x 720 frame's 1-pixel strips with edges as wide as it count a million
// across its rows). Down the columns the count may be twice as high: with the vertical strips
// alone, the frame's 1-pixel strips with edges as wide as it count some 3.3 million there
// (1.6 million blends gathered, about 2 ms), whose bands with their fixes are found in about
// as long as the rows' are, and their drawing then needs none of the blends again.
constexpr int64_t most_forgetting = int64_t{1} << 21;
constexpr int64_t most_forgetting_columns = int64_t{1} << 22;

struct banded_work {
    // The bands and the exact ends of the bytes that the rows' bands leave unkept, and the
    // layout that they were found for (empty: none): while the strips keep it, they are drawn
    // again without gathering the sequences.
    std::vector<uint8_t> bands;
    picslicer_band_fixes fixes;
    std::vector<uint8_t> banded_layout;
    // The sequences last gathered, and the layout they were gathered for (empty: none).
    std::vector<picslicer_sequence> seq;
    std::vector<uint8_t> gathered_layout;
    // This render's layout, the columns' key and the sequences' sides, keeping their room.
    std::vector<uint8_t> layout, columns_key;
    std::vector<int32_t> sides;
};

} // namespace

bool picslicer_draw_banded_strips(picslicer_width lanes, uint32_t *frame, int32_t width, int32_t height,
                                  const picture &photo, const picslicer_source &source,
                                  std::span<const picslicer_column> columns, std::span<const picslicer_row> rows,
                                  const picslicer_blend_rows &blend_rows)
{
    // The key holds both directions' strips and edge rows whichever are drawn, so that it tells
    // which of them the bands were found for.
    banded_work &work = picslicer_thread_work<banded_work>();
    std::vector<uint8_t> &bands = work.bands, &banded_layout = work.banded_layout, &layout = work.layout;
    picslicer_band_fixes &fixes = work.fixes;
    picslicer_layout_key(source.vertical ? columns : std::span<const picslicer_column>{},
                         source.horizontal ? rows : std::span<const picslicer_row>{}, width, height,
                         static_cast<int32_t>(blend_rows.column_edges.size()),
                         static_cast<int32_t>(blend_rows.row_edges.size()), blend_rows.all, layout);
    layout.push_back(static_cast<uint8_t>(source.vertical));
    layout.push_back(static_cast<uint8_t>(source.horizontal));
    if (!banded_layout.empty() && layout == banded_layout) {
        picslicer_draw_banded(lanes, frame, width, height, photo, source.sx, source.sy, bands, source.horizontal,
                              &fixes);
        return true;
    }
    banded_layout.clear();
    // Rows whose whole run leaves a few source bytes unkept take those bytes' exact ends
    // through their columns' runs walked back (picslicer_compose_fixes.h); the columns' layout
    // (their strips and edge rows) keys the kept search.
    std::vector<uint8_t> &columns_key = work.columns_key;
    columns_key.clear();
    if (source.vertical) {
        const auto *strips = reinterpret_cast<const uint8_t *>(columns.data());
        columns_key.assign(strips, strips + columns.size_bytes());
        columns_key.insert(columns_key.end(), blend_rows.column_edges.begin(), blend_rows.column_edges.end());
    }
    auto column_sequences = [&](std::vector<picslicer_sequence> &out) {
        std::vector<int32_t> left;
        if (!source.vertical ||
            !picslicer_column_sequences(columns, width, blend_rows.column_edges, INT64_MAX, out, left))
            out.clear();
    };
    // A render that asks again for the same strips (both directions, then one alone, where
    // the other draws nothing) takes the sequences as they were gathered.
    std::vector<picslicer_sequence> &seq = work.seq;
    std::vector<uint8_t> &gathered_layout = work.gathered_layout;
    std::vector<int32_t> &sides = work.sides;
    if (layout != gathered_layout) {
        gathered_layout.clear();
        if (!(source.horizontal ? picslicer_row_sequences(rows, height, blend_rows.strip, blend_rows.row_edges,
                                                          most_forgetting, seq, sides)
                                : picslicer_column_sequences(columns, width, blend_rows.column_edges,
                                                             most_forgetting_columns, seq, sides)))
            return false;
        gathered_layout = layout;
    }
    // The layout gives the sequences, and keys the kept searches for them.
    if (source.horizontal ? picslicer_band_tables(lanes, seq, blend_rows.all, bands, &fixes, width, columns_key,
                                                  column_sequences, layout)
                          // With the vertical strips alone a column's run is the pixel's whole run: its unkept
                          // bytes' fixes are walked back through it alone, the same for every row, and kept
                          // for one column.
                          : picslicer_band_tables(lanes, seq, blend_rows.all, bands, &fixes, 1, {}, {}, layout)) {
        picslicer_draw_banded(lanes, frame, width, height, photo, source.sx, source.sy, bands, source.horizontal,
                              &fixes);
        banded_layout = layout;
        return true;
    }
    return false;
}
