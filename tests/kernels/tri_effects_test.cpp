#include "gfx/picture.h"
#include "kernels/tri_effects.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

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
