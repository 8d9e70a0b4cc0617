// picliner strips that fall on a few frame rows by the thousand: where the last strips over a
// row are faint ones that hold the runs from 0 and from 255 a step apart, settling reaches
// back to the stronger strips before them, and the row still ends as every strip in turn.
#include "tests/sources/picliner/picliner_fixture.h"
#include "tests/sources/picliner/picliner_records.h"

#include "gfx/alpha.h"
#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_strips.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

class PiclinerLongTail : public PiclinerTest {};

// Photo rows 0-10 opaque with bytes of every value, rows 11-21 opaque white: at alpha 100 the
// runs from 0 and from 255 over white stop at 253 and 254, each a fixed point of the blend.
uint32_t long_tail_pixel(int32_t x, int32_t y)
{
    if (y >= 11)
        return 0xFFFFFFFFu;
    return 0xFF000000u | (static_cast<uint32_t>(x * 53 + y * 97) * 0x00030507u & 0x00FFFFFFu);
}

TEST_F(PiclinerLongTail, RowsUnderThousandsOfStripsEndingFaintSettleFromTheStrongerOnesBefore)
{
    const picture *p = world.add("photo", "browser", W + 16, 22, long_tail_pixel);
    struct {
        const char *what;
        int32_t y;     // the frame row every strip starts on
        bool by_start; // the strips listed as pieces by top row, else by row
    } cases[] = {
        {"eleven rows at the top, listed as pieces", 0, true},
        {"cut to the frame's last five rows, listed by row", H - 5, false},
    };
    for (const auto &c : cases) {
        // 2000 strong strips on the coloured rows, shifted by 0 to 16 columns, then 150 faint
        // ones on white, every one its own group (alphas alternate): over 2048 entries on each
        // row they cover, the last 96 of them all faint.
        std::vector<picliner_draw> draws;
        for (int32_t i = 0; i < 2150; ++i) {
            const bool faint = i >= 2000;
            const auto alpha = static_cast<uint8_t>(faint ? 100 + i % 2 : 200 + i % 2 * 30);
            draws.push_back({0, c.y, W, 11, faint ? 0 : i * 7 % 17, faint ? 11 : 0, alpha});
        }
        std::vector<uint32_t> frame(W * H), expected(W * H);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                frame[y * W + x] = expected[y * W + x] = ground(x, y);
        for (const picliner_draw &d : draws)
            img_composite(expected.data(), d.x, d.y, d.w, d.h, p, d.sx, d.sy, 1, 0, d.alpha);

        picliner_strip_work work;
        picliner_list_strips(*p, draws, std::vector<uint8_t>(draws.size(), 0), picliner_paths_now(), work);
        ASSERT_EQ(work.by_start, c.by_start) << c.what;
        picliner_settle_strips(frame.data(), *p, work);
        // Every block of the strips' rows settled, so that nothing under them is drawn (with the
        // sixteen-lane body, which settling takes).
        for (int32_t y = c.y; vector_lanes::avx512_lanes() && y < std::min(c.y + 11, H); ++y)
            for (int32_t b = 0; b < work.blocks; ++b)
                EXPECT_EQ(work.settled[static_cast<size_t>(y * work.blocks + b)], 1)
                    << c.what << ", row " << y << ", block " << b;
        picliner_finish_strips(frame.data(), *p, work);
        EXPECT_EQ(frame, expected) << c.what;
    }
}

} // namespace
