// genetron's cells drawn through the blend replay against drawing them one by one.
#include "tests/sources/genetron/genetron_fixture.h"

#include "gfx/blend_replay.h"
#include "gfx/blend_replay_record.h"
#include "sources/genetron/genetron_chain.h"
#include "sources/genetron/genetron_cover_walk.h"
#include "sources/genetron/genetron_record_avx512.h"
#include "gfx/vector_lanes.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using GenetronReplay = GenetronTest;

// Long chains of mid-sized stamps that step right and down.
genetron_state piled_chains()
{
    genetron_state st{};
    st.row_len = 256;
    st.row_wid = 24;
    st.cross3_x = 512;
    st.cross3_y = 90;
    return st;
}

// count cells with boxes of at least w x h pixels scattered across the frame and over its
// edges, each chain starting where its box ends.
std::vector<genetron_cell> scattered_cells(int32_t count, int32_t w, int32_t h, int32_t shade_step)
{
    constexpr int32_t W = GenetronTest::W, H = GenetronTest::H;
    std::vector<genetron_cell> cells;
    for (int32_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint8_t>(i * shade_step);
        const genetron_box box{(i * 23) % W - 6, (i * 17) % H - 4, w + i % 9, h + i % 7};
        cells.push_back({box, v, uint8_t(v + 1), uint8_t(v + 2), box.x0 + box.w, box.y0, int64_t{i} * 1236});
    }
    return cells;
}

// Long chains of stamps piled over boxes, drawn at once by the replay (genetron_draw_cells
// takes it for so many stamps), give the bytes of filling each box and drawing each stamp in
// turn: at a mid alpha, where most stamps lie under enough later ones to be left out; at 255,
// where each stamp copies its colours; and at 111, the faintest whose runs mostly meet.
// Fainter stamps (110, 77) keep so much of the old byte that the replay could leave out
// next to none: the one-by-one draw takes them, with the same bytes.
TEST_F(GenetronReplay, PiledChainsGiveTheBytesOfDrawingEachStampInTurn)
{
    picture *q = add_mottled_picture();
    genetron_state st = piled_chains();
    std::vector<genetron_cell> cells = scattered_cells(12, 5, 3, 20);
    for (const int32_t alfa : {128, 255, 111, 110, 77}) {
        st.alfa = alfa;
        std::fill(canvas.begin(), canvas.end(), 0x80402010u);
        const genetron_frame f = frame_over(q, q);
        ASSERT_EQ(alfa >= 111, genetron_replay_pays(st, f, cells)) << "alfa " << alfa;
        genetron_draw_cells(st, f, cells);
        const std::vector<uint32_t> replayed = canvas;

        std::fill(canvas.begin(), canvas.end(), 0x80402010u);
        draw_each_cell_in_turn(st, f, cells);
        for (size_t i = 0; i < canvas.size(); ++i)
            ASSERT_EQ(canvas[i], replayed[i]) << "alfa " << alfa << " at " << i % W << "," << i / W;
    }

    // Boxes that add up to more than four frames hide most stamps from the one-by-one draw,
    // which then takes the cells; up to four frames the stamps still decide.
    st.alfa = 128;
    const genetron_frame f = frame_over(q, q);
    for (size_t k = 0; k < cells.size(); ++k)
        cells[k].box = k < 4 ? genetron_box{0, 0, W, H} : genetron_box{0, 0, 0, 0};
    EXPECT_TRUE(genetron_replay_pays(st, f, cells));
    cells[4].box = {W - 1, H - 1, 1, 1};
    EXPECT_FALSE(genetron_replay_pays(st, f, cells));
}

// Boxes piled over part of the frame (as at scale 0, where every box starts at the centre),
// or over the whole frame before the chains of later cells, with chains whose stamps pile
// up: what later boxes leave of each box and stamp is drawn through the replay when the
// stamps left still pile up, and in order when the boxes hide most of them. Either way the
// bytes are those of drawing each cell in turn.
TEST_F(GenetronReplay, PiledBoxesOverPiledChainsGiveTheBytesOfDrawingEachCellInTurn)
{
    picture *q = add_mottled_picture();
    genetron_state st{};
    st.row_len = 256;
    st.row_wid = 24;
    st.cross3_x = 512;
    st.alfa = 128;
    // Boxes from near the centre into the lower right, of sizes that leave the later ones'
    // edges inside the earlier ones, and chains that wander over the whole frame.
    std::vector<genetron_cell> corner;
    for (int32_t i = 0; i < 24; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 10);
        const genetron_box box{W / 2 - 8, H / 2 - 6, W / 2 + 7 - (i * 5) % 13, H / 2 + 5 - (i * 3) % 11};
        corner.push_back({box, v, uint8_t(v + 1), uint8_t(v + 2), box.x0 + box.w, box.y0, int64_t{i} * 1236});
    }
    // Boxes across the lower half, but for the last few cells' smaller ones over its edges,
    // and chains that stay in the rows they start in: only the last chains show.
    std::vector<genetron_cell> hidden = corner;
    for (size_t k = 0; k < hidden.size(); ++k) {
        const auto i = static_cast<int32_t>(k);
        hidden[k].box = k + 3 < hidden.size() ? genetron_box{-3, H / 2 - 2, W + 5, H / 2 + 4}
                                               : genetron_box{i * 7 % W - 9, H / 2 + i % 5, 20, 14};
        hidden[k].chain_x = hidden[k].box.x0 + hidden[k].box.w;
        hidden[k].chain_y = H / 2 - 2;
    }
    // Boxes over the whole frame for the first cells only, whose tiles the later cells'
    // chains then lie over.
    std::vector<genetron_cell> drawn_over = corner;
    for (size_t k = 0; k < drawn_over.size(); ++k)
        drawn_over[k].box = k < 6 ? genetron_box{-3, -2, W + 5, H + 4} : genetron_box{0, 0, 0, 0};
    // The corner's boxes a few pixels apart, as at small scales: strips at their edges that
    // the tiles do not see lie under later boxes.
    std::vector<genetron_cell> jittered = corner;
    for (size_t k = 0; k < jittered.size(); ++k) {
        const auto i = static_cast<int32_t>(k);
        jittered[k].box.x0 += (i * 5) % 7 - 3;
        jittered[k].box.y0 += (i * 3) % 5 - 2;
    }
    for (const std::vector<genetron_cell> *cells : {&corner, &hidden, &drawn_over, &jittered}) {
        st.cross3_y = cells == &hidden ? 0 : 90;
        const genetron_frame f = frame_over(q, q);
        ASSERT_FALSE(genetron_replay_pays(st, f, *cells));
        const genetron_cover cover = genetron_cover_of(W, H, *cells);
        ASSERT_TRUE(genetron_covered_replay_pays(st, f, cover, *cells));
        // Drawn through the covered replay itself: genetron_draw_cells takes the replay of
        // every box and stamp for those of these frames whose boxes leave many stamps showing.
        std::fill(canvas.begin(), canvas.end(), 0x80402010u);
        genetron_replay_covered(st, f, cover, genetron_walk::row_covers(cover, W), *cells);
        const std::vector<uint32_t> drawn = canvas;

        std::fill(canvas.begin(), canvas.end(), 0x80402010u);
        draw_each_cell_in_turn(st, f, *cells);
        const char *name = cells == &corner   ? "corner"
                           : cells == &hidden ? "hidden"
                           : cells == &jittered ? "jittered"
                                               : "drawn over";
        for (size_t i = 0; i < canvas.size(); ++i)
            ASSERT_EQ(canvas[i], drawn[i]) << name << " at " << i % W << "," << i / W;
    }

    // The same boxes scattered over the whole frame leave too few tiles open for the stamps
    // to pile up in.
    std::vector<genetron_cell> scattered = corner;
    for (size_t k = 0; k < scattered.size(); ++k)
        scattered[k].box = {static_cast<int32_t>(k % 2) * W / 2 - 1, static_cast<int32_t>(k / 2 % 2) * H / 2 - 1,
                            W / 2 + 2, H / 2 + 2};
    EXPECT_FALSE(genetron_covered_replay_pays(st, frame_over(q, q), genetron_cover_of(W, H, scattered), scattered));
}

// Boxes of more than four frames but few enough to leave many stamps showing: every box and
// stamp is recorded for the replay, which gives the bytes of drawing each cell in turn. Boxes
// that hide the stamps, and boxes of more frames, are left to the cover.
TEST_F(GenetronReplay, BoxesThatLeaveManyStampsShowingAreReplayedWhole)
{
    picture *q = add_mottled_picture();
    genetron_state st = piled_chains();
    st.alfa = 128;
    // Boxes of some nine frames in all.
    const std::vector<genetron_cell> cells = scattered_cells(24, 30, 30, 10);
    const genetron_frame f = frame_over(q, q);
    ASSERT_FALSE(genetron_replay_pays(st, f, cells));
    ASSERT_TRUE(genetron_replay_pays_past_boxes(st, f, genetron_cover_of(W, H, cells), cells));
    std::fill(canvas.begin(), canvas.end(), 0x80402010u);
    genetron_draw_cells(st, f, cells);
    const std::vector<uint32_t> drawn = canvas;
    std::fill(canvas.begin(), canvas.end(), 0x80402010u);
    draw_each_cell_in_turn(st, f, cells);
    for (size_t i = 0; i < canvas.size(); ++i)
        ASSERT_EQ(canvas[i], drawn[i]) << "at " << i % W << "," << i / W;

    // The same boxes with the last cells' over the whole frame: the stamps before them hide.
    std::vector<genetron_cell> hiding = cells;
    for (size_t k = hiding.size() - 3; k < hiding.size(); ++k)
        hiding[k].box = {-1, -1, W + 2, H + 2};
    EXPECT_FALSE(genetron_replay_pays_past_boxes(st, f, genetron_cover_of(W, H, hiding), hiding));
    // Boxes of more than 64 frames, however many stamps they leave.
    std::vector<genetron_cell> large = cells;
    for (size_t k = 0; k < large.size(); ++k)
        large[k].box = {static_cast<int32_t>(k) % 3 - 1, -1, 3 * W, 3 * H};
    EXPECT_FALSE(genetron_replay_pays_past_boxes(st, f, genetron_cover_of(W, H, large), large));
}

// The replay's records hold picture sides up to blend_replay_max_side: chains stamped from a
// wider picture are left to the other draws, however deep they pile.
TEST_F(GenetronReplay, APictureWiderThanTheRecordsHoldIsNotReplayed)
{
    genetron_state st{};
    st.row_len = 256;
    st.row_wid = 24;
    std::vector<genetron_cell> cells;
    for (int32_t i = 0; i < 12; ++i)
        cells.push_back({genetron_box{0, 0, 0, 0}, 0, 0, 0, 3 * i, 2 * i, int64_t{i} * 1236});
    for (const int32_t width : {blend_replay_max_side, blend_replay_max_side + 1}) {
        picture *q = world.add(nullptr, width > blend_replay_max_side ? "wider" : "widest", width, 1,
                               [](int32_t x, int32_t) { return 0xFFFFFFFFu - static_cast<uint32_t>(x % 7); });
        EXPECT_EQ(width <= blend_replay_max_side, genetron_replay_pays(st, frame_over(q, q), cells)) << width;
    }
}

// A chain recorded for the replay gives, record by record, what clipping each stamp of the
// walk does: chains that step straight right from inside the frame (wrapping at its right
// edge many times, their last rows or columns cut at the frame's or the picture's edges,
// their byte offset wrapping at the picture's end, their source wandering forward, back, or
// by steps of many picture sides), and chains that start outside the frame, step down, left,
// or by a frame's width or more.
TEST_F(GenetronReplay, RecordedChainsAreTheClippedStampsOfTheWalk)
{
    picture *q = add_mottled_picture();
    const genetron_frame f = frame_over(q, q);
    const int64_t span = int64_t{W} * H * 4 - 12;
    struct chain_case {
        const char *name;
        int32_t x, y, cross3_x, cross3_y, rest_x, rest_y;
        int64_t o2;
    };
    const chain_case cases[] = {
        {"from the left edge", 0, 0, 512, 0, 0, 0, 4},
        {"from the right edge", W - 1, 17, 512, 0, 0, 0, 4 * 333},
        {"last rows cut at the bottom", 30, H - 3, 512, 0, 0, 0, 4 * 1200},
        {"on the last row", 5, H - 1, 512, 0, 0, 0, 4 * 77},
        {"half steps", 11, 20, 256, 0, 0, 0, 4 * 901},
        {"steps in place", 40, 9, 0, 0, 0, 0, 4 * 2001},
        {"source wandering back", 3, 31, 512, 0, 255, 255, 4 * 1502},
        {"source wandering both ways", 60, 2, 512, 0, 128, 60, 4 * 2500},
        {"source steps of many sides", 8, 8, 512, 0, -20000, 30000, 4 * 640},
        {"byte offset wrapping", 17, 23, 512, 0, 0, 0, span - 5},
        {"byte offset beyond the picture", 17, 23, 512, 0, 0, 0, 3 * span + 41},
        {"steps of nearly the width", 2, 4, 512 * 10, 0, 0, 0, 4 * 1800},
        {"starting left of the frame", -7, 12, 512, 0, 0, 0, 4 * 999},
        {"starting below the frame", 12, H + 5, 512, 0, 0, 0, 4 * 1333},
        {"starting above the frame", 12, -4, 512, 0, 0, 0, 4 * 1444},
        {"stepping down", 12, 12, 512, 90, 0, 0, 4 * 1555},
        {"stepping left", 50, 12, -512, 0, 0, 0, 4 * 1666},
        {"steps of more than the width", 6, 6, 512 * 5, 0, 0, 0, 4 * 1777},
        {"steps of many widths", 6, 6, 512 * 40, 0, 0, 0, 4 * 1777},
    };
    for (const chain_case &k : cases) {
        genetron_state st{};
        st.row_len = 256;
        st.row_wid = 40;
        st.cross3_x = k.cross3_x;
        st.cross3_y = k.cross3_y;
        st.cross2_x = k.rest_x;
        st.cross2_y = k.rest_y;
        const genetron_cell c{{0, 0, 0, 0}, 1, 2, 3, k.x, k.y, k.o2};
        const auto [n, s] = genetron_chain_size_at(st, q->pixels, k.o2 % span);
        ASSERT_GT(n, 40) << k.name;
        ASSERT_GT(s, 3) << k.name;
        // Each list starts with a fill, as a cell's chain follows its box.
        const uint8_t rgb[3] = {9, 8, 7};
        blend_replay recorded, walked;
        for (blend_replay *r : {&recorded, &walked}) {
            r->width = W;
            r->height = H;
            r->pic = q;
            r->alpha = 128;
            blend_replay_fill(*r, 1, 1, 5, 5, rgb);
        }
        genetron_record_chain(recorded, st, f, c);
        blend_replay_stamps(walked, [&](auto &&stamp) {
            genetron_chain_each(st, f, c.chain_x, c.chain_y, c.o2,
                                [&](int32_t u, int32_t v, int32_t s, int32_t su, int32_t sv) { stamp(u, v, s, s, su, sv); });
        });
        ASSERT_GT(walked.ops.size(), 1u) << k.name;
        ASSERT_EQ(recorded.ops.size(), walked.ops.size()) << k.name;
        for (size_t i = 0; i < walked.ops.size(); ++i)
            ASSERT_EQ(0, std::memcmp(&recorded.ops[i], &walked.ops[i], sizeof(blend_replay_op)))
                << k.name << ": record " << i << " at " << walked.ops[i].x0 << "," << walked.ops[i].y0 << " to "
                << walked.ops[i].x1 << "," << walked.ops[i].y1 << " from " << walked.ops[i].sx << ","
                << walked.ops[i].sy << ", recorded " << recorded.ops[i].x0 << "," << recorded.ops[i].y0 << " to "
                << recorded.ops[i].x1 << "," << recorded.ops[i].y1 << " from " << recorded.ops[i].sx << ","
                << recorded.ops[i].sy;
        EXPECT_EQ(recorded.spans, walked.spans) << k.name;
        EXPECT_EQ(recorded.fills, walked.fills) << k.name;
        EXPECT_EQ(recorded.pixels, walked.pixels) << k.name;
    }
}

// The straight chains over a frame large enough for their sources' sixteen steps (600 x 520:
// sixteen steps of up to 64 stay within two sides), recorded sixteen stamps at a time where
// the lanes allow and one by one where they are narrowed, give record by record what clipping
// each stamp of the walk does: blocks of sixteen with a tail, columns wrapping at the right
// edge inside a block, the last rows cut, sources that wrap twice in a block (steps of -64
// and +63), the byte offset wrapping inside a block and just at a block's end, steps in place
// and of nearly the width, and rest levels too far off for a block, which go one by one.
TEST_F(GenetronReplay, StraightChainsRecordedSixteenAtATimeAreTheClippedStampsOfTheWalk)
{
    constexpr int32_t BW = 600, BH = 520;
    picture *q = world.add(nullptr, "browser", BW, BH, [](int32_t x, int32_t y) {
        return 0xFF000000u | ((static_cast<uint32_t>(y * BW + x) * 2654435761u) >> 8);
    });
    std::vector<uint32_t> big(static_cast<size_t>(BW) * BH, 0);
    const genetron_frame f{big.data(), BW, BH, q->pixels, q, true, env.clock(), alpha_table_check()};
    const int64_t span = int64_t{BW} * BH * 4 - 12;
    struct chain_case {
        const char *name;
        int32_t x, y, cross3_x, rest_x, rest_y;
        int64_t o2;
        bool sixteen; // whether the chain's source steps fit a block of sixteen
    };
    const chain_case cases[] = {
        {"blocks and a tail", 0, 0, 512, 0, 0, 4 * 7, true},
        {"from the right edge", BW - 1, 17, 512, 100, 100, 4 * 333, true},
        {"last rows cut at the bottom", 30, BH - 3, 512, 0, 0, 4 * 1200, true},
        {"sources stepping back by up to 64", 3, 31, 512, 255, 255, 4 * 1502, true},
        {"sources stepping on by up to 63", 3, 31, 512, 0, 0, 4 * 1503, true},
        {"sources wandering both ways", 60, 2, 512, 128, 60, 4 * 2500, true},
        {"half steps", 11, 20, 256, 0, 0, 4 * 901, true},
        {"steps in place", 40, 9, 0, 0, 0, 4 * 2001, true},
        {"steps of nearly the width", 2, 4, 512 * 10, 0, 0, 4 * 1800, true},
        {"byte offset wrapping inside a block", 17, 23, 512, 0, 0, span - 4 * 40 - 2, true},
        {"byte offset wrapping at a block's end", 17, 23, 512, 0, 0, span - 4 - 64 * 3, true},
        {"rest levels too far for a block", 17, 23, 512, 320, 0, 4 * 1777, false},
        {"rest levels too far below for a block", 17, 23, 512, 0, -20, 4 * 1777, false},
    };
    for (const chain_case &k : cases) {
        genetron_state st{};
        st.row_len = 256;
        st.row_wid = 40;
        st.cross3_x = k.cross3_x;
        st.cross2_x = k.rest_x;
        st.cross2_y = k.rest_y;
        const genetron_cell c{{0, 0, 0, 0}, 1, 2, 3, k.x, k.y, k.o2};
        const auto [n, s] = genetron_chain_size_at(st, q->pixels, k.o2 % span);
        ASSERT_GT(n, 40) << k.name;
        ASSERT_GT(s, 3) << k.name;
        const genetron_straight_chain chain{q->pixels, span, BW, BH, k.y, s, std::min(k.y + s, BH), k.rest_x, k.rest_y};
        EXPECT_EQ(k.sixteen, genetron_sixteen_fits(chain)) << k.name;
        blend_replay walked;
        walked.width = BW;
        walked.height = BH;
        walked.pic = q;
        blend_replay_stamps(walked, [&](auto &&stamp) {
            genetron_chain_each(st, f, c.chain_x, c.chain_y, c.o2,
                                [&](int32_t u, int32_t v, int32_t s, int32_t su, int32_t sv) { stamp(u, v, s, s, su, sv); });
        });
        ASSERT_EQ(walked.ops.size(), static_cast<size_t>(n)) << k.name;
        for (const auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
            vector_lanes::set_widest_lanes(lanes);
            genetron_frame narrowed_frame = f;
            narrowed_frame.lanes = blend_replay_widest(); // as a render reads them for its frame
            blend_replay recorded;
            recorded.width = BW;
            recorded.height = BH;
            recorded.pic = q;
            genetron_record_chain(recorded, st, narrowed_frame, c);
            vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
            const bool narrowed = lanes != vector_lanes::lanes::avx512;
            ASSERT_EQ(recorded.ops.size(), walked.ops.size()) << k.name << (narrowed ? ", narrowed" : "");
            for (size_t i = 0; i < walked.ops.size(); ++i)
                ASSERT_EQ(0, std::memcmp(&recorded.ops[i], &walked.ops[i], sizeof(blend_replay_op)))
                    << k.name << (narrowed ? ", narrowed" : "") << ": record " << i << " at " << walked.ops[i].x0 << ","
                    << walked.ops[i].y0 << " to " << walked.ops[i].x1 << "," << walked.ops[i].y1 << " from "
                    << walked.ops[i].sx << "," << walked.ops[i].sy << ", recorded " << recorded.ops[i].x0 << ","
                    << recorded.ops[i].y0 << " to " << recorded.ops[i].x1 << "," << recorded.ops[i].y1 << " from "
                    << recorded.ops[i].sx << "," << recorded.ops[i].sy;
            EXPECT_EQ(recorded.spans, walked.spans) << k.name;
            EXPECT_EQ(recorded.pixels, walked.pixels) << k.name;
        }
    }
}

} // namespace
