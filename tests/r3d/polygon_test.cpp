/*
 * Draws polygons into small frames with polygon_fill and checks which pixels change and to what
 * value. The geometry tests fill at alpha 255 and compare the result as runs of columns per row,
 * or at single pixels. The blend test also depends on the shared table coltab, which has to hold
 * its default rows before the first cases and is refilled at the end.
 */
#include "gfx/tables.h"
#include "r3d/polygon.h"
#include "tests/r3d/runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr uint32_t background = 0x11223344;
const uint8_t colour[3] = {0xC0, 0x80, 0x40}; // R, G, B
constexpr uint32_t packed = 0x00C08040;

row_runs fill(const std::vector<float> &pts, int32_t w = 64, int32_t h = 48)
{
    test_frame f(w, h, background);
    polygon_fill(f.data(), colour, pts.data(), static_cast<int32_t>(pts.size() / 2), 255);
    // At alpha 255 a pixel is either untouched or exactly the packed colour, with byte 3 zero; a
    // mixed value fails here.
    for (uint32_t p : f.px)
        EXPECT_TRUE(p == background || p == packed);
    return changed_runs(f, background);
}

TEST(PolygonFill, RowsBelowTheTopVertexDownToTheBottomOne)
{
    row_runs r = fill({10, 10, 20, 10, 15, 20});
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r.begin()->first, 11);
    EXPECT_EQ(r.rbegin()->first, 20);
    // One row below the top, the sides have moved in by half a column each: 10.5 and 19.5,
    // truncated to 10 and 19.
    EXPECT_EQ(r[11], (std::vector<std::pair<int32_t, int32_t>>{{10, 19}}));
    EXPECT_EQ(r[20], (std::vector<std::pair<int32_t, int32_t>>{{15, 15}}));
}

TEST(PolygonFill, SpansAndClippingCases)
{
    using runs = std::vector<std::pair<int32_t, int32_t>>;
    struct poly_case {
        const char *name;
        std::vector<float> pts;
        int32_t row;
        runs expect;
    };
    const poly_case cases[] = {
        {"vertex between an edge above and one below counts once", {10, 0, 20, 10, 10, 20, 0, 10}, 10, {{0, 20}}},
        {"ends truncate toward zero", {-3.7f, 5, 5.9f, 5, 5.9f, 15, -3.7f, 15}, 9, {{0, 5}}},
        {"right end at 0 is skipped", {-10, 5, 0.9f, 5, 0.9f, 15, -10, 15}, 9, {}},
        {"left end in the last column", {63, 5, 70, 5, 70, 15, 63, 15}, 9, {{63, 63}}},
        {"left end past the frame", {64, 5, 70, 5, 70, 15, 64, 15}, 9, {}},
        {"far outside values", {-1e20f, 5, 1e20f, 5, 1e20f, 15, -1e20f, 15}, 9, {{0, 63}}},
    };
    for (const auto &c : cases) {
        row_runs r = fill(c.pts);
        // Indexing a row without runs inserts an empty vector, which is what the cases expecting
        // {} compare with.
        EXPECT_EQ(r[c.row], c.expect) << c.name;
    }
}

TEST(PolygonFill, EvenOddRuleLeavesTheStarCentreEmpty)
{
    std::vector<float> pts;
    for (int i = 0; i < 5; ++i) {
        // Stepping by two takes the corners in the order 0, 2, 4, 1, 3, so the edges cross and
        // form a star instead of a plain pentagon.
        double a = -std::numbers::pi / 2 + (2 * i % 5) * 2 * std::numbers::pi / 5;
        pts.push_back(static_cast<float>(32 + 20 * std::cos(a)));
        pts.push_back(static_cast<float>(24.5 + 20 * std::sin(a)));
    }
    test_frame f(64, 48, background);
    polygon_fill(f.data(), colour, pts.data(), 5, 255);
    EXPECT_EQ(f.at(32, 25), background);        // inner pentagon
    EXPECT_EQ(f.at(32, 8), packed);             // top spike
    row_runs r = changed_runs(f, background);
    EXPECT_EQ(r[25].size(), 2u);                // two spans around the centre
}

TEST(PolygonFill, ManyCrossingsInOneRow)
{
    // A comb of twelve teeth: 24 crossings in each row of the teeth.
    std::vector<float> pts = {0, 30};
    for (int k = 0; k < 12; ++k) {
        float x = 4.0f * k;
        // Each tooth covers x to x + 2 from row 5 down to 20, then a gap runs along row 20 to the
        // next tooth at x + 4.
        pts.insert(pts.end(), {x, 5, x + 2, 5, x + 2, 20, x + 4, 20});
    }
    pts.insert(pts.end(), {48, 30});
    row_runs r = fill(pts);
    std::vector<std::pair<int32_t, int32_t>> teeth;
    for (int k = 0; k < 12; ++k)
        teeth.push_back({4 * k, 4 * k + 2});
    EXPECT_EQ(r.count(5), 0u);
    for (int y = 6; y <= 20; ++y)
        EXPECT_EQ(r[y], teeth) << y;
    for (int y = 21; y <= 30; ++y)
        EXPECT_EQ(r[y], (std::vector<std::pair<int32_t, int32_t>>{{0, 48}})) << y;
}

TEST(PolygonFill, BlendsThroughTheTableAtOtherAlphas)
{
    const std::vector<float> square = {2, 2, 6, 2, 6, 6, 2, 6};
    // Byte 3 is neither 0 nor 0xFF, so the checks can tell a kept byte from a written one: alpha
    // 255 gives 0, the other alphas 0xFF.
    const uint32_t old = 0x7F102030;
    struct alpha_case {
        uint8_t alpha;
        uint32_t expect;
    };
    // With the default table, row 127 passes a byte and row 0 clears it.
    const alpha_case cases[] = {
        {255, packed},
        {254, 0xFF000000u | packed},
        {1, 0xFF000000u | (old & 0xFFFFFF)},
        {0, 0xFF000000u | (old & 0xFFFFFF)},
    };
    coltab_fill_default();
    for (auto c : cases) {
        test_frame f(8, 8, old);
        polygon_fill(f.data(), colour, square.data(), 4, c.alpha);
        EXPECT_EQ(f.at(3, 4), c.expect) << int(c.alpha);
        // Row 2 holds the top edge, which is not filled.
        EXPECT_EQ(f.at(3, 2), old) << int(c.alpha);
    }

    // The two table terms add without saturation.
    for (int v = 0; v < 256; ++v) {
        // Alpha 128 halves to row 64 for the colour, leaving row 127 - 64 = 63 for the old pixel.
        coltab[63][v] = 200;
        coltab[64][v] = 100;
    }
    test_frame f(8, 8, old);
    polygon_fill(f.data(), colour, square.data(), 4, 128);
    // 200 + 100 = 300, which keeps only its low byte: 300 - 256 = 44 = 0x2C.
    EXPECT_EQ(f.at(3, 4), 0xFF2C2C2Cu);
    // The table is global, so later tests would otherwise blend through the altered rows.
    coltab_fill_default();
}

TEST(PolygonFill, NothingForNoPoints)
{
    test_frame f(8, 8, background);
    const float pts[2] = {1, 1};
    polygon_fill(f.data(), colour, pts, 0, 255);
    polygon_fill(f.data(), colour, pts, -3, 255);
    EXPECT_TRUE(f.changed(background).empty());
}

} // namespace
