#include "gfx/line.h"
#include "gfx/line_channel.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "tests/support/bgra.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/line_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using xy = std::pair<int32_t, int32_t>;
using xy_list = std::vector<xy>;

const uint8_t white[3] = {255, 255, 255};
const uint8_t some_colour[3] = {200, 100, 50}; // R, G, B


struct clip_case {
    const char *name;
    int32_t x0, y0, x1, y1;
    int result;
    int32_t ex0, ey0, ex1, ey1;
};

TEST(LineClip, CutsSegmentsToTheFrameEdges)
{
    test_frame fr(64, 48);
    const clip_case cases[] = {
        {"inside stays", 3, 4, 60, 40, 0, 3, 4, 60, 40},
        {"corner to corner stays", 0, 0, 63, 47, 0, 0, 0, 63, 47},
        {"one past each side", -1, 0, 64, 0, 0, 0, 0, 63, 0},
        {"below the bottom", 5, 3, 5, 100, 0, 5, 3, 5, 47},
        {"wholly left", -9, 2, -1, 30, -1, -9, 2, -1, 30},
        {"wholly below", 0, 48, 63, 90, -1, 0, 48, 63, 90},
        {"past the top-left corner", -10, 5, 5, -10, 0, 0, 0, 0, 0},
        {"right edge then top", 84, -10, 44, 30, 0, 63, 0, 44, 30},
        {"whole int range", INT_MIN, 7, INT_MAX, 7, 0, 0, 7, 63, 7},
        {"steep through both rows", 10, -48, 20, 96, 0, 13, 0, 16, 47},
    };
    for (const auto &c : cases) {
        int32_t x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        EXPECT_EQ(line_clip(&x0, &y0, &x1, &y1), c.result) << c.name;
        EXPECT_EQ(x0, c.ex0) << c.name;
        EXPECT_EQ(y0, c.ey0) << c.name;
        EXPECT_EQ(x1, c.ex1) << c.name;
        EXPECT_EQ(y1, c.ey1) << c.name;
    }
}

TEST(LineClip, ClippedPointsAlwaysLieInTheFrame)
{
    test_frame fr(37, 23);
    for (int32_t a = -60; a <= 100; a += 7)
        for (int32_t b = -50; b <= 80; b += 9) {
            int32_t x0 = a, y0 = b, x1 = 100 - a, y1 = 30 - b / 2;
            if (line_clip(&x0, &y0, &x1, &y1) != 0)
                continue;
            for (int32_t v : {x0, x1})
                ASSERT_TRUE(v >= 0 && v < 37) << a << "," << b;
            for (int32_t v : {y0, y1})
                ASSERT_TRUE(v >= 0 && v < 23) << a << "," << b;
        }
}

TEST(LineSolid, WalksTheMajorAxisWithTruncatedSteps)
{
    struct walk_case {
        const char *name;
        int32_t x0, y0, x1, y1;
        xy_list pixels; // in memory order
    } cases[] = {
        {"x-major", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"x-major reversed", 4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"y-major step truncates short of the end", 0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"diagonal is y-major", 3, 3, 1, 1, {{1, 1}, {2, 2}, {3, 3}}},
        {"single point", 5, 6, 5, 6, {{5, 6}}},
        {"clipped at the right", 6, 1, 12, 1, {{6, 1}, {7, 1}}},
    };
    for (const auto &c : cases) {
        test_frame fr(8, 8, 0xFFFFFFFFu);
        line_solid(fr.data(), c.x0, c.y0, c.x1, c.y1, some_colour);
        EXPECT_EQ(fr.changed(0xFFFFFFFFu), c.pixels) << c.name;
        for (auto [x, y] : c.pixels)
            EXPECT_EQ(fr.at(x, y), 0x00C86432u) << c.name; // A byte becomes 0
    }
}

TEST(LineDotted, DrawsEveryNthPosition)
{
    auto columns = [](test_frame &fr, int32_t y) {
        std::vector<int32_t> xs;
        for (auto [x, yy] : fr.changed(0))
            if (yy == y)
                xs.push_back(x);
        return xs;
    };
    {
        test_frame fr(16, 8);
        line_solid_dotted(fr.data(), 1, 2, 8, 2, 3, white);
        EXPECT_EQ(columns(fr, 2), (std::vector<int32_t>{1, 4, 7}));
    }
    {
        test_frame fr(16, 8, 0x00808080u);
        line_aa_dotted(fr.data(), 0, 3, 10, 3, 2, white, 255, 0);
        std::vector<int32_t> xs;
        for (auto [x, y] : fr.changed(0x00808080u))
            if (y == 3)
                xs.push_back(x);
        EXPECT_EQ(xs, (std::vector<int32_t>{0, 2, 4, 6, 8, 10}));
    }
    {
        test_frame fr(16, 8, 0x00808080u);
        line_aa_dotted(fr.data(), 10, 3, 0, 3, 2, white, 255, 1);
        std::vector<int32_t> xs;
        for (auto [x, y] : fr.changed(0x00808080u))
            if (y == 3)
                xs.push_back(x);
        EXPECT_EQ(xs, (std::vector<int32_t>{1, 3, 5, 7, 9}));
    }
    {
        // A spacing below 1 draws nothing (and returns).
        test_frame fr(16, 8);
        line_solid_dotted(fr.data(), 1, 2, 8, 2, 0, white);
        line_aa_dotted(fr.data(), 1, 2, 8, 2, -3, white, 255, 0);
        EXPECT_TRUE(fr.changed(0).empty());
    }
}

TEST(LineAa, SinglePointBlendsItsPair)
{
    test_frame fr(8, 8, bgra(30, 20, 10, 0x77));
    line_aa(fr.data(), 3, 3, 3, 3, some_colour, 255, 0);
    // A single point is y-major: the pair is (3, 3) and (4, 3). Opaque colour bytes come out
    // one short; the second pixel keeps 0xFFFF/0x10000 of itself and so loses one step.
    EXPECT_EQ(fr.at(3, 3), bgra(49, 99, 199, 0x77));
    EXPECT_EQ(fr.at(4, 3), bgra(29, 19, 9, 0x77));
    EXPECT_EQ(fr.changed(bgra(30, 20, 10, 0x77)), (xy_list{{3, 3}, {4, 3}}));

    test_frame skipped(8, 8, 5);
    line_aa(skipped.data(), 3, 3, 3, 3, some_colour, 255, 1);
    EXPECT_TRUE(skipped.changed(5).empty());
}

TEST(LineAa, SplitsCoverageBetweenThePair)
{
    test_frame fr(8, 8);
    line_aa(fr.data(), 0, 0, 2, 1, white, 255, 0);
    // Position 1 lies half way between rows 0 and 1.
    EXPECT_EQ(fr.at(1, 0), bgra(127, 127, 127, 0));
    EXPECT_EQ(fr.at(1, 1), bgra(127, 127, 127, 0));
    EXPECT_EQ(fr.at(0, 0), bgra(254, 254, 254, 0));
    EXPECT_EQ(fr.at(0, 1), 0u);
    EXPECT_EQ(fr.at(2, 1), bgra(254, 254, 254, 0));

    // Alpha 0 adds no colour but each touched byte drops by about one.
    test_frame faint(8, 8, bgra(100, 100, 100, 9));
    line_aa(faint.data(), 1, 1, 5, 1, white, 0, 0);
    EXPECT_EQ(faint.at(3, 1), bgra(99, 99, 99, 9));
    EXPECT_EQ(faint.at(3, 2), bgra(99, 99, 99, 9));
}

TEST(LineAa, KeepsPairsInsideAtTheLastRowAndColumn)
{
    // The second pixel of a pair at weight 0 still loses one step, so it shows as changed.
    const uint32_t bg = 0x00101010u;
    test_frame fr(8, 6, bg);
    line_aa(fr.data(), 2, 5, 4, 5, white, 255, 0);
    EXPECT_EQ(fr.changed(bg), (xy_list{{2, 4}, {3, 4}, {4, 4}, {2, 5}, {3, 5}, {4, 5}}));

    test_frame col(8, 6, bg);
    line_aa(col.data(), 7, 1, 7, 2, white, 255, 0);
    EXPECT_EQ(col.changed(bg), (xy_list{{6, 1}, {7, 1}, {6, 2}, {7, 2}}));
}

TEST(LineAa, SkipFirstSkipsTheSmallerMajorEnd)
{
    test_frame fr(16, 16);
    line_aa(fr.data(), 10, 10, 2, 10, white, 255, 1);
    std::set<int32_t> xs;
    for (auto [x, y] : fr.changed(0))
        xs.insert(x);
    EXPECT_EQ(xs, (std::set<int32_t>{3, 4, 5, 6, 7, 8, 9, 10}));
}

// Runs body once with each vector body the lines may take (eight positions at a time with
// AVX2, one at a time without), the widest allowed again afterwards.
template <typename Body>
void with_each_lane_width(Body body)
{
    // The widest last, so that it stays set for the tests after.
    for (auto most : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2, vector_lanes::lanes::avx512}) {
        vector_lanes::set_widest_lanes(most);
        body();
    }
}

// The segments drawn as a batch and each in turn by line_aa with skip_first 0, over the same
// pixels, at each alpha and under each lane width: the bytes must agree.
void expect_batch_draws_each_line(int32_t w, int32_t h, const std::vector<line_segment> &segments,
                                  std::initializer_list<uint8_t> alphas)
{
    with_each_lane_width([&] {
        for (uint8_t alpha : alphas) {
            test_frame drawn(w, h), expected(w, h);
            for (size_t i = 0; i < drawn.px.size(); ++i)
                drawn.px[i] = expected.px[i] = static_cast<uint32_t>(i * 2654435761u);
            line_aa_batch(drawn.data(), segments, some_colour, alpha);
            for (const line_segment &s : segments)
                line_aa(expected.data(), s.x0, s.y0, s.x1, s.y1, some_colour, alpha, 0);
            ASSERT_EQ(drawn.px, expected.px) << "avx2 " << vector_lanes::avx2_lanes() << " avx512 "
                                             << vector_lanes::avx512_lanes() << " alpha " << int{alpha};
        }
    });
}

// The segments drawn each in turn by line_aa with skip_first 0 and as a batch, over pixels whose
// four bytes all differ, at each alpha and under each lane width: both must give the bytes of
// the rule.
void expect_lines_and_batch_give_the_rule(int32_t w, int32_t h, const std::vector<line_segment> &segments,
                                          std::initializer_list<uint8_t> alphas)
{
    with_each_lane_width([&] {
        for (uint8_t alpha : alphas) {
            test_frame one_by_one(w, h), batch(w, h), expected(w, h);
            for (size_t i = 0; i < expected.px.size(); ++i)
                one_by_one.px[i] = batch.px[i] = expected.px[i] = static_cast<uint32_t>(i * 2654435761u);
            line_aa_batch(batch.data(), segments, some_colour, alpha);
            for (const line_segment &s : segments) {
                line_aa(one_by_one.data(), s.x0, s.y0, s.x1, s.y1, some_colour, alpha, 0);
                reference_line_aa(expected, s.x0, s.y0, s.x1, s.y1, some_colour, alpha, 0);
            }
            const auto lanes = [] {
                return "avx2 " + std::to_string(vector_lanes::avx2_lanes()) + " avx512 " +
                       std::to_string(vector_lanes::avx512_lanes());
            };
            ASSERT_EQ(one_by_one.px, expected.px) << lanes() << " alpha " << int{alpha};
            ASSERT_EQ(batch.px, expected.px) << lanes() << " alpha " << int{alpha};
        }
    });
}

TEST(LineAa, DrawsWhatTheRuleGivesForShortAndLongLines)
{
    with_each_lane_width([] {
        // Pieces of curves (single points, one or two pixels long) and long lines of every
        // direction, at random alphas over random pixels, up to the last column and row that keep
        // a pair inside.
        std::mt19937 rng(104);
        constexpr int32_t w = 160, h = 100;
        std::vector<uint32_t> background(static_cast<size_t>(w) * (h + 1));
        for (uint32_t &p : background)
            p = static_cast<uint32_t>(rng());
        test_frame drawn(w, h), expected(w, h);
        for (int i = 0; i < 2000; ++i) {
            const int32_t reach = i % 3 == 0 ? 150 : 3;
            auto coordinate = [&](int32_t centre, int32_t last) {
                const int32_t v = centre + static_cast<int32_t>(rng() % (2 * reach + 1)) - reach;
                return std::clamp(v, 0, last);
            };
            const int32_t x0 = static_cast<int32_t>(rng() % (w - 1)), y0 = static_cast<int32_t>(rng() % (h - 1));
            const int32_t x1 = coordinate(x0, w - 2), y1 = coordinate(y0, h - 2);
            const uint8_t rgb[3] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
            const auto alpha = static_cast<uint8_t>(rng());
            const auto skip_first = static_cast<uint8_t>(rng() % 2);
            drawn.px = expected.px = background;
            line_aa(drawn.data(), x0, y0, x1, y1, rgb, alpha, skip_first);
            reference_line_aa(expected, x0, y0, x1, y1, rgb, alpha, skip_first);
            ASSERT_EQ(drawn.px, expected.px) << x0 << "," << y0 << " " << x1 << "," << y1 << " alpha " << int{alpha}
                                             << " skip " << int{skip_first};
        }
    });
}

// Rows of min_length to 21 pixels over a random background, at the frame's left and right
// ends, on its first row, a middle one and its last that keeps a pair inside, each with a
// random colour: check(rng, drawn, expected, x0, x1, y, rgb) draws one into the frames, which
// hold the background, and compares them.
template <typename Check>
void each_row_line(uint32_t seed, int32_t min_length, Check check)
{
    std::mt19937 rng(seed);
    constexpr int32_t w = 40, h = 12;
    std::vector<uint32_t> background(static_cast<size_t>(w) * (h + 1));
    for (uint32_t &p : background)
        p = static_cast<uint32_t>(rng());
    test_frame drawn(w, h), expected(w, h);
    for (int32_t length = min_length; length <= 21; ++length)
        for (int32_t y : {0, 5, h - 2})
            for (int32_t x0 : {0, 9, w - 1 - length}) {
                const uint8_t rgb[3] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                        static_cast<uint8_t>(rng())};
                drawn.px = expected.px = background;
                check(rng, drawn, expected, x0, x0 + length - 1, y, rgb);
            }
}

TEST(LineAa, RowsOfEveryLengthBlendEachPairAlike)
{
    // Rows are blended eight pixels at a time (with AVX2), then four, then one by one: rows
    // of 1 to 21 pixels, either way round, with and without their first pixel.
    each_row_line(17, 1, [](std::mt19937 &rng, test_frame &drawn, test_frame &expected, int32_t x0, int32_t x1,
                            int32_t y, const uint8_t *rgb) {
        const auto alpha = static_cast<uint8_t>((x1 - x0 + 1) % 3 == 0 ? 255 : rng());
        const auto skip_first = static_cast<uint8_t>(rng() % 2);
        const bool backwards = rng() % 2 == 1;
        line_aa(drawn.data(), backwards ? x1 : x0, y, backwards ? x0 : x1, y, rgb, alpha, skip_first);
        reference_line_aa(expected, backwards ? x1 : x0, y, backwards ? x0 : x1, y, rgb, alpha, skip_first);
        ASSERT_EQ(drawn.px, expected.px) << x0 << ".." << x1 << " on row " << y << " alpha " << int{alpha}
                                         << " skip " << int{skip_first};
    });
}

TEST(LineAaRow, DrawsWhatTheRuleGivesForRowsOfEveryLengthUpToTheFrameEdges)
{
    // The row entry skips the walk's set-up: rows of 2 to 21 pixels (eight at a time, four at
    // a time and the rest pair by pair) at alphas from 0 to 255.
    each_row_line(29, 2, [](std::mt19937 &rng, test_frame &drawn, test_frame &expected, int32_t x0, int32_t x1,
                            int32_t y, const uint8_t *rgb) {
        const int32_t length = x1 - x0 + 1;
        const auto alpha = static_cast<uint8_t>(length == 2 ? 0 : length % 3 == 0 ? 255 : rng());
        line_aa_row(drawn.data(), x0, x1, y, rgb, alpha);
        reference_line_aa(expected, x0, y, x1, y, rgb, alpha, 0);
        ASSERT_EQ(drawn.px, expected.px) << x0 << ".." << x1 << " on row " << y << " alpha " << int{alpha};
    });
}

TEST(LineAaBatch, GivesTheBytesOfItsLinesDrawnOneByOne)
{
    // Many lines over one frame, each blending pixels that earlier ones blended: rows,
    // columns, diagonals and slopes either way, lines crossing the bands of 64 rows (the
    // frame's last band is short), rows on a band's last and first rows, single points, lines
    // on the last row and column that keep a pair inside, lines partly and wholly off the
    // frame. Drawn as a batch they must give the bytes of line_aa with skip_first 0 called on
    // each in turn.
    constexpr int32_t w = 150, h = 90;
    std::mt19937 rng(1042);
    auto coordinate = [&](int32_t size) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(2 * size)) - size / 2; };
    std::vector<line_segment> segments = {
        {3, 31, 140, 31},  {3, 32, 3, 89},   {0, 0, 89, 89},    {149, 0, 60, 89},  {10, 88, 148, 88},
        {148, 2, 148, 80}, {5, 5, 5, 5},     {-40, 45, 200, 46}, {20, -30, 40, 130}, {-5, -5, -1, -50},
        {0, 63, 149, 64},  {149, 64, 0, 33}, {7, 95, 120, 20},  {30, 31, 31, 32},  {70, 40, 71, 40},
        {3, 63, 140, 63},  {2, 64, 120, 64}, {62, 63, 63, 64},
    };
    for (int i = 0; i < 400; ++i)
        segments.push_back({coordinate(w), coordinate(h), coordinate(w), coordinate(h)});
    expect_batch_draws_each_line(w, h, segments, {255, 90});
}

TEST(LineAaBatch, UprightLinesCrossingEveryBandGiveTheBytesOfTheLinesDrawnOneByOne)
{
    // Enough lines along y that every band (the last one short) is drawn turned on its side:
    // upright ones, slopes of under one column in fifteen rows either way (sixteen positions in
    // at most two columns), steeper ones up to 45 degrees, lines crossing the frame from above
    // to below, ones starting or ending inside a band, single points, lines in the first column
    // and in the last (pulled in to keep the pair inside), and lines drawn over one another.
    // They must give the bytes of line_aa with skip_first 0 called on each in turn, under each
    // lane width.
    constexpr int32_t w = 150, h = 90;
    std::mt19937 rng(2077);
    std::vector<line_segment> segments = {
        {0, -20, 0, 120},   {149, -20, 149, 120}, {148, 0, 140, 89}, {0, 89, 12, 0},   {40, 40, 40, 40},
        {70, 10, 70, 11},      {5, 5, 50, 50},    {100, 0, 12, 88}, {80, 31, 81, 64},
    };
    const test_frame sized_for_the_cut(w, h);
    for (int i = 0; i < 400; ++i) {
        const int32_t x0 = static_cast<int32_t>(rng() % w), length = i % 5 == 0 ? 1 + static_cast<int32_t>(rng() % 40) : 200;
        const int32_t y0 = i % 5 == 0 ? static_cast<int32_t>(rng() % h) : -40 - static_cast<int32_t>(rng() % 20);
        // Columns moved over the line's length: none, under one in fifteen rows, or up to one a row.
        const int32_t slopes[] = {0, 3, -7, 11, -13, 20, -25, 35, -60, 100, -150, 199};
        const int32_t shift = slopes[rng() % std::size(slopes)] * length / 200;
        line_segment s{x0, y0, x0 + shift, y0 + length};
        // Kept only when still along y once cut to the frame and pulled in from its last row
        // and column, so that no line along x keeps a band from being turned.
        line_segment cut = s;
        if (line_clip(&cut.x0, &cut.y0, &cut.x1, &cut.y1) != 0)
            continue;
        const int32_t dx = std::min(cut.x1, w - 2) - std::min(cut.x0, w - 2), dy = std::min(cut.y1, h - 2) - std::min(cut.y0, h - 2);
        if (std::abs(dx) > std::abs(dy))
            continue;
        segments.push_back(s);
        if (i % 50 == 0)
            segments.push_back(segments.back()); // the same line twice
    }
    expect_batch_draws_each_line(w, h, segments, {255, 77});
}

TEST(LineAaBatch, DrawsAlikeAfterItsWorkTablesAreLetGo)
{
    // A batch of upright lines that turns its bands, runs of equal lines and an A B A B pair,
    // then another frame's batch after line_release_work let the tables go (the turned copy
    // among them, which only grows between calls), then the first batch again: each must give
    // the bytes of its lines drawn one by one.
    std::vector<line_segment> upright;
    for (int32_t x = 0; x < 70; ++x)
        upright.push_back({x, -3, x + x % 3, 55});
    for (int i = 0; i < 20; ++i)
        upright.push_back({-30, 10, 100, 40});
    for (int i = 0; i < 2; ++i) {
        upright.push_back({3, 2, 60, 45});
        upright.push_back({60, 2, 3, 45});
    }
    const std::vector<line_segment> across = {{0, 5, 90, 9}, {2, 30, 88, 1}, {10, 0, 12, 40}};
    expect_batch_draws_each_line(72, 50, upright, {255});
    line_release_work();
    expect_batch_draws_each_line(95, 41, across, {200});
    line_release_work();
    expect_batch_draws_each_line(72, 50, upright, {128});
}

TEST(LineAaBatch, UprightSlopesReachingManyColumnsInSixteenRowsGiveTheBytesOfTheLinesDrawnOneByOne)
{
    // A turned band takes sixteen positions of an upright line at a time; these lines move from
    // one column in fifteen rows up to just under one a row, either way, so that sixteen
    // positions reach from two to seventeen columns. Each starts above the frame (its first
    // positions in the band's first rows) or on a row within a group of sixteen, and most end
    // within a group, so the first and last groups are short; the steepest run off the frame's
    // foot. They cross one another and upright lines in every column, which keep the band
    // turned. They must give the bytes of line_aa with skip_first 0 called on each in turn,
    // under each lane width.
    constexpr int32_t w = 96, h = 60;
    std::vector<line_segment> segments;
    for (int32_t x = 0; x < w; ++x) {
        segments.push_back({x, -5, x, h + 5});
        segments.push_back({x, h + 5, x, -5});
    }
    struct slope_case {
        int32_t columns, rows; // columns moved over the line's rows
    };
    const slope_case slopes[] = {{3, 45}, {4, 45}, {7, 45}, {12, 45}, {23, 45}, {30, 45}, {38, 45}, {44, 45}, {69, 70}};
    const int32_t first_rows[] = {-10, 0, 3, 7, 13};
    int32_t turn = 0;
    for (const slope_case &c : slopes)
        for (int32_t y0 : first_rows)
            for (int32_t way : {1, -1}) {
                const int32_t x0 = way > 0 ? (turn * 7) % (w - 1 - c.columns) : w - 2 - (turn * 11) % (w - 1 - c.columns);
                segments.push_back({x0, y0, x0 + way * c.columns, y0 + c.rows});
                ++turn;
            }
    expect_batch_draws_each_line(w, h, segments, {255, 90});
}

TEST(LineAaBatch, TurnedBatchesOverFramesOfEachSizeInTurnGiveTheBytesOfTheLinesDrawnOneByOne)
{
    // The turned copy of a band is kept from one batch to the next, grown when a band needs more
    // pixels: batches over a small frame, a larger one whose last band is short, the small one
    // again and a much wider one, each with three upright lines a column crossing it so that
    // every band is turned. Each must give the bytes of line_aa with skip_first 0 called on each
    // line in turn, under each lane width.
    struct frame_case {
        int32_t w, h;
    };
    const frame_case frames[] = {{24, 40}, {64, 140}, {24, 40}, {300, 130}};
    for (const frame_case &f : frames) {
        SCOPED_TRACE("frame " + std::to_string(f.w) + " x " + std::to_string(f.h));
        std::mt19937 rng(static_cast<uint32_t>(f.w * 1000 + f.h));
        std::vector<line_segment> segments;
        for (int32_t i = 0; i < 3 * f.w; ++i) {
            const int32_t x0 = static_cast<int32_t>(rng() % f.w), shift = static_cast<int32_t>(rng() % 9) - 4;
            segments.push_back({x0, -10, x0 + shift, f.h + 10});
        }
        expect_batch_draws_each_line(f.w, f.h, segments, {255});
    }
}

TEST(LineAaBatch, UprightLinesOverAFrameTallerThanTheirBandsGiveTheBytesOfTheLinesDrawnOneByOne)
{
    // A batch whose lines along y cover the frame many times over, with a few along x, is drawn
    // in bands taller than those of other batches: a frame of 300 rows has two full bands and a
    // short last one. Upright lines crossing the frame, slopes either way, short ones starting
    // or ending on the rows where two bands meet (127, 128, 255, 256), single points there, and
    // a few lines along x among them: rows on those rows and a slope across the frame. They
    // must give the bytes of line_aa with skip_first 0 called on each in turn, under each lane
    // width.
    constexpr int32_t w = 96, h = 300;
    std::mt19937 rng(1281);
    const std::vector<line_segment> across = {
        {0, 127, 94, 127}, {3, 128, 90, 128}, {10, 255, 80, 256}, {0, 0, 94, 60}, {90, 298, 2, 250},
    };
    const int32_t edges[] = {127, 128, 255, 256};
    std::vector<line_segment> segments;
    for (int i = 0; i < 300; ++i) {
        const int32_t x0 = static_cast<int32_t>(rng() % w);
        if (i % 4 == 0) { // a short line or a point on a band's edge row
            const int32_t y0 = edges[rng() % std::size(edges)], length = static_cast<int32_t>(rng() % 30);
            const int32_t up = i % 8 == 0 ? -length : length;
            segments.push_back({x0, y0, x0 + static_cast<int32_t>(rng() % 5) - 2, y0 + up});
        } else {
            // Columns moved over the line's 340 rows: none, a few, or up to one a row either way.
            const int32_t slopes[] = {0, 5, -9, 22, -40, 120, -200, 330};
            segments.push_back({x0, -20, x0 + slopes[rng() % std::size(slopes)], h + 20});
        }
        if (i % 60 == 0)
            segments.push_back(across[static_cast<size_t>(i / 60) % across.size()]);
    }
    expect_batch_draws_each_line(w, h, segments, {255, 77});
}

TEST(LineAaBatch, LinesAlongXAmongUprightOnesGiveTheBytesOfTheLinesDrawnOneByOne)
{
    // Bands crossed by many upright lines and a few along x, each drawn over the others: lines
    // along x crossing the frame either way, rows, ones on a band's first and last rows (their
    // pairs reach into the band next to it) and on the frame's last row that keeps a pair
    // inside, ones starting or ending inside a band, one from far beyond two corners that the
    // cut pulls onto the frame's diagonal, and one drawn twice. They must give the bytes of
    // line_aa with skip_first 0 called on each in turn, under each lane width.
    constexpr int32_t w = 150, h = 90;
    std::mt19937 rng(3011);
    const std::vector<line_segment> across = {
        {0, 0, 148, 88},   {148, 5, 0, 80},   {-30, 63, 200, 63}, {0, 64, 149, 64},         {3, 63, 140, 64},
        {10, 88, 148, 88}, {20, 40, 130, 50}, {140, 70, 30, 60},  {5, 30, 40, 33},          {60, 10, 149, 0},
        {0, 95, 149, 95},  {7, 62, 90, 33},   {33, 1, 33 + 17, 2}, {-5000, -20000, 5000, 20000},
    };
    std::vector<line_segment> segments;
    for (int i = 0; i < 300; ++i) {
        // Columns moved over the line's 130 rows: up to one a row either way.
        const int32_t x0 = static_cast<int32_t>(rng() % w);
        const int32_t shift = static_cast<int32_t>(rng() % 231) - 115;
        segments.push_back({x0, -20, x0 + shift, h + 20});
        if (i % 20 == 0)
            segments.push_back(across[static_cast<size_t>(i / 20) % across.size()]);
    }
    segments.push_back(across[0]);
    segments.push_back(across[0]);
    expect_batch_draws_each_line(w, h, segments, {255, 77});
}

TEST(LineAaBatch, RowsCutByTheBandsGiveTheBytesOfTheRule)
{
    // Lines along a row of 2 to 40 pixels (sixteen, eight and four at a time and the rest one by
    // one), and rows across the frame, on the last row of a band of 64 rows (the pixels below
    // lie in the next band, so each band blends one row of the pair), on the first row of the
    // next and away from the edge, at several alphas, over pixels whose four bytes all differ.
    // Drawn as a batch they must give the bytes of the rule, one line after another, under each
    // lane width.
    constexpr int32_t w = 200, h = 100;
    std::vector<line_segment> segments;
    for (int32_t length = 2; length <= 40; ++length)
        for (int32_t y : {63, 64, 10}) {
            const int32_t x0 = (length * 7 + y) % (w - 1 - length);
            segments.push_back({x0, y, x0 + length - 1, y});
        }
    segments.push_back({0, 63, w - 2, 63});
    segments.push_back({w - 2, 63, 1, 63});
    segments.push_back({0, h - 2, w - 2, h - 2});
    with_each_lane_width([&] {
        for (uint8_t alpha : {255, 90, 0}) {
            test_frame drawn(w, h), expected(w, h);
            for (size_t i = 0; i < drawn.px.size(); ++i)
                drawn.px[i] = expected.px[i] = static_cast<uint32_t>(i * 2654435761u);
            line_aa_batch(drawn.data(), segments, some_colour, alpha);
            for (const line_segment &s : segments)
                reference_line_aa(expected, s.x0, s.y0, s.x1, s.y1, some_colour, alpha, 0);
            ASSERT_EQ(drawn.px, expected.px) << "avx2 " << vector_lanes::avx2_lanes() << " avx512 "
                                             << vector_lanes::avx512_lanes() << " alpha " << int{alpha};
        }
    });
}

TEST(LineAaBatch, GentleSlopesAlongXGiveTheBytesOfTheRule)
{
    // Lines along x that move a row in 32 to 300 columns, either way, of 20 to 197 columns:
    // sixteen positions at a time on one row, the sixteens that a row change cuts and the rest
    // eight and one at a time, on rows away from the edge of two bands of 64 rows and across
    // it, at several alphas over pixels whose four bytes all differ. Drawn one by one and as a
    // batch they must give the bytes of the rule, under each lane width.
    constexpr int32_t w = 200, h = 100;
    std::mt19937 rng(5081);
    std::vector<line_segment> segments;
    for (int i = 0; i < 120; ++i) {
        const int32_t length = 20 + static_cast<int32_t>(rng() % 178);
        const int32_t x0 = static_cast<int32_t>(rng() % static_cast<uint32_t>(w - 1 - length));
        const int32_t rows = 1 + length / (32 + static_cast<int32_t>(rng() % 269));
        const int32_t y0 = i % 3 == 0 ? 64 - static_cast<int32_t>(rng() % 4) : 5 + static_cast<int32_t>(rng() % 80);
        const int32_t y1 = i % 2 == 0 ? y0 + rows : y0 - rows;
        segments.push_back({x0, y0, x0 + length - 1, y1});
    }
    expect_lines_and_batch_give_the_rule(w, h, segments, {255, 90});
}

TEST(LineAaBatch, SlopesOfSixteenColumnsARowAndRunsOnABandsEdgeRowGiveTheBytesOfTheRule)
{
    // Lines along x that move a row in 16 to 40 columns, either way (sixteen positions reaching
    // two rows, the last ones fewer than sixteen), and lines that stay 1 to 40 columns on the
    // last row of a band of 64 rows, which is the row above the next band, so that each band
    // blends one pixel of those pairs, at several alphas over pixels whose four
    // bytes all differ. Drawn one by one and as a batch they must give the bytes of the rule,
    // under each lane width.
    constexpr int32_t w = 200, h = 100;
    std::mt19937 rng(7211);
    std::vector<line_segment> segments;
    for (int i = 0; i < 80; ++i) {
        const int32_t length = 17 + static_cast<int32_t>(rng() % 181);
        const int32_t x0 = static_cast<int32_t>(rng() % static_cast<uint32_t>(w - length));
        const int32_t rows = length / (16 + static_cast<int32_t>(rng() % 25));
        const int32_t y0 = i % 2 == 0 ? 62 - static_cast<int32_t>(rng() % 6) : 5 + static_cast<int32_t>(rng() % 80);
        const int32_t y1 = i % 4 < 2 ? y0 + rows : y0 - rows;
        segments.push_back({x0, y0, x0 + length - 1, std::clamp(y1, 0, h - 2)});
    }
    for (int32_t run = 1; run <= 40; ++run) {
        // Some run positions on row 62, as many on row 63 and the last one or two on row 64,
        // down and up the frame.
        segments.push_back({run, 62, run + 2 * run, 64});
        segments.push_back({w - 2 - 3 * run, 64, w - 2 - run, 62});
    }
    expect_lines_and_batch_give_the_rule(w, h, segments, {255, 90, 0});
}

TEST(LineAaBatch, SlantedSlopesAlongXGiveTheBytesOfTheRule)
{
    // Lines along x that move a row every 2 to 16 columns, either way, down and up the frame
    // (sixteen positions reaching three to nine rows, the last ones fewer than sixteen), some
    // across the edge of two bands of 64 rows, and a fan of lines from one corner to points all
    // over the frame, each drawn twice in a row with another between, so that one line's blends
    // fall on pixels that the lines before it took. At several alphas over pixels whose four
    // bytes all differ, drawn one by one and as a batch they must give the bytes of the rule,
    // under each lane width.
    constexpr int32_t w = 200, h = 130;
    struct slant_case {
        int32_t columns_a_row; // columns per row moved, about
        int32_t length;
    };
    const slant_case cases[] = {{2, 40}, {3, 17}, {3, 60}, {4, 33}, {5, 100}, {7, 47}, {9, 150}, {15, 31}, {16, 190}};
    std::mt19937 rng(2323);
    std::vector<line_segment> segments;
    for (const slant_case &c : cases)
        for (int i = 0; i < 6; ++i) {
            const int32_t rows = c.length / c.columns_a_row + static_cast<int32_t>(rng() % 2);
            const int32_t x0 = static_cast<int32_t>(rng() % static_cast<uint32_t>(w - c.length));
            const int32_t y0 = i % 3 == 0 ? 64 - rows / 2 : static_cast<int32_t>(rng() % static_cast<uint32_t>(h - 1 - rows));
            const bool down = i % 2 == 0;
            segments.push_back({x0, down ? y0 : y0 + rows, x0 + c.length - 1, down ? y0 + rows : y0});
        }
    for (int32_t x = 20; x <= w - 2; x += 23)
        for (int32_t y = 4; y < x && y <= h - 2; y += 17) {
            segments.push_back({x, y, 0, 0});
            segments.push_back({0, 0, x, y + 1});
            segments.push_back({0, 0, x, y});
        }
    expect_lines_and_batch_give_the_rule(w, h, segments, {255, 90, 0});
    // The same slopes as pairs drawn A B A B (A the second time reversed), B some rows off A
    // at its far end, so that most pixels of each take its blend twice in a row; lengths that
    // leave from 0 to 15 positions after the last sixteen, down and up, some across the edge
    // of the bands.
    segments.clear();
    for (const slant_case &c : cases)
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t length = c.length + i;
            const int32_t rows = length / c.columns_a_row;
            const int32_t x0 = static_cast<int32_t>(rng() % static_cast<uint32_t>(w - length));
            const auto spare = static_cast<uint32_t>(h - 12 - rows);
            const int32_t y0 = i % 2 == 0 ? 64 - rows / 2 : 6 + static_cast<int32_t>(rng() % spare);
            const int32_t off = i < 2 ? 4 : -5;
            const bool down = i % 3 != 1;
            const line_segment a{x0, down ? y0 : y0 + rows, x0 + length - 1, down ? y0 + rows : y0};
            const line_segment b{a.x0, a.y0, a.x1, a.y1 + off};
            segments.insert(segments.end(), {a, b, {a.x1, a.y1, a.x0, a.y0}, b});
        }
    expect_lines_and_batch_give_the_rule(w, h, segments, {255, 90, 0});
}

TEST(LineAaBatch, SteepLinesAlongXAndUprightLinesGiveTheBytesOfTheRule)
{
    // Lines along x that move a row every one to three columns and upright lines of every slope,
    // each of a length that leaves no position, a few or fifteen after the last sixteen, drawn
    // in all four directions, some across the edge of two bands of 64 rows. Then the same
    // lines as pairs from the frame's corner drawn A B A B, whose pixels of one line alone take
    // its blend twice in a row. At several alphas over pixels whose four bytes all differ,
    // drawn one by one and as a batch they must give the bytes of the rule, under each lane
    // width.
    constexpr int32_t w = 200, h = 150;
    struct steep_case {
        const char *what;
        bool along_x;
        int32_t major, minor; // positions less one along the major axis, pixels moved along the other
    };
    const steep_case cases[] = {
        {"along x, a row every column but one", true, 16, 15},
        {"along x, a row every column but one, a position after the sixteen", true, 17, 16},
        {"along x, a row every two columns", true, 40, 20},
        {"along x, a row every three columns", true, 47, 16},
        {"along x, eight positions", true, 7, 5},
        {"along x, fifteen positions", true, 14, 9},
        {"along x, fifteen after the last sixteen", true, 46, 40},
        {"upright", false, 33, 0},
        {"upright, sixteen positions", false, 15, 0},
        {"upright at 45 degrees", false, 60, 60},
        {"upright, a column every two rows", false, 100, 50},
        {"upright, a column every twenty rows", false, 120, 6},
        {"upright, nine positions", false, 8, 3},
        {"upright, fifteen after the last sixteen", false, 142, 101},
    };
    for (const steep_case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool x_major = c.along_x;
        std::vector<line_segment> segments;
        auto add = [&](int32_t x0, int32_t y0, int32_t major_sign, int32_t minor_sign) {
            const int32_t x1 = x0 + (x_major ? major_sign * c.major : minor_sign * c.minor);
            const int32_t y1 = y0 + (x_major ? minor_sign * c.minor : major_sign * c.major);
            segments.push_back({x0, y0, x1, y1});
        };
        // From near the top left corner, down and up, rightwards and back; one crossing the
        // edge of the first two bands.
        add(1, 2, 1, 1);
        add(w - 3, 2, x_major ? -1 : 1, x_major ? 1 : -1);
        add(3, h - 3, x_major ? 1 : -1, x_major ? -1 : 1);
        add(w - 2, h - 2, -1, -1);
        add(x_major ? 60 : 40, x_major ? 64 - c.minor / 2 : std::max(0, 64 - c.major / 2), 1, 1);
        expect_lines_and_batch_give_the_rule(w, h, segments, {255, 90, 0});
        // As pairs of lines from the corner, each drawn in turn twice: A B A B, B one to nine
        // pixels off A at its far end.
        segments.clear();
        const line_segment a{0, 0, x_major ? c.major : c.minor, x_major ? c.minor : c.major};
        for (int32_t shift : {1, 3, 9}) {
            const int32_t minor = c.minor >= shift ? c.minor - shift : c.minor + shift;
            const line_segment b{0, 0, x_major ? c.major : minor, x_major ? minor : c.major};
            segments.insert(segments.end(), {a, b, {a.x1, a.y1, a.x0, a.y0}, b});
        }
        expect_lines_and_batch_give_the_rule(w, h, segments, {255, 90, 0});
    }
}

TEST(LineAaBatch, RunsOfEqualLinesGiveTheBytesOfTheLinesDrawnOneByOne)
{
    // Many upright lines, so that the bands are drawn turned, and among them runs of the same
    // line one after another: the frame's diagonal (the cut of a line from far beyond two
    // corners) forty times over, so that its pixels stop changing before the run ends, steep,
    // slanted and upright lines two and three times, a run broken by another line over the
    // same pixels, one broken by a short line in the lower band only (a run in the upper band,
    // two in the lower), and lines along x after one that they share all but one of start,
    // length, first row and slope with (or, for a column, the kind of walk). They must give the
    // bytes of line_aa with skip_first 0 called on each in turn, under each lane width.
    constexpr int32_t w = 150, h = 90;
    std::mt19937 rng(4127);
    std::vector<line_segment> segments;
    for (int i = 0; i < 300; ++i) {
        const int32_t x0 = static_cast<int32_t>(rng() % w);
        segments.push_back({x0, -20, x0 + static_cast<int32_t>(rng() % 41) - 20, h + 20});
    }
    auto run = [&](line_segment s, int times) { segments.insert(segments.begin() + 150, times, s); };
    run({-5000, -20000, 5000, 20000}, 40);
    run({0, 0, 60, 89}, 3);      // steep
    run({80, -20, 95, 120}, 2);  // slanted
    run({40, -20, 41, 120}, 3);  // upright
    run({148, 88, 0, 0}, 2);     // along x, either way round
    run({0, 0, 148, 88}, 1);
    const std::vector<line_segment> broken = {
        {0, 0, 60, 89}, {0, 0, 61, 89}, {0, 0, 60, 89}, {-5000, -20000, 5000, 20000}, {10, 80, 12, 88},
        {-5000, -20000, 5000, 20000},
        {0, 0, 148, 88}, {0, 0, 74, 44}, {0, 1, 74, 45}, {0, 1, 74, 46}, {10, 1, 84, 46}, {0, 0, 0, 74},
        {0, 0, 74, 0},
    };
    segments.insert(segments.begin() + 200, broken.begin(), broken.end());
    expect_batch_draws_each_line(w, h, segments, {255, 77});
}

TEST(LineAaBatch, LongRunsOfEqualLinesGiveTheBytesOfTheLinesDrawnOneByOne)
{
    // Runs of the same line one after another, 15 times (one short of the runs kept as one
    // walk), 16, 17 and 300 times, the last long enough that every pixel stops changing (a
    // pixel at keep weight 0xFFFF loses one a blend down to 0) and the others too short for
    // that: the frame's last column that the cut pulls lines from far beyond two corners onto,
    // the frame's diagonal across the bands of 64 rows (pairs split by a band's edge), a steep
    // slanted line, a row on a band's last row, a single point, and two lines over the same
    // pixels taking turns in runs. Then runs among many upright lines, so that their bands are
    // drawn turned on their side. They must give the bytes of line_aa with skip_first 0 called
    // on each in turn, at each alpha, under each lane width.
    constexpr int32_t w = 150, h = 90;
    const line_segment far_edge{20000, -20000, 0, 20000}, diagonal{-5000, -20000, 5000, 20000};
    const line_segment lines[] = {far_edge, diagonal, {3, 2, 40, 88}, {5, 63, 140, 63}, {70, 40, 70, 40}};
    std::vector<line_segment> segments;
    auto run = [&](line_segment s, int times) { segments.insert(segments.end(), times, s); };
    for (const int times : {15, 16, 17, 300})
        for (const line_segment &s : lines)
            run(s, times);
    for (int turn = 0; turn < 4; ++turn) {
        run(diagonal, 20);
        run({0, 0, 149, 89}, 20 + turn);
    }
    expect_batch_draws_each_line(w, h, segments, {255, 90, 0});
    // Among upright lines: the edge's run, and two runs of the diagonal that only a short line
    // in the lower band parts, so that the upper band takes them one after the other.
    segments.clear();
    std::mt19937 rng(6029);
    for (int i = 0; i < 300; ++i) {
        const int32_t x0 = static_cast<int32_t>(rng() % w);
        segments.push_back({x0, -20, x0 + static_cast<int32_t>(rng() % 41) - 20, h + 20});
        if (i == 100)
            run(far_edge, 40);
        if (i == 200) {
            run(diagonal, 20);
            segments.push_back({10, 80, 12, 88});
            run(diagonal, 20);
        }
    }
    expect_batch_draws_each_line(w, h, segments, {255, 77});
}

// Lines A and B as a mesh cut onto a common corner gives them: A, B, A from its far end, B.
void add_in_turn(std::vector<line_segment> &segments, line_segment a, line_segment b)
{
    const line_segment a_back{a.x1, a.y1, a.x0, a.y0};
    segments.insert(segments.end(), {a, b, a_back, b});
}

// A pair of lines A and B of a table of cases, and what the case is.
struct line_pair_case {
    const char *what;
    line_segment a, b;
};

TEST(LineAaBatch, PairsOfLinesDrawnInTurnTwiceGiveTheBytesOfTheLinesDrawnOneByOne)
{
    // Two different lines A and B drawn A B A B, as a mesh cut onto a common corner gives them:
    // the pixels of only one of them take its blend twice in a row, those of both their four
    // blends in turn. Each A is given from its far end the second time. Pairs, each drawn by
    // itself, that share pixels away from their start: crossing at a wide and a narrow angle,
    // along x and along y, crossing on the first or last column where they may share a pixel,
    // parallel one and two rows or columns apart (sharing every pixel, then none), rows either
    // side of a band's edge, lines meeting end to end, one along x crossing one along y. Then a fan of pairs from the frame's corner, B a little below A
    // (along x, along y, one of each near the diagonal), and the orders around a pair: A A B A
    // B, A B A B A B, A B A C (no pair), a run of seventeen before and after. At several alphas, drawn as a batch
    // they must give the bytes of line_aa with skip_first 0 called on each in turn, under each
    // lane width; again among upright lines, so that the bands are drawn turned on their side.
    constexpr int32_t w = 200, h = 150;
    std::vector<line_segment> segments;
    auto in_turn = [&](line_segment a, line_segment b) { add_in_turn(segments, a, b); };
    const line_pair_case pairs[] = {
        {"crossing at a wide angle", {10, 10, 190, 140}, {10, 140, 190, 10}},
        {"crossing at a narrow angle", {0, 60, 198, 90}, {0, 90, 198, 60}},
        {"crossing at a narrow angle, the one going up first", {0, 90, 198, 60}, {0, 60, 198, 90}},
        // The first or last column where the pair may share a pixel shares one, the pair's
        // slopes either way round.
        {"sharing on the first column that may share", {42, 22, 184, 114}, {65, 118, 173, 41}},
        {"sharing on the first column that may share, the other first", {112, 20, 6, 44}, {148, 26, 20, 4}},
        {"sharing on the last column that may share", {143, 112, 4, 58}, {122, 75, 27, 131}},
        {"sharing on the last column that may share, the other first", {159, 34, 2, 110}, {23, 80, 175, 125}},
        {"crossing steeply", {30, 0, 90, 148}, {90, 0, 30, 148}},
        {"crossing steeply at a narrow angle", {50, 0, 70, 148}, {70, 0, 50, 148}},
        {"from one start across the bands", {0, 0, 198, 148}, {0, 0, 198, 139}},
        {"parallel a row apart", {5, 20, 190, 100}, {5, 21, 190, 101}},
        {"parallel two rows apart", {5, 20, 190, 100}, {5, 22, 190, 102}},
        {"parallel a column apart", {40, 0, 60, 148}, {41, 0, 61, 148}},
        {"parallel two columns apart", {40, 0, 60, 148}, {42, 0, 62, 148}},
        {"rows either side of a band's edge", {0, 63, 198, 63}, {3, 64, 190, 64}},
        {"adjacent columns", {40, 0, 40, 148}, {41, 5, 41, 140}},
        {"diagonals a column apart", {0, 0, 148, 148}, {1, 0, 149, 148}},
        {"meeting end to end", {0, 0, 100, 50}, {100, 50, 198, 130}},
        {"along x across one along y", {0, 70, 198, 80}, {100, 0, 104, 148}},
        {"shifted along the same slope", {0, 10, 150, 60}, {30, 20, 180, 70}},
    };
    for (const line_pair_case &c : pairs) {
        SCOPED_TRACE(c.what);
        segments.clear();
        in_turn(c.a, c.b);
        expect_batch_draws_each_line(w, h, segments, {255, 90, 0});
    }
    segments.clear();
    for (int32_t x = 12; x <= w - 2; x += 37)
        for (int32_t y = 5; y + 15 <= h - 2; y += 29)
            in_turn({x, y, 0, 0}, {0, 0, x + (x * y) % 3, y + 15});
    const line_segment a{3, 2, 190, 120}, b{3, 2, 190, 131}, c{3, 2, 190, 125};
    segments.insert(segments.end(), {a, a, b, a, b, a, b, a, b, a, b, a, c, a, c, b, a, c});
    segments.insert(segments.end(), 17, b);
    in_turn(a, b);
    segments.insert(segments.end(), 17, b);
    expect_batch_draws_each_line(w, h, segments, {255, 90, 0});

    // Among upright lines, some pairs along y and one along x.
    std::vector<line_segment> upright;
    std::mt19937 rng(2424);
    for (int i = 0; i < 400; ++i) {
        const int32_t x0 = static_cast<int32_t>(rng() % w);
        upright.push_back({x0, -20, x0 + static_cast<int32_t>(rng() % 41) - 20, h + 20});
        if (i % 100 == 50) {
            segments.clear();
            in_turn(pairs[2].a, pairs[2].b);
            in_turn(pairs[3].a, pairs[3].b);
            in_turn(pairs[4].a, pairs[4].b);
            upright.insert(upright.end(), segments.begin(), segments.end());
        }
    }
    expect_batch_draws_each_line(w, h, upright, {255, 77});
}

TEST(LineAaBatch, NearPairsOfSteepLinesDrawnInTurnTwiceGiveTheBytesOfTheLinesDrawnOneByOne)
{
    // Pairs A B A B of lines that each move a row (or, along y, a column) at least every third
    // step and run within a pixel or two of each other for long stretches: there the batch
    // takes the two walks' pixels sixteen columns (rows) at a time, one walk's pair on the same
    // pixels as the other's, a row either way, or two apart, changing along the stretch. The
    // stretches cross the batch's band edges (every 64 rows) and start or end inside a band.
    constexpr int32_t w = 300, h = 200;
    std::vector<line_segment> segments;
    auto in_turn = [&](line_segment a, line_segment b) { add_in_turn(segments, a, b); };
    const line_pair_case pairs[] = {
        {"along x, one end a row lower", {5, 10, 280, 190}, {5, 11, 280, 190}},
        {"along x, a row lower all along", {5, 10, 280, 190}, {5, 11, 280, 191}},
        {"along x, from two rows lower to the same end", {5, 10, 280, 190}, {5, 12, 280, 190}},
        {"along x, crossing at a narrow angle", {5, 10, 280, 190}, {5, 14, 280, 186}},
        {"along x, going up", {5, 190, 280, 10}, {5, 189, 280, 11}},
        {"along x, just under 45 degrees", {0, 0, 190, 189}, {0, 1, 190, 189}},
        {"along x, just steeper than by rows", {0, 10, 270, 101}, {0, 11, 270, 101}},
        {"along x, the second starting and ending inside the bands", {5, 10, 280, 190}, {60, 46, 230, 157}},
        {"along y, one end a column right", {20, 0, 120, 198}, {21, 0, 120, 198}},
        {"along y, crossing at a narrow angle", {20, 0, 140, 198}, {26, 0, 134, 198}},
        {"along y, going left", {280, 0, 100, 198}, {281, 0, 101, 198}},
        {"along y, just over 45 degrees", {0, 0, 189, 190}, {1, 0, 189, 190}},
    };
    for (const line_pair_case &c : pairs) {
        SCOPED_TRACE(c.what);
        segments.clear();
        in_turn(c.a, c.b);
        expect_batch_draws_each_line(w, h, segments, {255, 90, 1});
    }
    // Many at once, each B a line whose ends lie up to two pixels from A's.
    segments.clear();
    std::mt19937 rng(2828);
    for (int i = 0; i < 120; ++i) {
        auto at = [&](uint32_t n) { return static_cast<int32_t>(rng() % n); };
        const bool along_x = i % 2 == 0;
        const int32_t run = 40 + at(150), rise = (along_x ? run / 3 + 1 + at(run - run / 3) : run / 4 + at(run));
        line_segment a{at(w - 2 - run), at(h - 2 - std::min(rise, h - 3)), 0, 0};
        a.x1 = a.x0 + (along_x ? run : std::min(rise, w - 3 - a.x0));
        a.y1 = a.y0 + (along_x ? std::min(rise, h - 3 - a.y0) : run);
        a.y1 = std::min(a.y1, h - 2);
        if (i % 4 >= 2)
            std::swap(a.y0, a.y1);
        const line_segment b{a.x0 + at(5) - 2, a.y0 + at(5) - 2, a.x1 + at(5) - 2, a.y1 + at(5) - 2};
        in_turn(a, b);
    }
    expect_batch_draws_each_line(w, h, segments, {255, 90});
}

// The widened batch's reference: every line drawn opaque, then each row widened from the
// right (a pixel whose left neighbour is not 0 turns white).
void batch_then_widen(test_frame &frame, std::span<const line_segment> segments, const uint8_t *rgb)
{
    line_aa_batch(frame.data(), segments, rgb, 255);
    for (int32_t y = 0; y < frame.h; ++y)
        for (int32_t x = frame.w - 1; x >= 1; --x)
            if (frame.at(x - 1, y) != 0)
                frame.at(x, y) = 0x00FFFFFFu;
}

TEST(LineAaBatchWidened, GivesTheBytesOfTheBatchAndThenTheWideningPass)
{
    // White opaque lines over a light frame, as a second frame sees it, with pixels that do
    // end at 0 for the pass to read: pixels of 1 that a row line above, a column line left
    // of them, a diagonal line of either direction left of them or the first position of a
    // sloped line above or left of them takes to 0 at colour weight 0 (a weak blend), a
    // pixel of 2 under a row line (it stays 1), a lone 0, a pixel whose byte 3 alone is set,
    // and enough lines over the lower rows (two bands of 32 rows) that blends are left out.
    // Then the same lines over the frame they leave, nearly all white. The reference draws
    // every line and then widens each row: a pixel whose left neighbour is not 0 turns
    // 0x00FFFFFF.
    constexpr int32_t w = 64, h = 40;
    const uint8_t white[3] = {255, 255, 255};
    struct {
        int32_t x, y;
        uint32_t value;
    } pixels[] = {{10, 5, 0x00010101}, {52, 3, 0x00010101}, {15, 2, 0x00000002}, {40, 30, 0}, {30, 7, 0x01000000},
                  {20, 6, 0x00010101}, {34, 3, 0x00010101}, {45, 3, 0x00010101}, {61, 0, 0x00010101}};
    std::vector<line_segment> segments = {{5, 4, 20, 4},   {51, 0, 51, 8},  {12, 1, 25, 1}, {58, 0, 58, 6},
                                          {20, 5, 50, 12}, {30, 0, 37, 7}, {47, 0, 40, 7}, {60, 0, 62, 9}};
    std::mt19937 rng(1044);
    for (int i = 0; i < 120; ++i)
        segments.push_back({static_cast<int32_t>(rng() % 90) - 13, static_cast<int32_t>(rng() % 40) + 10,
                            static_cast<int32_t>(rng() % 90) - 13, static_cast<int32_t>(rng() % 40) + 10});
    with_each_lane_width([&] {
        test_frame drawn(w, h, 0x00C8C8C8), expected(w, h, 0x00C8C8C8);
        for (const auto &p : pixels)
            drawn.at(p.x, p.y) = expected.at(p.x, p.y) = p.value;
        for (int frame = 1; frame <= 2; ++frame) {
            line_aa_batch_widened(drawn.data(), segments, white, 255);
            batch_then_widen(expected, segments, white);
            ASSERT_EQ(drawn.px, expected.px) << "frame " << frame;
            if (frame == 1) {
                // Right of the pixels taken to 0, and right of byte 3.
                EXPECT_NE(drawn.at(11, 5), 0x00FFFFFFu);
                EXPECT_NE(drawn.at(53, 3), 0x00FFFFFFu);
                EXPECT_NE(drawn.at(21, 6), 0x00FFFFFFu);
                EXPECT_NE(drawn.at(35, 3), 0x00FFFFFFu);
                EXPECT_NE(drawn.at(46, 3), 0x00FFFFFFu);
                EXPECT_EQ(drawn.at(31, 7), 0x00FFFFFFu);
            }
        }
    });
}

TEST(LineAaBatchWidened, OverAClearedFrameGivesTheBytesOfTheBatchAndThenTheWideningPass)
{
    // White opaque lines over a frame of 0: a row line along nearly every row (rows 18 to 21
    // left out), columns, diagonals, sloped lines, lines cut to the frame's edges and single
    // points. The first pixel of each pair of a row line is blended at colour weight 0xFFFF,
    // the second at 0. Row 20 takes a row line over columns 5..30 and then 260 row lines along
    // row 19, whose second pixels lower it by one each: it ends at 0 although a heavier pixel,
    // so the pixels right of it keep their own bytes (0). Row 30 takes 100 such blends after
    // its own row line and stays above 0. Row 18 takes only the blends of the line along row
    // 17, at weight 0, and stays 0. The reference draws every line and then widens each row.
    constexpr int32_t w = 64, h = 40;
    const uint8_t white[3] = {255, 255, 255};
    std::vector<line_segment> segments;
    for (int32_t y = 0; y < h; ++y)
        if (y < 18 || y > 21)
            segments.push_back({0, y, w - 1, y});
    segments.push_back({5, 20, 30, 20});
    for (int i = 0; i < 260; ++i)
        segments.push_back({5, 19, 30, 19});
    for (int i = 0; i < 100; ++i)
        segments.push_back({5, 29, 30, 29});
    const std::vector<line_segment> others = {
        {45, 0, 45, 39}, {50, 3, 50, 30}, {62, 0, 62, 39}, {0, 0, 39, 39}, {60, 2, 25, 37}, {5, 0, 50, 38},
        {63, 10, 0, 14}, {-30, 5, 80, -20}, {70, 50, -10, 45}, {33, 33, 33, 33}, {-5, -5, 3, 70}, {40, 22, 47, 22}};
    segments.insert(segments.end(), others.begin(), others.end());
    with_each_lane_width([&] {
        test_frame drawn(w, h), expected(w, h);
        line_aa_batch_widened(drawn.data(), segments, white, 255);
        batch_then_widen(expected, segments, white);
        ASSERT_EQ(drawn.px, expected.px);
        EXPECT_EQ(drawn.at(15, 20), 0u);
        EXPECT_EQ(drawn.at(15, 18), 0u);
        EXPECT_EQ(drawn.at(15, 30), 0x00FFFFFFu);
    });
}

TEST(LineAaBatchWidened, MarksEachBandsHeavierPixelsOfItsOwn)
{
    // A cleared frame of two bands with row lines along rows 0..15 and 48..62 only, three of
    // each: the rows between end at 0, and must not take the marks of the first band's rows.
    constexpr int32_t w = 64, h = 64;
    const uint8_t white[3] = {255, 255, 255};
    std::vector<line_segment> segments;
    for (int copy = 0; copy < 3; ++copy)
        for (int32_t y = 0; y < h - 1; ++y)
            if (y < 16 || y >= 48)
                segments.push_back({0, y, w - 1, y});
    with_each_lane_width([&] {
        test_frame drawn(w, h), expected(w, h);
        line_aa_batch_widened(drawn.data(), segments, white, 255);
        batch_then_widen(expected, segments, white);
        ASSERT_EQ(drawn.px, expected.px);
        EXPECT_EQ(drawn.at(10, 40), 0u);
    });
}

TEST(LineAaBatchWidened, DrawsEveryBlendOfAPixelThatShowsOnRowsNearABandsEdge)
{
    // A light frame of two bands with pixels of 0 in columns 20, 41 and 70 on rows 9, 31, 32
    // (the first band's last row and the second's first) and 50, which no line touches: the
    // pixel right of each keeps the value the lines give it. Lines start or end there, or pass
    // it along its column or at 45 degrees, in every direction that keeps off the pixel of 0:
    // steep and flat ones, reaching it as the first or last row of a walk in a band, as the
    // upper or lower pixel of a pair, one by one or among several in a walk's reach. Row lines
    // over the other rows make the lines blend more pixels than the frame has, so the blends
    // that cannot show are left out. The reference draws every line and then widens each row.
    constexpr int32_t w = 96, h = 64;
    const uint8_t white[3] = {255, 255, 255};
    const std::array<int32_t, 3> zero_columns{20, 41, 70};
    const std::array<int32_t, 4> zero_rows{9, 31, 32, 50};
    const auto zero_row = [&](int32_t y) { return std::find(zero_rows.begin(), zero_rows.end(), y) != zero_rows.end(); };
    std::vector<line_segment> segments;
    for (int copy = 0; copy < 2; ++copy)
        for (int32_t y = 0; y < h - 1; ++y)
            if (!zero_row(y) && !zero_row(y + 1))
                segments.push_back({0, y, w - 2, y});
    std::mt19937 rng(1047);
    for (int i = 0; i < 400; ++i) {
        const int32_t x = zero_columns[rng() % zero_columns.size()] + 1, y = zero_rows[rng() % zero_rows.size()];
        const auto reach = [&](int32_t most) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(most + 1)); };
        const int32_t dx = reach(15), dy = reach(50) - 25, r = reach(12) + 1;
        switch (rng() % 5) {
        case 0: segments.push_back({x, y, x + dx, y + dy}); break;            // from the pixel
        case 1: segments.push_back({x + dx, y + dy, x, y}); break;            // to it
        case 2: segments.push_back({x, y - r, x, y + reach(12)}); break;      // along its column
        case 3: segments.push_back({x + r, y + (rng() % 2 ? r : -r), x, y}); break; // at 45 degrees
        default: segments.push_back({x, y - 1, x + 15, y - 1 + reach(14) - 7}); // the lower pixel of its pair
        }
    }
    // Row lines from column 21 over the row above each row of 0s: their pairs' lower pixels
    // (weight 0) keep the pixels of 0 at 0 and reach every such pixel's right neighbour.
    for (const int32_t y : zero_rows)
        segments.push_back({zero_columns[0] + 1, y - 1, w - 2, y - 1});
    with_each_lane_width([&] {
        test_frame drawn(w, h, 0x00C8C8C8), expected(w, h, 0x00C8C8C8);
        for (const int32_t x : zero_columns)
            for (const int32_t y : zero_rows)
                drawn.at(x, y) = expected.at(x, y) = 0;
        line_aa_batch_widened(drawn.data(), segments, white, 255);
        batch_then_widen(expected, segments, white);
        ASSERT_EQ(drawn.px, expected.px);
        EXPECT_NE(drawn.at(21, 31), 0x00FFFFFFu); // right of a pixel of 0: the lines' bytes show
    });
}

TEST(LineAaStrip, DrawsEachPieceByTheRuleWithoutItsFirstEnd)
{
    // Curves as the walks give them: steps of 0 to 3 pixels, so pieces of a single point,
    // pieces that turn back over the pixels just blended and pieces in every direction; every
    // tenth curve is longer than the 256 pieces the strip sorts out at a time.
    std::mt19937 rng(1041);
    constexpr int32_t w = 64, h = 48;
    for (int curve = 0; curve < 200; ++curve) {
        std::vector<line_point> points{{static_cast<int32_t>(rng() % (w - 1)), static_cast<int32_t>(rng() % (h - 1))}};
        for (int i = 0; i < (curve % 10 == 0 ? 700 : 40); ++i) {
            auto step = [&](int32_t v, int32_t last) {
                return std::clamp(v + static_cast<int32_t>(rng() % 7) - 3, 0, last);
            };
            points.push_back({step(points.back().x, w - 2), step(points.back().y, h - 2)});
        }
        const auto alpha = static_cast<uint8_t>(rng());
        test_frame drawn(w, h, 0x40302010u), expected(w, h, 0x40302010u);
        line_aa_strip(drawn.data(), points, some_colour, alpha);
        for (size_t i = 1; i < points.size(); ++i)
            reference_line_aa(expected, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, some_colour,
                              alpha, 1);
        ASSERT_EQ(drawn.px, expected.px) << "curve " << curve;
    }
}

TEST(LineAaStrip, PiecesLeavingTheFrameAreCutAsLinesAre)
{
    const std::vector<line_point> points{{-20, 5}, {10, 5}, {10, 5}, {70, 60}, {62, 47}, {63, 30}, {500, -400}};
    test_frame drawn(64, 48), expected(64, 48);
    line_aa_strip(drawn.data(), points, white, 200);
    for (size_t i = 1; i < points.size(); ++i)
        line_aa(expected.data(), points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, white, 200, 1);
    EXPECT_EQ(drawn.px, expected.px);
    EXPECT_FALSE(drawn.changed(0).empty());
}

TEST(LineAaStrip, OneStepPiecesDrawAsLinesInEveryDirectionAndAtTheFrameEdges)
{
    // A piece one step long in each of the eight directions, from the middle of the frame, its
    // corners, and its last column and row (where a pair would leave the frame and the line
    // pulls its ends inwards), over a background that every blend changes.
    constexpr int32_t w = 16, h = 12;
    std::mt19937 rng(104);
    std::vector<uint32_t> background(static_cast<size_t>(w) * (h + 1));
    for (uint32_t &p : background)
        p = static_cast<uint32_t>(rng());
    const line_point starts[] = {{7, 5}, {0, 0}, {w - 2, h - 2}, {w - 1, 5}, {7, h - 1}, {w - 1, h - 1}, {0, h - 1}};
    test_frame drawn(w, h), expected(w, h);
    for (const line_point start : starts)
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const std::vector<line_point> points{start, {start.x + dx, start.y + dy}};
                drawn.px = expected.px = background;
                line_aa_strip(drawn.data(), points, some_colour, 150);
                line_aa(expected.data(), points[0].x, points[0].y, points[1].x, points[1].y, some_colour, 150, 1);
                ASSERT_EQ(drawn.px, expected.px) << start.x << "," << start.y << " step " << dx << "," << dy;
            }
}

TEST(LineAaStripGreys, DrawsEachPieceInItsOwnGreyByTheRule)
{
    // Curves with steps of 0 to 12 pixels (single points, one-step pieces, walks shorter and
    // longer than eight positions), every piece in a grey of its own; every tenth curve is
    // longer than the 256 pieces the strip sorts out at a time.
    std::mt19937 rng(1042);
    constexpr int32_t w = 64, h = 48;
    for (int curve = 0; curve < 100; ++curve) {
        std::vector<line_point> points{{static_cast<int32_t>(rng() % (w - 1)), static_cast<int32_t>(rng() % (h - 1))}};
        std::vector<uint8_t> greys;
        for (int i = 0; i < (curve % 10 == 0 ? 600 : 40); ++i) {
            auto step = [&](int32_t v, int32_t lo, int32_t hi) {
                return std::clamp(v + static_cast<int32_t>(rng() % 25) - 12, lo, hi);
            };
            points.push_back({step(points.back().x, 0, w - 2), step(points.back().y, 0, h - 2)});
            greys.push_back(static_cast<uint8_t>(rng()));
        }
        const auto alpha = static_cast<uint8_t>(rng());
        test_frame drawn(w, h, 0x40302010u), expected(w, h, 0x40302010u);
        line_aa_strip_greys(drawn.data(), points, greys, alpha);
        for (size_t i = 1; i < points.size(); ++i) {
            const uint8_t grey[3] = {greys[i - 1], greys[i - 1], greys[i - 1]};
            reference_line_aa(expected, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, grey, alpha, 1);
        }
        ASSERT_EQ(drawn.px, expected.px) << "curve " << curve;
    }
}

TEST(LineAaStripGreys, DrawsNoPieceWithoutAGrey)
{
    const std::vector<line_point> points{{2, 2}, {20, 4}, {30, 30}};
    const std::vector<uint8_t> greys{200};
    test_frame drawn(64, 48), expected(64, 48);
    line_aa_strip_greys(drawn.data(), points, greys, 255);
    const uint8_t grey[3] = {200, 200, 200};
    reference_line_aa(expected, 2, 2, 20, 4, grey, 255, 1);
    EXPECT_EQ(drawn.px, expected.px);
}

// Draws the strip with line_aa_strip over a frame of random bytes and with
// line_aa_strip_channel over each channel's plane of the same bytes, under each lane width:
// every plane must end with the bytes its channel got (the spare row, copied along, stays as
// it was).
void expect_channels_match_strip_over(int32_t w, int32_t h, const std::vector<uint32_t> &before,
                                      const std::vector<line_point> &points, const uint8_t rgb[3], uint8_t alpha,
                                      const std::string &what)
{
    test_frame frame(w, h);
    frame.px = before;
    line_aa_strip(frame.data(), points, rgb, alpha);
    with_each_lane_width([&] {
        for (int byte = 0; byte < 3; ++byte) {
            std::vector<uint8_t> plane(frame.px.size()), expected(plane.size());
            for (size_t i = 0; i < plane.size(); ++i) {
                plane[i] = static_cast<uint8_t>(before[i] >> (8 * byte));
                expected[i] = static_cast<uint8_t>(frame.px[i] >> (8 * byte));
            }
            line_aa_strip_channel(plane.data(), points, rgb[2 - byte], alpha);
            ASSERT_EQ(plane, expected) << what << " byte " << byte << " avx2 " << vector_lanes::avx2_lanes();
        }
    });
}

void expect_channels_match_strip(int32_t w, int32_t h, const std::vector<line_point> &points, const uint8_t rgb[3],
                                 uint8_t alpha, std::mt19937 &rng, const std::string &what)
{
    std::vector<uint32_t> before(static_cast<size_t>(w) * (h + 1));
    for (uint32_t &p : before)
        p = static_cast<uint32_t>(rng());
    expect_channels_match_strip_over(w, h, before, points, rgb, alpha, what);
}

TEST(LineAaStripChannel, GivesEachChannelTheBytesLineAaStripGivesIt)
{
    // Curves with steps of 0 to 12 pixels (single points, one-step pieces in every direction,
    // walks shorter and longer than eight positions) that now and then jump past a frame
    // edge, so that pieces are cut and pulled in from the last row and column, or lie wholly
    // beyond an edge. Every tenth curve is longer than the pieces set up at a time.
    std::mt19937 rng(1043);
    constexpr int32_t w = 64, h = 48;
    for (int curve = 0; curve < 100; ++curve) {
        std::vector<line_point> points{{static_cast<int32_t>(rng() % w), static_cast<int32_t>(rng() % h)}};
        for (int i = 0; i < (curve % 10 == 0 ? 600 : 40); ++i) {
            auto step = [&](int32_t v, int32_t last) {
                if (rng() % 20 == 0)
                    return static_cast<int32_t>(rng() % (3 * last)) - last; // across an edge
                return std::clamp(v + static_cast<int32_t>(rng() % 25) - 12, 0, last);
            };
            points.push_back({step(points.back().x, w - 1), step(points.back().y, h - 1)});
        }
        const uint8_t rgb[3] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        const auto alpha = static_cast<uint8_t>(rng());
        expect_channels_match_strip(w, h, points, rgb, alpha, rng, "curve " + std::to_string(curve));
    }
}

TEST(LineAaStripChannel, LongPiecesAndPiecesBeyondEachEdge)
{
    // Pieces of 255 and 256 positions, and one of 513 along x that moves 509 rows, whose
    // step a single-precision division gets one too large; between them pieces that lie
    // wholly beyond each edge, that cross an edge or a corner, and that end on the last
    // column and row.
    constexpr int32_t w = 600, h = 520;
    const std::vector<line_point> points{
        {10, 5},   {523, 514}, {523, 259}, {267, 3},   {-40, 3},   {-5, 300}, {-20, 100}, {30, 100},
        {30, -9},  {200, -1},  {210, 40},  {w + 3, 40}, {w + 9, 60}, {w + 1, 2}, {w - 1, h - 1}, {100, h},
        {90, h + 7}, {95, h - 2}, {-3, -3}, {5, 5},    {5, 6},     {6, 6}};
    std::mt19937 rng(1044);
    for (const uint8_t alpha : {uint8_t{255}, uint8_t{90}}) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        expect_channels_match_strip(w, h, points, rgb, alpha, rng, "alpha " + std::to_string(alpha));
    }
}

// A strip from (x0, y0) out to (x0 + d, y0 + m) and back again for each minor move m in moves:
// every piece of d positions along x, walked one way and the other.
std::vector<line_point> out_and_back(int32_t x0, int32_t y0, int32_t d, const std::vector<int32_t> &moves)
{
    std::vector<line_point> points{{x0, y0}};
    for (const int32_t m : moves) {
        points.push_back({x0 + d, y0 + m});
        points.push_back({x0, y0});
    }
    return points;
}

TEST(LineAaStripChannel, WalksOfEveryLengthAndSlope)
{
    // Walks along x of 1 to 40 positions at every move up and down that keeps them along x,
    // so that sixteen positions reach from one row to seventeen and a walk's last positions
    // take only part of sixteen; they end on the last column (the columns after them lie past
    // the row's end), and the walks down reach the frame's last row. Then walks of 300
    // positions at many slopes and of 1,000 nearly flat, over many sixteens. Each also turned
    // into a walk along y in the turned frame, whose pairs on the last columns end the rows.
    struct length_case {
        int32_t w, h, d;
        std::vector<int32_t> rows; // how many rows each walk moves, the most last
    };
    std::vector<length_case> cases;
    for (int32_t d = 1; d <= 40; ++d) {
        length_case c{64, 48, d, {}};
        for (int32_t m = 0; m < d; ++m)
            c.rows.push_back(m);
        cases.push_back(c);
    }
    cases.push_back({320, 310, 300, {0, 1, 15, 16, 17, 150, 250, 299}});
    cases.push_back({1024, 40, 1000, {0, 1, 15, 16, 37}});
    std::mt19937 rng(1046);
    for (const length_case &c : cases)
        for (const bool down : {false, true})
            for (const bool along_y : {false, true}) {
                std::vector<int32_t> moves;
                for (const int32_t m : c.rows)
                    moves.push_back(down ? m : -m);
                const int32_t y0 = down ? c.h - 2 - c.rows.back() : c.h - 2;
                std::vector<line_point> points = out_and_back(c.w - 2 - c.d, y0, c.d, moves);
                if (along_y)
                    for (line_point &p : points)
                        std::swap(p.x, p.y);
                for (const uint8_t alpha : {uint8_t{255}, uint8_t{90}}) {
                    const uint8_t rgb[3] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                            static_cast<uint8_t>(rng())};
                    expect_channels_match_strip(along_y ? c.h : c.w, along_y ? c.w : c.h, points, rgb, alpha, rng,
                                                "length " + std::to_string(c.d) + (down ? " down" : " up") +
                                                    (along_y ? " along y" : " along x") + " alpha " +
                                                    std::to_string(alpha));
                }
            }
}

TEST(LineAaStripChannel, TwoPositionPiecesOfEveryShapeAtEveryAlpha)
{
    // Every piece of two positions, there and back, the first position on a whole pixel or
    // half way between two, over random bytes at each alpha.
    std::vector<line_point> points{{7, 5}};
    for (int32_t dx = -2; dx <= 2; ++dx)
        for (int32_t dy = -2; dy <= 2; ++dy)
            if (std::max(std::abs(dx), std::abs(dy)) == 2) {
                points.push_back({7 + dx, 5 + dy});
                points.push_back({7, 5});
            }
    std::mt19937 rng(1045);
    for (int alpha = 0; alpha < 256; ++alpha) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        expect_channels_match_strip(16, 12, points, rgb, static_cast<uint8_t>(alpha), rng,
                                    "alpha " + std::to_string(alpha));
    }
}

TEST(LineAaStripChannel, PiecesOfOneAndTwoStepsOverFlatBytesAtTheEndsOfTheRange)
{
    // Every piece of one or two steps, there and back, over frames whose bytes are all 0, all
    // 1, all 254 or all 255: a pair's pixel kept with weight 0xFFFF loses one unless it is 0,
    // and the pixels at either end of the range show a keep that forgets 0 or takes one too
    // many. Channel colours 0, 128 and 255, at alphas from 0 to 255.
    std::vector<line_point> points{{7, 5}};
    for (int32_t dx = -2; dx <= 2; ++dx)
        for (int32_t dy = -2; dy <= 2; ++dy)
            if (dx != 0 || dy != 0) {
                points.push_back({7 + dx, 5 + dy});
                points.push_back({7, 5});
            }
    const uint8_t rgb[3] = {0, 128, 255};
    for (const uint32_t flat : {0u, 1u, 254u, 255u})
        for (const uint8_t alpha : {uint8_t{0}, uint8_t{1}, uint8_t{90}, uint8_t{254}, uint8_t{255}})
            expect_channels_match_strip_over(16, 12, std::vector<uint32_t>(16 * 13, flat * 0x01010101u), points, rgb,
                                             alpha, "bytes " + std::to_string(flat) + " alpha " + std::to_string(alpha));
}

TEST(LineAaStripChannel, StripsOfEveryLengthSetUpInLanes)
{
    // Strips of 2 to 150 points along one tour of 29 points, so that a strip's last pieces
    // fill only part of eight or sixteen lanes or of a block of 64, and each piece takes the
    // point before it from the last lane of the points before. The tour's pieces are of every
    // kind: one step each way and diagonally, two steps, walks along x and y both ways, one of
    // 273 positions, pieces out past the right and bottom edges, to the frame's last row
    // (beyond the pairs' rows) and back, wholly beyond the right edge, the bottom edge and the
    // left one, back in, to the last column and row of pairs, and a single point. 29 points:
    // each piece comes in every lane as the strips grow.
    constexpr int32_t w = 300, h = 40;
    const std::vector<line_point> tour{
        {10, 10},  {11, 10},  {11, 11}, {10, 12},  {10, 11}, {9, 11},   {11, 12},  {12, 14},  {20, 16}, {22, 28},
        {5, 20},   {7, 5},    {280, 8}, {290, 20}, {310, 22}, {320, 30}, {295, 38}, {298, 38}, {260, 39}, {250, 30},
        {297, 37}, {150, 45}, {140, 50}, {-5, 50},  {-8, 3},   {4, 3},    {4, 3},    {5, 4},    {6, 4}};
    std::mt19937 rng(1047);
    for (size_t n = 2; n <= 150; ++n) {
        std::vector<line_point> points;
        for (size_t i = 0; i < n; ++i)
            points.push_back(tour[i % tour.size()]);
        for (const uint8_t alpha : {uint8_t{255}, uint8_t{90}}) {
            const uint8_t rgb[3] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
            expect_channels_match_strip(w, h, points, rgb, alpha, rng,
                                        std::to_string(n) + " points, alpha " + std::to_string(alpha));
        }
    }
}

TEST(LineColtab, MixesThroughTheBlendTable)
{
    coltab_fill_default();
    const uint32_t bg = bgra(127, 254, 0, 0xAB);
    struct coltab_case {
        uint8_t k;
        uint32_t expected;
    } cases[] = {
        {127, bgra(50, 100, 200, 0xAB)}, // row 127 is the identity, row 0 maps to 0
        {0, bg},
        {64, bgra(63 + 25, 126 + 50, 0 + 100, 0xAB)},
    };
    for (const auto &c : cases) {
        test_frame fr(8, 4, bg);
        line_coltab(fr.data(), 1, 2, 3, 2, some_colour, c.k);
        for (int32_t x = 1; x <= 3; ++x)
            EXPECT_EQ(fr.at(x, 2), c.expected) << int(c.k);
        EXPECT_EQ(fr.at(4, 2), bg);
    }
    test_frame fr(8, 4, bg);
    line_coltab(fr.data(), 1, 2, 3, 2, some_colour, 128); // outside the table's rows
    EXPECT_TRUE(fr.changed(bg).empty());
}

TEST(LineColtab, ColumnsAndSlopesMixEveryPixelOnce)
{
    coltab_fill_default();
    const uint32_t bg = bgra(127, 254, 0, 0xAB);
    const uint32_t mixed = bgra(63 + 25, 126 + 50, 0 + 100, 0xAB); // weight 64, as above
    test_frame column(8, 8, bg);
    line_coltab(column.data(), 5, 6, 5, 1, some_colour, 64);
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(column.at(5, y), y >= 1 && y <= 6 ? mixed : bg) << y;
    EXPECT_EQ(column.changed(bg).size(), 6u);
    test_frame slope(8, 8, bg);
    line_coltab(slope.data(), 1, 1, 5, 3, some_colour, 64);
    const std::set<std::pair<int32_t, int32_t>> want = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}};
    std::set<std::pair<int32_t, int32_t>> got;
    for (auto [x, y] : slope.changed(bg)) {
        got.insert({x, y});
        EXPECT_EQ(slope.at(x, y), mixed);
    }
    EXPECT_EQ(got, want);
}

TEST(LineColtab, WeightZeroBlendsWhereTheTableDoesNotKeepValues)
{
    // With the built-in table weight 0 keeps every pixel; with a row 127 that halves values
    // it halves them all the same.
    coltab_fill_default();
    const uint32_t bg = bgra(200, 100, 50, 0x12);
    test_frame kept(8, 4, bg);
    line_coltab(kept.data(), 0, 1, 7, 1, some_colour, 0);
    EXPECT_TRUE(kept.changed(bg).empty());
    for (int v = 0; v < 256; ++v)
        coltab[127][v] = static_cast<uint8_t>(v / 2);
    test_frame halved(8, 4, bg);
    line_coltab(halved.data(), 0, 1, 7, 1, some_colour, 0);
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(halved.at(x, 1), bgra(100, 50, 25, 0x12)) << x;
    coltab_fill_default();
}

struct callback_call {
    int32_t offset, x, y;
    void *user;
    int32_t user_byte;
};

struct callback_record {
    uint32_t colour;
    std::vector<callback_call> calls;
};

uint32_t record_colour(int32_t offset, int32_t x, int32_t y, void *user, int32_t user_byte)
{
    auto *rec = static_cast<callback_record *>(user);
    rec->calls.push_back({offset, x, y, user, user_byte});
    return rec->colour;
}

TEST(LineAaCallback, AsksTheColourOfEveryPositionAndAccumulatesAlpha)
{
    test_frame fr(8, 6, bgra(10, 10, 10, 100));
    callback_record rec{0xFF0000FFu, {}}; // blue, A = 255
    line_aa_callback(fr.data(), 1, 2, 3, 2, record_colour, &rec, 42, 0);
    ASSERT_EQ(rec.calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rec.calls[i].x, 1 + i);
        EXPECT_EQ(rec.calls[i].y, 2);
        EXPECT_EQ(rec.calls[i].offset, 4 * (2 * 8 + 1 + i));
        EXPECT_EQ(rec.calls[i].user, &rec);
        EXPECT_EQ(rec.calls[i].user_byte, 42);
    }
    // Full weight on row 2: colour less one, alpha 100 + 254 saturates. Row 3: weight 0.
    EXPECT_EQ(fr.at(2, 2), bgra(254, 0, 0, 255));
    EXPECT_EQ(fr.at(2, 3), bgra(9, 9, 9, 100));

    // Half alpha: the x-major first pixel's colour weight has its product rounded up.
    test_frame half(8, 6, bgra(0, 0, 0, 0));
    callback_record rec2{0x80FFFFFFu, {}};
    line_aa_callback(half.data(), 2, 1, 2 + 4, 1, record_colour, &rec2, 0, 1);
    EXPECT_EQ(rec2.calls.size(), 4u);
    // a = 127: keep weight 32511, colour weight 65535 - 32512 = 33023.
    const uint32_t c = (255u * 33023u) >> 16;
    EXPECT_EQ(half.at(3, 1), bgra(c, c, c, (33023u * 128u) >> 16));
    EXPECT_EQ(half.at(2, 1), 0u); // skipped first position
}

TEST(LineAaCallback, StaysInsideTheFrameAtItsEdges)
{
    // Along the last row the second pixels would lie in the spare row: they are left alone.
    test_frame fr(8, 6);
    callback_record rec{0xFFFFFFFFu, {}};
    line_aa_callback(fr.data(), 0, 5, 7, 5, record_colour, &rec, 0, 0);
    EXPECT_EQ(rec.calls.size(), 8u);
    for (auto [x, y] : fr.changed(0))
        EXPECT_EQ(y, 5);
    // In the last column a y-major pair's second pixel is the next row's first pixel.
    test_frame col(8, 6, 0x00101010u);
    line_aa_callback(col.data(), 7, 1, 7, 1, record_colour, &rec, 0, 0);
    EXPECT_EQ(col.changed(0x00101010u), (xy_list{{7, 1}, {0, 2}}));
}

} // namespace
