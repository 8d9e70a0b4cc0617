// picliner renders: line positions, drift and alpha, columns and strips, keep_bg, guards.
#include "tests/sources/picliner/picliner_fixture.h"
#include "tests/support/lanes_scope.h"

#include "gfx/alpha.h"
#include "gfx/vector_lanes.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t rgb = 0x00FFFFFFu;

// A photo pixel that tells its column and row.
uint32_t texel(int32_t c, int32_t r) { return 0xFF000000u | uint32_t(c) << 16 | uint32_t(r) << 8 | 0x5Au; }

// Line positions with the defaults at a 640 x 480 frame: the sweep (now rem 1000) x 640 / 1000
// plus half of v4 (the wobble's sine of a 1 ms period is 0).
TEST(PiclinerLines, PositionsOfColumnsAndStrips)
{
    source_env env(640, 480);
    picliner_state st{};
    st.v1 = 16;
    st.v2 = 1000;
    st.v3 = 1;
    st.v4 = 200;
    st.v8 = 1;
    st.v9_s = 1;
    st.v11 = 1000;
    struct {
        const char *what;
        int32_t v6, v7, v2, v3, v5;
        uint8_t dirh;
        int32_t i, now, column, row;
    } cases[] = {
        {"defaults, every line on one column", 0, 0, 1000, 1, 0, 0, 7, 250, 160 + 100, 120 + 100},
        {"a sweep later", 0, 0, 1000, 1, 0, 0, 0, 1250, 260, 220},
        {"wraps at the frame's edge", 0, 0, 1000, 1, 0, 0, 0, 900, (576 + 100) % 640, (432 + 100) % 480},
        {"mirrored", 0, 0, 1000, 1, 0, 1, 0, 250, 639 - 260, 220},
        {"offset and spacing", 5, 30, 1000, 1, 0, 0, 2, 250, 260 + 5 + 60, 220 + 5 + 60},
        // Wobble of period 1000 lagging 250 ms a line: line 1 at now 500 sits at sin(pi / 2).
        {"wobble with lag", 0, 0, 1000, 1000, 250, 0, 1, 500, 320 + 200, 240 + 200},
        {"periods of 0 from state lines count as 1", 0, 0, 0, 0, 0, 0, 3, 250, 100, 100},
    };
    for (const auto &c : cases) {
        st.v6 = c.v6;
        st.v7 = c.v7;
        st.v2 = c.v2;
        st.v3 = c.v3;
        st.v5 = c.v5;
        st.dirh = c.dirh;
        EXPECT_EQ(picliner_column(st, c.i, c.now), c.column) << c.what;
        EXPECT_EQ(picliner_strip_row(st, c.i, c.now), c.row) << c.what;
    }
}

TEST(PiclinerLines, DriftFollowsThePhotosExcessAndAlphaItsSwing)
{
    source_env env(640, 480);
    picliner_state st{};
    st.v8 = 1000;
    st.v9 = 512;
    st.v9_s = 1;
    st.v10 = 100;
    st.v11 = 1000;
    st.v12 = 100;
    struct {
        const char *what;
        int32_t pw, ph, now, v9_m;
        int32_t i;
        picliner_drift want;
    } cases[] = {
        // C = half(512 x 40 / 512) = 20: 20 + 20 sin(...), the alpha 100 + 50 (1 + sin(...)).
        {"frame-wide photo: vertical", 640, 520, 250, 0, 0, {0, 40, 200}},
        {"frame-wide, half a period on", 640, 520, 750, 0, 0, {0, 0, 100}},
        {"shorter frame-wide photo: upward", 640, 440, 250, 0, 0, {0, -40, 200}},
        {"narrower photo: negative", 600, 480, 250, 0, 0, {-40, 0, 200}},
        {"wider photo", 700, 300, 250, 0, 0, {60, 0, 200}},
        // Line 2 lags 2 x 250 ms: the drift's sine at -250 ms, the alpha's unchanged (v13 0).
        {"lag per line", 640, 520, 250, 250, 2, {0, 0, 200}},
    };
    for (const auto &c : cases) {
        st.v9_m = c.v9_m;
        const picliner_drift d = picliner_drift_of(st, c.i, c.now, c.pw, c.ph);
        EXPECT_EQ(d.xoff, c.want.xoff) << c.what;
        EXPECT_EQ(d.yoff, c.want.yoff) << c.what;
        EXPECT_EQ(d.alpha, c.want.alpha) << c.what;
    }
    // The alpha is held to 0..255: the default 255 + 64 (1 + sin) stays 255.
    st.v10 = 255;
    st.v12 = 128;
    EXPECT_EQ(picliner_drift_of(st, 0, 250, 640, 480).alpha, 255);
    st.v10 = 0;
    st.v12 = 0;
    EXPECT_EQ(picliner_drift_of(st, 0, 250, 640, 480).alpha, 0);
}

class PiclinerRender : public PiclinerTest {
protected:
    // One photo of w x h whose pixels tell their place; one line, no wobble.
    void start_photo(int32_t w, int32_t h)
    {
        world.add("photo.tga", "browser", w, h, [](int32_t x, int32_t y) { return texel(x, y); });
        start();
        inst().v1 = 1;
        inst().v4 = 0;
    }
};

TEST_F(PiclinerRender, EmptyListClearsTheFrame)
{
    start();
    deck.fill(0x12345678u);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    EXPECT_EQ(deck.pixel(W - 1, H - 1), 0u);
}

TEST_F(PiclinerRender, ColumnsCopyThePhotoAndKeepBgKeepsTheirTrail)
{
    start_photo(W, H);
    env.set_clock(250); // column 250 x 64 / 1000 = 16
    deck.render();
    for (int32_t y : {0, 17, H - 1}) {
        EXPECT_EQ(deck.pixel(16, y) & rgb, texel(16, y) & rgb) << y;
        EXPECT_EQ(deck.pixel(15, y), 0u) << y; // the fresh background frame
    }
    env.set_clock(500); // column 32
    deck.fill(0x00ABCDEFu);
    deck.render();
    EXPECT_EQ(deck.pixel(16, 3) & rgb, texel(16, 3) & rgb); // the trail from the kept frame
    EXPECT_EQ(deck.pixel(32, 3) & rgb, texel(32, 3) & rgb);
    EXPECT_EQ(deck.pixel(20, 3), 0u);

    // Without keep_bg the lines go over whatever the frame holds.
    inst().keep_bg = 0;
    inst().dirh = 1;
    deck.fill(0x00ABCDEFu);
    deck.render();
    EXPECT_EQ(deck.pixel(W - 1 - 32, 3) & rgb, texel(W - 1 - 32, 3) & rgb);
    EXPECT_EQ(deck.pixel(32, 3), 0x00ABCDEFu);
}

TEST_F(PiclinerRender, StripsAreElevenRowsOverTheColumns)
{
    start_photo(W, H);
    inst().ver = 1;
    env.set_clock(250); // strip row 250 x 48 / 1000 = 12, column 16
    deck.render();
    for (int32_t y = 12; y < 23; ++y)
        EXPECT_EQ(deck.pixel(40, y) & rgb, texel(40, y) & rgb) << y;
    EXPECT_EQ(deck.pixel(40, 11), 0u);
    EXPECT_EQ(deck.pixel(40, 23), 0u);
    EXPECT_EQ(deck.pixel(16, 30) & rgb, texel(16, 30) & rgb);
}

// A photo as wide as the frame but shorter drifts upward, so a strip's first rows would come
// from above the photo: those rows are left as they were, the rest comes from row 0 on.
TEST_F(PiclinerRender, StripRowsAboveAShorterPhotoAreNotRead)
{
    start_photo(W, H - 8);
    inst().hor = 0;
    inst().ver = 1;
    inst().v9 = 512; // C = half(512 x -8 / 512) = -4: yoff = -4 - 4 sin
    inst().v8 = 168; // now 42 is a quarter period: yoff = -8
    env.set_clock(42); // strip row 42 x 48 / 1000 = 2
    deck.render();
    for (int32_t y = 2; y < 8; ++y)
        EXPECT_EQ(deck.pixel(10, y), 0u) << y;
    for (int32_t y = 8; y < 13; ++y)
        EXPECT_EQ(deck.pixel(10, y) & rgb, texel(10, y - 8) & rgb) << y;
    EXPECT_EQ(deck.pixel(10, 13), 0u);
}

TEST_F(PiclinerRender, NarrowerPhotoDriftsLeftAndAColumnWrapsWithinIt)
{
    start_photo(W - 16, H);
    inst().ver = 1;
    inst().v9 = 512; // C = half(512 x -16 / 512) = -8: xoff = -8 - 8 sin
    inst().v8 = 1000;
    env.set_clock(250); // xoff -16; column 16, strip row 12
    deck.render();
    // The column shows photo column wrap(16 - 16) = 0; the strip starts at frame column 16.
    EXPECT_EQ(deck.pixel(16, 40) & rgb, texel(0, 40) & rgb);
    EXPECT_EQ(deck.pixel(15, 14), 0u);
    EXPECT_EQ(deck.pixel(20, 14) & rgb, texel(4, 14) & rgb);
    EXPECT_EQ(deck.pixel(W - 1, 14) & rgb, texel(W - 17, 14) & rgb);
}

TEST_F(PiclinerRender, WiderPhotoDriftsAColumnToItsWidthAndBackToItsFirstColumn)
{
    start_photo(W + 16, H);
    inst().v9 = 2048; // C = half(2048 x 16 / 512) = 32: xoff = 32 + 32 sin
    inst().v8 = 1000;
    env.set_clock(250); // xoff 64; column 16, so 16 + 64 is the photo's width
    deck.render();
    EXPECT_EQ(deck.pixel(16, 40) & rgb, texel(0, 40) & rgb);
}

TEST_F(PiclinerRender, NoLinesButTheKeptFrameIsRestoredAndStored)
{
    start_photo(W, H);
    env.set_clock(250);
    deck.render(); // column 16 kept
    struct {
        int32_t v1, photo;
        uint8_t hor;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {1, 5, 1}, {1, -2, 1}};
    for (const auto &c : cases) {
        inst().v1 = c.v1;
        inst().photo = c.photo;
        inst().hor = c.hor;
        env.set_clock(500);
        deck.fill(0x00ABCDEFu);
        deck.render();
        EXPECT_EQ(deck.pixel(16, 3) & rgb, texel(16, 3) & rgb) << c.v1 << " " << c.photo;
        EXPECT_EQ(deck.pixel(32, 3), 0u) << c.v1 << " " << c.photo;
    }
}

TEST_F(PiclinerRender, AlphaBlendsTheLineOverTheFrame)
{
    start_photo(W, H);
    inst().keep_bg = 0;
    inst().v10 = 0;
    inst().v12 = 0; // alpha 0: nothing changes
    env.set_clock(250);
    deck.fill(0x00ABCDEFu);
    deck.render();
    EXPECT_EQ(deck.pixel(16, 3), 0x00ABCDEFu);
}

// Hundreds of lines in both sets whose drift and alpha lag from line to line: every frame row
// lies under some 70 strips, whose last ones settle most pixels whatever lies under them, so
// that the columns are drawn only where they do not. The frame ends as drawing every column
// line and then every strip in turn gives, under each lane width (each of the paths a render
// chooses), with the built-in blend table and with another.
TEST_F(PiclinerRender, ManyLaggingLinesInBothSetsEndAsEveryLineInTurn)
{
    const picture *p = world.add("photo.tga", "browser", W + 16, H, [](int32_t x, int32_t y) {
        // Some photo rows translucent, so that their strips are blended one by one.
        return (y % 9 == 4 ? uint32_t(x * 7 % 256) << 24 : 0xFF000000u) | (texel(x, y) * 2654435761u & rgb);
    });
    start();
    picliner_state &st = inst();
    st.keep_bg = 0, st.ver = 1, st.v1 = 300, st.v7 = 3, st.v9 = 256, st.v8 = 2000, st.v9_m = 2, st.v10 = 100,
    st.v12 = 100, st.v13 = 3;
    const test_lanes::widest_restored restore;
    for (const bool built_in : {true, false})
        for (const int32_t now : {250, 1730})
            for (const auto widest : test_lanes::all) {
                coltab_fill_default();
                if (!built_in)
                    other_table();
                vector_lanes::set_widest_lanes(widest);
                std::vector<uint32_t> expected(W * H);
                for (int32_t y = 0; y < H; ++y)
                    for (int32_t x = 0; x < W; ++x)
                        expected[y * W + x] = deck.frame()[y * W + x] = ground(x, y);
                env.set_clock(now);
                deck.render();
                for (int32_t i = 0; i < st.v1; ++i) {
                    const picliner_drift d = picliner_drift_of(st, i, now, p->width, p->height);
                    const int32_t c = picliner_column(st, i, now);
                    img_composite(expected.data(), c, 0, 1, H, p, ((c + d.xoff) % p->width + p->width) % p->width,
                                  (d.yoff % p->height + p->height) % p->height, 1, 0, static_cast<uint8_t>(d.alpha));
                }
                for (int32_t i = 0; i < st.v1; ++i) {
                    const picliner_drift d = picliner_drift_of(st, i, now, p->width, p->height);
                    img_composite(expected.data(), d.xoff >= 0 ? 0 : -d.xoff, picliner_strip_row(st, i, now), W, 11, p,
                                  std::max(d.xoff, 0), d.yoff + picliner_strip_row(st, i, now), 1, 0,
                                  static_cast<uint8_t>(d.alpha));
                }
                EXPECT_EQ(std::vector<uint32_t>(deck.frame(), deck.frame() + W * H), expected)
                    << "at " << now << ", " << test_lanes::name(widest) << (built_in ? "" : ", another table");
            }
    coltab_fill_default();
}

// A deck row keeps the tables of its renders from frame to frame, and message 9 releases them:
// the next render makes them anew and draws the same frame as before.
TEST_F(PiclinerRender, EachRowKeepsItsWorkUntilMessageNineReleasesIt)
{
    world.add("photo.tga", "browser", W + 16, H, texel);
    start();
    picliner_state &st = inst();
    st.keep_bg = 0, st.ver = 1, st.v1 = 300, st.v7 = 3, st.v9 = 256, st.v8 = 2000, st.v9_m = 2, st.v10 = 100;
    const auto render_on_ground = [&] {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                deck.frame()[y * W + x] = ground(x, y);
        deck.render();
        return std::vector<uint32_t>(deck.frame(), deck.frame() + W * H);
    };
    env.set_clock(250);
    EXPECT_EQ(picliner_render_work_rows(), 0);
    const std::vector<uint32_t> first = render_on_ground();
    EXPECT_EQ(picliner_render_work_rows(), 1);
    deck.send(module_msg_shutdown);
    EXPECT_EQ(picliner_render_work_rows(), 0);
    EXPECT_EQ(render_on_ground(), first);
    EXPECT_EQ(picliner_render_work_rows(), 1);
}

} // namespace
