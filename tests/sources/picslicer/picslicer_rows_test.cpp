// The horizontal strips' row drawings gathered by row against each drawn in turn with
// img_draw_alpha_checked.
#include "sources/picslicer/picslicer_rows.h"

#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "tests/sources/picslicer/picslicer_photo.h"
#include "tests/sources/picslicer/picslicer_widths.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Every channel depends only on v modulo 256, and 97 and 61 are odd, so within 256 columns of a
// row, or 256 rows of a column, no two pixels are alike: a drawing that reads one column or row
// off changes the result. Pixel (0, 0) is 0xFF000703 when opaque, else 0xC8000703.
uint32_t row_photo_pixel(int32_t x, int32_t y, bool opaque)
{
    const auto v = static_cast<uint32_t>(x * 97 + y * 61);
    // As 37 is odd, 256 successive values of v give every alpha once: 200, 237, 18 and so on.
    const uint32_t a = opaque ? 255u : (v * 37 + 200) & 255;
    return a << 24 | ((v * 13) & 255) << 16 | ((v * 29 + 7) & 255) << 8 | ((v * 71 + 3) & 255);
}

struct rows_case {
    const char *what;
    int32_t w, h, pw, ph;
    bool opaque;
    // Each is {frame row, photo row, first photo column, alpha}, and the order counts: where two
    // name the same frame row, the later blends over what the earlier left.
    std::vector<picslicer_row_blend> blends;
};

// Many drawings over every row, several on each, at alphas from 0 to 255, from photo columns
// and rows anywhere up to past the photo's edges.
std::vector<picslicer_row_blend> random_row_blends(int32_t h, int32_t pw, int32_t ph, uint32_t seed)
{
    // The fixed seed repeats the same list on every run, and the braces below evaluate left to
    // right, so the four draws always fill the same fields.
    std::mt19937 rng(seed);
    std::vector<picslicer_row_blend> out;
    // About twelve drawings fall on each row. The + 3 lets a start reach two past the photo's last
    // row or column count, where nothing is left to read.
    for (int32_t i = 0; i < 12 * h; ++i)
        out.push_back({static_cast<int32_t>(rng() % static_cast<uint32_t>(h)),
                       static_cast<int32_t>(rng() % static_cast<uint32_t>(ph + 3)),
                       static_cast<int32_t>(rng() % static_cast<uint32_t>(pw + 3)), static_cast<uint8_t>(rng())});
    return out;
}

} // namespace

TEST(PicslicerRows, GiveTheBytesOfEachRowDrawnInTurn)
{
    const rows_case cases[] = {
        {"a frame of 150 columns (two held runs of 64 and a short one), opaque", 150, 9, 170, 12, true,
         random_row_blends(9, 170, 12, 1)},
        {"the same over a photo of every alpha", 150, 9, 170, 12, false, random_row_blends(9, 170, 12, 2)},
        {"a photo narrower than the frame: rows cut at its right edge", 70, 7, 40, 9, true, random_row_blends(7, 40, 9, 3)},
        {"narrower and of every alpha", 70, 7, 40, 9, false, random_row_blends(7, 40, 9, 4)},
        {"whole runs of 64 pixels copied (alpha 255), blended and left by turns", 140, 3, 200, 5, true,
         {{0, 1, 0, 255}, {0, 2, 3, 128}, {1, 0, 10, 255}, {1, 4, 60, 254}, {2, 3, 0, 255}, {2, 3, 70, 255},
          {0, 0, 0, 1}, {0, 4, 9, 255}}},
        {"one row many times at the alphas that copy, blend and leave it", 33, 4, 50, 6, true,
         {{0, 1, 2, 255}, {0, 2, 0, 254}, {0, 3, 5, 2}, {0, 0, 1, 3}, {0, 5, 17, 128}, {0, 1, 49, 255}, {0, 6, 3, 90},
          {3, 5, 0, 1}, {3, 5, 0, 200}, {3, 0, 50, 200}}},
        {"the same over a photo of every alpha", 33, 4, 50, 6, false,
         {{0, 1, 2, 255}, {0, 2, 0, 254}, {0, 3, 5, 2}, {0, 0, 1, 3}, {0, 5, 17, 128}, {0, 1, 49, 255}, {0, 6, 3, 90},
          {3, 5, 0, 1}, {3, 5, 0, 200}, {3, 0, 50, 200}}},
    };
    // The kernel is called directly below, so a processor without these instructions must leave
    // the test here.
    if (picslicer_widths_here().back() != picslicer_width::avx512)
        GTEST_SKIP() << "no AVX-512 lanes";
    for (const rows_case &c : cases) {
        kernel_fixture f(c.w, c.h);
        picture photo{};
        const auto pixel = [&c](int32_t x, int32_t y) { return row_photo_pixel(x, y, c.opaque); };
        ASSERT_TRUE(photo_from(photo, c.pw, c.ph, pixel));
        const alpha_table table = alpha_table_check();
        f.fill_random(f.frame, 9);
        for (const picslicer_row_blend &b : c.blends)
            img_draw_alpha_checked(table, f.frame, 0, b.y, c.w, 1, &photo, b.sx, b.sy, 1, b.alpha);
        const std::vector<uint32_t> expected = f.snapshot(f.frame);
        // The same seed brings back the frame the first pass began with; blends depend on the
        // pixels beneath them.
        f.fill_random(f.frame, 9);
        picslicer_draw_row_blends_avx512(f.frame, c.w, c.h, photo, c.blends);
        // Freed ahead of the assertion, which returns from the test when it fails.
        picture_free(&photo);
        // The whole frame is compared, so rows that no drawing names, such as 1 and 2 in the 33 x
        // 4 cases, must be left untouched.
        ASSERT_EQ(f.snapshot(f.frame), expected) << c.what;
    }
}
