// The blend replay's drawings sorted by tile, against a plain look over every drawing for
// each tile.
#include "gfx/blend_replay.h"
#include "gfx/blend_replay_lists.h"
#include "gfx/blend_replay_tile.h"
#include "tests/gfx/blend_replay_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// A drawing of the frame's pixels x0 .. x1 - 1 of rows y0 .. y1 - 1 (a stamp, or a fill),
// recorded with its span as blend_replay_stamps records it.
void add(blend_replay &r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool fill)
{
    blend_replay_op op{};
    op.x0 = static_cast<uint16_t>(x0);
    op.y0 = static_cast<uint16_t>(y0);
    op.x1 = static_cast<uint16_t>(x1);
    op.y1 = static_cast<uint16_t>(y1);
    op.fill = fill ? 1u : 0u;
    if (fill)
        r.fills.push_back(static_cast<int32_t>(r.ops.size()));
    r.ops.push_back(op);
    r.spans.push_back(replay_span_of(op));
}

// The listed drawings (every one when `stamps`, else those numbered in `fills`) that touch
// tile (tx, ty), in their order.
std::vector<int32_t> touching(const blend_replay &r, std::span<const int32_t> fills, bool stamps, int32_t tx,
                              int32_t ty)
{
    std::vector<int32_t> listed;
    if (stamps)
        for (size_t i = 0; i < r.ops.size(); ++i)
            listed.push_back(static_cast<int32_t>(i));
    else
        listed.assign(fills.begin(), fills.end());
    std::vector<int32_t> out;
    for (const int32_t i : listed) {
        const blend_replay_op &op = r.ops[static_cast<size_t>(i)];
        if (op.x0 < (tx + 1) * replay_tile && op.x1 > tx * replay_tile && op.y0 < (ty + 1) * replay_tile &&
            op.y1 > ty * replay_tile)
            out.push_back(i);
    }
    return out;
}

// Random drawings over a frame of 7 x 6 tiles (its last column and row of tiles partial),
// from one pixel to the whole frame. The drawings are taken in four runs side by side:
// counts of each remainder by four, and fewer drawings than runs. Small drawings (up to 40
// pixels a side, one in 50 up to the frame: mostly one or two tiles, some three or more) are
// laid out without a middle step, the loop taking the tiles between; large ones (up to 100
// pixels, one in 5 up to the frame) with it, the loop taking the tiles after it. Every
// drawing listed or only the fills (every third drawing). The lists are kept from one case to the next, as the draw keeps them from
// frame to frame, and each case is laid out after a larger one.
TEST(BlendReplayLists, EachTilesListHoldsTheDrawingsOverItInTheirOrder)
{
    constexpr int32_t W = 7 * replay_tile - 5, H = 6 * replay_tile - 9;
    struct layout {
        const char *what;
        int drawings;
        bool stamps;
        int32_t side;  // the largest side of most drawings
        int32_t whole; // one in `whole` drawings up to the frame's size
    };
    const layout cases[] = {{"1001 large drawings, all listed", 1001, true, 100, 5},
                            {"1000 small drawings, all listed", 1000, true, 40, 50},
                            {"1002 small drawings, all listed", 1002, true, 40, 50},
                            {"1003 large drawings, all listed", 1003, true, 100, 5},
                            {"1001 small drawings, the fills listed", 1001, false, 40, 50},
                            {"1000 large drawings, the fills listed", 1000, false, 100, 5},
                            {"1002 large drawings, the fills listed", 1002, false, 100, 5},
                            {"1003 small drawings, the fills listed", 1003, false, 40, 50},
                            {"7 drawings, all listed", 7, true, 70, 5},
                            {"3 drawings, all listed", 3, true, 70, 5},
                            {"2 drawings, all listed", 2, true, 70, 5},
                            {"one drawing", 1, true, 70, 5},
                            {"no drawing", 0, true, 70, 5},
                            {"3 drawings, the fill listed", 3, false, 70, 5}};
    replay_tile_lists l;
    for (const layout &c : cases) {
        blend_replay r;
        r.width = W;
        r.height = H;
        uint32_t seed = static_cast<uint32_t>(c.drawings + c.side) + 11;
        auto next = [&](int32_t n) { return static_cast<int32_t>((seed = mix_bits(seed + 1)) % static_cast<uint32_t>(n)); };
        for (int k = 0; k < c.drawings; ++k) {
            // Most drawings small, as the stamps of a chain; some as large as the frame.
            const int32_t most = k % c.whole == 0 ? W : c.side;
            const int32_t x0 = next(W), y0 = next(H);
            const int32_t x1 = std::min(W, x0 + 1 + next(most)), y1 = std::min(H, y0 + 1 + next(most));
            add(r, x0, y0, x1, y1, k % 3 == 1);
        }
        replay_lists_of(r, r.spans.data(), r.fills, c.stamps, l);
        ASSERT_EQ(l.tiles_x, 7) << c.what;
        ASSERT_EQ(l.tiles_y, 6) << c.what;
        for (int32_t ty = 0; ty < l.tiles_y; ++ty) {
            replay_lists_row(l, ty);
            for (int32_t tx = 0; tx < l.tiles_x; ++tx) {
                const auto at = static_cast<size_t>(tx);
                const std::vector<int32_t> listed(l.entries.begin() + l.first[at], l.entries.begin() + l.first[at + 1]);
                ASSERT_EQ(touching(r, r.fills, c.stamps, tx, ty), listed) << c.what << ", tile " << tx << "," << ty;
            }
        }
    }
}

} // namespace
