// What a chain gives its caller: no stamps at all for a chain of stamps of size 0, and, under
// a later box that does not sit on whole tiles, the parts of a stamp the box leaves, exactly.
#include "tests/sources/genetron/genetron_fixture.h"

#include "sources/genetron/genetron_chain.h"
#include "sources/genetron/genetron_cover_walk.h"
#include "sources/genetron/genetron_open_tiles.h"

#include <cstdint>
#include <vector>

namespace {

using namespace genetron_walk;

class GenetronChainParts : public GenetronTest {
protected:
    picture *q = nullptr;
    genetron_state st{};

    void SetUp() override
    {
        GenetronTest::SetUp();
        q = add_mottled_picture();
        st.row_len = 256;
        st.cross3_x = 512;
        st.alfa = 128;
    }
    // The chain at byte offset o2: 96 stamps of (size_sum * row_wid) / 768 pixels.
    void chain_at(int64_t o2, uint8_t size_byte)
    {
        for (int64_t i = 0; i < 7; ++i)
            q->pixels[o2 + i] = i < 3 ? 0x60 : size_byte;
    }
};

TEST_F(GenetronChainParts, OnlyChainsOfStampsOfSizeZeroGiveNoStamps)
{
    struct size_case {
        int32_t row_wid;
        uint8_t size_byte;
        int32_t s;            // (3 * size_byte * row_wid) / 768
        size_t stamps_given;
    };
    const size_case cases[] = {
        {1, 0xFF, 0, 0},  // 765 / 768: the largest bytes at row_wid 1
        {64, 0x03, 0, 0}, // 9 * 64 / 768
        {64, 0x04, 1, 96},
        {2, 0x80, 1, 96},
        {24, 0x5A, 8, 96},
    };
    for (const size_case &c : cases) {
        st.row_wid = c.row_wid;
        chain_at(400, c.size_byte);
        const genetron_frame f = frame_over(q, q);
        ASSERT_EQ(genetron_chain_size_at(st, q->pixels, 400).s, c.s) << c.row_wid << " " << int{c.size_byte};
        size_t given = 0, given_skipping = 0;
        genetron_chain_each(st, f, 3, 10, 400, [&](int32_t, int32_t, int32_t, int32_t, int32_t) { ++given; });
        genetron_chain_each(st, f, 3, 10, 400, [&](int32_t, int32_t, int32_t, int32_t, int32_t) -> int32_t {
            ++given_skipping;
            return 0;
        });
        EXPECT_EQ(given, c.stamps_given) << c.row_wid << " " << int{c.size_byte};
        EXPECT_EQ(given_skipping, c.stamps_given) << c.row_wid << " " << int{c.size_byte};
    }
}

// One 16-pixel stamp, 20 .. 35 by 12 .. 27, under a later box that covers the tile under the
// stamp's middle (24 .. 31 by 16 .. 23) but not the whole stamp, its edges inside tiles: the
// parts given cover each of the stamp's pixels that the box leaves, once, and none it fills.
TEST_F(GenetronChainParts, AStampPartlyUnderALaterBoxGivesExactlyWhatTheBoxLeaves)
{
    st.row_wid = 24;
    st.row_len = 3;      // 288 x 3 / 768: one stamp
    chain_at(0, 171);    // 513 x 24 / 768: 16 pixels
    for (int64_t i = 400; i < 403; ++i)
        q->pixels[i] = 0; // no chain from the box's cell
    const genetron_box boxes[] = {
        {22, 14, 11, 11}, // inside the stamp: a ring of it left
        {10, 16, 23, 30}, // leaving its top rows and its last columns
        {24, 0, 30, 23},  // leaving its first columns and its last rows
    };
    for (const genetron_box &box : boxes) {
        const genetron_cell cells[] = {{{0, 0, 0, 0}, 0, 0, 0, 4, 12, 0}, {box, 9, 9, 9, 0, 0, 400}};
        const genetron_frame f = frame_over(q, q);
        const genetron_cover cover = genetron_cover_of(W, H, cells);
        ASSERT_EQ(cover.last[2 * static_cast<size_t>(cover.tiles_x) + 3], 1) << box.x0 << "," << box.y0;
        open_tiles open(cover);
        open.advance(0);
        std::vector<int32_t> times(static_cast<size_t>(W) * H, 0);
        covered_chain_each(st, f, cover, open, 0, cells[0], later_hint{},
                           [&](const pixel_rect &p, int32_t, int32_t) {
                               for (int32_t y = p.y0; y < p.y1; ++y)
                                   for (int32_t x = p.x0; x < p.x1; ++x)
                                       ++times[static_cast<size_t>(y) * W + static_cast<size_t>(x)];
                           });
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const bool stamped = x >= 20 && x < 36 && y >= 12 && y < 28;
                const bool filled = x >= box.x0 && x <= box.x0 + box.w && y >= box.y0 && y <= box.y0 + box.h;
                ASSERT_EQ(times[static_cast<size_t>(y) * W + static_cast<size_t>(x)], stamped && !filled ? 1 : 0)
                    << "box at " << box.x0 << "," << box.y0 << ": pixel " << x << "," << y;
            }
    }
}

} // namespace
