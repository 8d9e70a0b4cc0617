// Lists of soft discs: the midpoint walk entered at any visit, and draw_soft_discs against
// draw_disc followed by draw_disc_aa for every disc of the list.
#include "gfx/disc.h"
#include "gfx/soft_discs.h"
#include "gfx/disc_walk.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// The midpoint walk as the method goes: d = 1 - r, y steps down where d >= 0.
std::vector<std::pair<int64_t, int64_t>> walk_of(int64_t r)
{
    std::vector<std::pair<int64_t, int64_t>> visits;
    int64_t x = 0, y = r, d = 1 - r;
    while (x <= y) {
        visits.emplace_back(x, y);
        if (d >= 0) {
            d += 2 - 2 * y;
            --y;
        }
        d += 2 * x + 3;
        ++x;
    }
    return visits;
}

TEST(MidpointWalk, AnyVisitIsFoundWithoutWalkingToIt)
{
    std::vector<int64_t> radii;
    for (int64_t r = 0; r <= 1500; ++r)
        radii.push_back(r);
    for (int64_t r : {4096, 65535, 65536, 1000003, 12345678})
        radii.push_back(r);
    for (int64_t r : radii) {
        // The walk as the method goes, checked at every visit (every 997th of the large ones).
        const int64_t stride = r > 2000 ? 997 : 1;
        int64_t x = 0, y = r, d = 1 - r;
        while (x <= y) {
            if (x % stride == 0) {
                ASSERT_EQ(midpoint_y(r, x), y) << r << " at " << x;
            }
            if (d >= 0) {
                d += 2 - 2 * y;
                --y;
            }
            d += 2 * x + 3;
            ++x;
        }
        ASSERT_EQ(midpoint_last_x(r), x - 1) << r;
    }
}

TEST(MidpointWalk, ARangeOfVisitsIsThatOfTheWholeWalk)
{
    for (int64_t r : {1, 2, 7, 100, 333, 5000}) {
        const auto visits = walk_of(r);
        const auto last = static_cast<int64_t>(visits.size()) - 1;
        for (int64_t from : {int64_t{0}, int64_t{1}, last / 3, last / 2, last})
            for (int64_t to : {from, from + 1, last}) {
                if (to > last)
                    continue;
                std::vector<std::pair<int64_t, int64_t>> got;
                midpoint_walk_range(r, from, to, [&](int64_t x, int64_t y) { got.emplace_back(x, y); });
                const std::vector<std::pair<int64_t, int64_t>> want(visits.begin() + from, visits.begin() + to + 1);
                ASSERT_EQ(got, want) << r << " " << from << ".." << to;
            }
    }
}

TEST(MidpointWalk, VisitsByTheirY)
{
    for (int64_t r : {3, 50, 777, 4000}) {
        const auto visits = walk_of(r);
        for (int64_t bound = 0; bound <= r + 1; bound += (r > 100 ? 37 : 1)) {
            // The first visit with y <= bound, the last with y >= bound.
            int64_t first = static_cast<int64_t>(visits.size()), last_above = -1;
            for (const auto &[x, y] : visits) {
                if (y <= bound && first == static_cast<int64_t>(visits.size()))
                    first = x;
                if (y >= bound)
                    last_above = x;
            }
            if (bound < r && first < static_cast<int64_t>(visits.size())) {
                EXPECT_EQ(midpoint_first_x_below(r, bound), first) << r << " " << bound;
            }
            if (bound >= 1) {
                EXPECT_EQ(std::min(midpoint_last_x_above(r, bound), visits.back().first), last_above)
                    << r << " " << bound;
            }
        }
    }
}

// The reference: draw_disc then draw_disc_aa for each disc.
void one_by_one(uint32_t *frame, const std::vector<soft_disc> &discs, const uint8_t *colour, int32_t alpha)
{
    for (const soft_disc &d : discs) {
        draw_disc(frame, d.x, d.y, d.r, colour, alpha);
        draw_disc_aa(frame, d.x, d.y, d.r, colour, alpha);
    }
}

void fill_noise(std::vector<uint32_t> &px, uint32_t seed)
{
    std::mt19937 gen(seed);
    for (uint32_t &p : px)
        p = gen();
}

void expect_as_one_by_one(int32_t w, int32_t h, const std::vector<soft_disc> &discs, const uint8_t *colour,
                          int32_t alpha, uint32_t seed, const char *what)
{
    test_frame want(w, h), got(w, h);
    fill_noise(want.px, seed);
    got.px = want.px;
    one_by_one(want.data(), discs, colour, alpha);
    draw_soft_discs(got.data(), discs, colour, alpha);
    ASSERT_EQ(got.px, want.px) << what << ", " << discs.size() << " discs, alpha " << alpha;
}

TEST(SoftDiscs, DrawWhatEachDiscDrawsInTurn)
{
    const uint8_t white[3] = {255, 255, 255}, tint[3] = {200, 90, 17};
    std::mt19937 gen(7);
    auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(gen); };
    for (int round = 0; round < 60; ++round) {
        const int32_t w = uniform(2, 60), h = uniform(2, 40);
        std::vector<soft_disc> discs(static_cast<size_t>(uniform(1, 40)));
        for (soft_disc &d : discs) {
            // Small and large discs, inside, across and beyond every edge.
            const int32_t r = uniform(0, 3) == 0 ? uniform(-3, 6) : uniform(0, 1) ? uniform(0, 120) : uniform(0, 3000);
            d = {uniform(-2 * w, 3 * w), uniform(-2 * h, 3 * h), r};
        }
        if (round % 10 == 9)
            soft_discs_release(); // freed tables are made again by the next list
        for (int32_t alpha : {255, 200, 511})
            expect_as_one_by_one(w, h, discs, round % 2 ? white : tint, alpha, static_cast<uint32_t>(round),
                                 "random discs");
    }
}

TEST(SoftDiscs, ManyFrameCoveringDiscsLeaveTheEarlierOnesOnlyTheLastColumn)
{
    // Hundreds of discs each covering the frame: the rows settle one disc after another and
    // the bottom row after 255 darkenings, so that only the rings and the last column of the
    // earlier discs are still drawn.
    const uint8_t white[3] = {255, 255, 255};
    std::mt19937 gen(3);
    auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(gen); };
    for (int round = 0; round < 4; ++round) {
        const int32_t w = 40, h = 24;
        std::vector<soft_disc> discs;
        for (int i = 0; i < 300; ++i) {
            // Some rings crossing the frame, some small discs, most covering it.
            const int kind = uniform(0, 9);
            if (kind == 0)
                discs.push_back({uniform(-30, 70), uniform(-30, 50), uniform(20, 60)});
            else if (kind == 1)
                discs.push_back({uniform(0, w - 1), uniform(0, h - 1), uniform(0, 5)});
            else if (kind == 2) // the left edge on the last columns
                discs.push_back({w - 2 + 100 + uniform(0, 1), uniform(0, h - 1), 100});
            else
                discs.push_back({uniform(-50, 90), uniform(-50, 74), uniform(110, 400)});
        }
        expect_as_one_by_one(w, h, discs, white, 255, static_cast<uint32_t>(round), "covering discs");
    }
}

TEST(SoftDiscs, DiscsCoveredOnlyBySeveralLaterOnesTogether)
{
    // A lattice of discs of radius 6, 8 apart, covers the frame's left part together (no
    // point lies 6 or more from every centre) while on every row it leaves gaps where two of
    // them meet. Earlier discs under it, across its edge, on the bottom row and in the last
    // column are hidden wholly or in part; drawn last, a few more cross it.
    const uint8_t white[3] = {255, 255, 255};
    const int32_t w = 72, h = 48;
    const std::vector<soft_disc> earlier = {
        {16, 16, 5}, {20, 24, 9}, {36, 20, 7},  {44, 30, 12}, {12, 46, 6}, {70, 10, 4},
        {24, 40, 3}, {8, 8, 0},   {40, 45, 20}, {-3, 20, 8},  {30, 30, 1},
    };
    std::vector<soft_disc> lattice;
    for (int32_t y = 0; y <= h + 8; y += 8)
        for (int32_t x = 0; x <= 40; x += 8)
            lattice.push_back({x, y, 6});
    const std::vector<soft_disc> later = {{40, 20, 4}, {36, 47, 6}, {71, 24, 3}};
    for (const auto &first : {earlier, std::vector<soft_disc>(earlier.rbegin(), earlier.rend())}) {
        std::vector<soft_disc> discs = first;
        discs.insert(discs.end(), lattice.begin(), lattice.end());
        discs.insert(discs.end(), later.begin(), later.end());
        expect_as_one_by_one(w, h, discs, white, 255, 17, "under a lattice");
    }
}

TEST(SoftDiscs, EarlierDiscsAcrossCoveredAndOpenColumnsOfWideFrames)
{
    // Frames of many 64-column words (and one of more than 64): later discs cover the left
    // words of every row, so that earlier discs reaching both those and the open words to the
    // right are drawn in the open part only, and those wholly on the left not at all.
    const uint8_t white[3] = {255, 255, 255};
    for (const int32_t w : {300, 4200}) {
        const int32_t h = 40;
        const std::vector<soft_disc> discs = {
            {130, 20, 30}, {60, 10, 20}, {191, 30, 8}, {64, 39, 70}, {250, 5, 100}, {120, 20, 5},
            {-100, 20, 220}, {0, 0, 150}, {20, 39, 110}, // the cover over the left part of every row
        };
        expect_as_one_by_one(w, h, discs, white, 255, 23, "wide frames");
    }
}

TEST(SoftDiscs, ADiscWhoseBelowPairsAloneStayOpenStillDarkensThem)
{
    // The disc of radius 6 at (20, 12) sets rows 6 .. 18 and darkens the pixels below its
    // last spans, on row 19, out to about two pixels more than its radius from its centre. A
    // later disc with a flat bottom on row 18 settles every row above, so those pairs (and
    // its ring there) are all that is left of it; the disc of radius 1 at (20, 18) settles
    // the one pixel of row 19 straight below the centre, before or after it.
    const uint8_t white[3] = {255, 255, 255};
    const soft_disc first{20, 12, 6}, flat{20, 18 - 1000, 1000}, dot{20, 18, 1};
    const std::vector<std::vector<soft_disc>> cases = {
        {first, flat},
        {first, flat, dot},
        {first, dot, flat},
    };
    for (const auto &discs : cases)
        expect_as_one_by_one(40, 40, discs, white, 255, 23, "pairs below");
}

TEST(SoftDiscs, TheBottomRowSettlesAfter255Darkenings)
{
    // Discs centred on a 40 x 24 frame of white (255) darken its bottom row twice each (from
    // the spans of rows 22 and 23, both drawn on row 22): 127 of them bring it down to 1, and
    // a small disc before them on the bottom row still counts; 128 bring it to 0 whatever
    // came before.
    const uint8_t white[3] = {255, 255, 255};
    for (int covering : {127, 128}) {
        std::vector<soft_disc> discs = {{20, 23, 3}};
        discs.insert(discs.end(), static_cast<size_t>(covering), soft_disc{20, 12, 200});
        test_frame want(40, 24, 0xFFFFFFFFu), got(40, 24, 0xFFFFFFFFu);
        one_by_one(want.data(), discs, white, 255);
        draw_soft_discs(got.data(), discs, white, 255);
        ASSERT_EQ(got.px, want.px) << covering;
        EXPECT_EQ(want.at(5, 23) & 0xFF, covering == 127 ? 1u : 0u);
    }
}

TEST(SoftDiscs, ARingInTheLastColumnIsDrawnUnderSettledRows)
{
    // A ring whose outer pixels fall in the last column, no span of its disc in the frame,
    // drawn before 200 discs that settle every row up to column W-2.
    const uint8_t white[3] = {255, 255, 255};
    std::vector<soft_disc> discs = {{40 + 5, 12, 5}};
    discs.insert(discs.end(), 200, soft_disc{20, 12, 200});
    test_frame want(40, 24), got(40, 24);
    fill_noise(want.px, 5);
    got.px = want.px;
    one_by_one(want.data(), discs, white, 255);
    draw_soft_discs(got.data(), discs, white, 255);
    ASSERT_EQ(got.px, want.px);
}

TEST(SoftDiscs, ARingOnePixelBeyondTheRadiusIsDrawnWhereLaterSpansStopAtIt)
{
    // The disc of radius 3 at (20, 12) blends its ring out to column 24 on row 12. The later
    // disc's spans cover every row of the first one up to column 23 (its centre 100 to the
    // left, its half width 100 on those rows) and stop there, so the first disc is not wholly
    // settled: column 24 still takes its ring.
    const uint8_t white[3] = {255, 255, 255};
    test_frame want(40, 24), got(40, 24);
    fill_noise(want.px, 13);
    got.px = want.px;
    const std::vector<soft_disc> discs = {{20, 12, 3}, {-77, 12, 100}};
    one_by_one(want.data(), discs, white, 255);
    draw_soft_discs(got.data(), discs, white, 255);
    ASSERT_EQ(got.px, want.px);
}

TEST(SoftDiscs, AHugeDiscAroundTheFrameDrawsAsAnyDiscThatCoversItAlike)
{
    // Centred in a 48 x 32 frame, a disc of radius 5000 draws every frame row at its visits
    // x = 0, 1, ... as full-width spans, as one of any larger radius does; neither ring
    // reaches the frame.
    const uint8_t white[3] = {255, 255, 255};
    test_frame want(48, 32), got(48, 32);
    fill_noise(want.px, 11);
    got.px = want.px;
    one_by_one(want.data(), {{20, 13, 5000}}, white, 255);
    for (int32_t r : {1000000, 2147483647})
        draw_soft_discs(got.data(), std::vector<soft_disc>{{20, 13, r}}, white, 255);
    // Twice over the frame: the second draw leaves what the first left.
    draw_disc(want.data(), 20, 13, 5000, white, 255);
    ASSERT_EQ(got.px, want.px);
}

} // namespace
