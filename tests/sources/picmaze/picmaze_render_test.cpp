// picmaze's render: strips, textured lines, the texel callback, levels, the background
// frame, the overlays and failed picture choices.
#include "tests/sources/picmaze/picmaze_fixture.h"

#include "gfx/picture.h"
#include "tests/support/draw_recorder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A mix through the built-in blend table at row h: floor(h u / 127) + floor((127 - h) d / 127)
// for each of B, G, R; A is d's.
uint32_t mix(int h, uint32_t u, uint32_t d)
{
    uint32_t out = d & 0xFF000000u;
    for (int k = 0; k < 24; k += 8) {
        const uint32_t uc = (u >> k) & 0xFF, dc = (d >> k) & 0xFF;
        out |= (h * uc / 127 + (127 - h) * dc / 127) << k;
    }
    return out;
}

// B, G and R each within 1 of the other's (the line primitive's weights round down).
bool near(uint32_t p, uint32_t q)
{
    for (int k = 0; k < 24; k += 8) {
        const int d = static_cast<int>((p >> k) & 0xFF) - static_cast<int>((q >> k) & 0xFF);
        if (d < -1 || d > 1)
            return false;
    }
    return true;
}

class PicmazeRender : public PicmazeTest {
protected:
    // Two drawn walkers: 0 at (10, 20) moving right, 1 at (30, 5) moving down.
    void two_walkers()
    {
        inst().slides = 2;
        place(0, 10, 20, 0);
        place(1, 30, 5, 2);
    }
    bool all_zero_but(const std::vector<std::pair<int, int>> &drawn)
    {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                if (deck.pixel(x, y) != 0 && std::find(drawn.begin(), drawn.end(), std::make_pair(x, y)) == drawn.end())
                    return false;
        return true;
    }
};

TEST_F(PicmazeRender, StripsShowPic1AlongHorizontalMovesAndPic2AlongVerticalOnes)
{
    start(); // A is 100 x 60: 36 columns wider than the frame, so the pan runs over 0..36
    two_walkers();
    env.set_clock(0); // the pan's sine is 0: xoff 18
    deck.render();
    // Walker 0: a strip 1 wide and v6 = 10 high at (10, 20) from A at (18 + 10, 21), copied
    // whole (weight 255, A's alpha 255) but for the frame's alpha byte.
    std::vector<std::pair<int, int>> drawn;
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(deck.pixel(10, 20 + k), a_pixel(28, 21 + k) & 0xFFFFFF) << k;
        drawn.push_back({10, 20 + k});
        // Walker 1: 10 wide and 1 high at (30, 5) from B at (18 + 30, 6).
        EXPECT_EQ(deck.pixel(30 + k, 5), b_pixel(48 + k, 6) & 0xFFFFFF) << k;
        drawn.push_back({30 + k, 5});
    }
    EXPECT_TRUE(all_zero_but(drawn));
    EXPECT_EQ(inst().walkers[0].width, 10);

    // At 3/4 of the 50000 ms pan the sine is -1: xoff 0.
    deck.fill(0);
    source_bg_frames_free();
    env.set_clock(37500);
    deck.render();
    EXPECT_EQ(deck.pixel(10, 20), a_pixel(10, 21) & 0xFFFFFF);
    EXPECT_EQ(deck.pixel(30, 5), b_pixel(30, 6) & 0xFFFFFF);
}

TEST_F(PicmazeRender, MidCentresAndSkewShiftsTheStrips)
{
    start();
    two_walkers();
    inst().keep_bg = 0;
    inst().mid = 1;
    inst().skew = 1; // (36 - 18) >> 1 = 9 rows down for horizontal moves
    env.set_clock(0);
    deck.render();
    // Horizontal: rows 20 + 9 - 5 .. +9; vertical: columns 30 - 5 ..
    EXPECT_EQ(deck.pixel(10, 24), a_pixel(28, 21) & 0xFFFFFF);
    EXPECT_EQ(deck.pixel(10, 33), a_pixel(28, 30) & 0xFFFFFF);
    EXPECT_EQ(deck.pixel(10, 34), 0u);
    EXPECT_EQ(deck.pixel(10, 23), 0u);
    EXPECT_EQ(deck.pixel(25, 5), b_pixel(48, 6) & 0xFFFFFF);
    EXPECT_EQ(deck.pixel(34, 5), b_pixel(57, 6) & 0xFFFFFF);
    EXPECT_EQ(deck.pixel(35, 5), 0u);
}

TEST_F(PicmazeRender, TheStripWidthSwingsAndRipplesAlongTheWalkers)
{
    start();
    two_walkers();
    inst().v9 = 20; // width 10 .. 30 over v7 = 10000 ms
    inst().v8 = 2500; // walker 1 a quarter period behind
    env.set_clock(2500);
    deck.render();
    EXPECT_EQ(inst().walkers[0].width, 30); // 10 + 10 + sin(quarter) 10
    EXPECT_EQ(inst().walkers[1].width, 20); // sin(0)
}

TEST_F(PicmazeRender, ThePictureWeightMixesBothPictures)
{
    start();
    two_walkers();
    inst().v12 = 100; // a = 100
    env.set_clock(0);
    deck.render();
    // Horizontal: A at weight 155 (row 255 x 155 >> 9 = 77), then B at 100 (row 49), both
    // over the black frame; vertical: B first, then A.
    const uint32_t h = mix(49, b_pixel(28, 21), mix(77, a_pixel(28, 21), 0));
    EXPECT_EQ(deck.pixel(10, 20), h);
    const uint32_t v = mix(49, a_pixel(48, 6), mix(77, b_pixel(48, 6), 0));
    EXPECT_EQ(deck.pixel(30, 5), v);
}

TEST_F(PicmazeRender, DeckFramesBlendByTheWeightAloneAndTheOwnDeckDrawsNothing)
{
    start();
    two_walkers();
    // Deck 0's previous frame with alpha 0: drawn all the same, as the weight alone counts.
    std::fill(world.deck_frame(0), world.deck_frame(0) + W * H, 0x00112233u);
    inst().pic1 = -1;
    inst().pic2 = -1;
    deck.render();
    EXPECT_EQ(deck.pixel(10, 20), 0x112233u);
    EXPECT_EQ(deck.pixel(30, 5), 0x112233u);
    EXPECT_EQ(world.uses(1, 0), 1);

    // Deck row 1 asking for its own frame (-2): nothing at all is drawn.
    deck.fill(0);
    source_bg_frames_free();
    inst().pic2 = -2;
    deck.render();
    EXPECT_TRUE(all_zero_but({}));
}

TEST_F(PicmazeRender, PicturesThatCannotBeServedDrawNothingButLevelsAndTheBackgroundStillRun)
{
    deck.load("picmaze");
    deck.send(module_msg_all_loaded); // no pictures
    deck.reset();
    two_walkers();
    inst().levels = 128;
    inst().overlay = 1;
    place(1, 13, 24, 2); // 5 pixels from walker 0
    uint32_t *bg = source_bg_frame(1);
    std::fill(bg, bg + W * H, 0xFF806040u);
    draw_recorder rec(false);
    deck.render();
    // The kept picture at half brightness, alpha 0, saved again; the discs still drawn.
    EXPECT_EQ(deck.pixel(0, 0), 0x00403020u);
    EXPECT_EQ(deck.pixel(10, 20), 0x00403020u);
    EXPECT_EQ(bg[W * H - 1], 0x00403020u);
    EXPECT_EQ(rec.of(draw_call::disc_aa).size(), 2u);

    // A choice at or beyond the count, with pictures in the list: the same.
    picmaze_pictures.count = 0;
    world.add("one.tga", "browser", W, H, 0xFFFFFFFFu);
    deck.send(module_msg_all_loaded);
    inst().pic1 = 0;
    inst().pic2 = 1;
    inst().overlay = 0;
    inst().levels = 255;
    deck.render();
    EXPECT_EQ(deck.pixel(10, 20), 0x00403020u);
}

TEST_F(PicmazeRender, LevelsDarkenEveryRenderSoKeptPathsFade)
{
    start();
    two_walkers();
    inst().slides = 0; // nothing drawn
    uint32_t *bg = source_bg_frame(1);
    std::fill(bg, bg + W * H, 0xFFC8C8C8u);
    inst().levels = 254;
    deck.render();
    EXPECT_EQ(deck.pixel(5, 5), 0x00C6C6C6u); // 200 x 254 / 256 = 198
    deck.render();
    EXPECT_EQ(deck.pixel(5, 5), 0x00C4C4C4u); // 198 x 254 / 256 = 196
    // Without keep_bg the frame is drawn over as the engine left it.
    inst().keep_bg = 0;
    deck.fill(0xFF0A0A0Au);
    inst().levels = 255;
    deck.render();
    EXPECT_EQ(deck.pixel(5, 5), 0xFF0A0A0Au);
}

TEST_F(PicmazeRender, OtherTypesDrawNothingAndNoOverlay)
{
    start();
    two_walkers();
    inst().type = 2;
    inst().overlay = 1;
    place(1, 13, 24, 2);
    draw_recorder rec;
    deck.render();
    EXPECT_TRUE(all_zero_but({}));
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(PicmazeRender, OverlayDiscsJoinEveryCloseOrderedPairAfterTheSave)
{
    start();
    inst().slides = 3;
    inst().overlay = 1;
    inst().col_r = 10;
    inst().col_g = 20;
    inst().col_b = 30;
    place(0, 10, 10, 0);
    place(1, 13, 14, 2); // 5 from walker 0
    place(2, 60, 40, 0); // 20 or more from both
    place(3, 11, 11, 0); // close, but not drawn
    inst().v13 = 20;
    {
        draw_recorder rec(false);
        deck.render();
        const auto discs = rec.of(draw_call::disc_aa);
        ASSERT_EQ(discs.size(), 2u);
        for (const draw_call &d : discs) {
            EXPECT_EQ(d.x0, 11);
            EXPECT_EQ(d.y0, 12);
            EXPECT_EQ(d.r, 66);    // 71 - 5
            EXPECT_EQ(d.alpha, 5); // 2 x 5 x 128 >> 8
            EXPECT_EQ(d.rgb[0], 10);
            EXPECT_EQ(d.rgb[1], 20);
            EXPECT_EQ(d.rgb[2], 30);
        }
    }
    // Drawn after the background is saved: a disc of radius 11 between walkers 60 apart
    // shows in the frame but not in the kept picture.
    inst().slides = 2;
    inst().v13 = 70;
    place(0, 2, 20, 0);
    place(1, 62, 20, 0);
    source_bg_frames_free();
    deck.fill(0);
    draw_recorder rec(true);
    deck.render();
    ASSERT_EQ(rec.of(draw_call::disc_aa).size(), 2u);
    EXPECT_EQ(rec.of(draw_call::disc_aa)[0].r, 11);
    EXPECT_EQ(rec.of(draw_call::disc_aa)[0].alpha, 60); // 2 x 60 x 128 >> 8
    EXPECT_NE(deck.pixel(32 + 11, 20), 0u);
    EXPECT_EQ(source_bg_frame(1)[20 * W + 32 + 11], 0u);
}

TEST_F(PicmazeRender, TexelsTileThePictureAndScaleByTheShade)
{
    picture *t = world.add("t2.tga", "browser", 3, 2, [](int32_t x, int32_t y) { return 0x80000000u | static_cast<uint32_t>(x * 100 + y * 10 + 1); });
    picmaze_state st{};
    st.cb_picture = t;
    st.cb_index = 0;
    struct {
        int32_t x, y, off_x, off_y;
        uint32_t texel; // before the shade
    } cases[] = {
        {0, 0, 0, 0, 0x80000001u},  {2, 1, 0, 0, 0x800000D3u}, // 2 x 100 + 10 + 1 = 211
        {3, 2, 0, 0, 0x80000001u},  {7, 5, 0, 0, 0x8000006Fu}, // (1, 1): 111
        {1, 0, -5, 0, 0x80000001u}, {0, 1, 0, -3, 0x80000001u}, // negative: column or row 0
        {5, 1, -3, 0, 0x800000D3u}, // u = 2
    };
    for (const auto &c : cases) {
        st.cb_off_x = c.off_x;
        st.cb_off_y = c.off_y;
        EXPECT_EQ(picmaze_texel_cb(0, c.x, c.y, &st, 255), c.texel) << c.x << "," << c.y;
    }
    // Shade 128: row 64 of the blend table, every byte floor(b x 64 / 127), alpha too.
    st.cb_off_x = st.cb_off_y = 0;
    EXPECT_EQ(picmaze_texel_cb(0, 2, 1, &st, 128), (128u * 64 / 127) << 24 | 211u * 64 / 127);
    // A deck frame's texel counts as opaque.
    st.cb_index = -2;
    EXPECT_EQ(picmaze_texel_cb(0, 2, 1, &st, 255), 0xFF0000D3u);
}

TEST_F(PicmazeRender, LinesJoinWalkerPairsTexturedAtThePanOfTheFirstPicture)
{
    start(); // A 100 x 60, B 64 x 48
    inst().type = 1;
    inst().slides = 2;
    inst().keep_bg = 0;
    inst().v1 = 256; // pan over A's whole excess width: 36
    place(0, 5, 10, 0);
    place(1, 20, 10, 0);
    env.set_clock(0);
    deck.render();
    // Offsets from A's size: x 0 + 18 + 0 x 18 = 18, y (12 >> 1) + 0 = 6; a = 0, so A's line is
    // drawn at alpha 0 and B's at 255: the frame shows B's texels at (x + 18, 16).
    EXPECT_EQ(inst().cb_off_x, 18);
    EXPECT_EQ(inst().cb_off_y, 6);
    for (int32_t x = 6; x < 20; ++x)
        EXPECT_TRUE(near(deck.pixel(x, 10), b_pixel(x + 18, 16))) << x;
    EXPECT_EQ(deck.pixel(12, 12), 0u);
    EXPECT_EQ(inst().cb_picture, nullptr); // valid only during the render
}

TEST_F(PicmazeRender, LineOverlayMirrorsClosePairsThroughTheCentre)
{
    start();
    inst().type = 1;
    inst().slides = 3; // odd: the last pair reaches walker 3
    inst().overlay = 1;
    inst().v16 = 255;
    place(0, 5, 10, 0);
    place(1, 45, 10, 0); // 40 apart
    place(2, 30, 30, 0);
    place(3, 30, 31, 0); // 1 apart
    place(4, 0, 0, 0);
    draw_recorder rec(false);
    deck.render();
    const auto lines = rec.of(draw_call::line_aa);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x0, 58);
    EXPECT_EQ(lines[0].y0, 37);
    EXPECT_EQ(lines[0].x1, 18);
    EXPECT_EQ(lines[0].y1, 37);
    EXPECT_EQ(lines[0].alpha, 9); // (40 >> 1) x 255 >> 9
    EXPECT_EQ(lines[0].skip_first, 0);
    EXPECT_EQ(lines[1].y0, 17);
    EXPECT_EQ(lines[1].y1, 16);
    EXPECT_EQ(lines[1].alpha, 0);
}

TEST_F(PicmazeRender, PeriodsOfZeroFromStateLinesDoNotFault)
{
    start();
    deck.read_lines({"v4,0", "v5,0", "v7,0", "v10,0", "v14,0", "v15,0", "v6,0", "v13,0", "slides,255"});
    inst().strip_jitter = 0;
    for (int32_t type : {0, 1}) {
        inst().type = type;
        for (int32_t t = 0; t < 200; t += 20) {
            env.set_clock(t);
            deck.time_step(20);
            deck.render();
        }
    }
    SUCCEED();
}

TEST_F(PicmazeRender, DrawsInsideAnyFrameSize)
{
    start(8, 8, 300, 200);
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 500}, std::pair{700, 2}}) {
        env.resize(w, h);
        world.resize();
        deck.reset();
        inst().overlay = 1;
        inst().strip_jitter = 30;
        inst().mid = 1;
        inst().v9 = 100;
        for (int32_t type : {0, 1})
            for (int32_t t = 0; t < 400; t += 40) {
                inst().type = type;
                env.set_clock(t);
                deck.time_step(40);
                deck.render();
            }
    }
    SUCCEED(); // the address sanitizer watches the frame's and the pictures' ends
}

} // namespace
