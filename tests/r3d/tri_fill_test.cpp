#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "r3d/triangle.h"
#include "tests/r3d/runs.h"
#include "tests/r3d/screen_triangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using runs = std::vector<std::pair<int32_t, int32_t>>;

constexpr uint32_t background = 0x5A102030;
const uint8_t colour[3] = {0xC0, 0x80, 0x40}; // R, G, B
constexpr uint32_t packed = 0x00C08040;

// The worked example on a 16 x 12 frame.
const row_runs worked_runs = single_runs(
    1, {{2, 3}, {2, 7}, {3, 10}, {3, 12}, {3, 11}, {4, 10}, {4, 9}, {4, 7}, {5, 6}, {5, 5}});

row_runs opaque_runs(int32_t w, int32_t h, screen_triangle t, int channel = 0)
{
    test_frame f(w, h, background);
    tri_fill(f.data(), channel, &t.face, colour);
    for (uint32_t p : f.px)
        EXPECT_TRUE(p == background || p == packed);
    return changed_runs(f, background);
}

TEST(TriFill, WorkedExampleSetsExactlyTheseRuns)
{
    EXPECT_EQ(opaque_runs(16, 12, {2, 1, 12, 4, 5, 10}), worked_runs);
    // Any corner order covers the same rows (edge pixels may differ by rounding).
    EXPECT_EQ(opaque_runs(16, 12, {5, 10, 2, 1, 12, 4}).size(), worked_runs.size());
}

TEST(TriFill, DegenerateAndBorderTriangles)
{
    struct tri_case {
        const char *name;
        screen_triangle t;
        row_runs expect;
    };
    const tri_case cases[] = {
        {"three equal corners", {7, 5, 7, 5, 7, 5}, single_runs(5, {{7, 7}})},
        {"corners on one row", {2, 3, 12, 3, 20, 3}, single_runs(3, {{2, 20}})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(opaque_runs(32, 24, c.t), c.expect) << c.name;

    // Collinear corners draw only the line: one pixel in row 3, two in each row after.
    row_runs line = opaque_runs(32, 24, {2, 3, 12, 8, 22, 13});
    EXPECT_EQ(line.begin()->first, 3);
    EXPECT_EQ(line.rbegin()->first, 13);
    for (const auto &[y, r] : line) {
        ASSERT_EQ(r.size(), 1u) << y;
        EXPECT_EQ(r[0].second - r[0].first + 1, y == 3 ? 1 : 2) << y;
    }

    // Left border: between rows 9 and 14 only the right edge recorded pixels.
    row_runs r = opaque_runs(32, 24, {-10, 12, 20, 2, 20, 22});
    EXPECT_EQ(r.begin()->first, 2);
    EXPECT_EQ(r.rbegin()->first, 22);
    for (int y = 2; y <= 22; ++y) {
        ASSERT_EQ(r[y].size(), 1u) << y;
        EXPECT_EQ(r[y][0].second, 20) << y;
        if (y >= 9 && y <= 14) {
            EXPECT_EQ(r[y][0].first, 20) << y;
        }
    }
    EXPECT_EQ(r[8][0].first, 0);
    EXPECT_EQ(r[15][0].first, 0);

    // A triangle around the frame whose edges all lie outside it covers every pixel.
    row_runs all = opaque_runs(32, 24, {16, -48, -64, 47, 63, 47});
    EXPECT_EQ(all.size(), 24u);
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(all[y], (runs{{0, 31}})) << y;
}

// The scan of a triangle whose corners lie in the frame, step by step as the fill rule has
// it: each edge walked along its major axis with its minor coordinate in 16.16 fixed point
// rounded from its first corner, each row filled from its left-most to its right-most edge
// pixel.
row_runs reference_runs(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    std::map<int32_t, std::pair<int32_t, int32_t>> rows;
    auto plot = [&](int32_t x, int32_t y) {
        auto [it, added] = rows.try_emplace(y, x, x);
        it->second.first = std::min(it->second.first, x);
        it->second.second = std::max(it->second.second, x);
    };
    auto walk = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        const int64_t adx = std::abs(ax - bx), ady = std::abs(ay - by);
        if (adx > ady) {
            const int64_t q = ady * 65536 / adx, step = ay > by ? -q : q;
            for (int64_t k = 0; k <= adx; ++k)
                plot(static_cast<int32_t>(ax > bx ? ax - k : ax + k),
                     static_cast<int32_t>((int64_t{ay} * 65536 + 32768 + k * step) >> 16));
        } else {
            const int64_t q = ady ? adx * 65536 / ady : 0, step = ax > bx ? -q : q;
            for (int64_t k = 0; k <= ady; ++k)
                plot(static_cast<int32_t>((int64_t{ax} * 65536 + 32768 + k * step) >> 16),
                     static_cast<int32_t>(ay > by ? ay - k : ay + k));
        }
    };
    walk(x0, y0, x1, y1);
    walk(x0, y0, x2, y2);
    walk(x1, y1, x2, y2);
    row_runs out;
    for (const auto &[y, span] : rows)
        out[y].push_back(span);
    return out;
}

TEST(TriFill, SmallTrianglesSetTheRunsOfTheirWalk)
{
    // Every triangle whose corners lie in a 4 x 4 box, and a few in 5 x 5 and 7 x 7 boxes,
    // anywhere in the frame up to its last column and row.
    struct box_case {
        int32_t size, x, y;
    };
    const box_case boxes[] = {{4, 5, 3}, {4, 0, 0}, {4, 28, 20}, {5, 9, 7}, {7, 25, 17}};
    for (const box_case &b : boxes) {
        const int32_t n = b.size;
        const int64_t count = int64_t{n} * n * n * n * n * n;
        const int64_t stride = n == 4 ? 1 : 97;
        for (int64_t i = 0; i < count; i += stride) {
            int32_t c[6];
            int64_t rest = i;
            for (int32_t &v : c) {
                v = static_cast<int32_t>(rest % n);
                rest /= n;
            }
            const int32_t x0 = b.x + c[0], y0 = b.y + c[1], x1 = b.x + c[2], y1 = b.y + c[3], x2 = b.x + c[4],
                          y2 = b.y + c[5];
            ASSERT_EQ(opaque_runs(32, 24, {x0, y0, x1, y1, x2, y2}), reference_runs(x0, y0, x1, y1, x2, y2))
                << x0 << "," << y0 << " " << x1 << "," << y1 << " " << x2 << "," << y2;
        }
    }
}

TEST(TriFill, LongShallowEdgesSetTheRunsOfTheirWalk)
{
    // Triangles over a wide, low frame, whose edges mostly cross a row every few to every
    // hundred pixels, rising and falling, walked either way; the runs of each row's pixels end
    // where the walk leaves the row, also where a row's end falls exactly on a step.
    const int32_t w = 240, h = 40;
    uint32_t seed = 2024;
    auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int i = 0; i < 2000; ++i) {
        int32_t c[6];
        for (int k = 0; k < 3; ++k) {
            c[2 * k] = next(0, w - 1);
            c[2 * k + 1] = next(0, h - 1);
        }
        ASSERT_EQ(opaque_runs(w, h, {c[0], c[1], c[2], c[3], c[4], c[5]}), reference_runs(c[0], c[1], c[2], c[3], c[4], c[5]))
            << c[0] << "," << c[1] << " " << c[2] << "," << c[3] << " " << c[4] << "," << c[5];
    }
}

TEST(TriFill, SteepAndSlantedEdgesSetTheRunsOfTheirWalk)
{
    // Triangles over a tall frame (mostly edges of one pixel a row) and a square one (edges of
    // every slope, many of one to four pixels a row), rising and falling, walked either way,
    // sixteen pixels at a time and one by one.
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    const std::pair<int32_t, int32_t> frames[] = {{48, 400}, {200, 200}};
    for (auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2}) {
        vector_lanes::set_widest_lanes(lanes);
        uint32_t seed = 77;
        auto next = [&seed](int32_t lo, int32_t hi) {
            seed = seed * 1103515245u + 12345u;
            return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
        };
        for (auto [w, h] : frames)
            for (int i = 0; i < 1000; ++i) {
                int32_t c[6];
                for (int k = 0; k < 3; ++k) {
                    c[2 * k] = next(0, w - 1);
                    c[2 * k + 1] = next(0, h - 1);
                }
                ASSERT_EQ(opaque_runs(w, h, {c[0], c[1], c[2], c[3], c[4], c[5]}),
                          reference_runs(c[0], c[1], c[2], c[3], c[4], c[5]))
                    << w << "x" << h << ": " << c[0] << "," << c[1] << " " << c[2] << "," << c[3] << " " << c[4]
                    << "," << c[5];
            }
    }
}

TEST(TriFill, CornersTwoFramesOffAreRejected)
{
    // 16 x 12 frame: the bound is x in -32..31 and y in -24..23.
    struct bound_case {
        int32_t x, y;
        bool drawn;
    };
    const bound_case cases[] = {
        {32, 5, false}, {-33, 5, false}, {5, 24, false}, {5, -25, false},
        {31, 5, true},  {-32, 5, true},  {5, 23, true},  {5, -24, true},
    };
    for (auto c : cases) {
        row_runs r = opaque_runs(16, 12, {c.x, c.y, 3, 3, 10, 8});
        EXPECT_EQ(!r.empty(), c.drawn) << c.x << "," << c.y;
    }
}

TEST(TriFill, TouchesOnlyItsChannelsRowsOfTheFrame)
{
    test_frame f(16, 12, background);
    std::memset(&r3d_edge_buffers, 0x5C, sizeof r3d_edge_buffers);
    r3d_edge_table_set before;
    std::memcpy(&before, &r3d_edge_buffers, sizeof before);
    screen_triangle t(2, 1, 12, 4, 5, 10);
    tri_fill(f.data(), 3, &t.face, colour);
    EXPECT_EQ(changed_runs(f, background), worked_runs);
    // The fill resets and writes only the rows its edges reach (1..10) of its channel.
    for (int c = 0; c < r3d_channel_count; ++c)
        for (int y = 0; y < r3d_edge_rows; ++y) {
            bool own = c == 3 && y >= 1 && y <= 10;
            if (!own) {
                ASSERT_EQ(r3d_edge_buffers.left[c][y], before.left[c][y]) << c << " " << y;
                ASSERT_EQ(r3d_edge_buffers.right[c][y], before.right[c][y]) << c << " " << y;
            }
        }
    // Those rows now hold the triangle.
    int32_t first, last;
    ASSERT_TRUE(tri_row_span(3, 4, &first, &last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 12);
    ASSERT_TRUE(tri_row_span(3, 10, &first, &last));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 5);

    // A whole-frame scan resets every row of the frame first.
    std::memset(&r3d_edge_buffers, 0x5C, sizeof r3d_edge_buffers);
    ASSERT_TRUE(tri_edge_scan(3, &t.face, 2));
    EXPECT_EQ(r3d_edge_buffers.left[3][0], r3d_edge_empty_left);
    EXPECT_EQ(r3d_edge_buffers.right[3][11], r3d_edge_empty_right);
    EXPECT_EQ(r3d_edge_buffers.left[3][12], before.left[3][12]);
    EXPECT_FALSE(tri_row_span(3, 0, &first, &last));
}

TEST(TriEdge, WalkScanAndRowRule)
{
    test_frame f(16, 12, background);
    std::vector<int32_t> left(12, r3d_edge_empty_left), right(12, r3d_edge_empty_right);
    EXPECT_EQ(tri_edge_walk(-5, 3, -1, 9, left.data(), right.data()), 1); // wholly left
    EXPECT_EQ(left, std::vector<int32_t>(12, r3d_edge_empty_left));
    // x-major edge from (1, 2) to (9, 5): starts and ends exactly on its corners.
    EXPECT_EQ(tri_edge_walk(1, 2, 9, 5, left.data(), right.data()), 0);
    EXPECT_EQ(left[2], 1);
    EXPECT_EQ(right[5], 9);
    EXPECT_EQ(left[6], r3d_edge_empty_left);
    // A y-major edge clipped at the bottom records rows up to h - 1 only.
    EXPECT_EQ(tri_edge_walk(3, 8, 4, 40, left.data(), right.data()), 0);
    EXPECT_EQ(left[8], 3);
    EXPECT_NE(left[11], r3d_edge_empty_left);

    screen_triangle far_off(2, 1, 12, 4, 5, 24); // y = 2h
    EXPECT_FALSE(tri_edge_scan(0, &far_off.face, 2));
    EXPECT_TRUE(tri_edge_scan(0, &far_off.face, 8));
    int32_t first = -1, last = -1;
    EXPECT_TRUE(tri_row_span(0, 11, &first, &last));
    EXPECT_FALSE(tri_row_span(0, 12, &first, &last)); // below the frame
    EXPECT_FALSE(tri_row_span(0, 0, &first, &last));  // empty row
}

// A span as the span handlers receive it: columns first..last of row y (of a band's asking,
// y is the band's first row).
struct handed_span {
    int32_t y, first, last;
    bool operator==(const handed_span &) const = default;
};

TEST(TriFillSpansBanded, HandsTheSpansOfTriFillSpansInTheBandsItIsTold)
{
    // Triangles reaching past every edge of a 64 x 48 frame, some past the two-frame bound,
    // one in four within a 4 x 4 box, in bands of 1, 3, 8 and 64 rows with every odd band
    // refused. The spans handed over must be tri_fill_spans' spans of the even bands, and
    // every band holding spans must be asked once, with the columns its spans reach.
    test_frame f(64, 48);
    uint32_t seed = 12345;
    auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    struct record {
        int32_t band_rows = 1;
        std::vector<handed_span> asked, spans;
    };
    auto put = [](void *user, int32_t y, int32_t first, int32_t last) {
        static_cast<record *>(user)->spans.push_back({y, first, last});
    };
    auto wanted = [](void *user, int32_t top, int32_t first, int32_t last) {
        auto *r = static_cast<record *>(user);
        r->asked.push_back({top, first, last});
        return top / r->band_rows % 2 == 0;
    };
    for (int i = 0; i < 3000; ++i) {
        int32_t c[6];
        const bool small = i % 4 == 0;
        const int32_t box_x = next(-2, 62), box_y = next(-2, 46);
        for (int k = 0; k < 3; ++k) {
            c[2 * k] = small ? box_x + next(0, 3) : next(-140, 140);
            c[2 * k + 1] = small ? box_y + next(0, 3) : next(-105, 105);
        }
        screen_triangle t(c[0], c[1], c[2], c[3], c[4], c[5]);
        record all;
        tri_fill_spans(0, &t.face, put, &all);
        for (int32_t band_rows : {1, 3, 8, 64}) {
            record got;
            got.band_rows = band_rows;
            tri_fill_spans_banded(0, &t.face, band_rows, wanted, put, &got);
            std::vector<handed_span> expect_spans, expect_asked;
            for (const handed_span &s : all.spans) {
                const int32_t top = s.y - s.y % band_rows;
                if (top / band_rows % 2 == 0)
                    expect_spans.push_back(s);
                if (expect_asked.empty() || expect_asked.back().y != top)
                    expect_asked.push_back({top, s.first, s.last});
                expect_asked.back().first = std::min(expect_asked.back().first, s.first);
                expect_asked.back().last = std::max(expect_asked.back().last, s.last);
            }
            ASSERT_EQ(got.spans, expect_spans) << i << " bands of " << band_rows;
            ASSERT_EQ(got.asked, expect_asked) << i << " bands of " << band_rows;
        }
    }
}

TEST(TriFill, RefusesFramesTallerThanTheTablesAndUnknownChannels)
{
    screen_triangle t(0, 0, 3, 0, 0, 3000);
    {
        test_frame f(4, 2049, background);
        tri_fill(f.data(), 0, &t.face, colour);
        tri_fill_alpha(f.data(), 0, &t.face, colour, 128);
        tri_fill_tint(f.data(), 0, &t.face, colour);
        tri_fill_blend_image(f.data(), 0, &t.face, f.data(), 128);
        EXPECT_TRUE(f.changed(background).empty());
    }
    {
        test_frame f(4, 2048, background);
        tri_fill(f.data(), 0, &t.face, colour);
        EXPECT_EQ(f.at(0, 2047), packed);
        EXPECT_EQ(f.at(0, 2048), background); // spare row
    }
    for (int channel : {-1, r3d_channel_count}) {
        test_frame f(16, 12, background);
        screen_triangle s(2, 1, 12, 4, 5, 10);
        tri_fill(f.data(), channel, &s.face, colour);
        tri_fill_tint(f.data(), channel, &s.face, colour);
        EXPECT_TRUE(f.changed(background).empty()) << channel;
    }
}

TEST(TriFillAlpha, BlendsTheSamePixelsThroughTheTable)
{
    coltab_fill_default();
    screen_triangle t(2, 1, 12, 4, 5, 10);
    auto blended = [&](int alpha) {
        auto f = std::make_unique<test_frame>(16, 12, background);
        tri_fill_alpha(f->data(), 0, &t.face, colour, alpha);
        return f;
    };
    auto half = blended(128);
    EXPECT_EQ(changed_runs(*half, background), worked_runs);
    const int k = 64;
    uint32_t expect = 0xFF000000u;
    for (int byte = 0; byte < 3; ++byte) {
        uint8_t old = (background >> (8 * byte)) & 255, c = (packed >> (8 * byte)) & 255;
        expect |= static_cast<uint32_t>((coltab[127 - k][old] + coltab[k][c]) & 255) << (8 * byte);
    }
    EXPECT_EQ(half->at(3, 4), expect);
    EXPECT_EQ(blended(255)->at(3, 4), 0xFF000000u | packed);
    EXPECT_EQ(blended(0)->at(3, 4), 0xFF000000u | (background & 0xFFFFFF));

    struct same_case {
        int a, b;
    };
    for (auto c : {same_case{0, 1}, same_case{254, 255}, same_case{256, 0}, same_case{384, 128}})
        EXPECT_EQ(blended(c.a)->px, blended(c.b)->px) << c.a << " vs " << c.b;

    // The two table terms add without saturation.
    for (int v = 0; v < 256; ++v) {
        coltab[63][v] = 200;
        coltab[64][v] = 100;
    }
    EXPECT_EQ(blended(128)->at(3, 4), 0xFF2C2C2Cu);
    coltab_fill_default();
}

TEST(TriFillBlendImage, MixesTheSourceAtTheSamePosition)
{
    coltab_fill_default();
    std::vector<uint32_t> src(16 * 12);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = 0x01000000u * static_cast<uint32_t>(i) + 0x00010203u * static_cast<uint32_t>(i % 70);
    screen_triangle t(2, 1, 12, 4, 5, 10);
    auto blend = [&](const std::vector<uint32_t> &s, int alpha) {
        auto f = std::make_unique<test_frame>(16, 12, background);
        tri_fill_blend_image(f->data(), 0, &t.face, s.data(), alpha);
        return f;
    };
    auto f = blend(src, 255);
    EXPECT_EQ(changed_runs(*f, background), worked_runs);
    // k = 127: the source passes, the frame term is row 0; byte 3 becomes 255.
    EXPECT_EQ(f->at(6, 4), 0xFF000000u | (src[4 * 16 + 6] & 0xFFFFFF));
    auto low = blend(src, 1);
    EXPECT_EQ(low->at(6, 4), 0xFF000000u | (background & 0xFFFFFF));

    struct same_case {
        int a, b;
    };
    for (auto c : {same_case{0, 1}, same_case{254, 255}, same_case{256, 0}})
        EXPECT_EQ(blend(src, c.a)->px, blend(src, c.b)->px) << c.a << " vs " << c.b;

    // The source outside the spans and its byte 3 are never read.
    std::vector<uint32_t> other = src;
    for (size_t i = 0; i < other.size(); ++i) {
        int32_t x = static_cast<int32_t>(i % 16), y = static_cast<int32_t>(i / 16);
        bool inside = false;
        auto row = worked_runs.find(y);
        if (row != worked_runs.end())
            inside = x >= row->second[0].first && x <= row->second[0].second;
        other[i] = inside ? (src[i] ^ 0xFF000000u) : 0xDEADBEEF;
    }
    EXPECT_EQ(blend(other, 77)->px, blend(src, 77)->px);
}

TEST(TriFillTint, PassesEachChannelThroughTheColoursRow)
{
    coltab_fill_default();
    screen_triangle t(2, 1, 12, 4, 5, 10);
    auto tint = [&](uint8_t r, uint8_t g, uint8_t b) {
        auto f = std::make_unique<test_frame>(16, 12, background);
        const uint8_t rgb[3] = {r, g, b};
        tri_fill_tint(f->data(), 0, &t.face, rgb);
        return f;
    };
    auto white = tint(255, 255, 255);
    EXPECT_EQ(changed_runs(*white, background), worked_runs); // byte 3 cleared
    EXPECT_EQ(white->at(3, 4), background & 0xFFFFFF);
    EXPECT_EQ(tint(0, 0, 0)->at(3, 4), 0u);
    EXPECT_EQ(tint(100, 50, 30)->px, tint(101, 51, 31)->px);

    // Each channel takes its own colour byte's row.
    for (int v = 0; v < 256; ++v) {
        coltab[10][v] = 0x11;
        coltab[20][v] = 0x22;
        coltab[30][v] = 0x33;
    }
    EXPECT_EQ(tint(20, 40, 60)->at(3, 4), 0x00112233u);
    coltab_fill_default();
}

// Over a frame of varied pixels, the built-in rows worked out (spans of up to 11 pixels: eight
// at a time where the AVX2 body may run, then four at a time, then the tail): each of B, G, R
// becomes floor(v k / 127) with k its colour byte halved, byte 3 becomes 0, and no pixel
// outside the spans changes.
TEST(TriFillTint, VariedPixelsThroughTheBuiltInRows)
{
    coltab_fill_default();
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    screen_triangle t(2, 1, 12, 4, 5, 10);
    for (vector_lanes::lanes body : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2}) {
        vector_lanes::set_widest_lanes(body);
        test_frame f(16, 12);
        for (std::size_t i = 0; i < f.px.size(); ++i)
            f.px[i] = uint32_t(i + 1) * 2654435761u;
        const std::vector<uint32_t> before = f.px;
        const uint8_t rgb[3] = {255, 90, 31}; // rows 127, 45, 15
        tri_fill_tint(f.data(), 0, &t.face, rgb);
        const uint32_t k[3] = {15, 45, 127}; // B, G, R
        for (int32_t y = 0; y <= 12; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 16 + x;
                const auto row = worked_runs.find(y);
                const bool inside = row != worked_runs.end() && x >= row->second[0].first && x <= row->second[0].second;
                uint32_t want = before[i];
                if (inside) {
                    want = 0;
                    for (int c = 0; c < 3; ++c)
                        want |= (((before[i] >> (8 * c)) & 255) * k[c] / 127) << (8 * c);
                }
                ASSERT_EQ(f.px[i], want) << x << "," << y << " body " << static_cast<int>(body);
            }
    }
}

TEST(TriFillTint, AcceptsCornersEightFramesOff)
{
    // Corners (5, 3), (40, 6), (8, 10) on 16 x 12: only the tint draws, and its clipped
    // right edge leaves the left edge alone in rows 4 to 8.
    screen_triangle wide(5, 3, 40, 6, 8, 10);
    test_frame f(16, 12, background);
    tri_fill_blend_image(f.data(), 0, &wide.face, f.data(), 128);
    EXPECT_TRUE(f.changed(background).empty());
    const uint8_t rgb[3] = {100, 100, 100};
    tri_fill_tint(f.data(), 0, &wide.face, rgb);
    row_runs expect = single_runs(3, {{5, 15}, {5, 5}, {6, 6}, {6, 6}, {7, 7}, {7, 7}, {8, 15}, {8, 11}});
    EXPECT_EQ(changed_runs(f, background), expect);

    struct bound_case {
        int32_t x, y;
        bool drawn;
    };
    const bound_case cases[] = {{-128, -96, true}, {128, 5, false}, {5, 96, false}, {-129, 5, false}, {5, -97, false}};
    for (auto c : cases) {
        test_frame g(16, 12, background);
        screen_triangle s(c.x, c.y, 15, 0, 0, 11);
        tri_fill_tint(g.data(), 0, &s.face, rgb);
        EXPECT_EQ(!g.changed(background).empty(), c.drawn) << c.x << "," << c.y;
    }
}

TEST(TriFill, ChannelsFillAtTheSameTimeOnDifferentThreads)
{
    test_frame shared_size(160, 120, background);
    auto draw_many = [](uint32_t *dst, int channel) {
        for (int i = 0; i < 300; ++i) {
            screen_triangle t((i * 37) % 200 - 20, (i * 53) % 150 - 15, (i * 71) % 200 - 20,
                              (i * 29) % 150 - 15, (i * 13) % 200 - 20, (i * 91) % 150 - 15);
            uint8_t rgb[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(channel), 7};
            if (i % 2)
                tri_fill(dst, channel, &t.face, rgb);
            else
                tri_fill_alpha(dst, channel, &t.face, rgb, i);
        }
    };
    std::vector<uint32_t> alone1(shared_size.px.size(), background), alone2 = alone1;
    draw_many(alone1.data(), 1);
    draw_many(alone2.data(), 2);
    std::vector<uint32_t> a(alone1.size(), background), b = a;
    std::thread t1(draw_many, a.data(), 1);
    std::thread t2(draw_many, b.data(), 2);
    t1.join();
    t2.join();
    EXPECT_EQ(a, alone1);
    EXPECT_EQ(b, alone2);
}

} // namespace
