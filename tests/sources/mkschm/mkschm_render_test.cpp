// mk-schm's render: the scroll's two blits, the stretched windows, the tile grid and its
// bounds, and failed picture choices.
#include "tests/sources/mkschm/mkschm_fixture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t untouched = 0x5A5A5A5Au;

class MkschmRender : public MkschmTest {
protected:
    // The resampler keeps 255 / 256 of a pixel it samples exactly (its weights' sum is 255).
    static uint32_t resampled(uint32_t p)
    {
        uint32_t out = 0xFF000000u;
        for (int k = 0; k < 24; k += 8)
            out |= ((((p >> k) & 0xFF) * 255) >> 8) << k;
        return out;
    }
    void render_at(int32_t now)
    {
        env.set_clock(now);
        deck.render();
    }
    int32_t count(uint32_t value)
    {
        const uint32_t *f = deck.frame();
        return static_cast<int32_t>(std::count(f, f + W * H, value));
    }
};

TEST_F(MkschmRender, AFailedChoiceClearsTheFrame)
{
    struct {
        int32_t scheme;
        bool with_picture;
    } cases[] = {{-2, true}, {100, true}, {0, false}}; // the row's own deck, beyond the list, empty list
    for (const auto &c : cases) {
        mkscheme_pictures.count = 0;
        if (c.with_picture)
            start();
        else {
            deck.load("mk-schm");
            deck.reset();
        }
        inst().scheme = c.scheme;
        deck.fill(untouched);
        render_at(0);
        EXPECT_EQ(count(0), W * H) << c.scheme;
    }
}

TEST_F(MkschmRender, TypeZeroBlitsThePictureTwiceToWrapTheScroll)
{
    start(40, 20);
    inst().win_x = 5;
    deck.fill(untouched);
    render_at(0);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            uint32_t expected = untouched;
            if (x < 40 && y < 15)
                expected = xy_pixel(x, y + 5);
            else if (x < 40 && y < 35)
                expected = xy_pixel(x, y - 15);
            ASSERT_EQ(deck.pixel(x, y), expected) << x << "," << y;
        }
}

TEST_F(MkschmRender, WindowsStretchFromTheirCornerOverTheWholeFrame)
{
    start(200, 150);
    struct {
        int32_t type, win_x, win_y, pan_x, pan_y, win_w, win_h;
        int32_t corner_x, corner_y; // the picture pixel at the frame's top left
    } cases[] = {
        {1, 0, 0, 30, 20, 72, 51, 30, 20},
        {1, 0, 0, -320, -128, 64, 48, 0, 0}, // a corner before the picture counts as 0
        {3, 50, 77, 9, 9, 100, 48, 50, 0},
        {4, 77, 37, 9, 9, 64, 76, 0, 37},
        {5, 50, 37, 9, 9, 101, 76, 50, 37},
    };
    for (const auto &c : cases) {
        mkscheme_state &s = inst();
        s.type = c.type;
        s.win_x = c.win_x;
        s.win_y = c.win_y;
        s.pan_x = c.pan_x;
        s.pan_y = c.pan_y;
        s.win_w = c.win_w;
        s.win_h = c.win_h;
        deck.fill(untouched);
        render_at(0);
        EXPECT_EQ(deck.pixel(0, 0), resampled(xy_pixel(c.corner_x, c.corner_y))) << "type " << c.type;
        EXPECT_EQ(count(untouched), 0) << "type " << c.type; // the whole frame is drawn
        // Along the top row the columns advance through the window's width.
        const uint32_t last = deck.pixel(W - 1, 0);
        const int32_t last_column = static_cast<int32_t>((last >> 8) & 0xFF);
        EXPECT_GE(last_column, (c.corner_x + c.win_w - 3) * 255 / 256) << "type " << c.type;
        EXPECT_LE(last_column, c.corner_x + c.win_w - 1) << "type " << c.type;
    }
}

TEST_F(MkschmRender, WindowsAreFittedToThePictureTheRenderFinds)
{
    // A window computed for a larger picture, or one of width 0, never reads past this one.
    start(40, 30);
    struct {
        int32_t type, win_x, win_y, win_w, win_h;
        bool drawn;
    } cases[] = {
        {3, 150, 0, 100, 48, true}, {5, 35, 25, 100, 100, true}, {4, 0, 500, 64, 76, true},
        {3, 10, 0, 0, 48, false},   {5, 10, 10, 20, 0, false},
    };
    for (const auto &c : cases) {
        mkscheme_state &s = inst();
        s.type = c.type;
        s.win_x = c.win_x;
        s.win_y = c.win_y;
        s.win_w = c.win_w;
        s.win_h = c.win_h;
        deck.fill(untouched);
        render_at(0);
        EXPECT_EQ(count(untouched), c.drawn ? 0 : W * H) << "type " << c.type;
    }
}

TEST_F(MkschmRender, TypesTwoAndSevenDrawNothing)
{
    start();
    for (int32_t type : {2, 7, 100000}) {
        inst().type = type;
        deck.fill(untouched);
        render_at(0);
        EXPECT_EQ(count(untouched), W * H) << type;
    }
}

TEST_F(MkschmRender, TileGridPutsOneTilePerCellAboutItsCentre)
{
    start(200, 150);
    // No pulse: every tile is one pixel, the top-left pixel of its 50 x 50 tile, at the
    // centre of its 16 x 16 cell.
    deck.read_lines({"type,6", "v1,0", "v2,4", "v3,3"});
    deck.fill(untouched);
    render_at(0);
    EXPECT_EQ(count(untouched), W * H - 12);
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(deck.pixel(8 + 16 * i, 8 + 16 * j), resampled(xy_pixel(50 * i, 50 * j))) << i << "," << j;

    // The full pulse (sine 1 at a quarter of v6 with no phase step): tiles of 17 x 17 pixels,
    // from each cell's corner over the next cell's first column and row.
    deck.read_lines({"v1,256", "v6,1000", "v7,0"});
    deck.fill(untouched);
    render_at(250);
    EXPECT_EQ(count(untouched), 0);
    EXPECT_EQ(deck.pixel(0, 0), resampled(xy_pixel(0, 0)));
    EXPECT_EQ(deck.pixel(16, 16), resampled(xy_pixel(50, 50)));
}

TEST_F(MkschmRender, TileGridStaysInsideTheWorkFrame)
{
    start(200, 150);
    // The panel allows "spd" 512 with one cell: the tile would be twice the frame. It is held
    // to the frame, so the work frame (and the address sanitizer) see no write past it.
    std::vector<uint32_t> before(env.work_frame(1) + W * H, env.work_frame(1) + W * (H + 1));
    deck.read_lines({"type,6", "v1,512", "v2,1", "v3,1", "v6,1000", "v7,0"});
    deck.fill(untouched);
    render_at(250);
    EXPECT_EQ(count(untouched), 0);
    EXPECT_EQ(deck.pixel(0, 0), resampled(xy_pixel(0, 0)));
    // The spare row of the work frame lies beyond the largest tile.
    EXPECT_EQ(std::vector<uint32_t>(env.work_frame(1) + W * H, env.work_frame(1) + W * (H + 1)), before);

    // State lines beyond the panel: the pulse is held to 512 and the grid to a cell per pixel,
    // so the render ends and covers the frame.
    deck.read_lines({"v1,100000", "v2,100000", "v3,100000", "v7,100000"});
    deck.fill(untouched);
    render_at(123);
    EXPECT_EQ(count(untouched), 0);
}

TEST_F(MkschmRender, TileGridWithoutCellsOrPeriodLeavesTheFrameOrEnds)
{
    start(200, 150);
    for (const char *line : {"v2,0", "v3,0"}) {
        deck.read_lines({"type,6", "v1,256", "v2,4", "v3,3", line});
        deck.fill(untouched);
        render_at(250);
        EXPECT_EQ(count(untouched), W * H) << line;
    }
    // A period of 0 counts as 1; a picture narrower than the columns gives no tiles.
    deck.read_lines({"v2,4", "v3,3", "v6,0"});
    deck.fill(untouched);
    render_at(250);
    EXPECT_LT(count(untouched), W * H);
    start(3, 150);
    inst().scheme = source_picture_count(mkscheme_pictures) - 1;
    deck.read_lines({"type,6", "v2,4", "v3,3"});
    deck.fill(untouched);
    render_at(250);
    EXPECT_EQ(count(untouched), W * H);
}

} // namespace
