#include "gfx/disc.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using xy_list = std::vector<std::pair<int32_t, int32_t>>;
using xy_set = std::set<std::pair<int32_t, int32_t>>;
const uint8_t disc_white[3] = {255, 255, 255};

uint32_t grey(uint32_t v, uint32_t a = 0)
{
    return v | (v << 8) | (v << 16) | (a << 24);
}

// The eight draws a gap operation takes after sys_srand(seed).
std::array<int, 8> octant_draws(uint32_t seed)
{
    sys_srand(seed);
    std::array<int, 8> t{};
    for (int &v : t)
        v = sys_rand() % 256;
    return t;
}

// A seed whose first draw is the strict minimum of the eight, so probability t1 + 1 draws
// octant 1 alone.
uint32_t seed_for_first_octant_only(int *probability)
{
    for (uint32_t seed = 1;; ++seed) {
        auto t = octant_draws(seed);
        bool first_smallest = true;
        for (int k = 1; k < 8; ++k)
            first_smallest = first_smallest && t[0] < t[k];
        if (first_smallest) {
            *probability = t[0] + 1;
            return seed;
        }
    }
}

TEST(DiscAa, RadiusFiveWalkGivesTheWorkedCoverages)
{
    // Octant 1 alone: the pixel at distance v gets c0 and the next one outward c1. White
    // over black at weight c gives c - 1 (0 for c = 0).
    int probability = 0;
    uint32_t seed = seed_for_first_octant_only(&probability);
    test_frame fr(20, 20);
    sys_srand(seed);
    draw_circle_aa_gaps(fr.data(), 8, 8, 5, probability, disc_white, 255);
    const struct {
        int32_t v, c0, c1;
    } steps[] = {{5, 255, 0}, {4, 25, 229}, {4, 106, 148}, {4, 255, 0}, {3, 255, 0}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(fr.at(8 + steps[i].v, 8 + i), grey(steps[i].c0 - 1)) << "step " << i;
        EXPECT_EQ(fr.at(8 + steps[i].v + 1, 8 + i), grey(steps[i].c1 ? steps[i].c1 - 1 : 0)) << "step " << i;
    }
    for (auto [x, y] : fr.changed(0))
        EXPECT_TRUE(y >= 8 && y <= 12 && x >= 11) << x << "," << y;
}

// Applies the colour blend n times to one byte.
uint32_t blended(uint32_t old, uint32_t c, uint32_t a, int n)
{
    for (int i = 0; i < n; ++i)
        old = ((c * a) >> 8) + ((old * (255 - a)) >> 8);
    return old;
}

TEST(DiscAa, RadiusZeroBlendsTheCentreEightTimes)
{
    const uint8_t colour[3] = {200, 200, 200};
    test_frame fr(9, 9, grey(100, 0x33));
    draw_disc_aa(fr.data(), 4, 4, 0, colour, 128);
    EXPECT_EQ(fr.at(4, 4), grey(blended(100, 200, 128, 8), 0x33));
    for (auto [x, y] : xy_list{{3, 4}, {5, 4}, {4, 3}, {4, 5}})
        EXPECT_EQ(fr.at(x, y), grey(98, 0x33)) << x << "," << y; // twice at coverage 0
    EXPECT_EQ(fr.changed(grey(100, 0x33)).size(), 5u);

    test_frame mid(9, 9, grey(100));
    draw_circle(mid.data(), 4, 4, 0, colour, 128 + 256); // low eight bits of alpha
    EXPECT_EQ(mid.at(4, 4), grey(blended(100, 200, 128, 8)));
    EXPECT_EQ(mid.changed(grey(100)).size(), 1u);
}

TEST(DiscAa, NegativeRadiiFollowTheSignedWalk)
{
    auto drawn = [](int32_t r) {
        auto fr = std::make_unique<test_frame>(16, 16, grey(50));
        draw_disc_aa(fr->data(), 8, 8, r, disc_white, 200);
        return fr->px;
    };
    EXPECT_EQ(drawn(-1), drawn(1));
    EXPECT_EQ(drawn(-3), drawn(-1000)) << "nothing drawn";
    EXPECT_EQ(drawn(-3), std::vector<uint32_t>(16 * 17, grey(50)));
    // r = -2 draws only step 0 (v = 2): the four axis pairs.
    test_frame fr(16, 16, grey(50));
    draw_disc_aa(fr.data(), 8, 8, -2, disc_white, 200);
    xy_set expect = {{10, 8}, {11, 8}, {6, 8}, {5, 8},
                                                     {8, 10}, {8, 11}, {8, 6}, {8, 5}};
    auto got = fr.changed(grey(50));
    EXPECT_EQ(xy_set(got.begin(), got.end()), expect);
}

TEST(DiscGaps, TakeEightDrawsAndDrawOnlyChosenOctants)
{
    const uint32_t after_eight = [] {
        sys_srand(77);
        for (int i = 0; i < 8; ++i)
            sys_rand();
        return sys_rand_state();
    }();
    struct gap_case {
        const char *name;
        std::function<void(uint32_t *)> draw;
    } cases[] = {
        {"aa, probability 0", [](uint32_t *f) { draw_circle_aa_gaps(f, 8, 8, 5, 0, disc_white, 255); }},
        {"aa, negative radius", [](uint32_t *f) { draw_circle_aa_gaps(f, 8, 8, -9, 256, disc_white, 255); }},
        {"solid, probability 0", [](uint32_t *f) { draw_circle_solid_gaps(f, 8, 8, 5, 0, disc_white); }},
        {"solid, negative radius", [](uint32_t *f) { draw_circle_solid_gaps(f, 8, 8, -1, 300, disc_white); }},
    };
    for (const auto &c : cases) {
        test_frame fr(16, 16, grey(9));
        sys_srand(77);
        c.draw(fr.data());
        EXPECT_EQ(sys_rand_state(), after_eight) << c.name;
        EXPECT_TRUE(fr.changed(grey(9)).empty()) << c.name;
    }
    // Probability 256 draws every octant: the same frame as the plain operations.
    test_frame all(16, 16, grey(9)), plain(16, 16, grey(9));
    draw_circle_aa_gaps(all.data(), 7, 8, 6, 256, disc_white, 180);
    draw_disc_aa(plain.data(), 7, 8, 6, disc_white, 180);
    EXPECT_EQ(all.px, plain.px);
    test_frame solid_all(16, 16, grey(9)), solid_plain(16, 16, grey(9));
    draw_circle_solid_gaps(solid_all.data(), 7, 8, 6, 256, disc_white);
    draw_circle_solid(solid_plain.data(), 7, 8, 6, disc_white);
    EXPECT_EQ(solid_all.px, solid_plain.px);
}

// A seed whose draw for octant k (0..7) is the strict minimum of the eight, so probability
// t_k + 1 draws octant k alone.
uint32_t seed_for_octant_only(int k, int *probability)
{
    for (uint32_t seed = 1;; ++seed) {
        auto t = octant_draws(seed);
        bool smallest = true;
        for (int j = 0; j < 8; ++j)
            smallest = smallest && (j == k || t[k] < t[j]);
        if (smallest) {
            *probability = t[k] + 1;
            return seed;
        }
    }
}

TEST(DiscGaps, EachDrawDecidesItsOwnOctant)
{
    // Radius 5 at (8, 8), white over black. The antialiased walk's steps I = 0..4 cross at
    // v = 5, 4, 4, 4, 3 with weights (c0, c1) as worked out for octant 1; octant k places
    // the pair of each step by its row of the pixel table, and a blend at weight c turns
    // black into grey c - 1.
    const struct {
        int32_t v, c0, c1;
    } steps[] = {{5, 255, 0}, {4, 25, 229}, {4, 106, 148}, {4, 255, 0}, {3, 255, 0}};
    // Octant k's pixel at distance d (v, or v + 1 for the outer one) of step I.
    auto aa_pixel = [](int k, int32_t d, int32_t i) -> std::pair<int32_t, int32_t> {
        switch (k) {
        case 0: return {8 + d, 8 + i};
        case 1: return {8 - d, 8 + i};
        case 2: return {8 - d, 8 - i};
        case 3: return {8 + d, 8 - i};
        case 4: return {8 + i, 8 + d};
        case 5: return {8 - i, 8 + d};
        case 6: return {8 - i, 8 - d};
        default: return {8 + i, 8 - d};
        }
    };
    // The midpoint walk of radius 5 visits (0, 5), (1, 5), (2, 5), (3, 4); point k of a
    // visit (x, y) by its row of the point table.
    const xy_list visits = {{0, 5}, {1, 5}, {2, 5}, {3, 4}};
    auto solid_pixel = [](int k, int32_t x, int32_t y) -> std::pair<int32_t, int32_t> {
        switch (k) {
        case 0: return {8 + x, 8 + y};
        case 1: return {8 - x, 8 + y};
        case 2: return {8 - x, 8 - y};
        case 3: return {8 + x, 8 - y};
        case 4: return {8 + y, 8 + x};
        case 5: return {8 - y, 8 + x};
        case 6: return {8 - y, 8 - x};
        default: return {8 + y, 8 - x};
        }
    };
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("octant " + std::to_string(k + 1));
        int probability = 0;
        const uint32_t seed = seed_for_octant_only(k, &probability);

        test_frame aa(20, 20);
        sys_srand(seed);
        draw_circle_aa_gaps(aa.data(), 8, 8, 5, probability, disc_white, 255);
        std::map<std::pair<int32_t, int32_t>, uint32_t> expect;
        for (int32_t i = 0; i < 5; ++i) {
            if (steps[i].c0 > 0)
                expect[aa_pixel(k, steps[i].v, i)] = grey(steps[i].c0 - 1);
            if (steps[i].c1 > 0)
                expect[aa_pixel(k, steps[i].v + 1, i)] = grey(steps[i].c1 - 1);
        }
        std::map<std::pair<int32_t, int32_t>, uint32_t> got;
        for (auto [x, y] : aa.changed(0))
            got[{x, y}] = aa.at(x, y);
        EXPECT_EQ(got, expect);

        test_frame solid(20, 20);
        sys_srand(seed);
        draw_circle_solid_gaps(solid.data(), 8, 8, 5, probability, disc_white);
        xy_set solid_expect;
        for (auto [x, y] : visits)
            solid_expect.insert(solid_pixel(k, x, y));
        auto solid_got = solid.changed(0);
        EXPECT_EQ(xy_set(solid_got.begin(), solid_got.end()), solid_expect);
        for (auto [x, y] : solid_got)
            EXPECT_EQ(solid.at(x, y), 0x00FFFFFFu);
    }
}

TEST(Circle, MidpointOutlineVisitsTheEightPoints)
{
    const uint8_t colour[3] = {1, 2, 3};
    test_frame fr(9, 9, 0xFFFFFFFFu);
    draw_circle_solid(fr.data(), 4, 4, 3, colour);
    // Visits (0, 3), (1, 3), (2, 2), mirrored into the eight octants.
    xy_set expect;
    for (auto [x, y] : xy_list{{0, 3}, {1, 3}, {2, 2}})
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                expect.insert({4 + sx * x, 4 + sy * y});
                expect.insert({4 + sx * y, 4 + sy * x});
            }
    auto got = fr.changed(0xFFFFFFFFu);
    EXPECT_EQ(xy_set(got.begin(), got.end()), expect);
    for (auto [x, y] : expect)
        EXPECT_EQ(fr.at(x, y), 0x00010203u) << "A byte becomes 0";

    test_frame none(9, 9, 5);
    draw_circle_solid(none.data(), 4, 4, -1, colour);
    draw_circle(none.data(), 4, 4, -1, colour, 255);
    draw_disc(none.data(), 4, 4, -1, colour, 255);
    draw_disc_blend_image(none.data(), 4, 4, -1, none.data(), 255);
    EXPECT_TRUE(none.changed(5).empty());
}

// Each point of a circle blends B, G, R on its own, (colour * alpha) >> 8 plus
// (pixel * (255 - alpha)) >> 8, and keeps A; worked out by hand for one point that the walk
// visits once, inside the frame and at its edge.
TEST(Circle, BlendsEachByteOnItsOwnAndKeepsA)
{
    const uint8_t colour[3] = {200, 100, 50}; // R, G, B
    const uint32_t expected = 0x80834120u;   // R 100 + 31, G 50 + 15, B 25 + 7
    test_frame inside(9, 9, 0x80402010u);
    draw_circle(inside.data(), 4, 4, 3, colour, 128);
    EXPECT_EQ(inside.at(5, 7), expected);
    test_frame edge(9, 9, 0x80402010u);
    draw_circle(edge.data(), 7, 4, 3, colour, 128);
    EXPECT_EQ(edge.at(8, 7), expected);
}

// A circle far larger than the frame, about its middle, encloses it and draws nothing.
TEST(Circle, HugeRadiusAroundTheFrameDrawsNothing)
{
    test_frame fr(9, 7, grey(60, 3));
    draw_circle(fr.data(), 4, 3, 2147483647, disc_white, 200);
    draw_circle_solid(fr.data(), 4, 3, 2000000000, disc_white);
    EXPECT_TRUE(fr.changed(grey(60, 3)).empty());
}

TEST(DiscBlendImage, BlendsHalfOpenSpansCutAtTheEdges)
{
    coltab_fill_default();
    const int32_t W = 12, H = 10;
    // Columns covered per row offset for r = 3: spans leave out column cx + x (or cx + y).
    const int32_t lo[7] = {-1, -2, -3, -3, -3, -2, -1}, hi[7] = {0, 1, 2, 2, 2, 1, 0};
    for (int32_t cx : {5, 1, 10, -3, 14}) {
        for (int32_t cy : {4, 0, 9}) {
            test_frame fr(W, H, grey(10, 7));
            std::vector<uint32_t> src(W * (H + 1), grey(200, 9));
            draw_disc_blend_image(fr.data(), cx, cy, 3, src.data(), 255); // h = 127: the source
            for (int32_t y = 0; y <= H; ++y)
                for (int32_t x = 0; x < W; ++x) {
                    int32_t dy = y - cy;
                    bool in = y < H && dy >= -3 && dy <= 3 && x >= cx + lo[dy + 3] && x <= cx + hi[dy + 3];
                    ASSERT_EQ(fr.at(x, y), in ? grey(200, 255) : grey(10, 7)) << cx << "," << cy << " " << x
                                                                              << "," << y;
                }
        }
    }
    // Alpha 0 keeps the frame's colour but still sets A to 255; alpha is held to 0..255.
    test_frame fr(W, H, grey(10, 7));
    std::vector<uint32_t> src(W * (H + 1), grey(200, 9));
    draw_disc_blend_image(fr.data(), 5, 5, 2, src.data(), 0);
    EXPECT_EQ(fr.at(5, 5), grey(10, 255));
    draw_disc_blend_image(fr.data(), 5, 5, 2, src.data(), 1000);
    EXPECT_EQ(fr.at(5, 5), grey(200, 255));
}

TEST(Disc, FilledDiscIsMadeOfAntialiasedSpans)
{
    test_frame fr(16, 16);
    draw_disc(fr.data(), 7, 7, 4, disc_white, 255);
    // Opaque line_aa gives the colour less one; a row under another span also takes that
    // span's second pixels at weight 0, one step less again.
    EXPECT_EQ(fr.at(7, 3), grey(254));
    EXPECT_EQ(fr.at(7, 7), grey(253));
    EXPECT_EQ(fr.at(3, 7), grey(253));
    EXPECT_EQ(fr.at(11, 7), grey(253));
    EXPECT_EQ(fr.at(7, 12), 0u) << "second pixels of the bottom row at weight 0 over black";
    for (auto [x, y] : fr.changed(0))
        EXPECT_TRUE(x >= 3 && x <= 12 && y >= 3 && y <= 12) << x << "," << y;
}

// Drawing near or across the edges equals the window of the same drawing in a frame with a
// wide margin: every pixel is clipped by itself and nothing lands outside, and a circle left
// out whole (one whose bounds miss the frame or which encloses it) had no point in it. The
// radii reach from circles inside the frame to ones just touching its corners from inside
// and outside and ones enclosing it.
TEST(DiscClipping, EdgeDrawingEqualsTheWindowOfALargerFrame)
{
    const int32_t W = 13, H = 9, M = 40;
    const uint8_t colour[3] = {250, 120, 30};
    struct op {
        const char *name;
        std::function<void(uint32_t *, int32_t, int32_t, int32_t)> draw;
    } ops[] = {
        {"disc_aa", [&](uint32_t *f, int32_t x, int32_t y, int32_t r) { draw_disc_aa(f, x, y, r, colour, 170); }},
        {"circle", [&](uint32_t *f, int32_t x, int32_t y, int32_t r) { draw_circle(f, x, y, r, colour, 90); }},
        {"circle_solid", [&](uint32_t *f, int32_t x, int32_t y, int32_t r) { draw_circle_solid(f, x, y, r, colour); }},
    };
    for (const auto &o : ops)
        for (int32_t cx : {-9, -2, 0, 6, 12, 15, 30})
            for (int32_t cy : {-5, 0, 4, 8, 11})
                for (int32_t r : {0, 1, 3, 7, 8, 9, 12, 16, 23, 40}) {
                    test_frame big(W + 2 * M, H + 2 * M, grey(60, 3));
                    o.draw(big.data(), cx + M, cy + M, r);
                    std::vector<uint32_t> window;
                    for (int32_t y = 0; y < H; ++y)
                        for (int32_t x = 0; x < W; ++x)
                            window.push_back(big.at(x + M, y + M));
                    test_frame small(W, H, grey(60, 3));
                    o.draw(small.data(), cx, cy, r);
                    ASSERT_EQ(std::vector<uint32_t>(small.px.begin(), small.px.begin() + W * H), window)
                        << o.name << " " << cx << "," << cy << " r " << r;
                    for (int32_t x = 0; x < W; ++x)
                        ASSERT_EQ(small.at(x, H), grey(60, 3)) << o.name;
                }
}

} // namespace

namespace {

TEST(DiscAa, CoverageKeepsTheLowEightBitsOfItsProduct)
{
    // Alpha 256 at f = 0 gives c0 = 256 & 255 = 0: the axis pixel (cx + 5, cy), blended by
    // octants 1 and 4 at step 0, only loses one step twice; alpha 255 paints it.
    test_frame wrapped(20, 20, grey(100)), opaque(20, 20, grey(100));
    draw_disc_aa(wrapped.data(), 8, 8, 5, disc_white, 256);
    draw_disc_aa(opaque.data(), 8, 8, 5, disc_white, 255);
    EXPECT_EQ(wrapped.at(13, 8), grey(98));
    EXPECT_EQ(opaque.at(13, 8), grey(254));
}

} // namespace

namespace {

TEST(DiscClipping, FilledDiscsStayInsideTheFrame)
{
    // Discs of spans and disc blends around and beyond every edge: the spare row below the
    // frame is never written (and AddressSanitizer watches the buffer's ends).
    const int32_t W = 11, H = 7;
    std::vector<uint32_t> src((W + 1) * (H + 1), grey(200, 1));
    for (int32_t cx : {-20, -3, 0, 5, 10, 13, 40})
        for (int32_t cy : {-20, -2, 0, 3, 6, 9, 40})
            for (int32_t r : {0, 2, 5, 9, 30}) {
                test_frame fr(W, H, grey(7, 3));
                draw_disc(fr.data(), cx, cy, r, disc_white, 200);
                draw_disc_blend_image(fr.data(), cx, cy, r, src.data(), 128);
                draw_circle_aa_gaps(fr.data(), cx, cy, r, 128, disc_white, 90);
                draw_circle_solid_gaps(fr.data(), cx, cy, r, 128, disc_white);
                for (int32_t x = 0; x < W; ++x)
                    ASSERT_EQ(fr.at(x, H), grey(7, 3)) << cx << "," << cy << " r " << r;
                bool far = cx + r + 1 < 0 || cy + r + 1 < 0 || cx - r - 1 >= W || cy - r - 1 >= H;
                if (far) {
                    ASSERT_TRUE(fr.changed(grey(7, 3)).empty()) << cx << "," << cy << " r " << r;
                }
            }
}

} // namespace
