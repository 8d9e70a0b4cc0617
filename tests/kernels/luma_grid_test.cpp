#include "kernels/luma_grid.h"

#include "gfx/line.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {
const uint8_t white[3] = {255, 255, 255};

std::vector<uint32_t> grid(kernel_fixture &f, uint32_t fill, uint8_t clear, int cx, int cy, int scale, int cellx, int celly)
{
    f.fill(f.frame, fill);
    luma_height_grid(f.frame, clear, cx, cy, scale, scale, cellx, celly, scale, scale, white, 255);
    return f.snapshot(f.frame);
}
}

TEST(LumaGrid, BrightnessMovesThePointsByScaleTimesOffset)
{
    kernel_fixture f(160, 120);
    // Black gives v = -19: at scale 256 every point moves 19 pixels left and up, the same
    // picture as a mid-grey frame (v = 0) whose origins sit 19 pixels up and left.
    auto black = grid(f, 0x00000000u, 1, 0, 0, 256, 1, 1);
    auto grey = grid(f, 0x00807F7Fu, 1, -19, -19, 0, 1 - 19, 1 - 19); // B + G + R = 381
    EXPECT_EQ(black, grey);
    EXPECT_TRUE(f.spare_row_intact(f.frame));
}

TEST(LumaGrid, ClearDecidesWhetherThePictureStays)
{
    kernel_fixture f(160, 120);
    // White lines over a cleared frame leave only greys; without clearing the picture shows
    // between the lines.
    auto cleared = grid(f, 0x00102030u, 1, 0, 0, 0, 160 / 128, 120 / 96);
    int lit = 0;
    for (int i = 0; i < 160 * 120; ++i) {
        const uint32_t p = cleared[i];
        ASSERT_EQ(pixel_byte(p, 0), pixel_byte(p, 1));
        ASSERT_EQ(pixel_byte(p, 1), pixel_byte(p, 2));
        lit += p != 0;
    }
    EXPECT_GT(lit, 160 * 120 / 10);
    auto kept = grid(f, 0x00102030u, 0, 0, 0, 0, 160 / 128, 120 / 96);
    int background = 0;
    for (int i = 0; i < 160 * 120; ++i)
        background += kept[i] == 0x00102030u;
    EXPECT_GT(background, 0);
    EXPECT_LT(background, 160 * 120 - lit / 2);
}

TEST(LumaGrid, StaysInsideSmallFramesAndFarPoints)
{
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{64, 48}}) {
        kernel_fixture f(w, h);
        f.fill(f.frame, 0x00FFFFFFu);
        luma_height_grid(f.frame, 0, -5000, 4000, 30000, -30000, 9000, -9000, 30000, 30000, white, 128);
        EXPECT_TRUE(f.spare_row_intact(f.frame));
    }
}

TEST(LumaGrid, EachPointSamplesItsOwnPixelAndJoinsItsOwnCorners)
{
    // 640 x 480: corner (r, c) rests at ((640 c - 1) / 64, (480 r - 1) / 48) = (10 c - 1,
    // 10 r - 1) and samples pixel (639 c / 64, 479 r / 48); cell (r, c), with the cell origin
    // at (5, 5), rests at (10 c + 4, 10 r + 4), the middle of its cell, and samples 5 pixels
    // right of and below its corner's sample. On mid grey (v = 0) nothing moves; one white
    // sample (v = 19) at scale 68 moves its point by 68 * 19 / 256 = 5 both ways.
    kernel_fixture f(640, 480);
    const uint32_t grey = 0x007F7F7Fu; // 381 / 20 - 19 = 0
    auto run = [&](int white_x, int white_y, int corner_scale, int cell_scale) {
        f.fill(f.frame, grey);
        if (white_x >= 0)
            f.at(f.frame, white_x, white_y) = 0x00FFFFFFu;
        luma_height_grid(f.frame, 1, 0, 0, corner_scale, corner_scale, 5, 5, cell_scale, cell_scale, white, 255);
        return f.snapshot(f.frame);
    };
    auto lit = [](const std::vector<uint32_t> &frame, int x, int y) { return frame[y * 640 + x] != 0; };

    const auto flat = run(-1, -1, 68, 68);
    // The flat mesh: cell (5, 5) at (54, 54) is joined to its four corners (49, 49), (59, 49),
    // (49, 59) and (59, 59) by diagonals; the cells of column 0 (cell (5, 0) at (5, 54)) only
    // to their right-hand corners.
    const struct {
        int x, y;
        bool lit;
    } mesh_pixels[] = {{51, 51, true}, {57, 51, true}, {51, 57, true}, {57, 57, true},
                       {54, 50, false}, {50, 54, false}, {2, 51, false}, {2, 57, false}};
    for (const auto &p : mesh_pixels)
        EXPECT_EQ(lit(flat, p.x, p.y), p.lit) << p.x << "," << p.y;
    // Corner (20, 30) samples (299, 199): white moves it from (299, 199) onto the middle of
    // cell (20, 30) at (304, 204). Its lines now come from cell (20, 29) at (294, 204) along
    // row 204, from cell (19, 30) at (304, 194) down column 304 and from cell (19, 29) at
    // (294, 194) along the diagonal through its old place; its lines to cell (20, 30) and
    // cell (19, 30)'s line to it along the other diagonals are gone.
    const auto corner = run(299, 199, 68, 0);
    struct change {
        int x, y;
        bool flat_lit, moved_lit;
    };
    auto check = [&](const std::vector<uint32_t> &moved, std::initializer_list<change> pixels) {
        for (const change &p : pixels) {
            EXPECT_EQ(lit(flat, p.x, p.y), p.flat_lit) << p.x << "," << p.y;
            EXPECT_EQ(lit(moved, p.x, p.y), p.moved_lit) << p.x << "," << p.y;
        }
    };
    check(corner, {{299, 204, false, true}, {296, 204, false, true}, {304, 199, false, true}, {304, 196, false, true},
                   {302, 196, true, false}, {297, 201, true, false}, {298, 200, true, false}});
    // Cell (10, 40) samples (399 + 5, 99 + 5): white moves it from (404, 104) onto corner
    // (11, 41) at (409, 109). Its corner (10, 40) at (399, 99) now reaches it along the
    // diagonal, corner (11, 40) at (399, 109) along row 109 and corner (10, 41) at (409, 99)
    // down column 409; the short diagonals from its old place are gone.
    const auto cell = run(404, 104, 0, 68);
    check(cell, {{404, 109, false, true}, {401, 109, false, true}, {409, 104, false, true}, {409, 101, false, true},
                 {403, 105, true, false}, {405, 103, true, false}});
    // Away from the moved points the mesh is the flat one.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (std::abs(x - 350) > 70 || std::abs(y - 150) > 70) {
                ASSERT_EQ(corner[y * 640 + x], flat[y * 640 + x]) << x << "," << y;
                ASSERT_EQ(cell[y * 640 + x], flat[y * 640 + x]) << x << "," << y;
            }
        }
}

namespace {

// The mesh as the rule draws it: the points from their samples, then the four lines of every
// inner corner column's cells, one line_aa after another.
void mesh_line_by_line(kernel_fixture &f, int cx, int cy, int csx, int csy, int px, int py, int psx, int psy,
                       uint8_t alpha)
{
    const int w = f.w, h = f.h;
    auto v = [&](int x, int y) {
        const uint32_t p = f.at(f.frame, x, y);
        return (pixel_byte(p, 0) + pixel_byte(p, 1) + pixel_byte(p, 2)) / 20 - 19;
    };
    struct point {
        int x, y;
    };
    std::vector<point> corners, cells;
    for (int r = 0; r <= 48; ++r)
        for (int c = 0; c <= 64; ++c) {
            const int l = v(c * (w - 1) / 64, r * (h - 1) / 48);
            corners.push_back({cx + (c * w - 1) / 64 + csx * l / 256, cy + (r * h - 1) / 48 + csy * l / 256});
        }
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 64; ++c) {
            const int l = v(c * (w - 1) / 64 + w / 128, r * (h - 1) / 48 + h / 96);
            cells.push_back({px + (c * w - 1) / 64 + psx * l / 256, py + (r * h - 1) / 48 + psy * l / 256});
        }
    auto line = [&](point a, point b) { line_aa(f.frame, a.x, a.y, b.x, b.y, white, alpha, 0); };
    for (int r = 0; r < 48; ++r)
        for (int c = 1; c < 64; ++c) {
            const point k = corners[r * 65 + c], k2 = corners[(r + 1) * 65 + c];
            const point left = cells[r * 64 + c - 1], right = cells[r * 64 + c];
            line(k, left);
            line(left, k2);
            line(k, right);
            line(right, k2);
        }
}

} // namespace

TEST(LumaGrid, GivesTheBytesOfItsLinesDrawnOneAfterAnother)
{
    // The resting mesh's short lines, and points at the ends of the offsets and scales, which
    // send lines across the whole frame over one another (many are cut at its edges, some lie
    // wholly off it), at alpha 255 and below, over a picture whose brightness moves the points.
    const struct {
        int cx, cy, csx, csy, px, py, psx, psy;
        uint8_t alpha;
    } cases[] = {
        {0, 0, 0, 0, 1, 1, 0, 0, 120},
        {0, 0, 64, 64, 1, 1, 64, 64, 255},
        {0, 0, 128, 128, 5, 5, 128, 128, 200},
        {0, -20000, 128, 128, 5, 20000, 128, 128, 255},
        {0, -20000, 128, 128, 5, 20000, 128, 128, 90},
        {20000, 0, 128, 128, -20000, 5, 128, 128, 255},
        {0, 0, 128, -20000, 5, 5, 20000, 128, 140},
        {-20000, 20000, 20000, -20000, 20000, -20000, -20000, 20000, 255},
        {20000, 20000, 128, 128, 20000, 20000, 128, 128, 255},
    };
    kernel_fixture f(320, 200);
    for (const auto &k : cases) {
        f.fill_random(f.frame, 77);
        mesh_line_by_line(f, k.cx, k.cy, k.csx, k.csy, k.px, k.py, k.psx, k.psy, k.alpha);
        const auto expected = f.snapshot(f.frame);
        f.fill_random(f.frame, 77);
        luma_height_grid(f.frame, 0, k.cx, k.cy, k.csx, k.csy, k.px, k.py, k.psx, k.psy, white, k.alpha);
        ASSERT_EQ(f.snapshot(f.frame), expected) << k.cx << " " << k.cy << " " << k.csx << " " << k.csy << " " << k.px
                                                 << " " << k.py << " " << k.psx << " " << k.psy << " alpha "
                                                 << int{k.alpha};
    }
}
