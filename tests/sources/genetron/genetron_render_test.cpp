// genetron's render: background and fill, failed choices, the three layouts worked out by
// hand on small frames, guards for frames narrower than the grid, and the second picture
// left as it was.
#include "tests/sources/genetron/genetron_fixture.h"

#include "core/frames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t untouched = 0x5A5A5A5Au;

class GenetronRender : public GenetronTest {
protected:
    int32_t count(uint32_t value)
    {
        const uint32_t *f = deck.frame();
        return static_cast<int32_t>(std::count(f, f + W * H, value));
    }
    void render_at(int32_t now)
    {
        env.set_clock(now);
        deck.render();
    }
    // Pixels of value inside the rectangle (x0..x1, y0..y1 inclusive), and none outside.
    bool only_inside(uint32_t value, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w = W, int32_t h = H)
    {
        const uint32_t *f = deck.frame();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                if ((f[y * w + x] == value) != inside)
                    return false;
            }
        return true;
    }
};

TEST_F(GenetronRender, AFailedChoiceKeepsTheBackgroundAndTheFill)
{
    start(0xFF808080u, 0xFFFFFFFFu);
    // Deck row 1 naming its own frame (-2): only the fill, stored for the next frame.
    deck.read_lines({"pic2,-2", "col_r,1", "col_g,2", "col_b,3"});
    deck.fill(untouched);
    render_at(0);
    EXPECT_EQ(count(0x00010203u), W * H);
    EXPECT_EQ(source_bg_frame(1)[W * H - 1], 0x00010203u);
    // Without the fill the stored frame comes back; without keep_bg the frame is left.
    deck.read_line("clear_bg,0");
    deck.fill(untouched);
    render_at(40);
    EXPECT_EQ(count(0x00010203u), W * H);
    deck.read_line("keep_bg,0");
    deck.fill(untouched);
    render_at(80);
    EXPECT_EQ(count(untouched), W * H);
    // An empty list fails every choice of 0 or more.
    genetron_pictures.count = 0;
    deck.read_lines({"pic2,0", "clear_bg,1"});
    render_at(120);
    EXPECT_EQ(count(0x00010203u), W * H);
}

TEST_F(GenetronRender, TypeZeroOneCellBoxClippedAtTheTopAndRight)
{
    // Blue 130: the scatter puts the cell at (2, -32); the box is 130 x 130 and is cut to
    // (2, 0) .. (63, 47). The second picture is black: no chain.
    start(0xFF000082u, 0xFF000000u);
    deck.read_lines({"len_x,1", "len_y,1", "size_x,512", "size_y,512"});
    deck.fill(untouched);
    render_at(0);
    EXPECT_TRUE(only_inside(0x00000082u, 2, 0, 63, 47));
    EXPECT_EQ(count(0), 2 * H); // the rest is the fill
    // The result is kept for the next frame.
    EXPECT_EQ(std::memcmp(source_bg_frame(1), deck.frame(), W * H * 4), 0);
}

TEST_F(GenetronRender, TypeZeroGridHasACellAtEveryStepBelowTheFrameSize)
{
    // Blue 128, red 1: each cell lands at its own column, row (0 + 128) mod 48 = 32, as a
    // 2 x 2 box. 64 / 12 = 5, so 13 columns: 0, 5, .., 60.
    start(0xFF010080u, 0xFF000000u);
    deck.read_lines({"len_x,12", "len_y,1", "size_x,4", "size_y,4"});
    render_at(0);
    EXPECT_EQ(count(0x00010080u), 13 * 4);
    for (int32_t x = 0; x <= 60; x += 5)
        EXPECT_EQ(deck.pixel(x, 32), 0x00010080u) << x;
}

TEST_F(GenetronRender, ScaleZeroPutsEveryBoxAtTheCentre)
{
    start(0xFF010080u, 0xFF000000u);
    deck.read_lines({"scale,0", "size_x,4", "size_y,4"});
    render_at(0);
    EXPECT_TRUE(only_inside(0x00010080u, 32, 24, 33, 25));
}

TEST_F(GenetronRender, TypeOneDividesTheRowSumsByTwelve)
{
    // A frame of 64 x 4 and 13 cells a row (12 columns asked). Each cell's 8 x 8 box lies at
    // (x, row y) and is cut at the bottom, the last also at the right; row 3's boxes are cut
    // away entirely. Row 0: 390 / 12 = 32 across, 99 / 12 = 8 wide, 39 / 12 = 3 high; rows
    // 1 and 2 fall inside it; row 3 adds nothing and draws nothing.
    env.resize(64, 4);
    world.resize();
    world.add("first.tga", "browser", 64, 4, 0xFF010080u);
    world.add("second.tga", "browser", 64, 4, 0xFF000000u);
    deck.load("genetron");
    deck.send(module_msg_all_loaded);
    deck.reset();
    deck.read_lines({"pic2,1", "type,1", "len_x,12"});
    render_at(0);
    EXPECT_TRUE(only_inside(0x00010080u, 32, 0, 40, 3, 64, 4));
}

class GenetronPoints : public GenetronRender {
protected:
    // One cell (len 1 x 1), no drift of the points unless a case asks for it; the first
    // picture's pixels are blue 10, green 20, red 30 and the given alpha.
    void start_points(uint8_t alpha, bool same_picture)
    {
        start(static_cast<uint32_t>(alpha) << 24 | 0x1E140Au, 0xFF000000u);
        deck.read_lines({"type,2", "len_x,1", "len_y,1", "pos_xspeed,0", "pos_yspeed,0", "size_x,64", "size_y,16",
                         "row_len,1", same_picture ? "pic2,0" : "pic2,1"});
    }
};

TEST_F(GenetronPoints, BoxesFollowThePointsAndWrapAroundTheFrame)
{
    start_points(255, false);
    struct {
        float x, y;
        int32_t scale;
        int32_t x0, y0, x1, y1; // the box drawn
    } cases[] = {
        // 32 + 2 x (50 - 32) = 68 comes in at 4; the box is (20 + 30 + 255) x 64 >> 9 = 38
        // wide and (30 + 255 + 10) x 16 >> 9 = 9 high.
        {50.7f, 24.2f, 512, 4, 24, 42, 33},
        // 32 + 2 x (15 - 32) = -2 comes in at 62 and is cut at the right edge.
        {15.0f, 24.0f, 512, 62, 24, 63, 33},
        {0.0f, 40.0f, 256, 0, 40, 38, 47},
    };
    for (const auto &c : cases) {
        inst().points[0] = {c.x, c.y};
        inst().scale = c.scale;
        render_at(0);
        EXPECT_TRUE(only_inside(0x001E140Au, c.x0, c.y0, c.x1, c.y1)) << c.x << "," << c.y;
    }
}

TEST_F(GenetronPoints, TheBoxSizeReadsTheFirstPicturesAlpha)
{
    // Alpha 0: (20 + 30) x 64 >> 9 = 6 wide, (30 + 10) x 16 >> 9 = 1 high.
    start_points(0, false);
    inst().points[0] = {10.0f, 10.0f};
    render_at(0);
    EXPECT_TRUE(only_inside(0x001E140Au, 10, 10, 16, 11));
}

TEST_F(GenetronPoints, OnePictureForBothReadsItsAlphaAsOpaque)
{
    // The second picture counts as opaque; when it is also the first, so does the first.
    start_points(0, true);
    inst().points[0] = {10.0f, 10.0f};
    render_at(0);
    EXPECT_TRUE(only_inside(0x001E140Au, 10, 10, 48, 19));
}

TEST_F(GenetronPoints, PointsDriftByTheColoursAndWrapOneStepEachWay)
{
    start_points(255, false);
    deck.read_lines({"pos_xspeed,8", "pos_yspeed,8", "cross_x,0", "cross_y,20"});
    inst().points[0] = {63.9f, 5.0f};
    inst().points[1] = {7.0f, 7.0f};
    render_at(0);
    // x: 8 / 256 x (10 - 0) = 0.3125 on, past 64 and back by 64; y: green 20 is the rest level.
    EXPECT_FLOAT_EQ(inst().points[0].x, 63.9f + 0.3125f - 64.0f);
    EXPECT_FLOAT_EQ(inst().points[0].y, 5.0f);
    EXPECT_FLOAT_EQ(inst().points[1].x, 7.0f); // no other cell
    deck.read_lines({"cross_x,10", "pos_yspeed,-512", "cross_y,21"});
    inst().points[0] = {3.0f, 1.0f};
    render_at(0);
    // Blue 10 is now the rest level; y: -512 / 256 x (20 - 21) = 2, so 1 + 2.
    EXPECT_FLOAT_EQ(inst().points[0].x, 3.0f);
    EXPECT_FLOAT_EQ(inst().points[0].y, 3.0f);
    // With 13 columns for 12 cells the thirteenth cell moves point 0 of the row again.
    deck.read_lines({"len_x,12", "cross_x,0", "pos_yspeed,0"});
    inst().points[0] = {1.0f, 1.0f};
    inst().points[1] = {1.0f, 1.0f};
    render_at(0);
    EXPECT_FLOAT_EQ(inst().points[0].x, 1.625f);
    EXPECT_FLOAT_EQ(inst().points[1].x, 1.3125f);
}

TEST_F(GenetronRender, FramesNarrowerThanTheGridTakeACellPerPixel)
{
    for (const auto &[w, h] : {std::pair{8, 4}, std::pair{2, 2}, std::pair{1, 3}, std::pair{3, 1}}) {
        env.resize(w, h);
        world.resize();
        // The cells read the previous frames of decks 0 and 2.
        for (int32_t type = 0; type < 3; ++type) {
            std::vector<std::string> lines = {"pic1,-1", "pic2,-3", "type," + std::to_string(type)};
            deck.load("genetron");
            deck.reset();
            deck.read_lines(lines);
            render_at(1234);
            deck.time_step(40);
            render_at(1274);
            EXPECT_EQ(deck.pixel(0, 0) >> 24, 0u) << w << "x" << h << " type " << type; // the fill's alpha
        }
    }
}

TEST_F(GenetronRender, TheSecondPictureAndOtherDecksFramesAreOnlyRead)
{
    start(0xFFFFFFFFu, 0x40FFFFFFu);
    const picture *second = genetron_pictures.entries[1];
    const std::vector<uint8_t> before(second->pixels, second->pixels + W * H * 4);
    std::fill(world.deck_frame(0), world.deck_frame(0) + W * H, 0x10FFFFFFu);
    for (const char *pic2 : {"pic2,1", "pic2,-1"}) {
        deck.read_line(pic2);
        render_at(500);
    }
    EXPECT_EQ(std::vector<uint8_t>(second->pixels, second->pixels + W * H * 4), before);
    EXPECT_EQ(std::count(world.deck_frame(0), world.deck_frame(0) + W * H, 0x10FFFFFFu), W * H);
    EXPECT_EQ(world.uses(1, 0), 1);
}

TEST_F(GenetronRender, TheDefaultsDrawBoxesAndChainsOnBlackAndKeepThem)
{
    world.add("a.tga", "browser", W, H, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t(x ^ y) * 7; });
    ASSERT_TRUE(deck.load("genetron"));
    deck.send(module_msg_all_loaded);
    deck.reset();
    deck.fill(untouched);
    render_at(3000);
    EXPECT_EQ(count(untouched), 0);
    EXPECT_LT(count(0), W * H);
    EXPECT_EQ(std::memcmp(source_bg_frame(1), deck.frame(), W * H * 4), 0);
}

} // namespace
