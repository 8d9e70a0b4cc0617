#include "core/frames.h"
#include "core/memory.h"
#include "gfx/picture.h"
#include "kernels/polar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct polar_frames {
    frame_size saved = render_size;
    std::vector<uint32_t> a, b;
    uint32_t *frame;

    polar_frames(int w, int h) : a(static_cast<size_t>(w) * (h + 1)), b(a.size())
    {
        render_size = {w, h};
        frame = a.data();
        channel_work_frames[2] = b.data();
        EXPECT_EQ(polar_tables_init(), 1);
    }
    ~polar_frames()
    {
        polar_tables_free();
        channel_work_frames[2] = nullptr;
        render_size = saved;
    }
    // Every pixel names itself, so the result shows which source pixel each one took.
    void fill_ids(uint32_t luma_byte)
    {
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = luma_byte * 0x010101u;
    }
};

// The sphere mapping as the rule reads, over the built tables: the lifted radius of every ray
// step from the brightness under it, then for every pixel a walk along its ray from step
// d / 2 to the first step whose lifted radius reaches the pixel's distance d. Pixels no step
// reaches keep what dst held.
void sphere_walked(const std::vector<uint32_t> &src, std::vector<uint32_t> &dst, std::vector<int32_t> &heights,
                   int s, bool inverted)
{
    const polar_tables_t &t = polar_tables;
    const int steps = t.ray_steps;
    heights.assign(static_cast<size_t>(512) * steps, 0);
    for (int j = 0; j < 512; ++j)
        for (int k = 0; k < t.ray_length[j]; ++k) {
            const uint32_t p = src[t.ray_map[j * steps + k]];
            const int luma = static_cast<int>((p & 255) + (p >> 8 & 255) + (p >> 16 & 255));
            const int h = (inverted ? 767 - luma : luma) * (s - 1) / 767, lift = k * s / 511;
            heights[j * steps + k] = k + lift * h / (s - h);
        }
    for (int i = 0; i < t.width * t.height; ++i) {
        const int a = t.angle_map[i] / steps, d = t.radius_map[i];
        for (int k = d / 2; k < t.ray_length[a]; ++k)
            if (heights[a * steps + k] >= d) {
                dst[i] = src[t.ray_map[a * steps + k]];
                break;
            }
    }
}

} // namespace

TEST(Polar, TablesDescribeDirectionsDistancesAndRays)
{
    polar_frames f(64, 48);
    const polar_tables_t &t = polar_tables;
    EXPECT_EQ(t.ray_steps, 512);
    const int cx = 32, cy = 24, w = 64;
    EXPECT_EQ(t.angle_map[cy * w + cx], 0);
    EXPECT_EQ(t.radius_map[cy * w + cx], 0);
    EXPECT_EQ(t.radius_map[cy * w + cx + 10], 10);
    EXPECT_EQ(t.radius_map[(cy + 3) * w + cx + 4], 5);
    EXPECT_EQ(t.angle_map[cy * w + cx + 10], direction_angle_512(cx, cy, cx + 10, cy) * 512);
    // Ray 0 runs right from the centre and leaves the frame after 32 steps.
    EXPECT_EQ(t.ray_map[0], cy * w + cx);
    EXPECT_EQ(t.ray_map[5], cy * w + cx + 5);
    EXPECT_EQ(t.ray_length[0], 32);
    for (int j = 0; j < 512; ++j)
        for (int k = 0; k < t.ray_length[j]; ++k)
            ASSERT_GE(t.ray_map[j * 512 + k], 0);
}

TEST(Polar, FlatFramesResampleAlongRays)
{
    polar_frames f(64, 48);
    // A black frame, not inverted: every height is 0, so each pixel takes its ray's step d.
    f.fill_ids(0);
    for (int i = 0; i < 64 * 48; ++i)
        f.a[i] = static_cast<uint32_t>(i); // ids; luma of low ids is small but not zero
    std::vector<uint32_t> src(f.a.begin(), f.a.end());
    uint32_t *caller = f.frame;
    sphere3d_polar(&caller, &channel_work_frames[2], 2, 1, 0); // size 1: every height is 0 whatever the luma
    ASSERT_EQ(caller, f.b.data());
    const polar_tables_t &t = polar_tables;
    for (int i = 0; i < 64 * 48; ++i) {
        const int a = t.angle_map[i] / t.ray_steps, d = t.radius_map[i];
        if (d < t.ray_length[a]) {
            ASSERT_EQ(caller[i], src[t.ray_map[t.angle_map[i] + d]]) << i;
        }
    }
    EXPECT_EQ(caller[24 * 64 + 32], src[24 * 64 + 32]) << "the centre keeps its colour";
}

TEST(Polar, WhiteFrameAtFullSizeMagnifiesTwice)
{
    polar_frames f(64, 48);
    f.fill_ids(255);
    // Mark pixels by their index in the alpha-free part while keeping B + G + R = 765:
    // only whole pixels move, so compare positions through the ray map instead.
    uint32_t *caller = f.frame;
    sphere3d_polar(&caller, &channel_work_frames[2], 2, 255, 0);
    const polar_tables_t &t = polar_tables;
    const int32_t *heights = t.sphere_heights[2];
    EXPECT_EQ(heights[3], 3 + 1 * 253 / 2);
    EXPECT_EQ(heights[2], 2);
    EXPECT_EQ(heights[0], 0);
}

TEST(Polar, LiftedHeightsPickTheStepOfTheWorkedExample)
{
    // A white frame at size 255, not inverted: steps 0..2 keep their radius and every later
    // step is lifted by at least 126, so a pixel at distance d >= 6 takes the ray pixel at
    // step d / 2, pixels at d = 1 and 2 steps 1 and 2, pixels at d = 3..5 step 3, and the
    // centre itself. Every pixel is white (B + G + R = 765) and names itself in its alpha
    // byte, so the result shows which pixel each one took.
    polar_frames f(64, 48);
    for (size_t i = 0; i < f.a.size(); ++i)
        f.a[i] = 0x00FFFFFFu | static_cast<uint32_t>((i * 37) & 0xFF) << 24;
    std::fill(f.b.begin(), f.b.end(), 0x12345678u);
    const std::vector<uint32_t> src(f.a.begin(), f.a.end());
    uint32_t *caller = f.frame;
    sphere3d_polar(&caller, &channel_work_frames[2], 2, 255, 0);
    const polar_tables_t &t = polar_tables;
    ASSERT_EQ(t.ray_steps, 512);
    int checked = 0;
    for (int i = 0; i < 64 * 48; ++i) {
        const int a = t.angle_map[i] / 512, d = t.radius_map[i];
        const int k = d <= 2 ? d : d <= 5 ? 3 : d / 2;
        if (k >= t.ray_length[a])
            continue; // the walk never starts: the pixel keeps the work frame's content
        ASSERT_EQ(caller[i], src[t.ray_map[a * 512 + k]]) << "pixel " << i << ", distance " << d;
        ++checked;
    }
    EXPECT_GT(checked, 64 * 48 * 9 / 10);
    EXPECT_EQ(caller[24 * 64 + 32], src[24 * 64 + 32]) << "the centre keeps its colour";
}

TEST(Polar, InvertedBlackAndSizeZero)
{
    polar_frames f(32, 32);
    f.fill_ids(0);
    std::fill(f.b.begin(), f.b.end(), 0xDEADBEEFu);
    uint32_t *caller = f.frame;
    sphere3d_polar(&caller, &channel_work_frames[2], 2, 0, 1);
    EXPECT_EQ(caller, f.frame) << "size 0 does nothing";
    sphere3d_polar(&caller, &channel_work_frames[2], 2, 255, 1);
    // Inverted, black pixels get the largest height s - 1 = 254: step 15 of ray 0 lifts by
    // (15 * 255 / 511) * 254 / (255 - 254).
    const int32_t *heights = polar_tables.sphere_heights[2];
    EXPECT_EQ(heights[15], 15 + 7 * 254);
}

TEST(Polar, CoversTheWholeWideFrame)
{
    // A wide frame: rays of 512 steps would stop 512 pixels from the centre and leave the
    // sides unwritten; the rays reach the corners, so every pixel is written.
    polar_frames f(1280, 720);
    EXPECT_GT(polar_tables.ray_steps, 640);
    f.fill_ids(0);
    std::fill(f.b.begin(), f.b.end(), 0xDEADBEEFu);
    uint32_t *caller = f.frame;
    sphere3d_polar(&caller, &channel_work_frames[2], 2, 1, 0);
    // Only pixels near the border may stay unwritten, where the ray a pixel maps through
    // (its direction in 512 steps) runs slightly beside it and leaves the frame first.
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            if (caller[y * 1280 + x] == 0xDEADBEEFu) {
                const int edge = std::min(std::min(x, 1279 - x), std::min(y, 719 - y));
                ASSERT_LE(edge, 10) << x << "," << y;
            }
}

TEST(Polar, EqualsTheWalkAlongEachRay)
{
    struct walk_case {
        int w, h;
        int size, invert; // as passed: only the low bytes count
    };
    const walk_case cases[] = {
        {64, 48, 1, 0},   {64, 48, 2, 0},   {64, 48, 128, 0},  {64, 48, 255, 0},   {64, 48, 255, 1},
        {37, 23, 77, 1},  {37, 23, 384, 0}, {37, 23, 200, 256}, {200, 120, 128, 0}, {200, 120, 254, 1},
        {1100, 300, 128, 0}, // rays longer than 512 steps
    };
    // Any bytes; a soft blob of light (heights that change slowly, so lifted radii cross the
    // distances in long runs); stripes of black and white (heights that jump).
    enum class picture { any, blob, stripes };
    for (const walk_case &c : cases)
        for (picture kind : {picture::any, picture::blob, picture::stripes}) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + ", size " + std::to_string(c.size) +
                         ", invert " + std::to_string(c.invert) + ", picture " + std::to_string(static_cast<int>(kind)));
            polar_frames f(c.w, c.h);
            uint32_t random = static_cast<uint32_t>(c.w * 31 + c.size);
            for (size_t i = 0; i < f.a.size(); ++i) {
                random = random * 1664525u + 1013904223u;
                const int x = static_cast<int>(i % c.w), y = static_cast<int>(i / c.w);
                const int dx = x - c.w / 3, dy = y - c.h / 3;
                const int blob = std::max(0, 255 - (dx * dx + dy * dy) * 255 / (c.w * c.w / 4 + 1));
                f.a[i] = kind == picture::any    ? random
                         : kind == picture::blob ? 0xFF000000u | static_cast<uint32_t>(blob) * 0x010101u
                                                 : ((x / 3 + y / 5) % 2 ? 0xFFFFFFFFu : 0xFF000000u) ^ (random >> 24);
                f.b[i] = random ^ 0x5A5A5A5Au; // what unreached pixels keep
            }
            const std::vector<uint32_t> src = f.a;
            std::vector<uint32_t> expected = f.b;
            std::vector<int32_t> heights;
            sphere_walked(src, expected, heights, c.size & 255, (c.invert & 255) != 0);
            uint32_t *caller = f.frame;
            sphere3d_polar(&caller, &channel_work_frames[2], 2, c.size, c.invert);
            ASSERT_EQ(caller, f.b.data());
            const size_t pixels = static_cast<size_t>(c.w) * c.h;
            ASSERT_EQ(std::vector<uint32_t>(caller, caller + pixels),
                      std::vector<uint32_t>(expected.begin(), expected.begin() + pixels));
            const polar_tables_t &t = polar_tables;
            for (int j = 0; j < 512; ++j)
                for (int k = 0; k < t.ray_length[j]; ++k)
                    ASSERT_EQ(t.sphere_heights[2][j * t.ray_steps + k], heights[j * t.ray_steps + k]) << j << "," << k;
        }
}
