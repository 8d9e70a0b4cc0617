// picwave's render: the scan's segments and wave table, the vertical room of picture 2, the
// cross-fade alpha, the kept frame, the wave lines and the scans that must end.
#include "tests/sources/picwave/picwave_fixture.h"

#include "tests/support/draw_recorder.h"

#include <vector>

namespace {

using PicwaveRender = PicwaveTest;

// Pictures 40 pixels wide, steps of 4: the segments of a row end at 4, 8, .. 36, each
// starting 20 pixels before the last end (at 0 up to x = 24, then 4, 8, 12), so every row
// shows picture 2 from column 0 to 36, moved right by the shift a9; the wave entry of each
// row works out to (16 + a9 + 0) / 2 at the row's first pass, then down and up again to
// 8 (a9 = 0) or 18 (a9 = 10) at its last.
TEST_F(PicwaveRender, SegmentsCopyPicture2AndSmoothTheWaveTable)
{
    struct {
        int32_t v9, t, a9, wave;
    } cases[] = {{0, 0, 0, 8}, {10, 1000, 10, 18}}; // v6 4000: at t 1000 the shift is v9
    for (const auto &c : cases) {
        picwave_pictures.count = 0;
        start_scan(40, H, 40, H);
        inst().v6 = 4000;
        inst().v9 = c.v9;
        env.set_clock(c.t);
        deck.render();
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const bool drawn = x >= c.a9 && x <= 36 + c.a9;
                ASSERT_EQ(deck.pixel(x, y), drawn ? (fill & 0xFF000000u) | rgb(two(x - c.a9, y)) : fill) << "a9 " << c.a9 << " at " << x << ", " << y;
            }
            EXPECT_EQ(inst().wave[y], c.wave) << y;
        }
        EXPECT_EQ(inst().wave[H], 0);
    }
}

TEST_F(PicwaveRender, PictureTwosRoomBelowTheFrameMovesTheSourceRows)
{
    struct {
        const char *what;
        int32_t h2, v7, v8, t, row_offset;
    } cases[] = {
        {"no taller than the frame", H, 4000, 4000, 1000, 0}, // q = 0: no ripple
        {"40 rows taller, sines at 0", H + 40, 0, 0, 0, 20},   // q = 10: y + 2q
        {"40 rows taller, sines at 1", H + 40, 4000, 4000, 1000, 40}, // y + 2q + 2q
    };
    for (const auto &c : cases) {
        picwave_pictures.count = 0;
        start_scan(40, H, 40, c.h2);
        inst().v7 = c.v7;
        inst().v8 = c.v8;
        inst().v2 = 0; // the phases stay at 0
        inst().v3 = 0;
        env.set_clock(c.t);
        deck.render();
        for (int32_t y = 0; y < H; ++y)
            EXPECT_EQ(rgb(deck.pixel(5, y)), rgb(two(5, y + c.row_offset))) << c.what << ", row " << y;
    }
}

TEST_F(PicwaveRender, TheCrossFadeAlphaSwingsRipplesAndAddsCros)
{
    picwave_state s{};
    picwave_defaults(s); // v1 1000
    struct {
        int32_t t, y, cros, alpha;
    } cases[] = {
        // trunc(100 + 100 sin(2 pi t / v1)) + trunc(27 + 27 sin(2 pi ((t mod 100) + 3y) / 100 + 3y)) + cros
        {0, 0, 0, 127},   {250, 0, 0, 227}, {0, 1, 0, 125},    {0, 2, 0, 129},
        {750, 5, 0, 33},  {37, 11, 0, 141}, {0, 0, 128, 255},  {750, 5, 255, 255},
        {750, 5, -100, 0},
    };
    for (const auto &c : cases) {
        s.cros = c.cros;
        EXPECT_EQ(picwave_alpha(s, c.t, c.y), c.alpha) << c.t << " " << c.y << " " << c.cros;
    }
}

TEST_F(PicwaveRender, RegisteredPicturesBlendThroughTheirAlphaDeckFramesDoNot)
{
    // Picture 2 fully transparent: as a registered picture it adds nothing (picture 1 then
    // goes in at alpha 0), as deck 2's frame it is copied whole.
    world.add("one.tga", "browser", 40, H, one);
    world.add("clear.tga", "browser", 40, H, [](int32_t x, int32_t) { return static_cast<uint32_t>(x) << 8; });
    start();
    std::fill(world.deck_frame(2), world.deck_frame(2) + W * H, 0x00ABCDEFu);
    struct {
        int32_t pic2;
        uint32_t expected;
    } cases[] = {{1, fill}, {-3, 0x00ABCDEFu}};
    for (const auto &c : cases) {
        inst() = {};
        picwave_defaults(inst());
        inst().pic1 = 0;
        inst().pic2 = c.pic2;
        inst().cros = 255;
        inst().keep_bg = 0;
        inst().v4 = 0;
        inst().v5 = 8;
        inst().v9 = 0;
        deck.fill(fill);
        deck.render();
        EXPECT_EQ(deck.pixel(3, 1) & 0x00FFFFFFu, c.expected & 0x00FFFFFFu) << c.pic2;
    }
    EXPECT_EQ(world.uses(1, 2), 1);
}

TEST_F(PicwaveRender, KeepBgCarriesTheFrameAlsoWhenNoPictureIsFound)
{
    start_scan(40, H, 40, H);
    inst().keep_bg = 1;
    deck.render();
    const uint32_t drawn = deck.pixel(2, 2);
    EXPECT_EQ(drawn, rgb(two(2, 2)));
    EXPECT_EQ(deck.pixel(40, 2), 0u); // the kept frame started black
    // Picture 2 now the deck's own frame: nothing is drawn, the kept frame comes back.
    inst().pic2 = -2;
    deck.fill(fill);
    deck.render();
    EXPECT_EQ(deck.pixel(2, 2), drawn);
    EXPECT_EQ(deck.pixel(40, 2), 0u);
    EXPECT_EQ(source_bg_frame(1)[2 * W + 2], drawn);
    // Without keep_bg the frame is drawn over as it is.
    inst().keep_bg = 0;
    deck.fill(fill);
    deck.render();
    EXPECT_EQ(deck.pixel(2, 2), fill);
}

// With keep_bg the deck's frame ends as the kept frame, every row of it: rows the scan draws,
// rows it passes over (steps of two picture widths move it down two rows a step), rows below
// its last, and all of them when nothing is scanned. The kept frame starts with a pattern of
// its own, the deck's frame with fill.
TEST_F(PicwaveRender, KeepBgLeavesTheKeptFrameInTheDeckFrameRowByRow)
{
    struct {
        const char *what;
        int32_t v5, pic2;
    } cases[] = {
        {"steps of 4: every row drawn", 8, 1},
        {"steps of 1: every row drawn", 2, 1},
        {"steps of 80: rows 0 and 2 reached, 1 and 3 passed over", 160, 1},
        {"steps of 60: the first step wraps to row 1, the scan ends after row 2", 120, 1},
        {"picture 2 the deck's own frame: nothing scanned", 8, -2},
    };
    for (const auto &c : cases) {
        picwave_pictures.count = 0;
        start_scan(40, H, 40, H, c.v5);
        inst().keep_bg = 1;
        inst().pic2 = c.pic2 < 0 ? c.pic2 : inst().pic2;
        uint32_t *kept = source_bg_frame(1);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                kept[y * W + x] = 0xAA000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
        const std::vector<uint32_t> before(kept, kept + W * H);
        deck.render();
        int32_t changed = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                ASSERT_EQ(deck.pixel(x, y), kept[y * W + x]) << c.what << ", at " << x << ", " << y;
                changed += kept[y * W + x] != before[static_cast<size_t>(y * W + x)];
            }
        EXPECT_EQ(changed > 0, c.pic2 > 0) << c.what;
    }
}

TEST_F(PicwaveRender, ASegmentAfterAWrapDrawsNothing)
{
    // Picture 1 26 wide, steps of 4: row 0 ends at 24 (the next start at 4), the step to 28
    // wraps to x = 2 of row 1, a segment of 2 - 4 + 1 = -1 pixels; row 1's segments then end
    // at 22, so its columns 23..25 stay as they were.
    start_scan(26, H, 26, H);
    deck.render();
    EXPECT_EQ(rgb(deck.pixel(24, 0)), rgb(two(24, 0)));
    EXPECT_EQ(deck.pixel(25, 0), fill);
    EXPECT_EQ(rgb(deck.pixel(22, 1)), rgb(two(22, 1)));
    for (int32_t x = 23; x < W; ++x)
        EXPECT_EQ(deck.pixel(x, 1), fill) << x;
}

TEST_F(PicwaveRender, ScansOfZeroStepsEnd)
{
    struct {
        const char *what;
        int32_t v5, v2, v4, t;
    } cases[] = {
        {"v5 0", 0, 5, 10000, 0},
        {"v5 1", 1, 5, 10000, 0},
        // v5 4 at the sine's trough (t 3000 of 4000) steps 0, and v2 0 keeps the phase there.
        {"phase held at the trough", 4, 0, 4000, 3000},
        {"phase moved by whole periods", 4, 8000, 4000, 3000},
        {"all periods 0", 4, 5, 0, 3000},
    };
    for (const auto &c : cases) {
        picwave_pictures.count = 0;
        start_scan(40, H, 40, H, c.v5);
        inst().v2 = c.v2;
        inst().v4 = c.v4;
        inst().v1 = 0;
        inst().v6 = 0;
        env.set_clock(c.t);
        deck.render();
        // Each step is then one pixel: segments of 21 pixels reach column 38.
        EXPECT_EQ(rgb(deck.pixel(38, 3)), rgb(two(38, 3))) << c.what;
    }
}

TEST_F(PicwaveRender, FramesTallerThanTheWaveTableAreDrawnToTheBottom)
{
    env.resize(8, 2100);
    world.resize();
    start_scan(8, 2100, 8, 2100);
    inst().overlay = 1;
    inst().v11 = 64;
    deck.render();
    EXPECT_EQ(rgb(deck.pixel(3, 2047)), rgb(two(3, 2047)));
    EXPECT_EQ(rgb(deck.pixel(3, 2099)), rgb(two(3, 2099)));
}

TEST_F(PicwaveRender, WaveLinesFollowTheTableAndSkipPointsLeftOfTheFrame)
{
    start(); // no pictures: the wave table stays as set
    picwave_state &s = inst();
    s.pic1 = -2; // the deck's own frame: nothing is scanned
    s.overlay = 1;
    s.v12 = 200;
    s.col_r = 1;
    s.col_g = 2;
    s.col_b = 3;
    s.wave[0] = 0;
    s.wave[1] = 4;
    s.wave[2] = 7;
    s.wave[3] = 9;
    struct line {
        int32_t x0, y0, x1, y1;
    };
    struct {
        int32_t v10, v11, v13;
        std::vector<line> lines;
    } cases[] = {
        {0, 0, 16, {}},
        {0, 1, 16, {{0, 0, 4, 1}, {4, 1, 7, 2}, {7, 2, 9, 3}}}, // one line through every row
        // Two lines, points every second row at y + 1: line 0 from (-3, 1), left of the
        // frame, draws nothing; line 1 takes rows 1 and 3 of the table, 5 pixels on.
        {-3, 2, 5, {{6, 1, 11, 3}}},
    };
    for (const auto &c : cases) {
        s.v10 = c.v10;
        s.v11 = c.v11;
        s.v13 = c.v13;
        draw_recorder rec;
        deck.render();
        const std::vector<draw_call> calls = rec.of(draw_call::line_aa);
        ASSERT_EQ(calls.size(), c.lines.size()) << c.v11;
        for (size_t k = 0; k < calls.size(); ++k) {
            EXPECT_EQ(calls[k].x0, c.lines[k].x0);
            EXPECT_EQ(calls[k].y0, c.lines[k].y0);
            EXPECT_EQ(calls[k].x1, c.lines[k].x1);
            EXPECT_EQ(calls[k].y1, c.lines[k].y1);
            EXPECT_EQ(calls[k].alpha, 200);
            EXPECT_EQ(calls[k].rgb[0], 1);
            EXPECT_EQ(calls[k].rgb[2], 3);
            EXPECT_EQ(calls[k].skip_first, 0);
        }
    }
}

} // namespace
