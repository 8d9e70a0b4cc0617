// Rows whose last blends all read one photo row, run from the frame's pixels byte by byte:
// each pixel ends as every blend in turn, whether its colour bytes settle over those last
// blends or are left open and run through every blend; rows the byte runs do not take are
// left as they were.
#include "tests/sources/picliner/picliner_fixture.h"
#include "tests/sources/picliner/picliner_strip_parts.h"

#include "gfx/alpha.h"
#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_blend_stretches.h"
#include "sources/picliner/picliner_lane_runs.h"

#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace {

constexpr int32_t lane_photo_width = 80;

// Rows 0 and 1 opaque with bytes of every value; row 2 opaque green (B and R 0, G 255); row 3
// translucent colours.
uint32_t lane_photo_pixel(int32_t x, int32_t y)
{
    if (y == 2)
        return 0xFF00FF00u;
    const auto v = static_cast<uint32_t>(x * 61 + y * 89);
    const uint32_t a = y < 2 ? 255u : 30 + v * 11 % 200;
    return a << 24 | (v * 0x00070503u & 0x00FFFFFFu);
}

// n parts of round, from its first on and round again as often as it takes.
std::vector<strip_part> lane_round(const std::vector<strip_part> &round, int n)
{
    std::vector<strip_part> out;
    for (int k = 0; k < n; ++k)
        out.push_back(round[static_cast<size_t>(k) % round.size()]);
    return out;
}

std::vector<strip_part> lane_joined(std::initializer_list<std::vector<strip_part>> stretches)
{
    std::vector<strip_part> out;
    for (const std::vector<strip_part> &s : stretches)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

class PiclinerLaneRuns : public PiclinerTest {
protected:
    const picture *photo = nullptr;
    void SetUp() override
    {
        PiclinerTest::SetUp();
        photo = world.add("photo", "browser", lane_photo_width, 4, lane_photo_pixel);
    }

    std::vector<picliner_row_blend> blends_of(const std::vector<strip_part> &parts) const
    {
        return row_blends_of(parts, lane_photo_width, lane_photo_pixel);
    }

    const uint32_t *photo_pixels() const { return reinterpret_cast<const uint32_t *>(photo->pixels); }

    // Pixel x after every part in turn from start, through img_composite.
    uint32_t every_blend(uint32_t start, int32_t x, const std::vector<strip_part> &parts) const
    {
        for (const strip_part &s : parts)
            for (int32_t c = 0; c < s.count; ++c)
                img_composite(&start, 0, 0, 1, 1, photo, x + s.shift, s.photo_row, 1, 0, s.alpha);
        return start;
    }

    // The A rise of the parts, all of opaque photo rows: (255 x alpha) >> 8 a strip, at most 255.
    static uint32_t rise_of(const std::vector<strip_part> &parts)
    {
        uint32_t rise = 0;
        for (const strip_part &s : parts)
            rise = std::min<uint32_t>(255, rise + ((255u * s.alpha) >> 8) * static_cast<uint32_t>(s.count));
        return rise;
    }
};

TEST_F(PiclinerLaneRuns, RowsEndAsEveryBlendInTurnWhetherTheirBytesSettleOrAreLeftOpen)
{
    // The stretches of slowly drifting lines: one photo row for a stretch, at alphas that lag
    // from line to line and so come round, then the other.
    const std::vector<strip_part> lagging_1{{1, 2, 100}, {1, 2, 150, 2}, {1, 2, 200}, {1, 2, 120, 3}};
    const std::vector<strip_part> lagging_0{{0, 0, 100}, {0, 0, 150, 2}, {0, 0, 200}, {0, 0, 120, 3}};
    struct {
        const char *what;
        std::vector<strip_part> parts;
        uint32_t frame; // 0: the fixture's ground
        uint8_t done[W / 16];
    } cases[] = {
        {"a stretch on one photo row, then one on the other, alphas lagging",
         lane_joined({lane_round(lagging_1, 30), lane_round(lagging_0, 41)}), 0, {}},
        {"the same over white", lane_joined({lane_round(lagging_1, 30), lane_round(lagging_0, 41)}), 0x30FFFFFFu, {}},
        {"stretches by turns, the first short",
         lane_joined({lane_round(lagging_0, 5), lane_round(lagging_1, 33), lane_round(lagging_0, 37),
                      lane_round(lagging_1, 29), lane_round(lagging_0, 26)}),
         0, {}},
        // At alpha 4 (table row 1) the runs from 0 and 255 stay far apart: nearly every byte of
        // the row is left open, six registers of them.
        {"a faint last stretch: nearly every byte open",
         lane_joined({lane_round(lagging_1, 20), lane_round({{0, 1, 4}, {0, 1, 4, 3}}, 30)}), 0, {}},
        {"green last: G alone moving", lane_joined({lane_round(lagging_0, 20), lane_round({{2, 0, 100}, {2, 0, 170, 2}}, 40)}),
         0, {}},
        {"alpha 255 before and alpha 0 among the last blends",
         lane_joined({{{1, 3, 255}}, lane_round(lagging_1, 12), lane_round({{0, 3, 90}, {0, 3, 0, 2}, {0, 3, 170}}, 30)}),
         0, {}},
        // Alpha 255 takes the photo's bytes as they are: only the two blends after it tell.
        {"alpha 255 two blends before the end",
         lane_joined({lane_round(lagging_1, 20), lane_round({{0, 3, 90}, {0, 3, 170, 2}}, 30), {{0, 3, 255}, {0, 3, 4}, {0, 3, 40}}}),
         0, {}},
        {"four photo places by turns before the last stretch",
         lane_joined({lane_round({{0, 0, 100}, {1, 0, 140}, {0, 5, 120, 2}, {1, 7, 180}}, 40), lane_round(lagging_1, 30)}), 0,
         {}},
        {"blocks flagged as drawn are left as they are",
         lane_joined({lane_round(lagging_1, 30), lane_round(lagging_0, 41)}), 0, {1, 0, 0, 1}},
        {"exactly the fewest last blends on one photo row", lane_joined({lane_round(lagging_0, 30), lane_round(lagging_1, 8)}),
         0, {}},
        {"the fewest last blends, faint: most bytes open",
         lane_joined({lane_round(lagging_1, 30), lane_round({{0, 1, 4}, {0, 1, 4, 3}}, 8)}), 0, {}},
    };
    const auto start = [](uint32_t frame, int32_t x) { return frame != 0 ? frame : ground(x, 7); };
    for (const auto &c : cases) {
        const std::vector<picliner_row_blend> blends = blends_of(c.parts);
        std::vector<picliner_blend_cycle> stretches;
        picliner_find_blend_stretches(blends, picliner_paths_now().lanes, stretches);
        for (const bool rounds : {false, true}) {
            const std::span<const picliner_blend_cycle> cycles =
                rounds ? std::span<const picliner_blend_cycle>(stretches) : std::span<const picliner_blend_cycle>();
            for (const auto &[lo, hi] : {std::pair{0, W}, std::pair{3, 45}}) {
                std::vector<uint32_t> row(W);
                for (int32_t x = 0; x < W; ++x)
                    row[x] = start(c.frame, x);
                uint8_t done[W / 16];
                std::copy(std::begin(c.done), std::end(c.done), done);
                ASSERT_TRUE(picliner_lane_runs_row_avx512(row.data(), photo_pixels(), {blends, lo, hi}, cycles, done,
                                                   rise_of(c.parts)))
                    << c.what;
                for (int32_t x = 0; x < W; ++x) {
                    const bool drawn = x >= lo && x < hi && c.done[x / 16] == 0;
                    EXPECT_EQ(row[x], drawn ? every_blend(start(c.frame, x), x, c.parts) : start(c.frame, x))
                        << c.what << (rounds ? ", rounds passed over" : "") << ", columns " << lo << " to " << hi - 1
                        << ", column " << x;
                }
            }
        }
    }
}

TEST_F(PiclinerLaneRuns, RowsTheByteRunsDoNotTakeAreLeftAsTheyWere)
{
    static_assert(picliner_lane_tail == 8 && picliner_lane_sources == 8, "the cases below sit at these bounds");
    // Photo row 1 at shift 3: one of the eight places below.
    const std::vector<strip_part> lagging_1{{1, 3, 100}, {1, 3, 150, 2}, {1, 3, 200}};
    std::vector<strip_part> eight_places, nine_places;
    for (int32_t k = 0; k < 8; ++k)
        eight_places.push_back({k % 2, k, 120});
    nine_places = eight_places;
    nine_places.push_back({1, 9, 120});
    struct {
        const char *what;
        std::vector<strip_part> parts;
        bool taken;
    } cases[] = {
        {"one blend fewer than the fewest last blends on one photo row",
         lane_joined({lane_round(lagging_1, 30), lane_round({{0, 0, 100}}, 7)}), false},
        {"a blend of translucent photo pixels", lane_joined({{{3, 0, 100}}, lane_round(lagging_1, 30)}), false},
        {"nine photo places", lane_joined({nine_places, lane_round(lagging_1, 30)}), false},
        {"eight photo places", lane_joined({eight_places, lane_round(lagging_1, 30)}), true},
        {"no blends", {}, false},
    };
    for (const auto &c : cases) {
        const std::vector<picliner_row_blend> blends = blends_of(c.parts);
        std::vector<uint32_t> row(W);
        for (int32_t x = 0; x < W; ++x)
            row[x] = ground(x, 3);
        uint8_t done[W / 16] = {};
        EXPECT_EQ(picliner_lane_runs_row_avx512(row.data(), photo_pixels(), {blends, 0, W}, {}, done, rise_of(c.parts)), c.taken)
            << c.what;
        for (int32_t x = 0; x < W; ++x)
            EXPECT_EQ(row[x], c.taken ? every_blend(ground(x, 3), x, c.parts) : ground(x, 3)) << c.what << ", column " << x;
    }
}

} // namespace
