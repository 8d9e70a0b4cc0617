// genetron's cells drawn at every vector width the processor may be held to: every path
// (replay, covered replay, one by one round the boxes) gives the bytes of the plain path,
// each box filled and each stamp drawn in turn, and the replay is taken only where the lanes
// it needs are allowed.
#include "tests/sources/genetron/genetron_fixture.h"

#include "gfx/blend_replay.h"
#include "gfx/vector_lanes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using GenetronWidths = GenetronTest;

struct widths_case {
    const char *name;
    int32_t row_wid, cross3_y, alfa;
    std::function<genetron_box(int32_t i)> box; // cell i's box
    bool replay_pays;                          // with the AVX2 lanes or wider
};

TEST_F(GenetronWidths, EveryPathAtEveryWidthGivesTheBytesOfDrawingEachCellInTurn)
{
    picture *q = add_mottled_picture();
    const widths_case cases[] = {
        {"piled chains over small boxes", 24, 90, 128,
         [](int32_t i) { return genetron_box{(i * 23) % W - 6, (i * 17) % H - 4, 5 + i % 9, 3 + i % 7}; }, true},
        {"piled chains at full alfa", 24, 90, 255,
         [](int32_t i) { return genetron_box{(i * 23) % W - 6, (i * 17) % H - 4, 5 + i % 9, 3 + i % 7}; }, true},
        {"faint piled chains", 24, 90, 77,
         [](int32_t i) { return genetron_box{(i * 23) % W - 6, (i * 17) % H - 4, 5 + i % 9, 3 + i % 7}; }, false},
        {"boxes piled from the centre", 24, 90, 128,
         [](int32_t i) { return genetron_box{W / 2 - 8, H / 2 - 6, W / 2 + 7 - (i * 5) % 13, H / 2 + 5 - (i * 3) % 11}; },
         false},
        {"the first boxes over the whole frame", 24, 90, 128,
         [](int32_t i) { return i < 6 ? genetron_box{-3, -2, W + 5, H + 4} : genetron_box{0, 0, 0, 0}; }, false},
        {"short chains of small stamps", 3, 0, 128,
         [](int32_t i) { return genetron_box{(i * 31) % W, (i * 13) % H, 4, 4}; }, false},
    };
    for (const widths_case &k : cases) {
        genetron_state st{};
        st.row_len = 256;
        st.row_wid = k.row_wid;
        st.cross3_x = 512;
        st.cross3_y = k.cross3_y;
        st.alfa = k.alfa;
        // The cells as a layout leaves them: each box clipped (genetron_clip), its chain from
        // the clipped box's right edge.
        std::vector<genetron_cell> cells;
        for (int32_t i = 0; i < 24; ++i) {
            const auto v = static_cast<uint8_t>(i * 10);
            genetron_box box = k.box(i);
            genetron_clip(frame_over(q, q), box);
            cells.push_back({box, v, uint8_t(v + 1), uint8_t(v + 2), box.x0 + box.w, box.y0, int64_t{i} * 1236});
        }
        std::fill(canvas.begin(), canvas.end(), 0x80402010u);
        draw_each_cell_in_turn(st, frame_over(q, q), cells);
        const std::vector<uint32_t> plain = canvas;
        for (const auto lanes : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2, vector_lanes::lanes::avx512}) {
            vector_lanes::set_widest_lanes(lanes);
            const genetron_frame f = frame_over(q, q); // reads the lanes, as a render does
            // The replay needs the AVX2 lanes; without them every frame is drawn one by one.
            EXPECT_EQ(k.replay_pays && vector_lanes::avx2_lanes(), genetron_replay_pays(st, f, cells))
                << k.name << ", lanes " << int(lanes);
            std::fill(canvas.begin(), canvas.end(), 0x80402010u);
            genetron_draw_cells(st, f, cells);
            for (size_t i = 0; i < canvas.size(); ++i)
                ASSERT_EQ(canvas[i], plain[i]) << k.name << ", lanes " << int(lanes) << " at " << i % W << "," << i / W;
        }
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
    }
}

} // namespace
