// picslicer's render: strip sizes, skips and offsets, narrow and tall photos, alphas, shade
// edges, levels, the kept frame and the mesh.
#include "tests/sources/picslicer/picslicer_fixture.h"

#include <algorithm>
#include <vector>

namespace {

using PicslicerRender = PicslicerTest;

// Vertical strips 4 wide over a 16 x 8 frame: the photo column each frame column shows, -1
// for a column left as it was.
struct columns_case {
    const char *what;
    int32_t photo_w, skip, skip_add;
    std::vector<int32_t> columns;
};

TEST_F(PicslicerRender, VerticalStripsTakeTheirOwnColumnsWrappedSkippedAndCut)
{
    const columns_case cases[] = {
        {"all strips", 16, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"every second from the first", 16, 2, 0, {0, 1, 2, 3, -1, -1, -1, -1, 8, 9, 10, 11, -1, -1, -1, -1}},
        {"every second from the second", 16, 2, 1, {-1, -1, -1, -1, 4, 5, 6, 7, -1, -1, -1, -1, 12, 13, 14, 15}},
        {"every third", 16, 3, 0, {0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, 12, 13, 14, 15}},
        // A photo 6 wide repeats: strips start at columns 0, 4 mod 6, 8 mod 6, 12 mod 6, and
        // a strip is cut where the photo ends (columns 6 and 7 stay).
        {"narrow photo", 6, 0, 0, {0, 1, 2, 3, 4, 5, -1, -1, 2, 3, 4, 5, 0, 1, 2, 3}},
    };
    for (const columns_case &c : cases) {
        picslicer_photos.count = 0;
        start_photo(c.photo_w, H);
        inst().skip = c.skip;
        inst().skip_add = c.skip_add;
        deck.render();
        for (int32_t x = 0; x < W; ++x)
            for (int32_t y = 0; y < H; ++y) {
                const int32_t col = c.columns[static_cast<size_t>(x)];
                ASSERT_EQ(deck.pixel(x, y), col < 0 ? fill : where(col, y)) << c.what << " at " << x << ", " << y;
            }
    }
}

TEST_F(PicslicerRender, StripSizesSwingWithTheirPosition)
{
    start_photo(W, H, 2);
    // v3 4: sizes 2 + 2 + 2 S, where S = sin(2 pi (t - 100 x) / 1000): the strip at 0 (t 250,
    // S 1) is 6 wide, the next at 6 (S at -350 ms: -0.809) 2 + 2 - 1.62 = 2 wide, the one at
    // 8 (S at -550 ms: 0.309) 4 wide; every other strip is skipped.
    inst().v3 = 4;
    inst().v2 = 1000;
    inst().v4 = 100;
    inst().skip = 2;
    env.set_clock(250);
    deck.render();
    const std::vector<bool> drawn = {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1};
    for (int32_t x = 0; x < static_cast<int32_t>(drawn.size()); ++x)
        EXPECT_EQ(deck.pixel(x, 0) != fill, drawn[static_cast<size_t>(x)]) << x;
}

TEST_F(PicslicerRender, ATallerPhotoMovesStripsDownByUpToItsExtraRows)
{
    struct {
        int32_t t, v5, v7, rows_down;
    } cases[] = {
        {0, 0, 0, 200},         // both sines 0: q + q with q = 400 / 2 / 2
        {1000, 4000, 4000, 400}, // both at 1: 4q
        {3000, 4000, 4000, 0},   // both at -1
    };
    for (const auto &c : cases) {
        picslicer_photos.count = 0;
        start_photo(W, H + 400);
        inst().v5 = c.v5;
        inst().v7 = c.v7;
        inst().v6 = 0;
        inst().v8 = 0;
        env.set_clock(c.t);
        deck.render();
        for (int32_t y = 0; y < H; ++y)
            EXPECT_EQ(deck.pixel(5, y), where(5, y + c.rows_down)) << c.t << ", row " << y;
    }
}

TEST_F(PicslicerRender, PhotoAlfa255CopiesOtherValuesBlendThroughThePhotosAlpha)
{
    struct {
        uint32_t photo_pixel;
        int32_t photo_alfa;
        uint32_t expected;
    } cases[] = {
        {0x000000FEu, 255, 0x000000FEu}, // copied whole, its alpha 0 included
        {0x000000FEu, 254, 0xFF000000u}, // its alpha 0: nothing
        // alpha 300 blends with its low byte 44: level 255 * 44 >> 9 = 21, 254 * 21 / 127
        {0xFF0000FEu, 300, 0xFF00002Au},
    };
    int n = 0;
    for (const auto &c : cases) {
        picslicer_photos.count = 0;
        const std::string name = "flat" + std::to_string(n++) + ".tga";
        world.add(name.c_str(), "browser", W, H, c.photo_pixel);
        start();
        inst().photo = source_picture_count(picslicer_photos) - 1;
        inst().photo_alfa = c.photo_alfa;
        deck.fill(0xFF000000u);
        deck.render();
        EXPECT_EQ(deck.pixel(7, 3), c.expected) << c.photo_alfa;
    }
}

TEST_F(PicslicerRender, ShadeDrawsFadingEdgesBesideTheStrips)
{
    // Strips 8 wide (vertical) or 4 high (horizontal, every second one), edges 2 wide: the
    // first edge at photo_alfa 255 copies, the second blends at 255 - 255 / 2 = 128, level
    // 255 * 128 >> 9 = 63 over black: 254 * 63 / 127 = 126.
    world.add("light.tga", "browser", W, H, 0xFFFEFEFEu);
    start();
    picslicer_state &s = inst();
    s.photo = 0;
    s.v2 = s.v5 = s.v7 = 0;
    s.shade = 1;
    s.v9 = 2;
    constexpr uint32_t copied = 0xFFFEFEFEu, blended = 0xFF7E7E7Eu, none = 0xFF000000u;

    // Vertical: the strips at 0 and 8 are not drawn, only their edges: columns 0 and 8
    // (first edges), 7 and 9 (second edges).
    s.v1 = 8;
    deck.fill(none);
    deck.render();
    for (int32_t x = 0; x < W; ++x) {
        const uint32_t expected = x == 0 || x == 8 ? copied : x == 7 || x == 9 ? blended : none;
        EXPECT_EQ(deck.pixel(x, 2), expected) << "column " << x;
    }

    // Horizontal: the strip of rows 0..3 and its edges, rows 0 and 4 copied, row 5 blended.
    s.dir_v = 0;
    s.dir_h = 1;
    s.v1 = 4;
    s.skip = 2;
    deck.fill(none);
    deck.render();
    const uint32_t rows[H] = {copied, copied, copied, copied, copied, blended, none, none};
    for (int32_t y = 0; y < H; ++y)
        EXPECT_EQ(deck.pixel(3, y), rows[y]) << "row " << y;
}

// Shaded strips of both directions: the vertical strips' edges show wherever the horizontal
// strips do not copy the photo over whole rows (photo_alfa 255, every strip drawn, the photo
// as wide as the frame), so with and without vertical strips the frame differs in every case
// but the first.
TEST_F(PicslicerRender, VerticalStripsShowOnlyWhereHorizontalCopiesLeaveARow)
{
    struct {
        const char *what;
        int32_t photo_w, photo_h, photo_alfa, skip;
        bool vertical_shows;
    } cases[] = {
        {"every row copied", W, H, 255, 0, false},
        {"strips blended", W, H, 128, 0, true},
        {"every second strip left out", W, H, 255, 2, true},
        {"a photo narrower than the frame", W - 4, H, 255, 0, true},
    };
    for (const auto &c : cases) {
        picslicer_photos.count = 0;
        start_photo(c.photo_w, c.photo_h);
        picslicer_state &s = inst();
        s.dir_h = 1;
        s.shade = 1;
        s.v9 = 3;
        s.photo_alfa = c.photo_alfa;
        s.skip = c.skip;
        std::vector<uint32_t> frames[2];
        for (const uint8_t dir_v : {0, 1}) {
            s.dir_v = dir_v;
            deck.fill(fill);
            deck.render();
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    frames[dir_v].push_back(deck.pixel(x, y));
        }
        EXPECT_EQ(frames[0] != frames[1], c.vertical_shows) << c.what;
    }
}

TEST_F(PicslicerRender, HorizontalStripsOfANarrowPhotoReadInsideItsRows)
{
    // A photo 6 wide: q = ((6 - 16) >> 1) / 2 = -2, the offset 2q = -4, taken as column 2 of
    // the photo by the strips and by their edge rows alike; both are cut at its right edge.
    start_photo(6, H);
    picslicer_state &s = inst();
    s.dir_v = 0;
    s.dir_h = 1;
    s.skip = 2;
    s.shade = 1;
    s.v9 = 1;
    deck.render();
    for (int32_t y : {0, 3, 4}) // row 4 is the strip's edge, blended (the frame keeps its A)
        for (int32_t x = 0; x < W; ++x) {
            const uint32_t a = y == 4 ? fill & 0xFF000000u : 0xFF000000u;
            EXPECT_EQ(deck.pixel(x, y), x < 4 ? a | (where(x + 2, y) & 0x00FFFFFFu) : fill) << x << ", " << y;
        }
    EXPECT_EQ(deck.pixel(0, 5), fill);
}

TEST_F(PicslicerRender, LevelsScaleTheColourBytes)
{
    world.add("grey.tga", "browser", W, H, 0xFFC86432u);
    start();
    inst().levels = 128;
    deck.render();
    EXPECT_EQ(deck.pixel(4, 4), 0x00643219u); // every byte halved, alpha by the top byte 0
    inst().levels = 255;
    deck.render();
    EXPECT_EQ(deck.pixel(4, 4), 0xFFC86432u);
}

TEST_F(PicslicerRender, AnEmptyListDrawsNoStripsButLevelsAndKeepBgRun)
{
    start();
    picslicer_state &s = inst();
    s.keep_bg = 1;
    s.levels = 128;
    source_bg_frame(1)[3] = 0x00808080u;
    deck.fill(fill);
    deck.render();
    EXPECT_EQ(deck.pixel(3, 0), 0x00404040u);
    EXPECT_EQ(deck.pixel(4, 0), 0u);
    EXPECT_EQ(source_bg_frame(1)[3], 0x00404040u);
    // A photo choice beyond the list draws nothing either.
    s.photo = 5;
    s.levels = 255;
    deck.render();
    EXPECT_EQ(deck.pixel(3, 0), 0x00404040u);
}

TEST_F(PicslicerRender, TheMeshIsDrawnAfterTheKeptFrameAndByMessage12)
{
    start();
    picslicer_state &s = inst();
    const auto lit = [&] {
        int32_t n = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                n += deck.pixel(x, y) != 0;
        return n;
    };
    s.keep_bg = 1;
    s.overlay = 1;
    // Without displacement the mesh lies on its grid (black's luma would lift it out of so
    // small a frame).
    s.level_x = s.level_y = s.level2_x = s.level2_y = 0;
    deck.fill(0);
    deck.render();
    EXPECT_GT(lit(), 0);
    EXPECT_TRUE(std::all_of(source_bg_frame(1), source_bg_frame(1) + W * H, [](uint32_t p) { return p == 0; }));

    // Message 12 draws into the frame it brings, without clearing it.
    uint32_t *holder = deck.frame();
    module_msg msg{};
    msg.frame = &holder;
    deck.fill(0);
    deck.send(module_msg_special, msg);
    EXPECT_GT(lit(), 0);
    s.overlay = 0;
    deck.fill(0);
    deck.send(module_msg_special, msg);
    EXPECT_EQ(lit(), 0);
}

} // namespace
