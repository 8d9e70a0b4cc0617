// The izocube source: its answer, defaults, state lines, box places and sizes, the render
// and its panel.
#include "platform/platform.h"
#include "r3d/polygon.h"
#include "sources/izocube/izocube.h"
#include "sources/kit/isometric.h"
#include "sources/module_procs.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/line_ranges.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Izocube : public ::testing::Test {
protected:
    source_env env{64, 48};
    source_deck deck{env, izocube_proc, 1};

    void SetUp() override
    {
        ASSERT_TRUE(deck.load("izocube"));
        deck.reset();
    }
    izocube_state &instance() { return deck.instance_as<izocube_state>(); }
    bool frame_is(uint32_t value)
    {
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                if (deck.pixel(x, y) != value)
                    return false;
        return true;
    }
};

TEST_F(Izocube, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 0x104u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &izocube_working) << code;
        EXPECT_EQ(answer.state_size, 160) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
        EXPECT_EQ(answer.panels[1], nullptr) << code;
    }
}

TEST_F(Izocube, ResetWritesTheDefaults)
{
    std::memset(&izocube_working, 0x7F, sizeof izocube_working);
    deck.reset();
    const izocube_state &d = instance();
    EXPECT_EQ(d.num, 999);
    EXPECT_EQ(d.size, 16);
    for (const int32_t *c : {d.col1, d.col2, d.col3, d.col4})
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c[k], 0);
    struct {
        const izocube_wave &w;
        int32_t pr, ml, of, am;
    } waves[] = {
        {d.sizeA, 2000, 32, 1, 128}, {d.sizeX, 2000, 32, 1, 0}, {d.sizeY, 2000, 32, 1, 0},
        {d.sizeZ, 2000, 32, 1, 0},   {d.moveX, 2000, 0, 1, 0},  {d.moveY, 2000, 0, 1, 0},
    };
    for (const auto &w : waves) {
        EXPECT_EQ(w.w.period, w.pr);
        EXPECT_EQ(w.w.mul, w.ml);
        EXPECT_EQ(w.w.offset, w.of);
        EXPECT_EQ(w.w.amp, w.am);
    }
    EXPECT_EQ(d.mov[0], 4);
    EXPECT_EQ(d.mov[1], 0);
}

TEST_F(Izocube, WritesItsLinesInOrderRedGreenBlue)
{
    deck.read_lines({"col1,1,2,3", "col4,250,0,7", "mov,-3,9"});
    const std::vector<std::string> want = {
        "num,999",           "size,16",           "mov,-3,9",          "col1,1,2,3",
        "col2,0,0,0",        "col3,0,0,0",        "col4,250,0,7",      "sizeA,2000,32,1,128",
        "sizeX,2000,32,1,0", "sizeY,2000,32,1,0", "sizeZ,2000,32,1,0", "moveX,2000,0,1,0",
        "moveY,2000,0,1,0",
    };
    EXPECT_EQ(deck.write_state(), want);
    // Stored blue, green, red.
    EXPECT_EQ(instance().col1[0], 3);
    EXPECT_EQ(instance().col1[2], 1);
}

TEST_F(Izocube, ReadsLinesHeldToThePanelsRanges)
{
    struct {
        const char *line;
        const char *written; // the line message 5 writes afterwards for that key
    } cases[] = {
        {"col1,300,-5,128", "col1,255,0,128"},
        {" COL3 , 12 ,x", "col3,12,0,0"}, // a value that is no number and a missing one read 0
        {"sizeA,5,6,7,8", "sizeA,5,6,7,8"},
        {"SIZEZ,-1,99999,-3", "sizeZ,1,1000,0,0"},
        {"movey,0,0,0,0", "moveY,1,0,0,0"},
        {"movex,99999,-1,513,1025", "moveX,40000,0,512,1024"},
        {"num,5000", "num,1024"},
        {"num,-7", "num,1"},
        {"size,100000", "size,512"},
        {"size,15", "size,16"},
        {"mov,-64,64", "mov,-64,64"},
        {"mov,500", "mov,64,0"},
        {"mov,-65,-2147483648", "mov,-64,-64"},
    };
    for (const auto &c : cases) {
        deck.reset();
        deck.read_line(c.line);
        const std::vector<std::string> lines = deck.write_state();
        const std::string key = std::string(c.written).substr(0, std::string(c.written).find(','));
        bool found = false;
        for (const std::string &l : lines)
            if (l.rfind(key + ",", 0) == 0) {
                EXPECT_EQ(l, c.written) << c.line;
                found = true;
            }
        EXPECT_TRUE(found) << c.line;
    }

    // Unknown keys and lines without a key change nothing.
    deck.reset();
    const std::vector<uint8_t> before = deck.instance();
    deck.read_lines({"sizeW,1,2,3,4", "col5,1,1,1", "", ",5", "numb,3"});
    EXPECT_EQ(deck.instance(), before);
}

// Places and sizes worked out in Python (math.sin, single precision through struct) from
// the formulas: q = ((t -/+ Of i) rem Pr) + Ml i, phase q 6.283185306 / Pr + Ml i,
// S = size + Am/2 + Am/2 sin, x = trunc((mX - 256) + ((r1 + mov t / 64) rem (W + 512))).
TEST(IzocubeBox, PlacesAndSizesFollowTheWaves)
{
    izocube_state busy{};
    busy.size = 16;
    busy.sizeA = {2000, 32, 1, 128};
    busy.sizeX = {3000, 5, 7, 20};
    busy.sizeY = {2000, 32, 1, 0};
    busy.sizeZ = {1500, 0, 100, 10};
    busy.moveX = {2000, 0, 1, 30};
    busy.moveY = {700, 3, 9, -12};
    busy.mov[0] = 4;
    busy.mov[1] = -2;
    izocube_state defaults{};
    izocube_defaults(defaults);

    struct {
        const char *what;
        const izocube_state &st;
        int32_t i, t, r1, r2;
        int32_t x, y;
        float right, left, height;
    } cases[] = {
        {"busy, box 3", busy, 3, 1234, 20000, 31000, 216, -105, 38.765464782714844f, 57.330421447753906f,
         58.74980163574219f},
        {"busy, box 0 at 0", busy, 0, 0, 20000, 31000, 160, -56, 80.0f, 80.0f, 80.0f},
        {"busy, box 17 late", busy, 17, 99999, 123, 4567, -218, 55, 18.073360443115234f, 26.683185577392578f,
         17.159759521484375f},
        {"defaults, box 5", defaults, 5, 700, 1000, 2000, 211, 64, 39.918880462646484f, 39.918880462646484f,
         39.918880462646484f},
        // Drift 4/64 pixel per ms: 1600 ms later box 0 stands 100 pixels further right.
        {"defaults, box 0 at 0", defaults, 0, 0, 100, 100, -156, -156, 80.0f, 80.0f, 80.0f},
        {"defaults, box 0 at 1600", defaults, 0, 1600, 100, 100, -56, -156, 19.132383346557617f,
         19.132383346557617f, 19.132383346557617f},
    };
    for (const auto &c : cases) {
        const izocube_box b = izocube_box_at(c.st, c.i, c.t, c.r1, c.r2, 64, 48);
        EXPECT_EQ(b.x, c.x) << c.what;
        EXPECT_EQ(b.y, c.y) << c.what;
        EXPECT_FLOAT_EQ(b.right, c.right) << c.what;
        EXPECT_FLOAT_EQ(b.left, c.left) << c.what;
        EXPECT_FLOAT_EQ(b.height, c.height) << c.what;
    }
}

TEST(IzocubeBox, ANegativeDriftSendsTheFieldOffToTheLeftAndUp)
{
    izocube_state st{};
    izocube_defaults(st);
    st.sizeA.amp = 0;
    st.mov[0] = -64;
    st.mov[1] = -64;
    // t = 10000: r + (-64 10000) / 64 = 100 - 10000 = -9900, and -9900 rem 576 = -108
    // (rem 560 = -380): the remainder keeps the sign, so the box lands at -256 - 108.
    const izocube_box b = izocube_box_at(st, 0, 10000, 100, 100, 64, 48);
    EXPECT_EQ(b.x, -364);
    EXPECT_EQ(b.y, -636);
    // A positive drift never does: 100 + 10000 = 10100, rem 576 = 308.
    st.mov[0] = 64;
    EXPECT_EQ(izocube_box_at(st, 0, 10000, 100, 100, 64, 48).x, 52);
}

TEST(IzocubeBox, PeriodsOfZeroOrMinusOneDivideByNothing)
{
    // Only a state line can set a period of 0; such a wave stays at 0. The remainder by -1
    // of the most negative time has no 32-bit result either.
    izocube_state st{};
    izocube_defaults(st);
    for (izocube_wave *w : {&st.sizeA, &st.sizeX, &st.sizeY, &st.sizeZ, &st.moveX, &st.moveY}) {
        w->period = 0;
        w->amp = 50;
    }
    izocube_box b = izocube_box_at(st, 7, 123456, 10, 20, 64, 48);
    EXPECT_FLOAT_EQ(b.right, 16.0f + 25.0f); // size + Am / 2, no swing
    EXPECT_FLOAT_EQ(b.left, 41.0f);
    EXPECT_FLOAT_EQ(b.height, 41.0f);
    EXPECT_EQ(b.x, -256 + (10 + 4 * 123456 / 64) % 576);
    EXPECT_EQ(b.y, -256 + 20);

    st.sizeA = {-1, 0, 0, 50};
    b = izocube_box_at(st, 0, INT32_MIN, 10, 20, 64, 48);
    EXPECT_FLOAT_EQ(b.right, 41.0f); // rem 0: sin 0
}

TEST_F(Izocube, NoBoxesLeaveOnlyTheBackground)
{
    deck.read_line("col4,10,20,30");
    deck.read_line("col1,255,255,255");
    for (int32_t num : {0, -5}) { // below the lines' range: a copied state
        instance().num = num;
        deck.fill(0xFFFFFFFFu);
        draw_recorder rec;
        deck.render();
        EXPECT_TRUE(rec.calls().empty()) << num;
        EXPECT_TRUE(frame_is(0x000A141Eu)) << num;
    }
}

TEST_F(Izocube, DrawsBoxIWithTheGeneratorsDrawsFromSeed4919)
{
    // The generator seeded with 4919 draws 16102, 24346, 11321, 11861 (the runtime's rule,
    // worked out in Python): box 0 takes the first two, box 1 the next two. Box 0 is large
    // enough (size 512) to reach into the frame; box 1's anchor, the box's lowest point, lies
    // above the frame (y = -256 + 11861 rem 560 = -155), so it is left out.
    deck.read_lines({"num,2", "size,512", "col1,300,1,2", "col2,3,4,5", "col3,6,7,8"});
    env.set_clock(1234);
    sys_srand(99); // whatever the thread drew before
    draw_recorder rec(false);
    deck.render();
    const auto fills = rec.of(draw_call::polygon_fill);
    ASSERT_EQ(fills.size(), 3u);
    const izocube_state &st = instance();
    const izocube_box b0 = izocube_box_at(st, 0, 1234, 16102, 24346, 64, 48);
    const izocube_box b1 = izocube_box_at(st, 1, 1234, 11321, 11861, 64, 48);
    EXPECT_EQ(b1.y, -155);
    EXPECT_TRUE(iso_box_outside_frame(b1.x, b1.y, b1.right, b1.left, b1.height));
    const iso_box first = iso_box_corners(b0.x, b0.y, b0.right, b0.left, b0.height);
    for (int f = 0; f < 3; ++f)
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(fills[static_cast<size_t>(f)].points[n][0], first.face[f][n].x) << f << n;
            EXPECT_EQ(fills[static_cast<size_t>(f)].points[n][1], first.face[f][n].y) << f << n;
        }
    // Box 0 by hand (t = 1234, defaults): x = trunc(-256 + (16102 + 77) rem 576) = -256 + 51.
    EXPECT_EQ(b0.x, -205);
    EXPECT_EQ(b0.y, -256 + 24346 % 560);
    // Faces in col1, col2, col3 as R, G, B, each component's low 8 bits (300 was clamped).
    const uint8_t want[3][3] = {{255, 1, 2}, {3, 4, 5}, {6, 7, 8}};
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(fills[static_cast<size_t>(f)].rgb[k], want[f][k]);
    // Twelve outlines a box, in the face colours.
    EXPECT_EQ(rec.of(draw_call::line_aa).size(), 12u);
}

TEST_F(Izocube, FaceColoursAreTheLowBytesOfTheState)
{
    std::vector<uint32_t> frame(64 * 48, 0);
    izocube_state st{};
    st.col1[0] = 0x134; // blue
    st.col1[1] = -251;  // green: 0x05
    st.col1[2] = 0x1FF; // red
    draw_recorder rec(false);
    izocube_cube_draw(st, frame.data(), 30, 40, 10.0f, 10.0f, 10.0f);
    const auto fills = rec.of(draw_call::polygon_fill);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].rgb[0], 0xFF);
    EXPECT_EQ(fills[0].rgb[1], 0x05);
    EXPECT_EQ(fills[0].rgb[2], 0x34);
}

// The frame as drawing every box that reaches it, in index order, makes it (the drawing
// rule without leaving out boxes that later ones cover).
std::vector<uint32_t> every_box_drawn(const izocube_state &st, int32_t t, int32_t w, int32_t h)
{
    const uint32_t back = static_cast<uint32_t>((st.col4[2] & 255) << 16 | (st.col4[1] & 255) << 8 | (st.col4[0] & 255));
    std::vector<uint32_t> frame(static_cast<size_t>(w) * static_cast<size_t>(h), back);
    sys_srand(4919);
    for (int32_t i = 0; i < std::min(st.num, izocube_max_boxes); ++i) {
        const int32_t r1 = sys_rand();
        const int32_t r2 = sys_rand();
        const izocube_box b = izocube_box_at(st, i, t, r1, r2, w, h);
        if (!iso_box_outside_frame(b.x, b.y, b.right, b.left, b.height))
            izocube_cube_draw(st, frame.data(), b.x, b.y, b.right, b.left, b.height);
    }
    return frame;
}

size_t pixels_differing(source_deck &deck, const std::vector<uint32_t> &want, int32_t w, int32_t h)
{
    size_t n = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            n += deck.pixel(x, y) != want[static_cast<size_t>(y * w + x)];
    return n;
}

TEST_F(Izocube, DrawsAtMost1024BoxesLeavingOutThoseWhollyOutsideTheFrame)
{
    // Of boxes 0 .. 1023 (the generator's draws from seed 4919, two a box) only those that
    // reach the 64 x 48 frame can be drawn: some do, some do not; the frame is that of every
    // one of them drawn (boxes that later ones fill over may be left out).
    instance().num = 5000;
    draw_recorder rec;
    deck.read_lines({"col1,200,10,10", "col2,10,200,10", "col3,10,10,200"});
    deck.render();
    const izocube_state &st = instance();
    sys_srand(4919);
    size_t inside = 0;
    for (int32_t i = 0; i < izocube_max_boxes; ++i) {
        const int32_t r1 = sys_rand();
        const int32_t r2 = sys_rand();
        const izocube_box b = izocube_box_at(st, i, env.clock(), r1, r2, 64, 48);
        inside += !iso_box_outside_frame(b.x, b.y, b.right, b.left, b.height);
    }
    EXPECT_GT(inside, 0u);
    EXPECT_LT(inside, 1024u);
    const size_t fills = rec.of(draw_call::polygon_fill).size();
    EXPECT_GT(fills, 0u);
    EXPECT_LE(fills, 3 * inside);
    EXPECT_EQ(pixels_differing(deck, every_box_drawn(st, env.clock(), 64, 48), 64, 48), 0u);
}

TEST(IzocubeCover, BoxesFilledOverByLaterOnesAreLeftOutWithTheSameBytes)
{
    // Fields where later boxes cover many earlier ones: the frame is byte for byte that of
    // every box drawn, while fewer boxes are filled. Mirrored faces (a right or left size
    // below 0), waves on the place, drift either way and boxes across every edge of the frame.
    constexpr int32_t w = 320, h = 200;
    source_env env(w, h);
    source_deck deck(env, izocube_proc, 1);
    ASSERT_TRUE(deck.load("izocube"));
    const std::vector<std::string> colours = {"col1,200,30,30", "col2,30,200,30", "col3,30,30,200", "col4,9,9,9"};
    const struct {
        std::vector<std::string> lines;
        int32_t t;
    } cases[] = {
        {{"num,1024", "size,24"}, 0},
        {{"num,1024", "size,24"}, 40000},
        {{"num,600", "size,40", "sizeA,700,3,5,60", "sizeZ,900,9,1,30"}, 1234},
        {{"num,1024", "size,16", "sizeX,2000,32,1,60", "sizeY,1500,7,2,60"}, 777},
        {{"num,900", "size,30", "moveX,3000,5,1,300", "moveY,2500,3,1,200", "mov,-64,64"}, 9000},
        {{"num,1024", "size,200"}, 3000},
    };
    for (const auto &c : cases) {
        deck.reset();
        deck.read_lines(colours);
        deck.read_lines(c.lines);
        env.set_clock(c.t);
        draw_recorder rec;
        deck.render();
        const izocube_state &st = deck.instance_as<izocube_state>();
        EXPECT_EQ(pixels_differing(deck, every_box_drawn(st, c.t, w, h), w, h), 0u) << c.lines[1] << " " << c.t;
        EXPECT_LT(rec.of(draw_call::polygon_fill).size(), 3u * static_cast<size_t>(st.num)) << c.lines[1];
    }
}

TEST(IzocubeCover, EveryPixelTheMaskTakesFromABoxIsOneItsFillsWrite)
{
    // Boxes filled face by face over a frame of a colour no face has: every pixel the mask
    // holds afterwards shows a face colour. Boxes of every size down to flat and thin ones,
    // heights between rows, and boxes across each edge of the frame.
    constexpr int32_t w = 64, h = 48;
    source_env env(w, h);
    const uint8_t faces[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    const struct {
        int32_t x, y;
        float right, left, height;
    } boxes[] = {
        {32, 40, 20.0f, 20.0f, 20.0f}, {32, 40, 30.0f, 5.0f, 12.5f}, {20, 30, 0.5f, 25.0f, 7.25f},
        {40, 30, 25.0f, 0.0f, 0.0f},   {2, 30, 30.0f, 30.0f, 30.0f}, {62, 47, 30.0f, 30.0f, 60.0f},
        {30, 60, 30.0f, 30.0f, 30.0f}, {-5, 20, 12.0f, 3.0f, 40.7f}, {31, 10, 1.0f, 1.0f, 1.0f},
    };
    for (const auto &b : boxes) {
        std::vector<uint32_t> frame(static_cast<size_t>(w) * h, 0x00123456u);
        const iso_box corners = iso_box_corners(b.x, b.y, b.right, b.left, b.height);
        for (int f = 0; f < 3; ++f) {
            const point2f(&p)[4] = corners.face[f];
            const float points[8] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
            polygon_fill(frame.data(), faces[f], points, 4, 255);
        }
        izocube_cover cover(w, h);
        cover.add(corners);
        size_t held = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (cover.filled(x, y)) {
                    ++held;
                    EXPECT_NE(frame[static_cast<size_t>(y * w + x)], 0x00123456u) << b.x << "," << b.y << " at " << x << "," << y;
                }
        if (b.right >= 20.0f && b.left >= 20.0f) {
            EXPECT_GT(held, 100u) << b.x << "," << b.y; // large boxes do add to the mask
        }
    }
}

TEST(IzocubeCover, ABoxIsHiddenOnlyWhereLaterFillsReachEveryPixelItCanTouch)
{
    // A 64 x 48 frame. The cover box stands at (32, 47) with sizes 30 (r = trunc(0.866 * 30)
    // = 25, m = -15): its hexagon has the corners (32, -13), (57, 2), (57, 32), (32, 47),
    // (7, 32) and (7, 2). A box of sizes 4 spans 7 columns (r = 3) and 9 rows around its
    // anchor's column.
    source_env env(64, 48);
    izocube_cover cover(64, 48);
    cover.add(iso_box_corners(32, 47, 30.0f, 30.0f, 30.0f));
    const struct {
        int32_t x, y;
        float size;
        bool hidden;
    } cases[] = {
        {32, 35, 4.0f, true},  // x 29 .. 35, y 27 .. 35: deep inside
        {46, 20, 4.0f, true},  // x 43 .. 49: 8 from the right edge
        {32, 4, 4.0f, true},   // cut by the frame's top: only its rows from 0 count
        {54, 20, 4.0f, false}, // its right corner on the edge x 57: its rim's pairs reach past it
        {5, 20, 4.0f, false},  // x 2 .. 8, over the edge x 7
        {32, 47, 4.0f, false}, // on the anchor, where the cover narrows to a point
    };
    for (const auto &c : cases)
        EXPECT_EQ(cover.hides(iso_box_corners(c.x, c.y, c.size, c.size, c.size)), c.hidden) << c.x << "," << c.y;

    // At the frame's edges: boxes cut by the frame are judged on the pixels inside it. Column
    // 0 counts as filled where a cover runs past it (x -30 .. 38), not where the cover's own
    // edge lies next to it (x 1 .. 69).
    izocube_cover edges(64, 48);
    edges.add(iso_box_corners(60, 47, 40.0f, 40.0f, 40.0f)); // x 26 .. 94
    edges.add(iso_box_corners(4, 47, 40.0f, 40.0f, 40.0f));  // x -30 .. 38
    EXPECT_TRUE(edges.hides(iso_box_corners(62, 20, 6.0f, 6.0f, 6.0f)));  // across the right edge
    EXPECT_TRUE(edges.hides(iso_box_corners(8, 20, 3.0f, 3.0f, 3.0f)));   // x 6 .. 10
    EXPECT_TRUE(edges.hides(iso_box_corners(2, 20, 3.0f, 3.0f, 3.0f)));   // across the left edge
    EXPECT_TRUE(edges.hides(iso_box_corners(200, 20, 3.0f, 3.0f, 3.0f))); // nothing in the frame
    izocube_cover beside(64, 48);
    beside.add(iso_box_corners(35, 47, 40.0f, 40.0f, 40.0f)); // x 1 .. 69
    EXPECT_TRUE(beside.hides(iso_box_corners(12, 20, 3.0f, 3.0f, 3.0f)));
    EXPECT_FALSE(beside.hides(iso_box_corners(2, 20, 3.0f, 3.0f, 3.0f)));

    // Small boxes everywhere around the two covers, at the frame's edges too: every one judged
    // hidden changes, drawn alone, only pixels the mask holds.
    const uint8_t faces[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    const float sizes[][3] = {{2.0f, 2.0f, 2.0f},  {4.5f, 4.5f, 4.5f},  {7.0f, 7.0f, 7.0f},
                              {-5.0f, 3.0f, 4.0f}, {3.0f, -6.0f, 2.5f}, {4.0f, 4.0f, -3.5f}};
    size_t hidden = 0;
    for (izocube_cover *c : {&cover, &edges})
        for (int32_t y = 0; y < 56; y += 3)
            for (int32_t x = -4; x < 68; x += 2)
                for (const auto &size : sizes) {
                    if (!c->hides(iso_box_corners(x, y, size[0], size[1], size[2])))
                        continue;
                    ++hidden;
                    std::vector<uint32_t> alone(64 * 48, 0);
                    iso_box_draw_shaded(alone.data(), x, y, size[0], size[1], size[2], faces);
                    for (int32_t py = 0; py < 48; ++py)
                        for (int32_t px = 0; px < 64; ++px)
                            if (alone[static_cast<size_t>(py * 64 + px)] != 0) {
                                ASSERT_TRUE(c->filled(px, py)) << x << "," << y << " size " << size[0] << "," << size[1]
                                                               << "," << size[2] << " at " << px << "," << py;
                            }
                }
    EXPECT_GT(hidden, 100u);

    // A mirrored box (a right size below 0) covers nothing, but is judged like any other.
    izocube_cover mirrored(64, 48);
    mirrored.add(iso_box_corners(32, 47, -30.0f, 30.0f, 30.0f));
    EXPECT_FALSE(mirrored.hides(iso_box_corners(32, 35, 1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(cover.hides(iso_box_corners(32, 35, -4.0f, 4.0f, 4.0f)));
    EXPECT_FALSE(cover.hides(iso_box_corners(50, 20, 4.0f, -12.0f, 4.0f))); // mirrored past x 57
}

TEST_F(Izocube, EverySingleNumberLineIsHeldToItsPanelRangeAndDrawsSafely)
{
    deck.read_lines({"col1,200,100,50", "sizeA,1,1000,512,1024", "moveX,40000,1000,512,1024", "mov,-64,64"});
    const line_range ranges[] = {{"num", 1, 1024}, {"size", 16, 512}};
    expect_lines_clamped(env, deck, ranges);
}

TEST_F(Izocube, PanelBindsTheWorkingState)
{
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(panels[0]->name, "BLACK");
    EXPECT_EQ(deck.build_panels()[0], panels[0]); // built once

    izocube_state &s = izocube_working;
    struct fader_row {
        int32_t column, row;
        const char *label;
        uint8_t width, height;
        int32_t min, max;
        int32_t *value;
    };
    std::vector<fader_row> faders = {{1, 0, "##", 1, 8, 1, 1024, &s.num}, {3, 0, "S", 1, 8, 16, 512, &s.size}};
    struct {
        izocube_wave *w;
        int32_t column, row;
    } waves[] = {{&s.sizeA, 5, 0},  {&s.sizeX, 15, 0}, {&s.sizeY, 24, 0},
                 {&s.sizeZ, 33, 0}, {&s.moveX, 15, 6}, {&s.moveY, 24, 6}};
    for (const auto &w : waves) {
        faders.push_back({w.column, w.row, "Pr", 2, 4, 1, 40000, &w.w->period});
        faders.push_back({w.column + 2, w.row, "Ml", 2, 4, 0, 1000, &w.w->mul});
        faders.push_back({w.column + 4, w.row, "Of", 2, 4, 0, 512, &w.w->offset});
        faders.push_back({w.column + 6, w.row, "Am", 2, 4, 0, 1024, &w.w->amp});
    }
    struct picker_row {
        int32_t column;
        int32_t *bgr;
    } pickers[] = {{1, s.col1}, {7, s.col2}, {13, s.col3}, {20, s.col4}};

    const panel_item *item = panels[0]->first_item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_custom);
    EXPECT_EQ(item->column, 0);
    EXPECT_EQ(item->row, 0);
    const auto *help = static_cast<const custom_item *>(item->descriptor);
    EXPECT_EQ(help->draw_pixels, gui_help_box_draw);
    EXPECT_EQ(help->draw_cells, panel_cb_blank_box);
    for (const fader_row &f : faders) {
        item = item->next;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, item_fader);
        EXPECT_EQ(item->column, f.column) << f.label;
        EXPECT_EQ(item->row, f.row) << f.label;
        const auto *d = static_cast<const fader_item *>(item->descriptor);
        EXPECT_STREQ(d->label, f.label);
        EXPECT_EQ(d->flags, 0) << f.label; // vertical
        EXPECT_EQ(d->width, f.width) << f.label;
        EXPECT_EQ(d->height, f.height) << f.label;
        EXPECT_EQ(d->min, f.min) << f.label;
        EXPECT_EQ(d->max, f.max) << f.label;
        EXPECT_EQ(d->value, f.value) << f.label << " at " << f.column << "," << f.row;
    }
    for (const picker_row &p : pickers) {
        item = item->next;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, item_colour_picker);
        EXPECT_EQ(item->column, p.column);
        EXPECT_EQ(item->row, 12);
        const auto *d = static_cast<const colour_picker_item *>(item->descriptor);
        EXPECT_EQ(d->red, &p.bgr[2]);
        EXPECT_EQ(d->green, &p.bgr[1]);
        EXPECT_EQ(d->blue, &p.bgr[0]);
        EXPECT_STREQ(d->help, "^HELP^");
    }
    item = item->next;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_xy_pad);
    EXPECT_EQ(item->column, 27);
    EXPECT_EQ(item->row, 12);
    const auto *pad = static_cast<const xy_pad_item *>(item->descriptor);
    EXPECT_EQ(pad->width, 65);
    EXPECT_EQ(pad->height, 65);
    EXPECT_EQ(pad->x_min, -64);
    EXPECT_EQ(pad->x_max, 64);
    EXPECT_EQ(pad->y_min, -64);
    EXPECT_EQ(pad->y_max, 64);
    EXPECT_EQ(pad->x_default, 0);
    EXPECT_EQ(pad->y_default, 0);
    EXPECT_EQ(pad->x_value, &s.mov[0]);
    EXPECT_EQ(pad->y_value, &s.mov[1]);
    EXPECT_EQ(item->next, nullptr);
}

} // namespace
