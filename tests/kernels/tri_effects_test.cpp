#include "gfx/picture.h"
#include "kernels/tri_effects.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

constexpr uint32_t marker = 0xDEADBEEFu;

// A texture of the frame's size whose pixels differ from the marker and from each other.
struct texture_frame {
    picture pic{};
    explicit texture_frame(kernel_fixture &f)
    {
        img_alloc_rgba(&pic, f.w, f.h);
        auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
        for (int i = 0; i < f.w * f.h; ++i)
            px[i] = static_cast<uint32_t>(i) & 0x00FFFFFFu;
    }
    ~texture_frame() { picture_free(&pic); }
};

// A texture whose pixels name their own column (low half) and row (high half).
struct position_texture {
    picture pic{};
    position_texture(int w, int h)
    {
        img_alloc_rgba(&pic, w, h);
        auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[y * w + x] = static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16;
    }
    ~position_texture() { picture_free(&pic); }
};

// The texture position a drawn pixel shows.
struct texel {
    double x, y;
};
texel shown(uint32_t pixel)
{
    return {static_cast<double>(pixel & 0xFFFF), static_cast<double>(pixel >> 16)};
}

double covered(kernel_fixture &f, const uint32_t *frame)
{
    int n = 0;
    for (int i = 0; i < f.w * f.h; ++i)
        n += frame[i] != marker;
    return static_cast<double>(n) / (f.w * f.h);
}

double same(kernel_fixture &f, const uint32_t *a, const uint32_t *b)
{
    int n = 0;
    for (int i = 0; i < f.w * f.h; ++i)
        n += a[i] == b[i];
    return static_cast<double>(n) / (f.w * f.h);
}

} // namespace

TEST(Plane3d, UnturnedQuadCoversTheFrameAndOffsetsMoveIt)
{
    kernel_fixture f(160, 120);
    texture_frame tex(f);
    f.fill(f.frame, marker);
    plane3d_textured(f.frame, 0, &tex.pic, 0, 0, 0, 1.0f, 0, 0);
    // Everything but the bottom row (the filler draws a triangle one row up).
    for (int y = 0; y < 119; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_NE(f.at(f.frame, x, y), marker) << x << "," << y;
    EXPECT_TRUE(f.spare_row_intact(f.frame));
    uint32_t *moved = f.new_frame();
    f.fill(moved, marker);
    plane3d_textured(moved, 0, &tex.pic, 0, 0, 0, 1.0f, 5, 0);
    // The texel a pixel shows names its texture position; moved by 5, up to the rounding
    // of the clipped edges (a texel or two).
    for (int y = 10; y < 110; ++y)
        for (int x = 10; x < 150; ++x) {
            const int a = static_cast<int>(f.at(moved, x, y)), b = static_cast<int>(f.at(f.frame, x + 5, y));
            ASSERT_LE(std::abs(a % 160 - b % 160), 2) << x << "," << y;
            ASSERT_LE(std::abs(a / 160 - b / 160), 2) << x << "," << y;
        }
}

TEST(Plane3d, TurnedAndScaledStaysInTheFrame)
{
    kernel_fixture f(64, 48);
    texture_frame tex(f);
    for (float a : {-1.5f, -0.7f, 0.3f, 1.5f})
        for (float s : {0.1f, 1.0f, 3.98f}) {
            plane3d_textured(f.frame, 1, &tex.pic, a, -a, a * 0.5f, s, 320, -320);
            ASSERT_TRUE(f.spare_row_intact(f.frame));
        }
}

TEST(Kaleido, CellsCoverTheFrameAndHalfTurnsAgree)
{
    kernel_fixture f(320, 240);
    texture_frame tex(f);
    // Half turns either way give the same picture up to a pixel of rounding: compare them on a
    // texture of two flat halves, where a pixel's shift shows only along the seams.
    picture halves{};
    img_alloc_rgba(&halves, 320, 240);
    for (int i = 0; i < 320 * 240; ++i)
        reinterpret_cast<uint32_t *>(halves.pixels)[i] = i % 320 < 160 ? 0x00FF0000u : 0x000000FFu;
    uint32_t *plus = f.new_frame(), *minus = f.new_frame();
    f.fill(plus, marker);
    f.fill(minus, marker);
    kaleido_square8(plus, 0, &halves, 64, 0, 0, 64);
    kaleido_square8(minus, 0, &halves, 64, 0, 0, -64);
    picture_free(&halves);
    EXPECT_GT(covered(f, plus), 0.97);
    EXPECT_GT(same(f, plus, minus), 0.9);

    f.fill(plus, marker);
    kaleido_hex6(plus, 0, &tex.pic, 64, 10, -20, 7);
    EXPECT_GT(covered(f, plus), 0.97);
    // The texture taken is a small region around the centre: only its pixels appear.
    for (int i = 0; i < 320 * 240; ++i) {
        if (plus[i] == marker)
            continue;
        const int x = static_cast<int>(plus[i]) % 320, y = static_cast<int>(plus[i]) / 320;
        ASSERT_LE(std::abs(x - 160), 33);
        ASSERT_LE(std::abs(y - 120), 33);
    }
}

TEST(Kaleido, AnySizeStaysInsideAndTinySizesDrawNothing)
{
    kernel_fixture f(64, 48);
    texture_frame tex(f);
    for (int size : {4, 5, 17, 48, 200}) {
        kaleido_square8(f.frame, 2, &tex.pic, size, 64, -64, 100);
        kaleido_hex6(f.frame, 2, &tex.pic, size, -64, 64, -100);
        ASSERT_TRUE(f.spare_row_intact(f.frame));
    }
    f.fill(f.frame, marker);
    kaleido_square8(f.frame, 2, &tex.pic, 3, 0, 0, 0);
    kaleido_hex6(f.frame, 2, &tex.pic, 1, 0, 0, 0);
    EXPECT_EQ(covered(f, f.frame), 0.0);
}

TEST(Plane3d, TurnedQuadShowsEachPointOfTheTextureWhereTheRotationsPutIt)
{
    // 160 x 120: the quad's corners are (+-32, +-24); a model point (x, y) shows texel
    // ((0.0025 + 0.995 (x + 32) / 64) * 159, (0.0025 + 0.995 (y + 24) / 48) * 119). The
    // point is turned about z, then y, then x (as a row vector times Rz Ry Rx), moved 64
    // in front of the eye and projected with S = 160: screen = (tx 160 / tz + 80,
    // ty 160 / tz + 60). Worked out for four points and three sets of angles:
    const float quarter = 1.5707963f;
    struct sample {
        float ax, ay, az;
        int px, py;         // the pixel the point lands in
        double tu, tv;      // the texel it shows
    } samples[] = {
        // About z alone: (x, y) goes to (-y, x).
        {0, 0, quarter, 110, 20, 39.95, 29.90},
        {0, 0, quarter, 65, 90, 109.16, 74.30},
        {0, 0, quarter, 45, 45, 64.67, 94.03},
        {0, 0, quarter, 117, 110, 128.94, 22.50},
        // About z, then about x by 0.6.
        {0.6f, 0, quarter, 114, 21, 39.95, 29.90},
        {0.6f, 0, quarter, 66, 82, 109.16, 74.30},
        {0.6f, 0, quarter, 43, 46, 64.67, 94.03},
        {0.6f, 0, quarter, 111, 95, 128.94, 22.50},
        // About z, then about y by 0.6.
        {0, 0.6f, quarter, 107, 15, 39.95, 29.90},
        {0, 0.6f, quarter, 68, 88, 109.16, 74.30},
        {0, 0.6f, quarter, 54, 46, 64.67, 94.03},
        {0, 0.6f, quarter, 115, 117, 128.94, 22.50},
    };
    kernel_fixture f(160, 120);
    position_texture tex(160, 120);
    for (const sample &c : samples) {
        SCOPED_TRACE(testing::Message() << c.ax << " " << c.ay << " " << c.az << " at " << c.px << "," << c.py);
        f.fill(f.frame, marker);
        plane3d_textured(f.frame, 0, &tex.pic, c.ax, c.ay, c.az, 1.0f, 0, 0);
        ASSERT_NE(f.at(f.frame, c.px, c.py), marker);
        const texel t = shown(f.at(f.frame, c.px, c.py));
        EXPECT_NEAR(t.x, c.tu, 2.5);
        EXPECT_NEAR(t.y, c.tv, 2.5);
    }
}

namespace {

// Where a kaleidoscope puts its cells, worked out from the grid start for one frame size
// and cell size: the centre of cell (row, column) before turning, and whether the column
// is mirrored.
struct cell_grid {
    int x0, k0, column_step; // first column centre, its counter, distance between columns
    int y0, row_step;        // first row centre, distance between rows
};

// Turns a point about the frame centre by a quarter turn per unit of quarters (0 or 1), as
// the kaleidoscopes turn their corners: (dx, dy) -> (cos dx - sin dy, sin dx + cos dy).
std::pair<int, int> turned(double x, double y, double cx, double cy, int quarters)
{
    if (quarters == 0)
        return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
    return {static_cast<int>(std::floor(cx - (y - cy))), static_cast<int>(std::floor(cy + (x - cx)))};
}

} // namespace

TEST(Kaleido, SquareCellsShowTheTrianglesAboveTheCentreMirroredByColumn)
{
    // 320 x 238, size 40: f = 20, half = 20, half height trunc(20 x 0.866) = 17. Grid start:
    // q = (160 - 20) / 40 + 1 = 4.5, so x0 = -40 + 160 - 180 = -60 and k0 = 4; qy = (119 -
    // 17) / 34 + 1 = 4, so y0 = -34 + 119 - 136 = -51. Columns every 40 pixels, rows every
    // 34; a column is mirrored when its counter is even. Scroll (32, 32) moves the cells by
    // ox = -(32 x 20) / 64 = -10 and oy = trunc(20 x -32 x 0.01353125) = -8.
    //
    // Inside the diamond |dx| / 20 + |dy| / 17.32 < 1 around a cell centre the cell shows the
    // two texture triangles above the frame centre (159.5, 118.5) shifted only, and below the
    // centre line the same mirrored top to bottom: the pixel at offset (dx, dy) shows texel
    // (159.5 + s dx, 118.5 - |dy|), s = -1 in mirrored columns.
    kernel_fixture f(320, 238);
    position_texture tex(320, 238);
    const cell_grid grid{-60, 4, 40, -51, 34};
    const int offsets[][2] = {{-8, -6}, {8, -6}, {-8, 6}, {8, 6}, {0, -3}, {5, -2}, {-12, 2}};
    // A quarter turn moves the truncated corners by up to a pixel across the texture's rows:
    // a texel more of tolerance.
    struct view {
        int scroll_x, scroll_y, turn, quarters;
        int ox, oy;
        double tolerance;
    } views[] = {{0, 0, 0, 0, 0, 0, 2.0}, {32, 32, 0, 0, -10, -8, 2.0}, {0, 0, 32, 1, 0, 0, 3.0},
                 {32, 32, 32, 1, -10, -8, 3.0}};
    for (const view &v : views) {
        SCOPED_TRACE(testing::Message() << "scroll " << v.scroll_x << "," << v.scroll_y << " turn " << v.turn);
        f.fill(f.frame, marker);
        kaleido_square8(f.frame, 0, &tex.pic, 40, v.scroll_x, v.scroll_y, v.turn);
        int checked = 0;
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 12; ++column) {
                const int X = grid.x0 + column * grid.column_step + v.ox, Y = grid.y0 + row * grid.row_step + v.oy;
                const int s = (grid.k0 + column) % 2 != 0 ? 1 : -1;
                for (const auto &o : offsets) {
                    const auto [px, py] = turned(X + o[0] + 0.5, Y + o[1] + 0.5, 160, 119, v.quarters);
                    if (px < 2 || py < 2 || px >= 318 || py >= 236)
                        continue;
                    const texel t = shown(f.at(f.frame, px, py));
                    ASSERT_NEAR(t.x, 159.5 + s * o[0], v.tolerance)
                        << "cell " << row << "," << column << " offset " << o[0] << "," << o[1];
                    ASSERT_NEAR(t.y, 118.5 - std::abs(o[1]), v.tolerance)
                        << "cell " << row << "," << column << " offset " << o[0] << "," << o[1];
                    ++checked;
                }
            }
        EXPECT_GT(checked, 300);
    }
}

TEST(Kaleido, HexagonCellsShowTheDiamondAroundTheCentreTurnedInOddRows)
{
    // 320 x 250, size 40: f = 20, row step 40 + 10 = 50, column step 40. Grid start:
    // x0 = (-80 + 160) - (160 / 40) x 40 = -80, k0 = 1 + (80 + 160) / 40 = 7; y0 = (-100 +
    // 125) - (125 / 50) x 50 = -100, r0 = (100 + 125) / 50 = 4 (4.5 cut). Odd rows are
    // shifted right by 20. A column is mirrored when its counter is even.
    //
    // The points P0..P3 (-1, 0), (0, -1), (1, 0), (0, 1) around a cell's centre show the
    // diamond L, T, R, B of radius 20 around the frame centre (159.5, 124.5) in even rows, so
    // the pixel at offset (dx, dy) inside that diamond shows texel (159.5 + s dx, 124.5 + dy);
    // in odd rows they show T, R, B, L, a quarter turn: texel (159.5 - dy, 124.5 + s dx).
    kernel_fixture f(320, 250);
    position_texture tex(320, 250);
    const int offsets[][2] = {{-6, -5}, {6, -5}, {-6, 5}, {6, 5}, {0, -9}, {10, 0}, {-3, 0}};
    struct view {
        int scroll_x, scroll_y;
        int ox, oy;
    } views[] = {{0, 0, 0, 0}, {32, 32, -10, -10}};
    for (const view &v : views) {
        SCOPED_TRACE(testing::Message() << "scroll " << v.scroll_x << "," << v.scroll_y);
        f.fill(f.frame, marker);
        kaleido_hex6(f.frame, 0, &tex.pic, 40, v.scroll_x, v.scroll_y, 0);
        int checked = 0;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 12; ++column) {
                const bool odd_row = (4 + row) % 2 != 0;
                const int X = -80 + column * 40 + v.ox + (odd_row ? 20 : 0), Y = -100 + row * 50 + v.oy;
                const int s = (7 + column) % 2 != 0 ? 1 : -1;
                for (const auto &o : offsets) {
                    const int px = X + o[0], py = Y + o[1];
                    if (px < 2 || py < 2 || px >= 318 || py >= 248)
                        continue;
                    const texel t = shown(f.at(f.frame, px, py));
                    const double tu = odd_row ? 159.5 - o[1] : 159.5 + s * o[0];
                    const double tv = odd_row ? 124.5 + s * o[0] : 124.5 + o[1];
                    ASSERT_NEAR(t.x, tu, 2.0) << "cell " << row << "," << column << " offset " << o[0] << "," << o[1];
                    ASSERT_NEAR(t.y, tv, 2.0) << "cell " << row << "," << column << " offset " << o[0] << "," << o[1];
                    ++checked;
                }
            }
        EXPECT_GT(checked, 200);
    }
}
