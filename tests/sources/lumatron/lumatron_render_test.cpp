// lumatron renders: the luminance bands, the drifting layers, keep_bg and failed choices.
#include "tests/sources/lumatron/lumatron_fixture.h"

#include <algorithm>

namespace {

// Draws two registered pictures through the module on a 32 x 16 frame and checks single pixels
// against the functions that painted the pictures. start_pictures() registers both, lets the deck
// collect them and resets it; a test then writes bands, offsets or choices straight into the
// instance, renders and reads pixels back. Picture one supplies the luminance that the bands
// select from, so its black, white and grey pixels steer both layers.
constexpr uint32_t rgb = 0x00FFFFFFu; // the layers never write the frame's A byte
// Picture two adds x to this, and 0xAA + 31 = 0xC9 stays within the low byte, so the blue value
// alone tells the source column.
constexpr uint32_t colour2 = 0xFF3366AAu;

// Picture 1: black where x + y is even, white where it is odd, and a grey of luminance 100
// in column 5 (0x646464: floor((28 + 151) 100 / 256) + floor(76 x 100 / 256) = 69 + 29 = 98).
uint32_t one(int32_t x, int32_t y)
{
    if (x == 5)
        return 0xFF646464u;
    return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
}

class LumatronRender : public LumatronTest {
protected:
    void start_pictures()
    {
        world.add("one.tga", "browser", W, H, [](int32_t x, int32_t y) { return one(x, y); });
        world.add("two.tga", "browser", W, H, [](int32_t x, int32_t) { return colour2 + uint32_t(x); });
        start();
        // Set after start(), whose reset would clear it; pic1 stays 0, the first picture.
        inst().pic2 = 1;
    }
};

TEST_F(LumatronRender, DefaultBandsShowPictureTwoWherePictureOneIsBlack)
{
    start_pictures();
    // A non-black fill, so a 0 read back shows that the render wrote black where no band matched.
    deck.fill(0x00ABCDEFu);
    deck.render();
    for (int32_t y : {0, 1, 7, H - 1})
        for (int32_t x : {0, 1, 5, 6, W - 1}) {
            // Column 5 is left out because it is grey even where x + y is even, as at (5, 1).
            const bool black = x != 5 && (x + y) % 2 == 0;
            EXPECT_EQ(deck.pixel(x, y), black ? (colour2 + uint32_t(x)) & rgb : 0u) << x << "," << y;
        }
}

TEST_F(LumatronRender, BandsPickTheirPixelsFromTheLuminanceOfPictureOne)
{
    start_pictures();
    // A start above its end makes a band empty, so 1, 0 switches a layer off. The fields count by
    // their low byte: 256 + 90 and 256 + 110 act as 90 and 110, and the grey's 98 lies between.
    struct {
        const char *what;
        int32_t s1, e1, s2, e2;
        uint32_t white, grey, black; // at (1, 0), (5, 0), (0, 0)
    } cases[] = {
        {"all of picture 1", 0, 255, 1, 0, 0xFFFFFFu, 0x646464u, 0u},
        {"bright pixels show picture 2", 0, 255, 200, 255, (colour2 + 1) & rgb, 0x646464u, 0u},
        {"the grey band only", 90, 110, 1, 0, 0u, 0x646464u, 0u},
        {"the grey band of picture 2", 1, 0, 90, 110, 0u, (colour2 + 5) & rgb, 0u},
        {"start above end shows nothing", 255, 0, 1, 0, 0u, 0u, 0u},
        {"low bytes of the fields", 256 + 90, 256 + 110, 1, 0, 0u, 0x646464u, 0u},
    };
    for (const auto &c : cases) {
        inst().range1_start = c.s1;
        inst().range1_end = c.e1;
        inst().range2_start = c.s2;
        inst().range2_end = c.e2;
        deck.render();
        EXPECT_EQ(deck.pixel(1, 0), c.white) << c.what;
        EXPECT_EQ(deck.pixel(5, 0), c.grey) << c.what;
        EXPECT_EQ(deck.pixel(0, 0), c.black) << c.what;
    }
}

TEST_F(LumatronRender, LayersLieAtTheirOffsetsClippedAtTheEdges)
{
    start_pictures();
    inst().range1_end = 255;
    inst().range2_start = 1; // layer 2 empty
    struct {
        int32_t x, y;
    } cases[] = {{10, 3}, {-4, 0}, {W - 1, H - 1}, {W, 0}, {0, -H}, {5000, 5000}, {-2000000000, 7}};
    for (const auto &c : cases) {
        inst().pos1_x = c.x;
        inst().pos1_y = c.y;
        deck.render();
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                // The picture pixel under a frame pixel: with offset (10, 3), frame pixel (15, 3)
                // shows picture pixel (5, 0), the grey one.
                const int32_t sx = x - c.x, sy = y - c.y;
                const bool inside = sx >= 0 && sx < W && sy >= 0 && sy < H;
                ASSERT_EQ(deck.pixel(x, y), inside ? one(sx, sy) & rgb : 0u) << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}

TEST_F(LumatronRender, LayerTwoLiesOverLayerOne)
{
    start_pictures();
    inst().range1_end = 255;
    inst().range2_end = 255;
    inst().pos2_x = 20;
    deck.render();
    EXPECT_EQ(deck.pixel(19, 2), one(19, 2) & rgb);
    // Picture one is white here (21 + 2 is odd), so seeing column 21 - 20 = 1 of picture two
    // proves the overlap.
    EXPECT_EQ(deck.pixel(21, 2), (colour2 + 1) & rgb);
}

TEST_F(LumatronRender, FailedChoiceShowsTheStoredOutputWithKeepBg)
{
    start_pictures();
    inst().range1_end = 255;
    inst().range2_start = 1;
    deck.render(); // stored into the row's background frame
    struct {
        int32_t pic1, pic2;
    } failing[] = {{-2, 1}, {0, -2}, {7, 1}}; // deck 1 is this deck's own row; 7 is beyond the list
    for (const auto &c : failing) {
        inst().pic1 = c.pic1;
        inst().pic2 = c.pic2;
        inst().keep_bg = 1;
        // Refilled before each render, so white can only come from the stored frame. It is still
        // there for the later choices, so a failed render does not overwrite it.
        deck.fill(0x00ABCDEFu);
        deck.render();
        EXPECT_EQ(deck.pixel(1, 0), 0xFFFFFFu) << c.pic1 << " " << c.pic2;
        inst().keep_bg = 0;
        deck.fill(0x00ABCDEFu);
        deck.render();
        EXPECT_EQ(deck.pixel(1, 0), 0x00ABCDEFu) << c.pic1 << " " << c.pic2;
    }
}

TEST_F(LumatronRender, DeckFramesAreTakenAndMarked)
{
    start_pictures();
    // Deck 2's frame: 0x333333, luminance floor(179 x 51 / 256) + floor(76 x 51 / 256) = 35 + 15 = 50.
    inst().pic1 = -3;
    // Deck n is chosen as -1 - n, so -1 is deck 0.
    inst().pic2 = -1;
    inst().range1_start = 1;
    inst().range2_start = inst().range2_end = 50;
    // Drops earlier marks, so the counts below belong to this render alone.
    world.clear_uses();
    deck.render();
    EXPECT_EQ(deck.pixel(3, 3), picture_world::deck_fill(0) & rgb);
    EXPECT_EQ(world.uses(1, 2), 1);
    EXPECT_EQ(world.uses(1, 0), 1);
}

TEST_F(LumatronRender, PicturesOfAnotherSizeDrawNothing)
{
    start_pictures();
    inst().range1_end = 255;
    inst().keep_bg = 0;
    env.resize(W + 2, H); // the list's pictures no longer fit the frame
    world.resize();
    deck.fill(0x00ABCDEFu);
    deck.render();
    // With keep_bg off and nothing drawn the fill stays, also in the columns gained by the resize.
    EXPECT_EQ(deck.pixel(0, 0), 0x00ABCDEFu);
    EXPECT_EQ(deck.pixel(W + 1, H - 1), 0x00ABCDEFu);
}

} // namespace
