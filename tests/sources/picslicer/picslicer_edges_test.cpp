// The vertical strips' edge columns drawn block by block against each column drawn in turn
// with img_draw_alpha, over strips of their own photo rows.
#include "sources/picslicer/picslicer_edges.h"

#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "tests/sources/picslicer/picslicer_photo.h"
#include "tests/sources/picslicer/picslicer_widths.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct edge_case {
    const char *what;
    int32_t w, h;   // the frame
    int32_t pw, ph; // the photo
    bool opaque;    // the photo's alpha 255 everywhere, else of every value
    std::vector<picslicer_column> strips;
    std::vector<uint8_t> alphas;
    std::vector<uint8_t> blocks = {}; // per 16 columns, as picslicer_draw_edge_columns takes it
};

uint32_t photo_pixel(int32_t x, int32_t y, bool opaque)
{
    const auto v = static_cast<uint32_t>(x * 97 + y * 61);
    const uint32_t a = opaque ? 255u : (v * 37 + 200) & 255;
    return a << 24 | ((v * 13) & 255) << 16 | ((v * 29 + 7) & 255) << 8 | ((v * 71 + 3) & 255);
}

// Each strip's edge columns one by one, 1 pixel wide, in the strips' order; where blocks are
// given, in the blocks they mark only (those marked 2 take the edges after the strips alone).
void draw_each_column(const edge_case &c, const picture &photo, uint32_t *frame)
{
    const auto n = static_cast<int32_t>(c.alphas.size());
    auto marked = [&c](int32_t x, bool after) {
        if (c.blocks.empty())
            return true;
        const uint8_t b = c.blocks[static_cast<size_t>(x / 16)];
        return b == 1 || (b == 2 && after);
    };
    for (const picslicer_column &s : c.strips)
        for (int32_t j = 0; j < n; ++j) {
            const uint8_t a = c.alphas[static_cast<size_t>(j)];
            if (s.x - j >= 0 && marked(s.x - j, false))
                img_draw_alpha(frame, s.x - j, 0, 1, c.h, &photo, (s.x - j) % c.pw, s.sy, 1, 0, a);
            if (s.x + s.size + j < c.w && marked(s.x + s.size + j, true))
                img_draw_alpha(frame, s.x + s.size + j, 0, 1, c.h, &photo, (s.x + s.size + j) % c.pw, s.sy, 1, 0, a);
        }
}

// Strips of the given size across the frame, each with a photo row of its own, some near
// the photo's bottom so that their edges end above the frame's.
std::vector<picslicer_column> strips_across(int32_t w, int32_t size, int32_t ph)
{
    std::vector<picslicer_column> strips;
    for (int32_t x = 0, k = 0; x < w; x += size, ++k)
        strips.push_back({x, size, (k * 7) % ph});
    return strips;
}

// Strips of the given size across the frame whose photo rows go round the given ones, strip
// by strip.
std::vector<picslicer_column> strips_on_rows(int32_t w, int32_t size, const std::vector<int32_t> &rows)
{
    std::vector<picslicer_column> strips;
    for (int32_t x = 0, k = 0; x < w; x += size, ++k)
        strips.push_back({x, size, rows[static_cast<size_t>(k) % rows.size()]});
    return strips;
}

std::vector<uint8_t> fading(uint8_t alpha, int32_t n)
{
    std::vector<uint8_t> out;
    for (int32_t j = 0; j < n; ++j)
        out.push_back(static_cast<uint8_t>(alpha - j * alpha / n));
    return out;
}

// Each case drawn by picslicer_draw_edge_columns and column by column over the same frame.
template <size_t N>
void check_cases(const edge_case (&cases)[N])
{
    if (picslicer_widths_here().back() != picslicer_width::avx512)
        GTEST_SKIP() << "no AVX-512 lanes";
    for (const edge_case &c : cases) {
        kernel_fixture f(c.w, c.h);
        picture photo{};
        ASSERT_TRUE(photo_from(photo, c.pw, c.ph, [&c](int32_t x, int32_t y) { return photo_pixel(x, y, c.opaque); }));
        f.fill_random(f.frame, 5);
        draw_each_column(c, photo, f.frame);
        const std::vector<uint32_t> expected = f.snapshot(f.frame);
        f.fill_random(f.frame, 5);
        picslicer_draw_edge_columns_avx512(f.frame, c.w, c.h, photo, c.strips, c.alphas, c.blocks);
        picture_free(&photo);
        ASSERT_EQ(f.snapshot(f.frame), expected) << c.what;
    }
}

} // namespace

TEST(PicslicerEdges, GiveTheBytesOfEachColumnDrawnInTurn)
{
    const edge_case cases[] = {
        {"1-pixel strips, edges of 16, alpha 128", 70, 11, 90, 30, true, strips_across(70, 1, 30), fading(128, 16)},
        {"the same over a photo of every alpha", 70, 11, 90, 30, false, strips_across(70, 1, 30), fading(128, 16)},
        {"edges wider than the frame, alpha 255: first edges copy", 37, 6, 50, 20, true, strips_across(37, 2, 20),
         fading(255, 45)},
        {"alpha 255 over a photo of every alpha", 37, 6, 50, 20, false, strips_across(37, 2, 20), fading(255, 45)},
        {"edges of 1", 33, 5, 40, 9, true, strips_across(33, 3, 9), fading(200, 1)},
        {"no edges", 33, 5, 40, 9, true, strips_across(33, 3, 9), {}},
        {"a photo narrower than the frame: blocks cross its width", 64, 7, 13, 12, true, strips_across(64, 1, 12),
         fading(90, 9)},
        {"narrower and of every alpha", 64, 7, 13, 12, false, strips_across(64, 1, 12), fading(90, 9)},
        {"a photo shorter than the frame: edges end above its bottom", 48, 20, 60, 9, true, strips_across(48, 5, 9),
         fading(140, 6)},
        {"strips at the frame's first and last column only, faint alphas", 40, 9, 40, 9, true,
         {{0, 1, 3}, {39, 1, 0}}, {3, 2, 1, 0, 2, 255, 254}},
        {"a strip as wide as the frame and one past its end", 40, 9, 40, 9, false, {{0, 40, 8}, {40, 5, 2}},
         {200, 100, 50}},
        {"wide strips whose edges meet", 50, 6, 70, 10, false, strips_across(50, 12, 10), fading(250, 20)},
    };
    check_cases(cases);
}

// Strips that share photo rows, as every strip does under a photo as tall as the frame: a
// block's strips of one row whose edges meet at no column are blended in one pass, and each
// pixel must still take every strip's blend in the strips' order.
TEST(PicslicerEdges, StripsSharingPhotoRowsGiveTheBytesOfEachColumnDrawnInTurn)
{
    const edge_case cases[] = {
        {"6-pixel strips on one row, edges of 16, alpha 128", 90, 6, 90, 6, true, strips_on_rows(90, 6, {0}),
         fading(128, 16)},
        {"the same over a photo of every alpha", 90, 6, 90, 6, false, strips_on_rows(90, 6, {0}), fading(128, 16)},
        {"1-pixel strips taking turns on two rows", 70, 5, 70, 9, true, strips_on_rows(70, 1, {0, 4}),
         fading(200, 9)},
        {"rows in runs of two, three and one, every alpha", 80, 5, 80, 9, false,
         strips_on_rows(80, 2, {3, 3, 0, 0, 0, 7}), fading(240, 13)},
        {"a row near the photo's bottom among others: its edges end above the frame's", 64, 12, 64, 10, true,
         strips_on_rows(64, 3, {8, 8, 1, 8, 1}), fading(160, 7)},
        {"edges of alpha 0 between others", 48, 4, 48, 4, true, strips_on_rows(48, 2, {1}),
         {250, 0, 180, 0, 0, 90, 30}},
        {"blocks of every edge, of the edges after the strips and of none", 64, 5, 64, 5, false,
         strips_on_rows(64, 4, {2, 2, 0}), fading(220, 11), {1, 2, 0, 2}},
    };
    check_cases(cases);
}
