// Shaded strips drawn through tables of their blends composed, against each edge column,
// strip row and edge row drawn in turn with img_draw_alpha; and the settings turned away,
// which must leave the frame as it is.
#include "sources/picslicer/picslicer_compose.h"
#include "sources/picslicer/picslicer_work.h"

#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "tests/sources/picslicer/picslicer_photo.h"
#include "tests/sources/picslicer/picslicer_widths.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class photo_alpha { opaque, one, every }; // 255 everywhere, 200 everywhere, of every value

struct compose_case {
    const char *what;
    int32_t w, h;   // the frame
    int32_t pw, ph; // the photo
    photo_alpha alpha;
    int32_t photo_alfa, v9, column_edges, row_edges;
    std::vector<picslicer_column> columns;
    std::vector<picslicer_row> rows;
    bool drawn; // whether the tables take it
    // Whether the columns and rows near the frame's sides give too many sequences, so that
    // they are drawn strip by strip around the tables (only with the AVX-512 lanes).
    bool borders = false;
    // Whether the last blends over each row (or, vertical only, column) end its bytes within
    // bands that no blend moves, so that it is drawn as the frame's bytes clamped to them in
    // any lanes.
    bool banded = false;
};

uint32_t photo_pixel(int32_t x, int32_t y, photo_alpha alpha)
{
    const auto v = static_cast<uint32_t>(x * 97 + y * 61);
    const uint32_t a = alpha == photo_alpha::opaque ? 255u : alpha == photo_alpha::one ? 200u : (v * 37 + 200) & 255;
    return a << 24 | ((v * 13) & 255) << 16 | ((v * 29 + 7) & 255) << 8 | ((v * 71 + 3) & 255);
}

picslicer_state state_of(const compose_case &c)
{
    picslicer_state st{};
    st.shade = 1;
    st.photo_alfa = c.photo_alfa;
    st.v9 = c.v9;
    return st;
}

// The strips one by one as the render lays them out: the vertical strips' edge columns, then
// each drawn horizontal strip's rows (photo row = frame row) and its edge rows.
void draw_each(const compose_case &c, const picture &photo, uint32_t *frame)
{
    const picslicer_state st = state_of(c);
    for (const picslicer_column &s : c.columns)
        for (int32_t j = 0; j < c.column_edges; ++j) {
            const uint8_t a = picslicer_edge_alpha(st, j);
            for (const int32_t x : {s.x - j, s.x + s.size + j})
                if (x >= 0 && x < c.w)
                    img_draw_alpha(frame, x, 0, 1, c.h, &photo, x % c.pw, s.sy, 1, 0, a);
        }
    for (const picslicer_row &s : c.rows) {
        if (!s.drawn)
            continue;
        img_draw_alpha(frame, 0, s.y, c.w, s.size, &photo, s.sx, s.y, 1, 0, static_cast<uint8_t>(c.photo_alfa));
        for (int32_t j = 0; j < c.row_edges; ++j) {
            const uint8_t a = picslicer_edge_alpha(st, j);
            if (s.y - j >= 0)
                img_draw_alpha(frame, 0, s.y - j, c.w, 1, &photo, s.sx, s.y - j, 1, 0, a);
            if (s.y + s.size + j < c.h)
                img_draw_alpha(frame, 0, s.y + s.size + j, c.w, 1, &photo, s.sx, s.y + s.size + j, 1, 0, a);
        }
    }
}

std::vector<picslicer_column> columns_across(int32_t w, int32_t size, int32_t sy)
{
    std::vector<picslicer_column> out;
    for (int32_t x = 0; x < w; x += size)
        out.push_back({x, size, sy});
    return out;
}

// Rows of the given size down the frame, every skip-th drawn (0: all).
std::vector<picslicer_row> rows_down(int32_t h, int32_t size, int32_t sx, int32_t skip = 0)
{
    std::vector<picslicer_row> out;
    for (int32_t y = 0, k = 0; y < h; y += size, ++k)
        out.push_back({y, size, sx, skip == 0 || k % skip == 0});
    return out;
}

const compose_case cases[] = {
    {"1-pixel strips both ways, edges of 4, alpha 128", 256, 128, 256, 128, photo_alpha::opaque, 128, 4, 4, 4,
     columns_across(256, 1, 0), rows_down(128, 1, 0), true},
    {"the same over a photo of alpha 200 everywhere", 256, 128, 256, 128, photo_alpha::one, 128, 4, 4, 4,
     columns_across(256, 1, 0), rows_down(128, 1, 0), true},
    {"vertical only, 2-pixel strips at photo row 9 of a narrower photo, alpha 100000 (160)", 256, 128, 100, 140,
     photo_alpha::opaque, 100000, 7, 7, 0, columns_across(256, 2, 9), {}, true},
    {"horizontal only, every second row drawn, from photo column 7 of a wider photo, alpha 60", 256, 128, 270, 128,
     photo_alpha::opaque, 60, 5, 0, 5, {}, rows_down(128, 1, 7, 2), true},
    {"alpha 511 (255): first edges and the strips copy the photo", 256, 128, 256, 128, photo_alpha::opaque, 511, 6, 6,
     6, columns_across(256, 1, 0), rows_down(128, 2, 0), true},
    {"alpha 2: no blend changes a byte", 256, 128, 256, 128, photo_alpha::opaque, 2, 3, 3, 3,
     columns_across(256, 1, 0), rows_down(128, 1, 0), true},
    {"a photo of every alpha is turned away", 256, 128, 256, 128, photo_alpha::every, 128, 4, 4, 4,
     columns_across(256, 1, 0), rows_down(128, 1, 0), false},
    {"strips at two photo rows are turned away", 256, 128, 256, 140, photo_alpha::opaque, 128, 4, 4, 0,
     {{0, 100, 0}, {100, 156, 3}}, {}, false},
    {"1-pixel strips on a small frame: the tables cost more than the blends", 40, 8, 40, 8, photo_alpha::opaque, 128,
     16, 16, 8, columns_across(40, 1, 0), rows_down(8, 1, 0), false},
    {"1-pixel strips both ways, edges of 48: 97 sequences each way", 320, 160, 320, 160, photo_alpha::opaque, 128,
     48, 48, 48, columns_across(320, 1, 0), rows_down(160, 1, 0), true, true, true},
    {"2-pixel strips, every third row drawn, edges of 40 over a photo of alpha 200", 320, 160, 320, 160,
     photo_alpha::one, 100, 40, 40, 40, columns_across(320, 2, 0), rows_down(160, 2, 0, 3), true, true},
    {"vertical only, edges of 100 at photo row 5 of a taller photo", 512, 64, 512, 70, photo_alpha::opaque, 90, 100,
     100, 0, columns_across(512, 1, 5), {}, true, true, true},
    {"horizontal only, edges of 100 from photo column 3 of a wider photo", 64, 320, 70, 320, photo_alpha::opaque, 90,
     100, 0, 100, {}, rows_down(320, 1, 3), true, true, true},
    {"1-pixel strips both ways, edges of 128 at alpha 128", 320, 160, 320, 160, photo_alpha::opaque, 128, 128, 128,
     128, columns_across(320, 1, 0), rows_down(160, 1, 0), true, true, true},
    {"the same over a photo of alpha 200 everywhere", 320, 160, 320, 160, photo_alpha::one, 128, 128, 128, 128,
     columns_across(320, 1, 0), rows_down(160, 1, 0), true, true, true},
    {"vertical only, edges of 128 at photo row 5 of a taller photo", 320, 64, 320, 70, photo_alpha::opaque, 128, 128,
     128, 0, columns_across(320, 1, 5), {}, true, true, true},
    {"horizontal only, edges of 128 from photo column 3 of a wider photo", 64, 320, 70, 320, photo_alpha::opaque, 128,
     128, 0, 128, {}, rows_down(320, 1, 3), true, true, true},
    {"horizontal only, 3-pixel strips, edges of 300: each row's whole sequence", 64, 300, 64, 300,
     photo_alpha::opaque, 160, 300, 0, 300, {}, rows_down(300, 3, 0), true, true, true},
    // Edges as wide as the frame: a few source bytes of most rows are left unkept by every run,
    // and take their exact ends through their columns' runs walked back.
    {"1-pixel strips both ways, edges as wide as the frame at alpha 128", 320, 160, 320, 160, photo_alpha::opaque, 128,
     320, 320, 320, columns_across(320, 1, 0), rows_down(160, 1, 0), true, true, true},
    {"horizontal only, 1-pixel strips, edges as tall as the frame at alpha 128", 64, 200, 70, 200,
     photo_alpha::opaque, 128, 200, 0, 200, {}, rows_down(200, 1, 3), true, true, true},
    // With the vertical strips alone a column's run is the pixel's whole run: its unkept bytes
    // take their exact ends through that run walked back. 312 columns: 16 lanes at a time, and
    // the 8 at the right side alone.
    {"vertical only, 1-pixel strips, edges as wide as the frame at alpha 128", 312, 32, 320, 40,
     photo_alpha::opaque, 128, 312, 312, 0, columns_across(312, 1, 5), {}, true, true, true},
    // At alpha 48 the edges' faint blends leave bytes of the rows unkept up to four levels
    // apart, in more pairs than 256 and than the rows: drawn through the fixes (with the AVX-512
    // lanes), their bytes gathered sixteen pixels at a time; in narrower lanes it is turned
    // away, as the layouts that take their borders strip by strip are.
    {"1-pixel strips both ways, edges as wide as the frame at alpha 48", 128, 300, 128, 300, photo_alpha::opaque, 48,
     300, 128, 300, columns_across(128, 1, 0), rows_down(300, 1, 0), true, true, false},
    // At alpha 8 every blend is of row 3 or less, and leaves bytes far apart as they are.
    {"1-pixel strips both ways, edges of 128 at alpha 8", 320, 160, 320, 160, photo_alpha::opaque, 8, 128, 128, 128,
     columns_across(320, 1, 0), rows_down(160, 1, 0), true, true, false},
};

// Each case drawn through the tables from a mottled frame, twice (the second time through the
// tables kept), against the strips drawn one by one.
void expect_each_case_drawn(picslicer_width lanes)
{
    const std::string note = std::string(" (") + picslicer_width_name(lanes) + ")";
    for (const compose_case &c : cases) {
        const bool drawn = c.drawn && (lanes == picslicer_width::avx512 || !c.borders || c.banded);
        picslicer_work_release();
        kernel_fixture f(c.w, c.h);
        picture photo{};
        ASSERT_TRUE(photo_from(photo, c.pw, c.ph, [&c](int32_t x, int32_t y) { return photo_pixel(x, y, c.alpha); }));
        f.fill_random(f.frame, 3);
        if (drawn)
            draw_each(c, photo, f.frame);
        const std::vector<uint32_t> expected = f.snapshot(f.frame);
        const picslicer_state st = state_of(c);
        for (const char *pass : {"", " (tables kept)"}) {
            f.fill_random(f.frame, 3);
            EXPECT_EQ(picslicer_draw_composed(lanes, st, f.frame, c.w, c.h, photo, true, c.columns, c.rows,
                                              c.column_edges, c.row_edges),
                      drawn)
                << c.what << pass << note;
            EXPECT_EQ(f.snapshot(f.frame), expected) << c.what << pass << note;
        }
        picture_free(&photo);
    }
}

// Layouts drawn in turn without letting go of what is kept: each as its own strips give it,
// not with the bands or fixes found for the one before.
TEST(PicslicerCompose, ALayoutThatChangedIsNotDrawnWithTheBandsOfTheLast)
{
    picslicer_work_release();
    const auto layout = [](int32_t skip, int32_t photo_alfa, int32_t row_size) {
        return compose_case{"", 64, 200, 70, 200, photo_alpha::opaque, photo_alfa, 200, 0, 200, {},
                            rows_down(200, row_size, 3, skip), true, true, true};
    };
    const compose_case layouts[] = {layout(0, 128, 1), layout(0, 120, 1), layout(2, 120, 1), layout(0, 120, 2),
                                    layout(0, 128, 1)};
    for (const compose_case &c : layouts) {
        kernel_fixture f(c.w, c.h);
        picture photo{};
        ASSERT_TRUE(photo_from(photo, c.pw, c.ph, [&c](int32_t x, int32_t y) { return photo_pixel(x, y, c.alpha); }));
        f.fill_random(f.frame, 3);
        draw_each(c, photo, f.frame);
        const std::vector<uint32_t> expected = f.snapshot(f.frame);
        f.fill_random(f.frame, 3);
        ASSERT_TRUE(picslicer_draw_composed(picslicer_widths_here().back(), state_of(c), f.frame, c.w, c.h, photo, true,
                                            c.columns, c.rows, c.column_edges, c.row_edges));
        EXPECT_EQ(f.snapshot(f.frame), expected)
            << "skip " << c.rows[1].drawn << ", alpha " << c.photo_alfa << ", rows of " << c.rows[0].size;
        picture_free(&photo);
    }
    picslicer_work_release();
}

TEST(PicslicerCompose, GivesTheBytesOfEachStripDrawnInTurn)
{
    expect_each_case_drawn(picslicer_widths_here().back());
}

TEST(PicslicerCompose, GivesTheBytesOfEachStripDrawnInTurnInNarrowerLanes)
{
    const std::vector<picslicer_width> widths = picslicer_widths_here();
    for (size_t i = 0; i + 1 < widths.size(); ++i)
        expect_each_case_drawn(widths[i]);
}

} // namespace
