#include "gfx/disc.h"
#include "gfx/grey_plane.h"
#include "gfx/line.h"
#include "gfx/vector_lanes.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// A grey frame of random greys (byte 3 zero) and, drawn beside it, a copy made its plane.
struct grey_pair {
    test_frame frame;
    std::vector<uint32_t> copy;
    uint8_t *plane;

    grey_pair(int32_t w, int32_t h, uint32_t seed) : frame(w, h), copy(static_cast<size_t>(w) * h)
    {
        std::mt19937 rng(seed);
        for (int64_t i = 0; i < int64_t{w} * h; ++i)
            frame.px[static_cast<size_t>(i)] = (rng() & 0xFF) * 0x010101u;
        std::copy(frame.px.begin(), frame.px.begin() + static_cast<std::ptrdiff_t>(copy.size()), copy.begin());
        plane = grey_plane_in_frame(copy.data());
    }
    // The copy made a frame again from its plane.
    std::vector<uint32_t> frame_of_plane()
    {
        grey_frame_of_plane(copy.data());
        return copy;
    }
    std::vector<uint32_t> frame_pixels() const
    {
        return {frame.px.begin(), frame.px.begin() + static_cast<std::ptrdiff_t>(copy.size())};
    }
};

struct segment {
    const char *name;
    int32_t x0, y0, x1, y1;
};

// Lines for a 97 x 61 frame: long ones take the positions in blocks, short ones and the ends
// of long ones one by one.
const segment segments[] = {
    {"row", 3, 10, 90, 10},
    {"shallow, within eight rows per sixteen columns", 2, 5, 95, 40},
    {"shallow, falling", 90, 3, 1, 50},
    {"x-major, nearly diagonal", 0, 0, 80, 59},
    {"y-major, nearly upright", 40, 0, 52, 60},
    {"y-major, leaning left", 70, 2, 20, 59},
    {"diagonal", 5, 5, 60, 60},
    {"column", 7, 0, 7, 60},
    {"along the last column, each pair's next bytes in the next row", 96, 0, 96, 60},
    {"short", 10, 10, 14, 12},
    {"single point", 30, 30, 30, 30},
    {"into the last column and row", 50, 20, 96, 60},
    {"from far outside", -500, -300, 400, 200},
    {"whole int range", INT_MIN, 7, INT_MAX, 9},
    {"wholly outside", -20, 3, -2, 50},
};

TEST(GreyPlane, LinesMixEveryByteAsOnTheFrame)
{
    // Each line over its own random greys, in each grey and alpha, with and without its first
    // position, by the vector bodies of each width and by the plain loop.
    for (auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
        vector_lanes::set_widest_lanes(lanes);
        uint32_t seed = 1;
        for (const segment &s : segments)
            for (uint8_t grey : {uint8_t{255}, uint8_t{0}, uint8_t{140}})
                for (uint8_t alpha : {uint8_t{255}, uint8_t{64}, uint8_t{0}})
                    for (uint8_t skip : {uint8_t{0}, uint8_t{1}}) {
                        grey_pair g(97, 61, seed++);
                        const uint8_t rgb[3] = {grey, grey, grey};
                        line_aa(g.frame.data(), s.x0, s.y0, s.x1, s.y1, rgb, alpha, skip);
                        grey_line_aa(g.plane, s.x0, s.y0, s.x1, s.y1, grey, alpha, skip);
                        ASSERT_EQ(g.frame_of_plane(), g.frame_pixels())
                            << s.name << " grey " << int(grey) << " alpha " << int(alpha) << " skip " << int(skip);
                    }
    }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

TEST(GreyPlane, RangesOfAWalkMixTheirPositionsOnly)
{
    // A line drawn as pieces of its walk, the later pieces first, some cut by bounds beyond the
    // walk's ends, gives the whole line's bytes: each piece draws its own positions, every one
    // of them once, by the vector bodies of each width and by the plain loop.
    for (auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
        vector_lanes::set_widest_lanes(lanes);
        uint32_t seed = 900;
        for (const segment &s : segments)
            for (int32_t cut : {1, 7, 33, 45}) {
                grey_pair g(97, 61, seed++); // sets the render size the walk is cut to
                grey_line_walk walk{};
                if (!grey_line_walk_of(s.x0, s.y0, s.x1, s.y1, walk))
                    continue;
                const int32_t d = walk.d;
                const uint8_t white[3] = {255, 255, 255};
                line_aa(g.frame.data(), s.x0, s.y0, s.x1, s.y1, white, 100, 0);
                grey_line_aa_positions(g.plane, walk, cut + 1, d + 40, 255, 100);
                grey_line_aa_positions(g.plane, walk, cut, cut - 1, 255, 100); // empty
                grey_line_aa_positions(g.plane, walk, -5, std::min(cut, d), 255, 100);
                ASSERT_EQ(g.frame_of_plane(), g.frame_pixels()) << s.name << " cut " << cut;
            }
    }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

TEST(GreyPlane, XMajorLinesOfEverySlopeMixEveryByteAsOnTheFrame)
{
    // The wide x-major body takes a line's blocks through a number of rows fixed for the whole
    // line by its slope: every slope from a row to a diagonal, rising and falling, from two
    // columns, so that every count of rows is taken, by blocks of 32 and of 16 columns.
    for (auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2}) {
        vector_lanes::set_widest_lanes(lanes);
        uint32_t seed = 3000;
        for (int32_t dy = 0; dy <= 60; ++dy)
            for (int32_t x0 : {0, 3}) {
                grey_pair g(97, 61, seed++);
                const uint8_t white[3] = {255, 255, 255};
                const int32_t x1 = x0 + 93;
                line_aa(g.frame.data(), x0, 0, x1, dy, white, 150, 0);
                grey_line_aa(g.plane, x0, 0, x1, dy, 255, 150, 0);
                line_aa(g.frame.data(), x0, 60, x1, 60 - dy, white, 30, 0);
                grey_line_aa(g.plane, x0, 60, x1, 60 - dy, 255, 30, 0);
                ASSERT_EQ(g.frame_of_plane(), g.frame_pixels()) << "dy " << dy << " from column " << x0;
            }
    }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

TEST(GreyPlane, DottedLinesMixEveryByteAsOnTheFrame)
{
    // Every n-th position from the first or the second, and no position at all for n 0.
    uint32_t seed = 500;
    for (const segment &s : segments)
        for (int32_t n : {1, 2, 3, 0})
            for (uint8_t alpha : {uint8_t{255}, uint8_t{90}})
                for (uint8_t skip : {uint8_t{0}, uint8_t{1}}) {
                    grey_pair g(97, 61, seed++);
                    const uint8_t white[3] = {255, 255, 255};
                    line_aa_dotted(g.frame.data(), s.x0, s.y0, s.x1, s.y1, n, white, alpha, skip);
                    grey_line_aa_dotted(g.plane, s.x0, s.y0, s.x1, s.y1, n, 255, alpha, skip);
                    ASSERT_EQ(g.frame_of_plane(), g.frame_pixels())
                        << s.name << " n " << n << " alpha " << int(alpha) << " skip " << int(skip);
                }
}

TEST(GreyPlane, ManyCrossingLinesKeepTheirOrder)
{
    // Lines that cross one another blend their shared pixels in the order they are drawn, by
    // the vector bodies of each width.
    for (auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2}) {
        vector_lanes::set_widest_lanes(lanes);
        grey_pair g(97, 61, 7);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int32_t> x(-60, 156), y(-40, 100), alpha(0, 255);
        const uint8_t white[3] = {255, 255, 255};
        for (int i = 0; i < 400; ++i) {
            const int32_t x0 = x(rng), y0 = y(rng), x1 = x(rng), y1 = y(rng);
            const auto a = static_cast<uint8_t>(alpha(rng));
            line_aa(g.frame.data(), x0, y0, x1, y1, white, a, 0);
            grey_line_aa(g.plane, x0, y0, x1, y1, 255, a, 0);
        }
        EXPECT_EQ(g.frame_of_plane(), g.frame_pixels());
    }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

TEST(GreyPlane, CirclesMixEveryByteAsOnTheFrame)
{
    struct circle_case {
        const char *name;
        int32_t cx, cy, r;
    } cases[] = {
        {"inside", 40, 30, 12}, {"radius 0", 10, 10, 0},     {"negative radius", 10, 10, -3},
        {"reaching the first and last rows", 40, 30, 30}, {"one row past the last", 40, 31, 30},
        {"reaching the first and last columns", 48, 30, 48}, {"one column past the last", 49, 30, 48},
        {"over the left and top", 3, 2, 20}, {"over every edge", 48, 30, 70}, {"around the frame", 48, 30, 200},
        {"wholly outside", -50, 30, 20},
    };
    uint32_t seed = 100;
    for (const auto &c : cases)
        for (uint8_t grey : {uint8_t{255}, uint8_t{0}})
            for (int32_t alpha : {255, 77, 0, 300}) {
                grey_pair g(97, 61, seed++);
                // Also on a plane that ends with its last pixel, so that a byte written past it
                // shows, and whose bytes between rows are marked, so that one written there shows.
                const int64_t pitch = grey_plane_pitch(97);
                std::vector<uint8_t> bare(g.plane, g.plane + 60 * pitch + 97);
                for (int64_t i = 0; i < static_cast<int64_t>(bare.size()); ++i)
                    if (i % pitch >= 97)
                        bare[static_cast<size_t>(i)] = 0xA5;
                const std::vector<uint8_t> bare_before = bare;
                const uint8_t rgb[3] = {grey, grey, grey};
                draw_circle(g.frame.data(), c.cx, c.cy, c.r, rgb, alpha);
                grey_circle(g.plane, c.cx, c.cy, c.r, grey, alpha);
                grey_circle(bare.data(), c.cx, c.cy, c.r, grey, alpha);
                ASSERT_EQ(g.frame_of_plane(), g.frame_pixels()) << c.name << " grey " << int(grey) << " alpha " << alpha;
                for (int64_t i = 0; i < static_cast<int64_t>(bare.size()); ++i) {
                    const int64_t y = i / pitch, x = i % pitch;
                    const uint32_t expect = x < 97 ? g.frame.px[static_cast<size_t>(y * 97 + x)] & 0xFF
                                                   : bare_before[static_cast<size_t>(i)];
                    ASSERT_EQ(bare[static_cast<size_t>(i)], expect) << c.name << " column " << x << " row " << y;
                }
            }
}

TEST(GreyPlane, PitchIsAnOddNumberOfCacheLinesWithinFourWidths)
{
    // Rows of whole 64-byte lines, an odd number of them, never shorter than the width; rows
    // of the width itself where that would take more than the frame's four bytes a pixel.
    const struct {
        int32_t w;
        int64_t pitch;
    } cases[] = {{1, 1}, {15, 15}, {16, 64}, {64, 64}, {65, 192}, {97, 192}, {128, 192}, {129, 192}, {192, 192},
                 {193, 320}, {1280, 1344}, {1344, 1344}, {1920, 1984}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(grey_plane_pitch(c.w), c.pitch) << "width " << c.w;
}

TEST(GreyPlane, FrameTurnsIntoItsPlaneAndBack)
{
    // In the frame's own memory, by the vector body and the plain loop, for rows that end
    // inside and at the end of a vector's eight pixels, and rows of the width itself and
    // rows of more bytes.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {8, 3}, {15, 2}, {21, 4}, {64, 3}, {97, 5}, {1280, 3}};
    for (auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::sse2})
        for (auto [w, h] : sizes) {
            vector_lanes::set_widest_lanes(lanes);
            test_frame f(w, h);
            auto blue = [](int64_t x, int64_t y) { return static_cast<uint8_t>(3 * x + 7 * y); };
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x)
                    f.px[static_cast<size_t>(y * w + x)] = 0xAB000000u + 0x10200u + blue(x, y);
            const int64_t pitch = grey_plane_pitch(w);
            const uint8_t *plane = grey_plane_in_frame(f.data());
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x)
                    ASSERT_EQ(plane[y * pitch + x], blue(x, y)) << w << "x" << h << " byte " << x << "," << y;
            grey_frame_of_plane(f.data());
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x)
                    ASSERT_EQ(f.px[static_cast<size_t>(y * w + x)], blue(x, y) * 0x010101u)
                        << w << "x" << h << " pixel " << x << "," << y;
        }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

} // namespace
