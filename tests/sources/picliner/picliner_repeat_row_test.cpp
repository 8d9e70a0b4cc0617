// picliner strips under long runs of equal faint opaque strips: each frame row looked up in a
// repeat table ends, colour and A bytes, as blending every strip in turn, and the pixels
// beside the run are left as they were.
#include "tests/sources/picliner/picliner_fixture.h"
#include "tests/sources/picliner/picliner_records.h"

#include "gfx/alpha.h"
#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_composite.h"
#include "sources/picliner/picliner_repeat_row.h"
#include "sources/picliner/picliner_repeat_table.h"
#include "sources/picliner/picliner_strips.h"
#include "tests/support/lanes_scope.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

class PiclinerRepeatRow : public PiclinerTest {};

// Opaque photo pixels with colour bytes of every value, those at the edges of a photo term
// (127, 128, 254, 255) among them.
uint32_t repeat_row_photo(int32_t x, int32_t y)
{
    const auto v = static_cast<uint32_t>(x * 29 + y * 71);
    const uint32_t edge = x % 4 == 0 ? 127u + static_cast<uint32_t>(x / 4 % 2) : 254u + static_cast<uint32_t>(x % 2);
    return 0xFF000000u | (x % 3 == 0 ? edge * 0x010101u : v * 0x00050309u & 0x00FFFFFFu);
}

// The frame pixel k of a lookup: colours of every value, A bytes low, middling and near 255
// (so that the run's rise saturates in some).
uint32_t repeat_row_frame(int32_t k)
{
    const auto v = static_cast<uint32_t>(k * 83 + 11);
    const uint32_t a = k % 3 == 0 ? 0u : k % 3 == 1 ? 120u : 250u;
    return a << 24 | (v * 0x00070B0Du & 0x00FFFFFFu);
}

TEST_F(PiclinerRepeatRow, LookupEndsAsEveryBlendInTurnAndLeavesThePixelsBeside)
{
    if (!vector_lanes::avx512_lanes())
        GTEST_SKIP() << "the lookup takes the sixteen-lane body";
    struct {
        uint8_t alpha;
        int32_t count, n; // blends, pixels
        // The frame's colours at the blend's fixed points, the first sixteen pixels with A 255
        // (one blend leaves them as they are), the rest with A 120 (it raises their A).
        bool at_rest;
    } cases[] = {
        {4, 16, 16, false},   // row 1, the fewest blends a table takes, one whole vector
        {3, 1528, 45, false}, // row 1 under some 1500 strips: two vectors and a tail of 13
        {10, 17, 1, false},   // row 4, a single pixel
        {18, 100, 33, false}, // row 8, the highest a table takes; a tail of one
        {7, 300, 15, false},  // row 3, a tail alone
        {4, 1528, 40, true},
        {18, 20, 32, true},
    };
    const picture *p = world.add("photo", "browser", 64, 1, repeat_row_photo);
    const auto *s = reinterpret_cast<const uint32_t *>(p->pixels);
    constexpr int32_t guard = 3; // pixels on each side that the lookup must leave
    for (const auto &c : cases) {
        const std::string what = "alpha " + std::to_string(c.alpha) + ", " + std::to_string(c.count) + " blends over " +
                                 std::to_string(c.n) + " pixels" + (c.at_rest ? " at the blend's fixed points" : "");
        picliner_repeat_table table;
        picliner_make_repeat_table(table, static_cast<uint8_t>((255u * c.alpha) >> 9), c.count);
        std::vector<uint32_t> row(static_cast<size_t>(c.n + 2 * guard)), expected(row.size());
        for (size_t k = 0; k < row.size(); ++k)
            row[k] = expected[k] = repeat_row_frame(static_cast<int32_t>(k));
        for (int32_t i = 0; c.at_rest && i < c.n; ++i) {
            uint32_t v = row[static_cast<size_t>(guard + i)] | 0xFF000000u;
            for (int32_t b = 0; b < 1000; ++b)
                v = picliner_composite(v, s[i], c.alpha);
            row[static_cast<size_t>(guard + i)] = expected[static_cast<size_t>(guard + i)] =
                (v & 0x00FFFFFFu) | (i < 16 ? 0xFF000000u : 0x78000000u);
        }
        for (int32_t i = 0; i < c.n; ++i)
            for (int32_t b = 0; b < c.count; ++b)
                expected[static_cast<size_t>(guard + i)] =
                    picliner_composite(expected[static_cast<size_t>(guard + i)], s[i], c.alpha);
        picliner_repeat_row_avx512(row.data() + guard, s, c.n, c.alpha, c.count, table.after.data());
        EXPECT_EQ(row, expected) << what;
    }
}

// Photo rows 0-10 opaque, rows 11-21 the same with the A byte of one pixel in five below 255.
uint32_t repeat_row_photo_rows(int32_t x, int32_t y)
{
    const uint32_t v = repeat_row_photo(x, y % 11);
    return y >= 11 && x % 5 == 2 ? (v & 0x00FFFFFFu) | 0x90000000u : v;
}

TEST_F(PiclinerRepeatRow, StripsUnderLongFaintRunsEndAsEveryStripInTurn)
{
    const picture *p = world.add("photo", "browser", W + 8, 22, repeat_row_photo_rows);
    struct {
        const char *what;
        std::vector<picliner_draw> draws;
    } cases[] = {
        {"40 equal strips at alpha 4 over rows 3-23, cut at column 5 and at the frame's right edge",
         std::vector<picliner_draw>(40, picliner_draw{5, 3, W, 11, 2, 0, 4})},
        {"a run of 20 at alpha 18, another strip below, then the same 20 again: the second run blends too",
         [] {
             std::vector<picliner_draw> d(20, picliner_draw{0, 0, W, 11, 0, 0, 18});
             d.push_back({0, 30, W, 11, 1, 0, 200});
             d.insert(d.end(), 20, picliner_draw{0, 0, W, 11, 0, 0, 18});
             return d;
         }()},
        {"runs over a photo row of translucent pixels, and at alpha 19 (row 9): blended in turn",
         [] {
             std::vector<picliner_draw> d(30, picliner_draw{0, 10, W, 11, 3, 11, 6});
             d.insert(d.end(), 30, picliner_draw{0, 25, W, 11, 4, 0, 19});
             return d;
         }()},
        {"runs of a few counts at alpha 10, strips eleven rows tall five rows apart",
         [] {
             std::vector<picliner_draw> d;
             for (int32_t i = 0; i < 90; ++i)
                 d.push_back({0, i / 30 * 5, W, 11, 1, 0, 10});
             return d;
         }()},
    };
    for (const auto &c : cases) {
        std::vector<uint32_t> frame(W * H), expected(W * H);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                frame[y * W + x] = expected[y * W + x] = ground(x, y);
        for (const picliner_draw &d : c.draws)
            img_composite(expected.data(), d.x, d.y, d.w, d.h, p, d.sx, d.sy, 1, 0, d.alpha);
        picliner_strip_work work;
        picliner_draw_strips(frame.data(), *p, c.draws, std::vector<uint8_t>(c.draws.size(), 0), picliner_paths_now(), work);
        EXPECT_EQ(frame, expected) << c.what;
        // Drawn again with the tables kept from the first time.
        for (int32_t k = 0; k < W * H; ++k)
            frame[k] = ground(k % W, k / W);
        picliner_draw_strips(frame.data(), *p, c.draws, std::vector<uint8_t>(c.draws.size(), 0), picliner_paths_now(), work);
        EXPECT_EQ(frame, expected) << c.what << ", a second frame";
    }
}

} // namespace
