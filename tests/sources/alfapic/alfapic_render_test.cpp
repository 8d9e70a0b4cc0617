// alfapic renders: plain and grey drawing, rotozoom centres, blend mode and its frames.
#include "tests/sources/alfapic/alfapic_fixture.h"

#include "core/frames.h"

#include <set>

namespace {

using AlfapicRender = AlfapicTest;

constexpr uint32_t rgb = 0x00FFFFFFu; // the drawing never writes the frame's A byte

// The red byte holds x and the green byte y, so a drawn pixel tells which source pixel it came
// from: (32, 16) gives 0xFF201000. Both repeat after 256.
uint32_t gradient(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8; }

TEST_F(AlfapicRender, EmptyListClearsTheFrame)
{
    start();
    // A fill that is not zero makes the zeros below proof of a clear, and both are compared whole,
    // A byte included.
    deck.fill(0x12345678u);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    EXPECT_EQ(deck.pixel(W - 1, H - 1), 0u);
}

TEST_F(AlfapicRender, WidePictureAtFullOffsetShowsItsRightEdgeAndGreyOnesTheirCorner)
{
    world.add("wide.tga", "browser", W + 16, H + 8, [](int32_t x, int32_t y) { return gradient(x, y); });
    start();
    // 1024 is the full offset: the picture moves by all it has beyond the frame, here 16 columns
    // and 8 rows, so frame pixel (0, 0) shows picture pixel (16, 8).
    inst().x1 = 1024;
    inst().y1 = 1024;
    // Layer 2 is on after a reset and would draw over picture 1.
    inst().on2 = 0;
    deck.render();
    EXPECT_EQ(deck.pixel(W - 1, H - 1) & rgb, gradient(W + 15, H + 7) & rgb);
    EXPECT_EQ(deck.pixel(0, 0) & rgb, gradient(16, 8) & rgb);
}

TEST_F(AlfapicRender, GreyPictureLargerThanTheFrameIsDrawnFromItsTopLeft)
{
    source_data_tree tree;
    // Rows stored bottom-up, the TGA's default order.
    std::vector<uint8_t> grey = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, W + 10, 0, H + 10, 0, 8, 0};
    // The weight of 2 on y exposes swapped axes: (3, 5) stores 13, whereas (5, 3) stores 11.
    for (int32_t y = H + 9; y >= 0; --y)
        for (int32_t x = 0; x < W + 10; ++x)
            grey.push_back(static_cast<uint8_t>(x + 2 * y));
    tree.put("alfapic\\g.tga", grey);
    tree.put("alfapic\\list.txt", "g.tga");
    start();
    // The same full offset that scrolls a colour picture must leave a grey one at its top left.
    inst().x1 = inst().y1 = 1024;
    inst().on2 = 0;
    deck.render();
    EXPECT_EQ(deck.pixel(3, 5) & rgb, 0x0D0D0Du);   // 3 + 10
    EXPECT_EQ(deck.pixel(W - 1, 0) & rgb, 0x3F3F3Fu); // 63
}

TEST_F(AlfapicRender, NothingDrawnAtAlfaZeroRotozoomedGreyOrAChoiceBeyondTheList)
{
    source_data_tree tree;
    const std::vector<uint8_t> grey = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0x20, 200};
    tree.put("alfapic\\g.tga", grey);
    tree.put("alfapic\\list.txt", "g.tga");
    world.add("c.tga", "browser", W, H, 0xFF4080C0u);
    start();
    // Index 0 is the grey picture from the list and index 1 the colour one. Each case stops both
    // layers: alfa 0 with a rotozoomed grey, indices 7 and -3 outside the list, then alfa 0 with
    // index 99.
    struct {
        int32_t pic1, alfa1, pic2;
        uint8_t roto2;
    } cases[] = {{1, 0, 0, 1}, {7, 255, -3, 0}, {1, 0, 99, 1}};
    for (const auto &c : cases) {
        inst().pic1 = c.pic1;
        inst().alfa1 = c.alfa1;
        inst().pic2 = c.pic2;
        inst().roto2 = c.roto2;
        // With pictures in the list the frame keeps its old content when nothing is drawn, unlike
        // the empty list, which clears it.
        deck.fill(0x00112233u);
        deck.render();
        EXPECT_EQ(deck.pixel(0, 0), 0x00112233u) << c.pic1;
        EXPECT_EQ(deck.pixel(W / 2, H / 2), 0x00112233u) << c.pic1;
    }
}

TEST_F(AlfapicRender, RotozoomCentreLiesAtTheOffsetsLessFiveHundredTwelve)
{
    world.add("c.tga", "browser", 8, 8, 0xFF4080C0u);
    start();
    inst().on2 = 0;
    inst().roto1 = 1;
    inst().x1 = inst().y1 = 512;
    // The rotozoom leaves pixels outside the picture as they were, so the frame is emptied before
    // each render; otherwise the centre drawn first would still be there in the second check.
    deck.fill(0);
    deck.render();
    EXPECT_EQ(deck.pixel(W / 2, H / 2) & rgb, 0x4080C0u);
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    inst().x1 = inst().y1 = 0; // 512 pixels left of and above the centre: off the frame
    deck.fill(0);
    deck.render();
    EXPECT_EQ(deck.pixel(W / 2, H / 2), 0u);
}

class AlfapicBlend : public AlfapicTest {
protected:
    // Picture 1 a gradient, picture 2 a grey of 0x80 per byte, both frame-sized.
    void start_blend()
    {
        world.add("one.tga", "browser", W, H, [](int32_t x, int32_t y) { return gradient(x, y); });
        world.add("two.tga", "browser", W, H, 0xFF808080u);
        start();
        // Both pictures are added before start(), which builds the list, so they have indices 0
        // and 1.
        inst().pic2 = 1;
        inst().blend_mode = 1;
    }
};

TEST_F(AlfapicBlend, LevelsOutsideOneTo254AndBlendTenShowPictureOne)
{
    start_blend();
    struct {
        // Level 255 does not mean picture 2 alone: the crossfade mixes at 1 to 254 only, and
        // either end shows picture 1. Blend 10 lies just past the last blend, 9.
        int32_t level, blend;
    } cases[] = {{0, 0}, {255, 0}, {128, 10}};
    for (const auto &c : cases) {
        inst().level = c.level;
        inst().blend = c.blend;
        deck.render();
        EXPECT_EQ(deck.pixel(5, 7) & rgb, gradient(5, 7) & rgb) << c.level << " " << c.blend;
    }
}

TEST_F(AlfapicBlend, CrossfadeAndCopyBlendsMixIntoTheDeckFrame)
{
    start_blend();
    // (x, y) = (32, 16): picture 1 is 0x201000, picture 2 0x808080.
    struct {
        // For the crossfade, red goes 32 + (128 - 32) x 128 / 256 = 80, or 0x50. The key sum is
        // that of picture 2, 3 x 128 = 384, and picture 2 shows where the key passes.
        int32_t blend, level;
        uint32_t want;
    } cases[] = {
        {0, 128, 0x504840u}, // d + (s - d) x 128 / 256 per byte
        {8, 100, 0x201000u}, // key sum 384 does not exceed 765 - 300
        {8, 200, 0x808080u}, // 384 exceeds 165
        {9, 100, 0x201000u}, // key sum 384 is not below 3 x 100
        {9, 200, 0x808080u}, // 384 is below 600
    };
    for (const auto &c : cases) {
        inst().blend = c.blend;
        inst().level = c.level;
        deck.render();
        EXPECT_EQ(deck.pixel(32, 16) & rgb, c.want) << c.blend << " " << c.level;
    }
}

TEST_F(AlfapicBlend, DisplacementIsWhatTheDeckShows)
{
    start_blend();
    inst().blend = 7;
    inst().level = 2; // dx = dy = (128 + 128) x 2 / 512 = 1
    deck.render();
    EXPECT_EQ(deck.pixel(5, 7) & rgb, gradient(6, 8) & rgb);
    // At the right and bottom edges the source position is held, each axis by itself: the corner
    // shows itself, while (W - 1, 3) still moves down to row 4.
    EXPECT_EQ(deck.pixel(W - 1, H - 1) & rgb, gradient(W - 1, H - 1) & rgb);
    EXPECT_EQ(deck.pixel(W - 1, 3) & rgb, gradient(W - 1, 4) & rgb);
}

TEST_F(AlfapicBlend, FrameExchangesKeepTheFrameSetOverManyFrames)
{
    start_blend();
    const std::set<uint32_t *> frames = {deck.frame(), env.work_frame(1)};
    ASSERT_EQ(frames.size(), 2u);
    for (int i = 0; i < 301; ++i) {
        // The periods 11 and 7 share no factor, so within 77 frames each blend, the unused 10
        // included, meets blend mode both on and off.
        inst().blend = i % 11;
        inst().level = (i * 37) % 256;
        inst().blend_mode = i % 7 != 0;
        env.set_clock(i * 20);
        deck.render();
        // The two buffers may change places, but a lost or doubled pointer changes the set.
        ASSERT_EQ((std::set<uint32_t *>{deck.frame(), env.work_frame(1)}), frames) << i;
    }
}

} // namespace
