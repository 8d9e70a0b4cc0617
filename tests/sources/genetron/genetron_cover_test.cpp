// genetron's cells drawn one by one over a cover of later boxes, against drawing each box and
// stamp whole in turn, on a frame wide enough for boxes of more than 64 tiles and whose
// size is not a whole number of tiles.
#include "tests/sources/genetron/genetron_fixture.h"

#include "sources/genetron/genetron_cover_walk.h"
#include "sources/genetron/genetron_open_tiles.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

class GenetronCover : public GenetronTest {
protected:
    static constexpr int32_t wide_w = 1100, wide_h = 70; // 137.5 by 8.75 tiles
    std::vector<uint32_t> wide = std::vector<uint32_t>(static_cast<size_t>(wide_w) * wide_h, 0);
    picture *q = nullptr;
    genetron_state st{};

    void SetUp() override
    {
        GenetronTest::SetUp();
        env.resize(wide_w, wide_h);
        // Every stamp pixel shows where it was read from, and every chain has a length and a
        // stamp size of its own.
        q = world.add(nullptr, "browser", wide_w, wide_h,
                      [](int32_t x, int32_t y) { return 0xFF000000u | ((uint32_t(y * wide_w + x) * 2654435761u) >> 8); });
        st.row_len = 8; // chains of up to 7 stamps
        st.row_wid = 24; // of up to 23 pixels
        st.cross3_x = 512;
        st.cross3_y = 60;
        st.alfa = 128;
    }
    genetron_frame wide_frame() { return {wide.data(), wide_w, wide_h, q->pixels, q, true, 0, alpha_table_check()}; }
    // The cells drawn by genetron_draw_cells and by drawing each in turn, from a frame of zeros:
    // the two must give the same bytes, which are left in wide.
    void expect_as_each_in_turn(std::span<const genetron_cell> cells)
    {
        const genetron_frame f = wide_frame();
        std::fill(wide.begin(), wide.end(), 0u);
        genetron_draw_cells(st, f, cells);
        const std::vector<uint32_t> drawn = wide;
        std::fill(wide.begin(), wide.end(), 0u);
        draw_each_cell_in_turn(st, f, cells);
        for (size_t i = 0; i < wide.size(); ++i)
            ASSERT_EQ(drawn[i], wide[i]) << i % wide_w << "," << i / wide_w;
    }
    // A cell whose chain starts where its box ends and reads the picture at pixel o2.
    static genetron_cell cell(genetron_box box, uint8_t shade, int64_t o2)
    {
        return {box, shade, uint8_t(shade + 1), uint8_t(shade + 2), box.x0 + box.w, box.y0, o2 * 4};
    }
};

TEST_F(GenetronCover, LeavingOutWhatLaterBoxesCoverKeepsTheBytes)
{
    std::vector<genetron_cell> cells = {
        // Boxes of more than 64 tiles from columns off the tile grid, piled over each other;
        // the second reaches the frame's last column and row.
        cell({13, 3, 900, 40}, 10, 17),
        cell({5, 20, 1094, 49}, 20, 311),
        cell({301, 0, 700, 69}, 30, 977),
        // Ends two columns short of the frame's last, inside its partial last tile, and one
        // row short of its bottom, inside its partial last tile row: the second box shows
        // beside and below it.
        cell({1080, 30, 17, 38}, 40, 2041),
    };
    // Smaller boxes at steps that cross the tiles, each over some of the ones before.
    for (int32_t i = 0; i < 40; ++i)
        cells.push_back(cell({(i * 263) % wide_w - 20, (i * 37) % wide_h - 6, 9 + (i * 53) % 200, 5 + (i * 11) % 30},
                             uint8_t(50 + i), (int64_t{i} * 7919) % (int64_t{wide_w} * wide_h)));
    // A chain of three 8-pixel stamps at columns 16, 24 and 32 (rows 41 .. 48), then a box
    // over columns 16 .. 38: the first two stamps lie under it, the third keeps its last
    // column. The chain's length and stamp size are read from the picture at its offset.
    auto *px = reinterpret_cast<uint32_t *>(q->pixels);
    const int64_t chain_at = 5;
    px[chain_at] = 0xFF606060u;     // 288 x 8 / 768: three stamps
    px[chain_at + 1] = 0xFF5A5A5Au; // 270 x 24 / 768: 8 pixels
    cells.push_back(cell({0, 41, 8, 0}, 200, chain_at));
    cells.push_back(cell({16, 39, 22, 12}, 210, 11));

    ASSERT_FALSE(genetron_replay_pays(st, wide_frame(), cells));
    expect_as_each_in_turn(cells);
    EXPECT_NE(wide[41 * wide_w + 39], 0u); // the third stamp beside the box
    EXPECT_EQ(wide[69 * wide_w + 1099], 0x00141516u); // the second box below and beside the fourth
}

// Boxes a pixel or two wide or high cover no whole tile, so every box and stamp is drawn
// whole: chains that step down and wrap across the frame's width, stamps cut at its right and
// bottom edges and in its partial last tile, boxes off its edges and boxes of no size, against
// drawing each cell in turn.
TEST_F(GenetronCover, BoxesThatCoverNoWholeTileDrawEveryStampWhole)
{
    st.row_len = 64; // chains of up to 63 stamps
    std::vector<genetron_cell> cells;
    for (int32_t i = 0; i < 60; ++i) {
        const genetron_box box = i % 3 == 0   ? genetron_box{(i * 263) % wide_w - 3, (i * 37) % wide_h - 30, 1, 40}
                                 : i % 3 == 1 ? genetron_box{(i * 263) % wide_w - 40, (i * 37) % wide_h, 60, 1}
                                              : genetron_box{(i * 263) % wide_w, (i * 37) % wide_h, 0, 0};
        cells.push_back(cell(box, uint8_t(40 + i), (int64_t{i} * 7919) % (int64_t{wide_w} * wide_h)));
    }
    ASSERT_TRUE(genetron_cover_of(wide_w, wide_h, cells).set_tiles.empty());
    ASSERT_FALSE(genetron_replay_pays(st, wide_frame(), cells));
    expect_as_each_in_turn(cells);
    EXPECT_NE(std::count(wide.begin(), wide.end(), 0u), static_cast<std::ptrdiff_t>(wide.size()));
}

// The chains passed over whole, for lying in rows of tiles that later boxes cover across the
// frame, against drawing each stamp: one frame whose width leaves a partial tile.
TEST_F(GenetronCover, ChainsAcrossAPartialLastTileAreDrawn)
{
    // A chain of 150 stamps of 8 pixels in rows 10 .. 17 runs across the whole width, and a
    // later box covers rows 8 .. 23 up to the last whole tile: the stamps in the frame's last
    // four columns show.
    auto *px = reinterpret_cast<uint32_t *>(q->pixels);
    px[0] = 0xFF969696u; // 450 x 256 / 768: 150 stamps
    px[1] = 0xFF5A5A5Au; // 270 x 24 / 768: 8 pixels
    st.row_len = 256;
    st.cross3_y = 0;
    const genetron_cell cells[] = {cell({0, 10, 0, 0}, 0, 0), cell({0, 8, 1095, 15}, 60, 2)};
    expect_as_each_in_turn(cells);
    EXPECT_NE(wide[10 * wide_w + 1099], 0u);
}

// The map of the last box covering each whole tile, against looking at every box for every
// tile: boxes piled over each other, running off the frame, into its partial last tile column
// and row, of less than a tile, and empty.
TEST_F(GenetronCover, EachTileNamesTheLastBoxThatCoversItWhole)
{
    std::vector<genetron_cell> cells;
    for (int32_t i = 0; i < 300; ++i)
        cells.push_back(cell({(i * 389) % (wide_w + 40) - 30, (i * 23) % (wide_h + 10) - 6, (i * 97) % 700 - 5,
                              (i * 13) % 60 - 3},
                             uint8_t(i), 0));
    cells.push_back(cell({1090, 60, 9, 9}, 1, 0)); // the partial last tile column and row only
    cells.push_back(cell({3, 3, 6, 40}, 2, 0));    // less than a tile across
    const genetron_cover cover = genetron_cover_of(wide_w, wide_h, cells);
    ASSERT_EQ(cover.tiles_x, wide_w / 8);
    ASSERT_EQ(cover.tiles_y, wide_h / 8);
    int32_t covered = 0;
    for (int32_t ty = 0; ty < cover.tiles_y; ++ty)
        for (int32_t tx = 0; tx < cover.tiles_x; ++tx) {
            int32_t want = -1;
            for (size_t i = 0; i < cells.size(); ++i) {
                const genetron_box &b = cells[i].box;
                if (b.w > 0 && b.h > 0 && b.x0 <= tx * 8 && tx * 8 + 8 <= b.x0 + b.w + 1 && b.y0 <= ty * 8 &&
                    ty * 8 + 8 <= b.y0 + b.h + 1)
                    want = static_cast<int32_t>(i);
            }
            covered += want >= 0;
            ASSERT_EQ(cover.last[static_cast<size_t>(ty) * cover.tiles_x + tx], want) << "tile " << tx << "," << ty;
        }
    EXPECT_GT(covered, cover.tiles_x * cover.tiles_y / 2);
}

// The open tiles read as bits, a row of up to 64 tiles at a time, against the map: for cells
// taken one at a time and in jumps, at every tile column (reads across the rows' 64-bit
// words among them), in every tile row, the frame's partial last column and row included.
TEST_F(GenetronCover, OpenTilesAreThoseNoLaterBoxCoversWhole)
{
    std::vector<genetron_cell> cells;
    for (int32_t i = 0; i < 300; ++i)
        cells.push_back(cell({(i * 389) % (wide_w + 40) - 30, (i * 23) % (wide_h + 10) - 6, (i * 97) % 700 - 5,
                              (i * 13) % 60 - 3},
                             uint8_t(i), 0));
    const genetron_cover cover = genetron_cover_of(wide_w, wide_h, cells);
    const int32_t last_tx = (wide_w - 1) / 8, last_ty = (wide_h - 1) / 8; // the partial ones
    ASSERT_EQ(last_tx, cover.tiles_x);
    ASSERT_EQ(last_ty, cover.tiles_y);
    auto open_at = [&](int32_t cell, int32_t tx, int32_t ty) {
        return tx >= cover.tiles_x || ty >= cover.tiles_y ||
               cover.last[static_cast<size_t>(ty) * cover.tiles_x + tx] <= cell;
    };
    genetron_walk::open_tiles open(cover);
    int32_t closed = 0, opened = 0;
    for (const int32_t cell : {-1, 0, 1, 2, 3, 7, 40, 41, 150, 298, 299}) {
        open.advance(cell);
        ASSERT_EQ(open.cell(), cell);
        for (int32_t ty = 0; ty <= last_ty; ++ty)
            for (int32_t tx0 = 0; tx0 <= last_tx; ++tx0)
                for (const int32_t n : {1, std::min(64, last_tx - tx0 + 1)}) {
                    uint64_t want = 0;
                    for (int32_t k = 0; k < n; ++k)
                        want |= uint64_t{open_at(cell, tx0 + k, ty)} << k;
                    ASSERT_EQ(open.row_bits(tx0, n, ty), want) << "cell " << cell << " tiles " << tx0 << "+" << n
                                                               << " row " << ty;
                    closed += n == 1 && !want;
                    opened += n == 1 && want && !open_at(cell - 1, tx0, ty);
                }
    }
    EXPECT_GT(closed, 0);
    EXPECT_GT(opened, 0);
}

// A part is held only by a box of a later cell within reach that fills all of it, and the box
// found is kept as the hint for the next parts, until its own cell comes.
TEST_F(GenetronCover, APartIsHeldOnlyByALaterBoxThatFillsIt)
{
    using namespace genetron_walk;
    std::vector<genetron_cell> cells(static_cast<size_t>(holder_reach) + 6, cell({0, 0, 0, 0}, 0, 0));
    cells[0].box = {100, 10, 50, 20};  // the part's own box
    cells[1].box = {99, 9, 60, 30};    // earlier than the part's cell
    cells[3].box = {101, 10, 60, 30};  // a column short
    cells[4].box = {100, 10, 19, 20};  // fills 100 .. 119, the part's last column not
    cells[5].box = {100, 10, 20, 20};  // fills it
    cells.back().box = {0, 0, 500, 60}; // out of reach of cell 2
    const genetron_cover cover = genetron_cover_of(wide_w, wide_h, cells);
    const pixel_rect part{100, 10, 121, 31};
    later_hint hint;
    ASSERT_TRUE(later_holds(cover, 2, part, hint));
    EXPECT_EQ(hint.cell, 5);
    EXPECT_TRUE(hint_holds(hint, 4, part));
    EXPECT_FALSE(hint_holds(hint, 5, part)); // the hint's own cell
    EXPECT_FALSE(hint_holds(hint, 4, {100, 10, 121, 32}));
    // A part only the last box fills: beyond the reach of cell 4, within that of cell 5.
    const pixel_rect far_part{200, 40, 250, 50};
    later_hint none;
    EXPECT_FALSE(later_holds(cover, 4, far_part, none));
    EXPECT_EQ(none.cell, -1);
    EXPECT_TRUE(later_holds(cover, 5, far_part, none));
    EXPECT_EQ(none.cell, static_cast<int32_t>(cells.size()) - 1);
}

using GenetronHiddenChain = GenetronTest;

// On a frame of whole tiles: a chain is passed over only when every row it reaches lies
// under boxes drawn after its cell.
TEST_F(GenetronHiddenChain, OnlyChainsWhollyUnderLaterBoxesArePassedOver)
{
    picture *q = add_mottled_picture();
    auto *px = reinterpret_cast<uint32_t *>(q->pixels);
    px[0] = 0xFF606060u; // 288 x 8 / 768: three stamps
    px[1] = 0xFF5A5A5Au; // 270 x 24 / 768: 8 pixels
    genetron_state st{};
    st.row_len = 8;
    st.row_wid = 24;
    st.cross3_x = 512;
    st.alfa = 128;
    auto cell = [](genetron_box box, int32_t chain_y, uint8_t shade) {
        return genetron_cell{box, shade, shade, shade, 60, chain_y, 0};
    };
    const genetron_box no_box{0, 0, 0, 0};
    struct chain_case {
        const char *what;
        int32_t cross3_y;
        std::vector<genetron_cell> cells;
        int32_t shown_x, shown_y; // a stamp pixel that shows
    };
    const chain_case cases[] = {
        {"its own box across the rows, drawn before it", 0, {cell({0, 8, 63, 15}, 8, 40)}, 10, 12},
        {"steps down out of the covered rows", 512, {cell(no_box, 8, 0), cell({0, 0, 63, 23}, 0, 80)}, 10, 26},
        {"its last row in a row of tiles not covered", 0, {cell(no_box, 9, 0), cell({0, 0, 63, 15}, 0, 80)}, 10, 16},
    };
    for (const chain_case &c : cases) {
        st.cross3_y = c.cross3_y;
        const genetron_frame f = frame_over(q, q);
        std::fill(canvas.begin(), canvas.end(), 0u);
        genetron_draw_cells(st, f, c.cells);
        const std::vector<uint32_t> covered = canvas;
        std::fill(canvas.begin(), canvas.end(), 0u);
        draw_each_cell_in_turn(st, f, c.cells);
        for (size_t i = 0; i < canvas.size(); ++i)
            ASSERT_EQ(covered[i], canvas[i]) << c.what << " at " << i % W << "," << i / W;
        const uint32_t under = c.cells.size() > 1 ? 0u : 0x00282828u;
        EXPECT_NE(canvas[static_cast<size_t>(c.shown_y) * W + c.shown_x], under) << c.what;
    }
}

} // namespace
