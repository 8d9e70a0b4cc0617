// The inline recording of a blend replay stamp: its clip against blit_rect_clip, the one rule
// that img_draw_alpha clips by, and the record it pushes against the one a single stamp records.
#include "gfx/blend_replay_record.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "tests/gfx/blend_replay_stamp_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Whether the inline clip left the rectangle blit_rect_clip left, field by field.
::testing::AssertionResult same_rect(const blit_rect &want, const blit_rect &got)
{
    if (want.x == got.x && want.y == got.y && want.w == got.w && want.h == got.h && want.sx == got.sx &&
        want.sy == got.sy)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "blit_rect_clip " << want.x << "," << want.y << " " << want.w << "x"
                                         << want.h << " from " << want.sx << "," << want.sy << "; inline " << got.x
                                         << "," << got.y << " " << got.w << "x" << got.h << " from " << got.sx
                                         << "," << got.sy;
}

// Every rectangle within a few pixels of each edge of the frame and of the picture (sources
// left of, above and beyond it), with every size up to beyond both, for a picture smaller than
// the frame and one larger: the inline clip keeps the same rectangle, or none, as
// blit_rect_clip.
TEST(BlendReplayRecord, TheInlineClipKeepsWhatBlitRectClipKeeps)
{
    struct sizes {
        int32_t pw, ph, fw, fh;
    };
    for (const sizes &z : {sizes{5, 4, 7, 6}, sizes{8, 9, 6, 5}})
        for (int32_t x = -10; x <= 10; ++x)
            for (int32_t y = -10; y <= 10; ++y)
                for (int32_t w = -2; w <= 11; ++w)
                    for (int32_t h = -2; h <= 11; ++h)
                        for (int32_t sx = -6; sx <= 10; sx += 2)
                            for (int32_t sy = -5; sy <= 10; sy += 3) {
                                if (w == -1 || h == -1) // sizes the picture's: not for the inline clip
                                    continue;
                                blit_rect want{x, y, w, h, sx, sy}, got = want;
                                const bool kept = blit_rect_clip(want, z.pw, z.ph, z.fw, z.fh);
                                ASSERT_EQ(kept, replay_clip_sized(got, z.pw, z.ph, z.fw, z.fh))
                                    << x << "," << y << " " << w << "x" << h << " from " << sx << "," << sy
                                    << " picture " << z.pw << "x" << z.ph;
                                if (kept) {
                                    ASSERT_TRUE(same_rect(want, got));
                                }
                            }
}

// Positions and sizes near the ends of the 32-bit range, whose sums would wrap in 32 bits (a
// rectangle from inside the frame as wide as the range is cut to the frame's edge, not lost).
TEST(BlendReplayRecord, FarOffRectanglesAreClippedWithoutWrapping)
{
    constexpr int32_t big = std::numeric_limits<int32_t>::max(), least = std::numeric_limits<int32_t>::min();
    const blit_rect cases[] = {{big - 2, 0, big, 4, 0, 0}, {least, 0, big, 4, 0, 0},  {-5, -5, big, big, 0, 0},
                               {0, 0, big, big, least, 0}, {3, 2, 4, 4, big, 0},      {0, 0, 4, 4, -big, -big},
                               {least, least, 1, 1, 0, 0}, {-big, 0, big, big, 2, 1}, {2, big, 3, big, 1, 1},
                               {5, 3, big, big, 0, 0},     {-3, -2, big, big, 1, 1}};
    for (const blit_rect &c : cases) {
        blit_rect want = c, got = c;
        const bool kept = blit_rect_clip(want, 8, 8, 10, 10);
        ASSERT_EQ(kept, replay_clip_sized(got, 8, 8, 10, 10)) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        if (kept) {
            EXPECT_TRUE(same_rect(want, got));
        }
    }
}

// A run of stamps recorded at once, over the frame's edges and off it, gives for each stamp
// that blit_rect_clip keeps the record of its clipped rectangle, its tile span, and their
// pixels added up; nothing for the others.
TEST(BlendReplayRecord, ARunOfStampsRecordsEachClippedRectangleItsSpanAndPixels)
{
    picture pic{};
    ASSERT_EQ(1, img_alloc_rgba(&pic, 50, 40));
    blend_replay r;
    r.width = 70;
    r.height = 45;
    r.pic = &pic;
    std::vector<blit_rect> stamps;
    for (int32_t i = 0; i < 200; ++i)
        stamps.push_back({i * 37 % 110 - 20, i * 23 % 80 - 15, 1 + i % 40, 1 + i * 7 % 33, i * 11 % 60 - 5, i * 13 % 50 - 4});
    blend_replay_stamps(r, [&](auto &&stamp) {
        for (const blit_rect &c : stamps)
            stamp(c.x, c.y, c.w, c.h, c.sx, c.sy);
    });
    size_t at = 0;
    int64_t pixels = 0;
    for (const blit_rect &stamp : stamps) {
        blit_rect c = stamp;
        if (!blit_rect_clip(c, pic.width, pic.height, r.width, r.height))
            continue;
        ASSERT_LT(at, r.ops.size());
        const blend_replay_op &op = r.ops[at];
        EXPECT_EQ(c.x, op.x0);
        EXPECT_EQ(c.y, op.y0);
        EXPECT_EQ(c.x + c.w, op.x1);
        EXPECT_EQ(c.y + c.h, op.y1);
        EXPECT_EQ(c.sx, op.sx);
        EXPECT_EQ(c.sy, op.sy);
        EXPECT_FALSE(op.fill);
        EXPECT_EQ(replay_span_of(op), r.spans[at]);
        pixels += int64_t{c.w} * c.h;
        ++at;
    }
    EXPECT_EQ(at, r.ops.size());
    EXPECT_EQ(at, r.spans.size());
    EXPECT_EQ(pixels, r.pixels);
    picture_free(&pic);
}

// Room asked for ahead takes that many more records and spans without moving either list,
// asked for on an empty list and again on one that already holds records.
TEST(BlendReplayRecord, ReservedRoomTakesTheStampsWithoutMovingTheLists)
{
    picture pic{};
    ASSERT_EQ(1, img_alloc_rgba(&pic, 16, 16));
    blend_replay r;
    r.width = 16;
    r.height = 16;
    r.pic = &pic;
    r.alpha = 128;
    for (const size_t more : {size_t{100}, size_t{50}}) {
        blend_replay_reserve(r, more);
        const blend_replay_op *ops = r.ops.data();
        const uint64_t *spans = r.spans.data();
        const size_t before = r.ops.size();
        for (size_t i = 0; i < more; ++i)
            blend_replay_stamp_reference(r, static_cast<int32_t>(i % 13), static_cast<int32_t>(i % 11), 3, 3, 0, 0);
        ASSERT_EQ(before + more, r.ops.size());
        ASSERT_EQ(r.ops.size(), r.spans.size());
        EXPECT_EQ(ops, r.ops.data()) << "after " << before << " records";
        EXPECT_EQ(spans, r.spans.data()) << "after " << before << " records";
    }
    picture_free(&pic);
}

} // namespace
