// The stroke painter: ring searches, probes, the five modes and the callback.
#include "gfx/disc.h"
#include "gfx/fill.h"
#include "gfx/vector_lanes.h"
#include "platform/platform.h"
#include "posteffects/painter/strokes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct primitive {
    int32_t kind, x0, y0, x1, y1, x2, y2;
    uint8_t r, g, b;
    int32_t alpha;
};

std::vector<primitive> reported;

void record(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb,
            int32_t alpha)
{
    reported.push_back({kind, x0, y0, x1, y1, x2, y2, rgb[0], rgb[1], rgb[2], alpha});
}

// A source and a black destination of w x h (with the spare row).
struct canvas {
    render_size_scope size;
    int w, h;
    std::vector<uint32_t> src, dst;
    canvas(int w, int h, uint32_t flat = 0x00FFFFFFu)
        : size(w, h), w(w), h(h), src(static_cast<size_t>(w) * (h + 1), flat), dst(static_cast<size_t>(w) * (h + 1), 0)
    {
        reported.clear();
        sys_srand(11);
    }
    uint32_t &at(std::vector<uint32_t> &f, int x, int y) { return f[static_cast<size_t>(y) * w + x]; }
    // The source in dim colours from a seed: each byte below 40, so that at tolerance 10
    // about one pixel in ten is like any other.
    void fill_dim(uint32_t seed)
    {
        for (uint32_t &p : src) {
            seed = seed * 1664525u + 1013904223u;
            p = ((seed >> 8) % 40) << 16 | ((seed >> 16) % 40) << 8 | (seed >> 24) % 40;
        }
    }
    bool dst_blank() const
    {
        for (uint32_t p : dst)
            if (p != 0)
                return false;
        return true;
    }

    // The painter with the video source's settings unless a test changes them.
    struct args {
        int32_t steps = 40, walk = 6, mode = 4, alfa = 255, fill = 1, start = 4, dist = 8, angle = 0, angle_rand = 360,
                arc = 360, similar = 10, fade = 0;
    };
    void paint(const args &a, stroke_callback cb = record)
    {
        gpf_paint_strokes(dst.data(), 0, src.data(), a.steps, a.walk, a.mode, a.alfa, a.fill, a.start, a.dist, a.angle,
                          a.angle_rand, a.arc, a.similar, a.fade, cb);
    }
};

// A 24 x 24 source of a colour per pixel (red byte 0), except two pixels of colour X (red 255):
// C = (10, 10) and P = (13, 14). With rings of 5 and 6 pixels and no tolerance, only a
// stroke from C finds anything: P, on the ring of 6. From P no ring reaches C.
constexpr uint32_t x_colour = 0x00FF8040u;
void make_twins(canvas &c)
{
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            c.at(c.src, x, y) = static_cast<uint32_t>(y * 24 + x + 1);
    c.at(c.src, 10, 10) = c.at(c.src, 13, 14) = x_colour;
}
canvas::args twin_args(int32_t mode)
{
    canvas::args a;
    a.mode = mode;
    a.steps = 6000; // C is drawn as a start at least once, almost surely
    a.start = 5;
    a.dist = 6;
    a.similar = 0;
    a.fade = 100; // outline alpha 255: drawing the same outline again changes nothing
    return a;
}

TEST(Strokes, WalkOnAFlatFrameStepsByTheFirstRing)
{
    canvas c(40, 30);
    canvas::args a;
    a.angle_rand = 0; // angle 0 points down: every step is (0, start)
    a.start = 3;
    a.dist = 5;
    a.walk = 4;
    c.paint(a);
    ASSERT_FALSE(reported.empty());
    size_t k = 0;
    while (k < reported.size()) {
        // One stroke: segments straight down by 3 until the walk's length or the bottom.
        const int x = reported[k].x0, y = reported[k].y0;
        const int expected = std::min(4, (30 - 1 - y) / 3);
        for (int s = 0; s < expected; ++s, ++k) {
            ASSERT_LT(k, reported.size());
            const primitive &p = reported[k];
            EXPECT_EQ(p.kind, stroke_kind_line);
            EXPECT_EQ(p.x0, x);
            EXPECT_EQ(p.y0, y + 3 * s);
            EXPECT_EQ(p.x1, x);
            EXPECT_EQ(p.y1, y + 3 * s + 3);
            EXPECT_EQ(p.x2, 0);
            EXPECT_EQ(p.y2, 0);
            EXPECT_EQ((p.r << 16) | (p.g << 8) | p.b, 0xFFFFFF);
            EXPECT_EQ(p.alpha, 255);
        }
        if (expected == 0) // a start in the last rows finds nothing
            FAIL() << "a stroke from row " << y << " reported a segment";
    }
    EXPECT_FALSE(c.dst_blank());
}

TEST(Strokes, RingSearchesFindTheSamePointsFourAtATimeAsOneByOne)
{
    // Rings that leave the frame at its four edges, and pixels of which about one in ten is
    // like any other, so that searches stop at every place of a group of four points and in
    // the last points of a ring: the walks must go through the same points with either body.
    std::vector<primitive> walks[2];
    std::vector<uint32_t> drawn[2];
    const vector_lanes::lanes widths[2] = {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2};
    for (int body = 0; body < 2; ++body) {
        canvas c(96, 64);
        c.fill_dim(7);
        canvas::args a;
        a.steps = 300;
        a.walk = 20;
        a.start = 8;
        a.dist = 16;
        vector_lanes::set_widest_lanes(widths[body]);
        c.paint(a);
        walks[body] = reported;
        drawn[body] = c.dst;
    }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
    ASSERT_GT(walks[0].size(), 1000u);
    ASSERT_EQ(walks[0].size(), walks[1].size());
    for (size_t k = 0; k < walks[0].size(); ++k) {
        const primitive &p = walks[0][k], &q = walks[1][k];
        ASSERT_TRUE(p.x0 == q.x0 && p.y0 == q.y0 && p.x1 == q.x1 && p.y1 == q.y1) << "segment " << k;
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

// The walks of mode 4 as the rule gives them, point by point: from each random start, ring d
// from its random angle a0 in float steps of 0.031415926 while below a0 + arc, the point
// (trunc(sin a d + x), trunc(cos a d + y)), the ring left at its first point outside the
// frame, the search ended by the first pixel within the tolerance of the start pixel.
std::vector<primitive> walks_by_the_rule(const canvas &c, const canvas::args &a)
{
    std::vector<primitive> want;
    const float start = static_cast<float>(a.angle * 6.283185306 / 360);
    const double arc = 2 * a.arc * 3.141592653 / 360;
    const auto like = [&](uint32_t p, uint32_t q) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255)) > a.similar)
                return false;
        return true;
    };
    for (int s = 0; s < a.steps; ++s) {
        int32_t x = sys_rand() % c.w, y = sys_rand() % c.h;
        const uint32_t ref = c.src[static_cast<size_t>(y) * c.w + x];
        for (int segment = 0; segment < a.walk; ++segment) {
            bool found = false;
            int32_t fx = 0, fy = 0;
            for (int32_t d = a.start; d <= a.dist && !found; ++d) {
                const int32_t offset = a.angle_rand > 0 ? sys_rand() % a.angle_rand : 0;
                const float a0 = static_cast<float>(static_cast<float>(offset) * 6.283185306 / 360 + start);
                const float a1 = static_cast<float>(a0 + arc);
                for (float t = a0; t < a1; t = static_cast<float>(t + 0.031415926)) {
                    const auto px = static_cast<int32_t>(std::sin(double{t}) * d + x);
                    const auto py = static_cast<int32_t>(std::cos(double{t}) * d + y);
                    if (px < 0 || py < 0 || px >= c.w || py >= c.h)
                        break;
                    if (like(c.src[static_cast<size_t>(py) * c.w + px], ref)) {
                        found = true;
                        fx = px, fy = py;
                        break;
                    }
                }
            }
            if (!found)
                break;
            want.push_back({stroke_kind_line, x, y, fx, fy, 0, 0, 0, 0, 0, 255});
            x = fx, y = fy;
        }
    }
    return want;
}

TEST(Strokes, WalksGoThroughThePointsTheRuleGivesEverywhereInTheFrame)
{
    // Rings wholly in the frame and across each of its edges; angles whose sines and cosines
    // are whole (start angle 0: sine 0, cosine 1) or a hair from whole (90 degrees in single
    // precision, and the random start angles whose steps of 0.031415926 pass within a hair
    // of a quarter turn) next to ordinary ones; radii 0 and past 32; tolerances of
    // none, some, all and below none. Pixels: one in about ten is like any other at
    // tolerance 10. In frames 1100 wide or high, a sine or cosine times the radius a hair
    // below a whole number, added to a centre column or row of 512 or more, rounds up to it.
    const struct {
        int32_t angle, angle_rand, start, dist, similar, w = 96, h = 64;
    } cases[] = {{0, 360, 8, 16, 10},         {0, 0, 6, 12, 10},           {90, 0, 6, 12, 10},
                 {30, 360, 0, 5, 0},          {0, 360, 28, 36, 10},        {0, 360, 8, 16, 300},
                 {0, 360, 8, 16, -1},         {0, 360, 8, 16, 10, 1100, 40}, {90, 0, 6, 12, 10, 1100, 40},
                 {0, 360, 8, 16, 10, 40, 1100}};
    const vector_lanes::lanes widths[2] = {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2};
    for (const auto &k : cases)
        for (vector_lanes::lanes width : widths) {
            SCOPED_TRACE(testing::Message() << "angle " << k.angle << " rand " << k.angle_rand << " rings " << k.start
                                            << ".." << k.dist << " tolerance " << k.similar << " frame " << k.w << "x"
                                            << k.h << " lanes " << static_cast<int>(width));
            canvas c(k.w, k.h);
            c.fill_dim(3);
            canvas::args a;
            a.steps = 300;
            a.walk = 20;
            a.angle = k.angle;
            a.angle_rand = k.angle_rand;
            a.start = k.start;
            a.dist = k.dist;
            a.similar = k.similar;
            sys_srand(9);
            const std::vector<primitive> want = walks_by_the_rule(c, a);
            vector_lanes::set_widest_lanes(width);
            sys_srand(9);
            c.paint(a);
            vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
            if (k.similar >= 0)
                ASSERT_GT(want.size(), 100u);
            ASSERT_EQ(reported.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                const primitive &p = reported[i], &q = want[i];
                ASSERT_TRUE(p.x0 == q.x0 && p.y0 == q.y0 && p.x1 == q.x1 && p.y1 == q.y1)
                    << "segment " << i << ": (" << p.x0 << ", " << p.y0 << ") to (" << p.x1 << ", " << p.y1
                    << "), the rule (" << q.x0 << ", " << q.y0 << ") to (" << q.x1 << ", " << q.y1 << ")";
            }
        }
}

TEST(Strokes, WalkInRandomDirectionsChainsRingSteps)
{
    canvas c(64, 48);
    canvas::args a;
    a.start = a.dist = 4;
    a.walk = 5;
    c.paint(a);
    ASSERT_FALSE(reported.empty());
    int run = 0;
    for (size_t k = 0; k < reported.size(); ++k) {
        const primitive &p = reported[k];
        const bool continues = k > 0 && p.x0 == reported[k - 1].x1 && p.y0 == reported[k - 1].y1;
        run = continues ? run + 1 : 1;
        EXPECT_LE(run, 5);
        const int dx = p.x1 - p.x0, dy = p.y1 - p.y0;
        EXPECT_LE(std::abs(dx), 4);
        EXPECT_LE(std::abs(dy), 4);
        EXPECT_GE(dx * dx + dy * dy, 4); // a radius of 4, truncated
        EXPECT_TRUE(p.x1 >= 0 && p.x1 < 64 && p.y1 >= 0 && p.y1 < 48);
    }
}

TEST(Strokes, NothingIsDrawnWithoutARingOrAWalk)
{
    struct none_case {
        const char *what;
        void (*set)(canvas::args &);
    };
    const none_case cases[] = {
        {"arc length 0 tries no angle", [](canvas::args &a) { a.arc = 0; }},
        {"rings from further than to", [](canvas::args &a) { a.start = 9; }},
        {"no steps", [](canvas::args &a) { a.steps = 0; }},
        {"a walk of 0 segments", [](canvas::args &a) { a.walk = 0; }},
        {"a walk of fewer", [](canvas::args &a) { a.walk = -3; }},
    };
    for (const none_case &n : cases) {
        SCOPED_TRACE(n.what);
        canvas c(32, 32);
        canvas::args a;
        n.set(a);
        c.paint(a);
        EXPECT_TRUE(reported.empty());
        EXPECT_TRUE(c.dst_blank());
    }
}

TEST(Strokes, NoRandomAngleRangeDrawsNoRandomAngle)
{
    canvas c(32, 32);
    canvas::args a;
    a.angle_rand = 0;
    a.angle = 360 + 180; // 180 degrees: straight up
    c.paint(a);
    ASSERT_FALSE(reported.empty());
    // Single-precision pi is a little past it: the sine is a hair below 0, which truncates
    // toward zero to the column on the left (column 0 stays).
    for (const primitive &p : reported) {
        EXPECT_EQ(p.x1, p.x0 == 0 ? 0 : p.x0 - 1);
        EXPECT_LT(p.y1, p.y0);
    }
}

TEST(Strokes, EachRingStartsAtItsRandomAngle)
{
    // One ring of 5 pixels, one segment a stroke, on a flat frame: each stroke draws x, y and
    // the ring's offset, and its ring's first point, (trunc(x + 5 sin a0), trunc(y + 5 cos a0))
    // with a0 = offset 2 pi / 360 + the start angle, matches at once unless it lies outside
    // the frame, which ends the ring and the stroke. The cases run one after another on this
    // thread, so that none takes the angles of the one before; the last one's offsets reach
    // beyond ten turns.
    const struct {
        int32_t angle, angle_rand, arc;
    } cases[] = {{0, 360, 360}, {90, 360, 360}, {90, 360, 180}, {0, 0, 360}, {45, 7200, 360}};
    for (const auto &k : cases) {
        canvas c(64, 48);
        canvas::args a;
        a.steps = 200;
        a.walk = 1;
        a.start = a.dist = 5;
        a.angle = k.angle;
        a.angle_rand = k.angle_rand;
        a.arc = k.arc;
        std::vector<primitive> want;
        sys_srand(5);
        const float start = static_cast<float>(k.angle * 6.283185306 / 360);
        for (int s = 0; s < a.steps; ++s) {
            const int32_t x = sys_rand() % 64, y = sys_rand() % 48;
            const int32_t offset = k.angle_rand > 0 ? sys_rand() % k.angle_rand : 0;
            const auto a0 = static_cast<double>(static_cast<float>(static_cast<float>(offset) * 6.283185306 / 360 + start));
            const auto px = static_cast<int32_t>(std::sin(a0) * 5 + x), py = static_cast<int32_t>(std::cos(a0) * 5 + y);
            if (px >= 0 && py >= 0 && px < 64 && py < 48)
                want.push_back({4, x, y, px, py, 0, 0, 255, 255, 255, 255});
        }
        sys_srand(5);
        c.paint(a);
        ASSERT_EQ(reported.size(), want.size()) << k.angle << " " << k.angle_rand << " " << k.arc;
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(reported[i].x0, want[i].x0) << k.angle << " " << k.angle_rand << " " << i;
            ASSERT_EQ(reported[i].y0, want[i].y0);
            ASSERT_EQ(reported[i].x1, want[i].x1) << k.angle << " " << k.angle_rand << " " << i;
            ASSERT_EQ(reported[i].y1, want[i].y1) << k.angle << " " << k.angle_rand << " " << i;
        }
    }
}

TEST(Strokes, NoToleranceMatchesOnlyTheSameColour)
{
    // Columns alternate between two colours one step apart in green.
    canvas c(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            c.at(c.src, x, y) = x % 2 ? 0x000A0B0Au : 0x000A0A0Au;
    canvas::args a;
    a.similar = 0;
    c.paint(a);
    ASSERT_FALSE(reported.empty());
    for (const primitive &p : reported)
        EXPECT_EQ(c.at(c.src, p.x0, p.y0), c.at(c.src, p.x1, p.y1));
    // A tolerance of 1 takes either colour: somewhere a step crosses an odd number of columns.
    canvas d(40, 40);
    d.src = c.src;
    a.similar = 1;
    d.paint(a);
    bool crossed = false;
    for (const primitive &p : reported)
        crossed = crossed || (p.x1 - p.x0) % 2 != 0;
    EXPECT_TRUE(crossed);
}

TEST(Strokes, TheWalkFromTheTwinFindsItsTwinOnly)
{
    canvas c(24, 24);
    make_twins(c);
    c.paint(twin_args(4));
    ASSERT_FALSE(reported.empty());
    for (const primitive &p : reported) {
        EXPECT_EQ(p.kind, stroke_kind_line);
        EXPECT_EQ(p.x0, 10);
        EXPECT_EQ(p.y0, 10);
        EXPECT_EQ(p.x1, 13);
        EXPECT_EQ(p.y1, 14);
        EXPECT_EQ(p.r, 0xFF);
        EXPECT_EQ(p.g, 0x80);
        EXPECT_EQ(p.b, 0x40);
    }
}

TEST(Strokes, CircleOverTheStartAndItsPoint)
{
    // C (10, 10), P (13, 14): centre (11, 12), radius trunc(sqrt(16 + 25)) = 6.
    canvas c(24, 24);
    make_twins(c);
    c.paint(twin_args(3));
    EXPECT_TRUE(reported.empty());
    std::vector<uint32_t> expected(c.dst.size(), 0);
    const uint8_t rgb[3] = {0xFF, 0x80, 0x40};
    draw_circle(expected.data(), 11, 12, 6, rgb, 255);
    EXPECT_EQ(c.dst, expected);
}

TEST(Strokes, RectangleWithTheStartAndItsPointAsCorners)
{
    canvas c(24, 24);
    make_twins(c);
    c.paint(twin_args(2));
    std::vector<uint32_t> outline(c.dst.size(), 0);
    const uint8_t rgb[3] = {0xFF, 0x80, 0x40};
    draw_rect_outline_aa(outline.data(), 10, 10, 13, 14, rgb, 255);
    // Drawn once or more over the same pixels.
    for (size_t k = 0; k < outline.size(); ++k)
        ASSERT_EQ(c.dst[k] != 0, outline[k] != 0) << k;
    EXPECT_FALSE(c.dst_blank());
}

TEST(Strokes, LineProbePassesOnAFlatFrame)
{
    canvas c(48, 48, 0x00FFFFFFu);
    canvas::args a;
    a.mode = 0;
    a.steps = 20;
    c.paint(a);
    EXPECT_TRUE(reported.empty()); // lines of mode 0 are not reported
    int full = 0;
    for (uint32_t p : c.dst) {
        const uint32_t b = p & 255;
        ASSERT_EQ(p & 0x00FFFFFFu, b * 0x010101u); // the flat colour, antialiased
        full += b > 200;
    }
    EXPECT_GT(full, 0);
}

TEST(Strokes, FailingProbesAreRetriedABoundedNumberOfTimes)
{
    // Eight colours at random, no tolerance, rings of 30: the point found has the start's
    // colour, but hardly any of the 20 (or 400) samples between them do.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        canvas c(80, 80);
        uint32_t seed = 3;
        for (uint32_t &p : c.src)
            p = static_cast<uint32_t>(sys_rand_next(&seed) % 8) * 0x202020u;
        canvas::args a;
        a.mode = mode;
        a.steps = 3;
        a.start = a.dist = 30;
        a.similar = 0;
        c.paint(a); // returns
        EXPECT_TRUE(c.dst_blank());
        EXPECT_TRUE(reported.empty());
    }
}

TEST(Strokes, FilledTrianglesAreDrawnAndReported)
{
    canvas c(48, 48, 0x00336699u);
    canvas::args a;
    a.mode = 1;
    a.steps = 10;
    c.paint(a);
    ASSERT_EQ(reported.size(), 10u); // on a flat frame every probe passes
    for (const primitive &p : reported) {
        EXPECT_EQ(p.kind, stroke_kind_triangle);
        EXPECT_EQ((p.r << 16) | (p.g << 8) | p.b, 0x336699);
        EXPECT_EQ(p.alpha, 255);
        for (auto [x, y] : {std::pair{p.x0, p.y0}, std::pair{p.x1, p.y1}, std::pair{p.x2, p.y2}}) {
            ASSERT_TRUE(x >= 0 && x < 48 && y >= 0 && y < 48);
            EXPECT_EQ(c.at(c.dst, x, y), 0x00336699u); // opaque fill, corners included
        }
    }
}

TEST(Strokes, OutlinedTrianglesAreDrawnButNotReported)
{
    canvas c(48, 48);
    canvas::args a;
    a.mode = 1;
    a.fill = 0;
    a.steps = 10;
    c.paint(a);
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(c.dst_blank());
}

TEST(Strokes, OutlineAlphaStaysInRange)
{
    struct alpha_case {
        int32_t alfa, fade, alpha;
    };
    const alpha_case cases[] = {
        {255, 0, 100},   // 100 x 255 / 255
        {255, 100, 255}, // alfa itself
        {255, 50, 177},  // 50 x 255 / 255 + 255 x 50 / 100 = 50 + 127
        {128, 0, 50},    // 100 x 128 / 255
        {0, 70, 0},
        {300, 200, 255}, // held to 255 and 100
        {-5, -5, 0},
    };
    for (const alpha_case &c : cases)
        EXPECT_EQ(stroke_outline_alpha(c.alfa, c.fade), c.alpha) << c.alfa << "/" << c.fade;
}

TEST(Strokes, OtherModesSearchButDrawNothing)
{
    canvas c(32, 32);
    canvas::args a;
    a.mode = 7;
    c.paint(a);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(c.dst_blank());
}

} // namespace
