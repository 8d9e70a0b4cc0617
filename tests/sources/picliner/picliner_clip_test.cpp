// picliner's inline clip: the rectangle and the answer that blit_rect_clip gives, for every
// place, size and source start around a small photo and frame, and for far-off values.
#include "sources/picliner/picliner_clip.h"

#include "gfx/blit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

// The photo and the frame differ in both sizes, so that a size taken from the wrong one shows.
constexpr int32_t pw = 5, ph = 4, fw = 7, fh = 3;

// Whether both clips give the same answer and leave the same rectangle.
::testing::AssertionResult clips_alike(const blit_rect &r, int32_t p_w = pw, int32_t p_h = ph, int32_t f_w = fw,
                                       int32_t f_h = fh)
{
    blit_rect expected = r, got = r;
    const bool expected_kept = blit_rect_clip(expected, p_w, p_h, f_w, f_h);
    const bool got_kept = picliner_clip(got, p_w, p_h, f_w, f_h);
    if (expected_kept == got_kept && expected.x == got.x && expected.y == got.y && expected.w == got.w &&
        expected.h == got.h && expected.sx == got.sx && expected.sy == got.sy)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect " << r.x << ',' << r.y << ' ' << r.w << 'x' << r.h << " from " << r.sx
                                         << ',' << r.sy << ": kept " << expected_kept << " as " << expected.x << ','
                                         << expected.y << ' ' << expected.w << 'x' << expected.h << " from "
                                         << expected.sx << ',' << expected.sy << ", inline kept " << got_kept << " as "
                                         << got.x << ',' << got.y << ' ' << got.w << 'x' << got.h << " from " << got.sx
                                         << ',' << got.sy;
}

// One axis's place, size and source start: before, on and past both edges, sizes of -1 (the
// photo's), 0 and wider than the frame.
struct axis_case {
    int32_t at, size, source;
};

std::vector<axis_case> axis_cases()
{
    std::vector<axis_case> cases;
    for (int32_t at = -8; at <= 8; ++at)
        for (int32_t size : {-1, 0, 1, 2, 3, 9})
            for (int32_t source = -7; source <= 7; ++source)
                cases.push_back({at, size, source});
    return cases;
}

TEST(PiclinerClip, EveryRectangleAroundThePhotoAndFrameClipsAsTheBlitsDo)
{
    const std::vector<axis_case> cases = axis_cases();
    int failures = 0;
    for (const axis_case &c : cases)
        for (const axis_case &r : cases) {
            const blit_rect rect{c.at, r.at, c.size, r.size, c.source, r.source};
            const ::testing::AssertionResult alike = clips_alike(rect);
            EXPECT_TRUE(alike);
            if (!alike && ++failures == 5)
                return;
        }
}

TEST(PiclinerClip, FarOffPlacesAndSizesDoNotWrap)
{
    const blit_rect far[] = {
        {INT32_MAX, 0, 1, 1, 0, 0},
        {0, INT32_MAX, 1, 1, 0, 0},
        {INT32_MIN, 0, INT32_MAX, 1, 0, 0},
        {-10, -10, INT32_MAX, INT32_MAX, 0, 0},
        {0, 0, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
        {2, 1, INT32_MAX, INT32_MAX, -INT32_MAX, 3},
        {3, 0, 4, 2, INT32_MAX, 1},
        {1, 0, INT32_MAX, 2, 1, INT32_MAX},
        {INT32_MIN, INT32_MIN, -1, -1, INT32_MAX, INT32_MAX},
    };
    for (const blit_rect &r : far) {
        EXPECT_TRUE(clips_alike(r));
        EXPECT_TRUE(clips_alike(r, 40000, 30000, 1280, 720));
    }
}

// Every field from edge and far-off values at once, so that the cuts meet in every order.
TEST(PiclinerClip, EveryFieldFromEdgeValuesClipsAsTheBlitsDo)
{
    const int32_t values[] = {INT32_MIN, -7, -1, 0, 1, 4, 6, INT32_MAX};
    for (const int32_t x : values)
        for (const int32_t y : values)
            for (const int32_t w : values)
                for (const int32_t h : values)
                    for (const int32_t sx : values)
                        for (const int32_t sy : values)
                            ASSERT_TRUE(clips_alike({x, y, w, h, sx, sy}));
}

// A column line of a tall frame over a short photo: its drift reads past the photo's last row,
// so it is cut there (most of the column lines of a set of 100000 lines).
TEST(PiclinerClip, ColumnLinesOverAShortPhotoAreCutAtItsLastRow)
{
    for (int32_t sy : {0, 1, 299, 300, 719})
        for (int32_t x : {0, 639, 1279}) {
            blit_rect r{x, 0, 1, 720, (x * 3) % 1000, sy};
            EXPECT_TRUE(clips_alike(r, 1000, 600, 1280, 720));
            ASSERT_TRUE(picliner_clip(r, 1000, 600, 1280, 720) == (sy < 600));
            if (sy < 600) {
                EXPECT_EQ(r.h, 600 - sy);
            }
        }
}

} // namespace
