// A chain's stamps stepped over as its caller asks (the ones later boxes fill, or that lie
// below the frame): the stamps it still gives are those of the walk one by one, their source
// positions too, and the ones it passes over lie on along the row of the stamp before them.
#include "tests/sources/genetron/genetron_fixture.h"

#include "sources/genetron/genetron_chain.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct given_stamp {
    int32_t u, v, s, su, sv;
    bool operator==(const given_stamp &) const = default;
};

class GenetronChainSkip : public GenetronTest {
protected:
    picture *q = nullptr;
    genetron_state st{};
    static constexpr int64_t span = int64_t{W} * H * 4 - 12;

    void SetUp() override
    {
        GenetronTest::SetUp();
        q = add_mottled_picture();
        st.row_len = 256;
        st.row_wid = 24;
        st.cross3_x = 512;
        st.alfa = 128;
    }
    // The chain at byte offset o2 given 96 stamps of 8 pixels.
    void chain_at(int64_t o2)
    {
        for (int64_t i = 0; i < 7; ++i)
            q->pixels[o2 + i] = i < 3 ? 0x60 : 0x5A; // 288 x 256 / 768 and 270 x 24 / 768
    }
};

TEST_F(GenetronChainSkip, SteppedOverStampsEndWhereTheWalkOneByOneEnds)
{
    struct chain_case {
        const char *what;
        int32_t x1, y0;
        int64_t o2;
        int32_t cross3_x, cross3_y;
        bool skips;
    };
    const chain_case cases[] = {
        // Each row's last stamp ends at the frame's right edge.
        {"along the rows", 0, 10, 400, 512, 0, true},
        // Its bytes run past the picture's end a few stamps in, at a whole pixel's offset and
        // at one that is not.
        {"its bytes wrapping at the picture's end", 5, 10, span - 24, 512, 0, true},
        {"its bytes wrapping between pixels", 5, 10, span - 22, 512, 0, true},
        {"below the frame until its first wrap", 3, H + 12, 1000, 512, 0, true},
        // v climbs by the frame's height a step while it is above the frame.
        {"far above the frame", 3, -2 * H - 5, 2000, 512, 0, true},
        // u climbs by the frame's width a step while it is left of the frame.
        {"far left of the frame", -3 * W - 2, 10, 3000, 512, 0, true},
        {"stepping down", 5, 10, 400, 512, 128, false},
        {"stepping left", 60, 10, 400, -512, 0, false},
    };
    st.cross2_x = 200; // source steps of both signs
    st.cross2_y = -100;
    for (const chain_case &c : cases) {
        st.cross3_x = c.cross3_x;
        st.cross3_y = c.cross3_y;
        chain_at(c.o2);
        const genetron_frame f = frame_over(q, q);
        std::vector<given_stamp> each, skipping;
        genetron_chain_each(st, f, c.x1, c.y0, c.o2, [&](int32_t u, int32_t v, int32_t s, int32_t su, int32_t sv) {
            each.push_back({u, v, s, su, sv});
        });
        genetron_chain_each(st, f, c.x1, c.y0, c.o2,
                            [&](int32_t u, int32_t v, int32_t s, int32_t su, int32_t sv) -> int32_t {
                                skipping.push_back({u, v, s, su, sv});
                                return std::numeric_limits<int32_t>::max();
                            });
        ASSERT_EQ(each.size(), 96u) << c.what;
        // Each stamp given is the next one-by-one stamp that is not passed over.
        size_t at = 0;
        for (size_t i = 0; i < skipping.size(); ++i, ++at) {
            const size_t from = at;
            while (at < each.size() && !(each[at] == skipping[i]))
                ++at;
            ASSERT_LT(at, each.size()) << c.what << ": stamp " << i << " given at " << skipping[i].u << ","
                                       << skipping[i].v << " from " << skipping[i].su << "," << skipping[i].sv;
            for (size_t k = from; k < at; ++k) {
                ASSERT_GT(k, 0u) << c.what;
                EXPECT_EQ(each[k].v, each[k - 1].v) << c.what << ": passed over stamp " << k;
                EXPECT_GT(each[k].u, each[k - 1].u) << c.what << ": passed over stamp " << k;
            }
        }
        if (c.skips)
            EXPECT_LT(skipping.size(), each.size() / 2) << c.what;
        else
            EXPECT_EQ(skipping, each) << c.what;
    }
}

// Stamps under a later box that ends inside the frame or at its right edge, drawn by the cover
// (which steps over the ones the box fills) against drawing each cell in turn: the stamps the
// box fills all but one column of show that column.
TEST_F(GenetronChainSkip, StampsPassedOverUnderALaterBoxKeepTheBytes)
{
    chain_at(0);
    for (int64_t i = 400; i < 403; ++i)
        q->pixels[i] = 0; // no chain from the box's cell
    // 96 stamps of 8 pixels from column 8 on, twelve times over rows 8 .. 15 (a wrap keeps
    // the rows).
    struct box_case {
        const char *what;
        genetron_box box;
        int32_t shown_x; // a column of the chain's rows that the box leaves to a stamp
    };
    const box_case cases[] = {
        {"ending at column 46: the stamp at 40 shows its last column", {4, 6, 42, 12}, 47},
        {"reaching the frame's right edge", {4, 6, 59, 12}, 2},
    };
    for (const box_case &c : cases) {
        const genetron_cell cells[] = {{{0, 0, 0, 0}, 0, 0, 0, 0, 8, 0}, {c.box, 9, 9, 9, 0, 0, 400}};
        const genetron_frame f = frame_over(q, q);
        std::fill(canvas.begin(), canvas.end(), 0u);
        ASSERT_FALSE(genetron_replay_pays(st, f, cells)) << c.what;
        genetron_draw_cells(st, f, cells);
        const std::vector<uint32_t> covered = canvas;
        std::fill(canvas.begin(), canvas.end(), 0u);
        draw_each_cell_in_turn(st, f, cells);
        for (size_t i = 0; i < canvas.size(); ++i)
            ASSERT_EQ(covered[i], canvas[i]) << c.what << " at " << i % W << "," << i / W;
        EXPECT_NE(canvas[10 * W + static_cast<size_t>(c.shown_x)], 0x00090909u) << c.what;
    }
}

} // namespace
