// picblock's render: the blocks' size, place, shape and opacity, the periods, the
// background, failed photo choices, and the overlay frames of message 12.
#include "tests/sources/picblock/picblock_fixture.h"

#include "platform/platform.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t photo_colour = 0xFF336699u;

// Near the photo's colour in B, G and R: the bilinear weights and the blend round down.
bool photo_like(uint32_t p)
{
    for (int k = 0; k < 24; k += 8) {
        const int d = static_cast<int>((p >> k) & 0xFF) - static_cast<int>((photo_colour >> k) & 0xFF);
        if (std::abs(d) > 6)
            return false;
    }
    return true;
}

class PicblockRender : public PicblockTest {
protected:
    // The list holds one 200 x 150 photo of one colour; the deck renders at t.
    void start_with_photo(int32_t w = 200, int32_t h = 150)
    {
        world.add("photo.tga", "browser", w, h, photo_colour);
        start();
    }
    void render_at(int32_t t, uint32_t seed = 1)
    {
        env.set_clock(t);
        sys_srand(seed); // draws 41, 18467, 6334, 26500, ...
        deck.render();
    }
    // The columns x0..x1 of every row drawn in the photo's colour, the rest black.
    bool drawn_columns(int32_t x0, int32_t x1)
    {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const uint32_t p = deck.pixel(x, y);
                if (x >= x0 && x <= x1 ? !photo_like(p) : p != 0)
                    return false;
            }
        return true;
    }
};

TEST_F(PicblockRender, TheDefaultsCutAScaledBlockAndMirrorItsPlace)
{
    start_with_photo();
    render_at(1000);
    // Sizes 20 + 41 mod 20 = 21 by 60 + 18467 mod 60 = 107; the piece 160 + 21 = 181 wide
    // and 120 + 107 = 227 high, held to 149; its place 6334 mod 19 = 7 and 26500 mod 1 = 0.
    const picblock_state &s = inst();
    EXPECT_EQ(s.period, 1000);
    EXPECT_EQ(s.block.width, 21);
    EXPECT_EQ(s.block.height, 107);
    EXPECT_EQ(s.block.pixels, picblock_blocks[1].pixels);
    EXPECT_EQ(s.src_x, 7);
    EXPECT_EQ(s.src_y, 0);
    EXPECT_EQ(s.src_w, 181);
    EXPECT_EQ(s.src_h, 149);
    // At (7 x 64 / 19 - 21 / 4, 0 - 107 / 4) = (18, -26), fully opaque: columns 18..38.
    EXPECT_TRUE(drawn_columns(18, 38));
    // Kept in the row's background frame.
    EXPECT_TRUE(photo_like(source_bg_frame(1)[30 * W + 20]));
}

TEST_F(PicblockRender, OneBlockAPeriod)
{
    start_with_photo();
    deck.read_lines({"keep_bg,0", "v9,100"});
    render_at(1000); // period 10
    EXPECT_EQ(inst().period, 10);
    // The rest of the period draws nothing and leaves the frame as it is.
    deck.fill(0x01020304u);
    render_at(1099);
    EXPECT_EQ(deck.pixel(30, 30), 0x01020304u);
    EXPECT_EQ(inst().period, 10);
    // clear_bg still clears.
    deck.read_line("clear_bg,1");
    render_at(1050);
    EXPECT_EQ(deck.pixel(30, 30), 0u);
    // The next period cuts the next block.
    render_at(1100);
    EXPECT_EQ(inst().period, 11);
    EXPECT_TRUE(photo_like(deck.pixel(20, 30)));
}

TEST_F(PicblockRender, OpacityPulsesAndFades)
{
    picblock_state st{};
    picblock_defaults(st);
    struct {
        const char *what;
        int32_t v9, v10, v11, v12;
        uint8_t fade;
        int32_t t, a;
    } cases[] = {
        {"defaults: never below 255", 1, 255, 200, 32, 0, 150, 255},
        {"pulse top", 1, 0, 200, 100, 0, 50, 100},
        {"pulse bottom", 1, 0, 200, 100, 0, 150, 0},
        {"pulse middle", 1, 20, 200, 100, 0, 0, 70},
        {"pulse period 0", 1, 20, 0, 100, 0, 50, 70},
        {"fade in from 0", 1000, 255, 200, 0, 1, 5000, 0},
        {"fade at half", 1000, 255, 200, 0, 1, 5500, 255},
        {"fade out to 1", 1000, 255, 200, 0, 1, 5999, 1},
        {"fade a quarter in", 1000, 200, 200, 0, 1, 7250, 100},
        {"fade period 1", 1, 255, 200, 0, 1, 77, 0},
        {"fade period 0", 0, 255, 200, 0, 1, 77, 0},
    };
    for (const auto &c : cases) {
        st.v9 = c.v9;
        st.v10 = c.v10;
        st.v11 = c.v11;
        st.v12 = c.v12;
        st.fade_pic = c.fade;
        EXPECT_EQ(picblock_opacity(st, c.t), c.a) << c.what;
    }
}

TEST_F(PicblockRender, FadePicRedrawsTheBlockThroughItsPeriod)
{
    start_with_photo();
    deck.read_lines({"keep_bg,0", "clear_bg,1", "fade_pic,1", "v9,1000", "v12,0"});
    render_at(5000); // a new block at opacity 0: nothing shows
    EXPECT_EQ(inst().period, 5);
    EXPECT_TRUE(drawn_columns(0, -1));
    render_at(5500); // the same block at 255
    EXPECT_EQ(inst().period, 5);
    EXPECT_TRUE(drawn_columns(18, 38));
}

TEST_F(PicblockRender, ACopiedStateBlendsFromItsOwnRowsBuffer)
{
    start_with_photo();
    deck.read_lines({"keep_bg,0", "clear_bg,1", "fade_pic,1", "v9,1000", "v12,0"});
    render_at(5000);
    render_at(5500);
    ASSERT_TRUE(drawn_columns(18, 38));
    // Deck row 2 gets a copy of that state within the same period. It blends the stored
    // block from row 2's buffer (all alpha 0 here: nothing shows), never from row 1's, which
    // row 1's renders rewrite at the same time.
    std::fill_n(picblock_blocks[2].pixels, size_t{picblock_block_size} * picblock_block_size * 4, uint8_t{0});
    source_deck other(env, picblock_proc, 2);
    other.reset();
    other.instance_as<picblock_state>() = inst();
    env.set_clock(5600);
    other.render();
    EXPECT_EQ(other.instance_as<picblock_state>().period, 5);
    const std::vector<uint32_t> shown(other.frame(), other.frame() + W * H);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint32_t p) { return p == 0; }));
}

TEST_F(PicblockRender, SoftEdgesRampAcrossOrDown)
{
    struct {
        int32_t length;
        std::vector<uint8_t> table;
    } ramps[] = {
        {5, {0, 127, 127, 0, 0}},
        {1, {0}},
        {4, {0, 127, 127, 0}},
        {6, {0, 85, 170, 170, 85, 0}},
    };
    for (const auto &r : ramps) {
        std::vector<uint8_t> t(static_cast<size_t>(r.length), 99);
        picblock_ramp(t.data(), r.length);
        EXPECT_EQ(t, r.table) << r.length;
    }

    start_with_photo();
    deck.read_line("shad,1");
    render_at(1000); // block 21 x 107: k = 10 across, 255 i / 10
    const uint8_t across[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 229, 204, 178, 153, 127, 102, 76, 51, 25, 0, 0};
    for (int32_t x = 0; x < 21; ++x) {
        EXPECT_EQ(block_alpha(1, x), across[x]) << x;
        EXPECT_EQ(block_alpha(1, 50 * 21 + x), across[x]) << x;
    }
    deck.read_line("shad_dir,1");
    render_at(1001); // down: k = 53
    for (auto [y, a] : {std::pair{0, 0}, std::pair{1, 4}, std::pair{52, 250}, std::pair{53, 250}, std::pair{104, 4},
                        std::pair{105, 0}, std::pair{106, 0}}) {
        EXPECT_EQ(block_alpha(1, y * 21), a) << y;
        EXPECT_EQ(block_alpha(1, y * 21 + 20), a) << y;
    }
}

TEST_F(PicblockRender, RoundBlocksTakeTheMaskAndCentreOnTheirPlace)
{
    put_mask(320, 320);
    start_with_photo(800, 600);
    deck.read_line("round,1");
    log_capture log;
    render_at(1000);
    // 320 x 320 whatever v1..v4 say; pieces 480 x 440; places 41 mod 320, 18467 mod 160.
    const picblock_state &s = inst();
    EXPECT_EQ(s.block.width, 320);
    EXPECT_EQ(s.block.height, 320);
    EXPECT_EQ(s.src_x, 41);
    EXPECT_EQ(s.src_y, 67);
    EXPECT_EQ(s.src_w, 480);
    EXPECT_EQ(s.src_h, 440);
    EXPECT_TRUE(log.has("alfa"));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 1}, std::pair{319, 319}, std::pair{152, 140}})
        EXPECT_EQ(block_alpha(1, y * 320 + x), (x + 3 * y) & 255) << x << "," << y;
    // Placed at (41 x 64 / 320 - 160, 67 x 48 / 160 - 160) = (-152, -140): frame pixel (0, 0)
    // shows block pixel (152, 140) at its alpha 60 (coltab row 30 over black).
    const uint32_t p = deck.pixel(0, 0);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x99 * 30 / 127, 1);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x33 * 30 / 127, 1);
}

TEST_F(PicblockRender, RoundBlocksStaySquareWithoutAWholeMask)
{
    for (bool small : {true, false}) {
        if (small)
            put_mask(100, 100);
        else
            tree.put("picblock\\round.tga", std::vector<uint8_t>{});
        start_with_photo(800, 600);
        picblock_photos.count = 1;
        deck.read_line("round,1");
        log_capture log;
        render_at(1000);
        EXPECT_FALSE(log.has("alfa")) << small;
        for (int64_t i : {0, 99, 100 * 100, 320 * 320 - 1})
            EXPECT_EQ(block_alpha(1, i), 255) << small << " " << i;
    }
}

TEST_F(PicblockRender, AChangedPhotoUnderFadePicStaysInTheFrame)
{
    world.add("big.tga", "browser", 400, 300, photo_colour);
    world.add("small.tga", "browser", 30, 30, photo_colour);
    start();
    // Blocks of 10 x 10 from pieces of 30 x 30: as large as the small photo.
    deck.read_lines({"fade_pic,1", "v9,100000", "v1,10", "v2,10", "v3,1", "v4,1", "v5,20", "v6,20"});
    render_at(10);
    EXPECT_EQ(inst().src_w, 30);
    EXPECT_EQ(inst().src_h, 30);
    deck.read_line("photo,1");
    render_at(20); // the same period: the stored block, placed by the small photo
    EXPECT_EQ(inst().period, 0);
    render_at(100010); // the next period cuts from the small photo: a 29 x 29 piece at most
    EXPECT_EQ(inst().src_w, 29);
    EXPECT_EQ(inst().src_x, 0);
}

TEST_F(PicblockRender, ZeroSizesAndPeriodsFromStateLinesDoNotFault)
{
    start_with_photo(3, 2);
    deck.read_lines({"v1,0", "v2,0", "v3,0", "v4,0", "v5,0", "v6,0", "v9,0", "v11,0", "shad,1"});
    for (int32_t t = 0; t < 5; ++t)
        render_at(t);
    EXPECT_EQ(inst().period, 4);
    EXPECT_EQ(inst().block.width, 1);
    EXPECT_EQ(inst().block.height, 1);
    // A photo one pixel wide: the piece is narrower than a pixel and nothing is scaled.
    picblock_photos.count = 0;
    start_with_photo(1, 40);
    inst().photo = 1; // the list holds the 3 x 2 photo first
    for (int32_t t = 10; t < 14; ++t)
        render_at(t);
    EXPECT_EQ(inst().src_w, 0);
}

TEST_F(PicblockRender, FailedChoicesKeepTheBackgroundAndADeckChoiceWithoutPhotosClears)
{
    start(); // no photos
    uint32_t *bg = source_bg_frame(1);
    std::fill(bg, bg + W * H, 0xFF445566u);
    inst().photo = 0;
    render_at(100);
    EXPECT_EQ(deck.pixel(5, 5), 0xFF445566u);
    // The row's own deck: nothing drawn either.
    inst().photo = -2;
    render_at(101);
    EXPECT_EQ(deck.pixel(5, 5), 0xFF445566u);
    EXPECT_EQ(world.uses(1, 1), 0);
    // Deck 0's frame while the list is empty: the frame is cleared (and kept so).
    inst().photo = -1;
    render_at(102);
    EXPECT_EQ(deck.pixel(5, 5), 0u);
    EXPECT_EQ(bg[5 * W + 5], 0u);
    EXPECT_EQ(world.uses(1, 0), 1);
}

TEST_F(PicblockRender, DeckFramesAreCutLikePhotos)
{
    start_with_photo();
    std::fill(world.deck_frame(2), world.deck_frame(2) + W * H, photo_colour);
    deck.read_line("photo,-3");
    render_at(1000);
    // A 64 x 48 photo: piece 181 held to 63 wide, 227 to 47 high, both at 0.
    EXPECT_EQ(inst().src_w, 63);
    EXPECT_EQ(inst().src_h, 47);
    EXPECT_EQ(inst().src_x, 0);
    EXPECT_TRUE(photo_like(deck.pixel(0, 0)));
}

TEST_F(PicblockRender, TheToolDecksRowDrawsNoBlock)
{
    start_with_photo();
    source_deck tool(env, picblock_proc, 4);
    tool.reset();
    uint32_t *bg = source_bg_frame(4);
    std::fill(bg, bg + W * H, 0xFF010203u);
    env.set_clock(1000);
    tool.render();
    EXPECT_EQ(tool.pixel(10, 10), 0xFF010203u);
    EXPECT_EQ(tool.instance_as<picblock_state>().period, -1);
}

TEST_F(PicblockRender, OverlayFramesOutlineTheLatestBlock)
{
    start_with_photo();
    picblock_state &r = picblock_working;
    r.overlay = 1;
    r.photo = 0;
    r.src_x = 10;
    r.src_y = 10;
    r.src_w = 100;
    r.src_h = 50;
    r.block.width = 20;
    r.block.height = 16;
    r.overlay_amp = 1000;
    // Around (64 x 10 / 100 - 5, 48 x 10 / 100 - 4) = (1, 0) to (21, 16), 8 pixels apart.
    std::vector<uint32_t> frame(static_cast<size_t>(W) * (H + 1), 0);
    uint32_t *holder = frame.data();
    module_msg msg{};
    msg.frame = &holder;
    const auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * W + x]; };

    env.set_clock(750); // 9 + 8 sin(quarter): 17 frames
    deck.send(module_msg_special, msg);
    EXPECT_NE(at(22, 8), 0u);  // frame 0's right side
    EXPECT_NE(at(30, 10), 0u); // frame 1's
    EXPECT_NE(at(10, 33), 0u); // frame 2's bottom

    std::fill(frame.begin(), frame.end(), 0);
    env.set_clock(2250); // 9 - 8: one frame
    deck.send(module_msg_special, msg);
    EXPECT_NE(at(22, 8), 0u);
    EXPECT_EQ(at(30, 10), 0u);

    // Nothing without the switch, or without a photo of the list to place by.
    std::fill(frame.begin(), frame.end(), 0);
    r.overlay = 0;
    deck.send(module_msg_special, msg);
    r.overlay = 1;
    r.photo = -1;
    deck.send(module_msg_special, msg);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return p == 0; }));
}

} // namespace
