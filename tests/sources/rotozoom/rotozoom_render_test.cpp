// rotozoom renders: the mix level, angles and zooms, the tiled pictures, the frame exchanges.
#include "tests/sources/rotozoom/rotozoom_fixture.h"

#include "core/frames.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {

using RotozoomRender = RotozoomTest;

// A 16 x 8 picture whose pixel tells its column and row.
constexpr int32_t PW = 16, PH = 8;
uint32_t texel(int32_t c, int32_t r) { return 0xFF000000u | uint32_t(c) << 16 | uint32_t(r) << 8 | 0x5Au; }
int32_t wrap(int32_t v, int32_t n) { return ((v % n) + n) % n; }

TEST(RotozoomLevel, AlfaWithItsOscillationHeldToAByte)
{
    struct {
        int32_t alfa, alfa_t, alfa_a, t, want;
    } cases[] = {
        {128, 0, 200, 250, 128},  // period 0: no oscillation
        {128, 1000, 200, 250, 255}, // 128 + 200, held
        {128, 1000, 200, 750, 0},   // 128 - 200, held
        {128, 1000, 50, 125, 163},  // 128 + 50 sin(pi / 4) = 163.4
        {128, 1000, 50, 1125, 163}, // one period later
        {-300, 0, 0, 0, 0},
        {999, 0, 0, 0, 255},
    };
    for (const auto &c : cases) {
        rotozoom_state st{};
        st.alfa = c.alfa;
        st.alfa_t = c.alfa_t;
        st.alfa_a = c.alfa_a;
        EXPECT_EQ(rotozoom_level(st, c.t), c.want) << c.alfa << " " << c.alfa_t << " " << c.t;
    }
}

TEST(RotozoomTurn, AnglesAndZoomsAtWorkedTimes)
{
    struct {
        const char *what;
        int32_t ans, anp, ant, ana, zms, zmt, zma;
        uint8_t adir;
        int32_t t;
        float angle, zoom;
    } cases[] = {
        {"defaults", 0, 0, 0, 0, 128, 0, 0, 0, 0, 0.0f, 1.0f},
        {"start angle of a quarter turn", 64, 0, 0, 0, 128, 0, 0, 0, 0, 1.5707964f, 1.0f},
        {"a turn per 4 s, after 1 s", 0, 4000, 0, 0, 128, 0, 0, 0, 1000, 1.5707964f, 1.0f},
        {"the same a period later", 0, 4000, 0, 0, 128, 0, 0, 0, 5000, 1.5707964f, 1.0f},
        {"dir reverses start and turn", 64, 4000, 0, 0, 128, 0, 0, 1, 1000, -3.1415927f, 1.0f},
        {"but not the oscillation", 0, 0, 1000, 128, 128, 0, 0, 1, 250, 1.0f, 1.0f},
        {"dir and oscillation", 64, 0, 1000, 128, 128, 0, 0, 1, 250, 1.0f - 1.5707964f, 1.0f},
        {"zoom oscillation at its top", 0, 0, 0, 0, 128, 1000, 256, 0, 250, 0.0f, 2.0f},
        {"zoom below zero", 0, 0, 0, 0, -128, 0, 0, 0, 0, 0.0f, -1.0f},
    };
    for (const auto &c : cases) {
        rotozoom_state st{};
        st.ans2 = c.ans;
        st.anp2 = c.anp;
        st.ant2 = c.ant;
        st.ana2 = c.ana;
        st.zms2 = c.zms;
        st.zmt2 = c.zmt;
        st.zma2 = c.zma;
        st.adir2 = c.adir;
        const rotozoom_turn turn = rotozoom_turn_of(st, 2, c.t);
        EXPECT_NEAR(turn.angle, c.angle, 1e-6) << c.what;
        EXPECT_NEAR(turn.zoom, c.zoom, 1e-6) << c.what;
        // Set 1 reads its own fields.
        EXPECT_EQ(rotozoom_turn_of(st, 1, c.t).angle, 0.0f) << c.what;
    }
}

TEST(RotozoomZoom, BoundBelowThePicturesSmallerSide)
{
    picture pic{};
    pic.width = 16;
    pic.height = 8;
    EXPECT_EQ(rotozoom_zoom_bound(3.5f, pic), 3.5f);
    EXPECT_EQ(rotozoom_zoom_bound(-7.0f, pic), -7.0f);
    EXPECT_EQ(rotozoom_zoom_bound(1000.0f, pic), 7.0f);
    EXPECT_EQ(rotozoom_zoom_bound(-16777216.0f, pic), -7.0f);
    pic.width = 1;
    EXPECT_EQ(rotozoom_zoom_bound(2.0f, pic), 0.0f);
}

class RotozoomPictures : public RotozoomTest {
protected:
    static constexpr uint32_t junk = 0x12345678u;

    // Picture 0: the texel picture; picture 1: uniform 0xFF404040.
    void start_pictures()
    {
        world.add("tex.tga", "browser", PW, PH, [](int32_t x, int32_t y) { return texel(x, y); });
        world.add("grey.tga", "browser", PW, PH, 0xFF404040u);
        start();
    }
    void fill_work() { std::fill(env.work_frame(1), env.work_frame(1) + W * (H + 1), junk); }
};

// At angle 0 and zoom 1 the picture's centre lies at the frame's top-left corner, frame x
// runs along the picture's rows and frame y along its columns (the kernel's diagonal
// mirror), and the picture repeats both ways. x1 and y1 move it right and down.
TEST_F(RotozoomPictures, PictureOneAloneAtLevel255ThroughTheExchange)
{
    start_pictures();
    struct {
        const char *what;
        int32_t x1, y1, zms1, ans1;
        int32_t (*col)(int32_t x, int32_t y);
        int32_t (*row)(int32_t x, int32_t y);
    } cases[] = {
        {"defaults", 0, 0, 128, 0, [](int32_t, int32_t y) { return PW / 2 + y; },
         [](int32_t x, int32_t) { return PH / 2 + x; }},
        {"offsets", 3, 2, 128, 0, [](int32_t, int32_t y) { return PW / 2 + y - 2; },
         [](int32_t x, int32_t) { return PH / 2 + x - 3; }},
        {"zoom -1: half a turn about the centre", 0, 0, -128, 0, [](int32_t, int32_t y) { return PW / 2 - y; },
         [](int32_t x, int32_t) { return PH / 2 - x; }},
        {"quarter turn", 0, 0, 128, 64, [](int32_t x, int32_t) { return PW / 2 + x; },
         [](int32_t, int32_t y) { return PH / 2 - y; }},
        {"zoom 2", 0, 0, 256, 0, [](int32_t, int32_t y) { return PW / 2 + 2 * y; },
         [](int32_t x, int32_t) { return PH / 2 + 2 * x; }},
    };
    for (const auto &c : cases) {
        rotozoom_state &s = inst();
        s.alfa = 255;
        s.p2 = 1;
        s.x1 = c.x1;
        s.y1 = c.y1;
        s.zms1 = c.zms1;
        s.ans1 = c.ans1;
        fill_work();
        uint32_t *before = deck.frame();
        deck.render();
        EXPECT_NE(deck.frame(), before) << c.what; // the work frame is now the deck's
        for (int32_t y : {0, 1, 5, H - 1})
            for (int32_t x : {0, 2, 9, W - 1})
                ASSERT_EQ(deck.pixel(x, y), texel(wrap(c.col(x, y), PW), wrap(c.row(x, y), PH)))
                    << c.what << " at " << x << "," << y;
    }
}

TEST_F(RotozoomPictures, LevelZeroShowsPictureTwoAloneAndLevelsBetweenMix)
{
    start_pictures();
    inst().alfa = 0;
    inst().p1 = 1;
    inst().p2 = 0;
    fill_work();
    uint32_t *before = deck.frame();
    deck.render();
    EXPECT_EQ(deck.frame(), before);
    EXPECT_EQ(deck.pixel(3, 4), texel(PW / 2 + 4, PH / 2 + 3));
    EXPECT_EQ(env.work_frame(1)[0], junk); // picture 1 is not drawn at level 0

    // The default cross-fade at 128: picture 2 (0x40 bytes) moves halfway toward picture 1,
    // here texel (15, 3) = 0xFF0F035A: 64 + floor((90 - 64) / 2) = 77, 64 + floor((3 - 64) / 2)
    // = 33, 64 + floor((15 - 64) / 2) = 39, alpha 255.
    inst().alfa = 128;
    inst().p1 = 0;
    inst().p2 = 1;
    deck.render();
    EXPECT_EQ(deck.pixel(7, 7), 0xFF27214Du);
}

// Zooms from state lines that pass the picture's size: one step would leave the tile, and
// 65536 times the largest of them leaves 32 bits. Held below the picture's smaller side,
// the picture still covers the frame and every read stays inside it.
TEST_F(RotozoomPictures, ZoomsBeyondThePictureStayInsideIt)
{
    start_pictures();
    for (int32_t zms : {128 * 1000, INT32_MAX, -INT32_MAX}) {
        for (int32_t zma : {0, INT32_MAX}) {
            rotozoom_state &s = inst();
            s.alfa = 255;
            s.p1 = 1;
            s.zms1 = zms;
            s.zma1 = zma;
            s.zmt1 = zma ? 1000 : 0;
            env.set_clock(250);
            fill_work();
            deck.render();
            const uint32_t *f = deck.frame();
            EXPECT_TRUE(std::all_of(f, f + W * H, [](uint32_t p) { return p == 0xFF404040u; })) << zms << " " << zma;
        }
    }
}

// A copied state may hold an index outside the list; a grey picture of a list file cannot be
// tiled. Neither draws: the frame the step writes keeps what it held.
TEST_F(RotozoomPictures, IndexesOutsideTheListAndGreyPicturesDrawNothing)
{
    world.add("g.tga", "browser", PW, PH, 0x77u, 1);
    start_pictures();
    rotozoom_pictures.entries[source_picture_count(rotozoom_pictures)] = world.add(nullptr, "x", PW, PH, 0x77u, 1);
    rotozoom_pictures.count = rotozoom_pictures.count + 1; // a grey list picture at index 2
    struct {
        int32_t p1, p2, alfa;
    } cases[] = {{-2, 0, 255}, {5, 0, 255}, {2, 0, 255}, {INT32_MIN, 0, 255}, {0, -1, 0}, {0, 3, 0}, {0, 2, 0}};
    for (const auto &c : cases) {
        inst().p1 = c.p1;
        inst().p2 = c.p2;
        inst().alfa = c.alfa;
        fill_work();
        deck.render();
        // Level 255, or level 0 with picture 2 missing: the untouched work frame is exchanged in.
        EXPECT_EQ(deck.pixel(0, 0), junk) << c.p1 << " " << c.p2;
        EXPECT_EQ(deck.pixel(W - 1, H - 1), junk) << c.p1 << " " << c.p2;
    }
}

TEST_F(RotozoomPictures, FrameExchangesKeepTheFrameSetOverManyFrames)
{
    start_pictures();
    const std::set<uint32_t *> frames = {deck.frame(), env.work_frame(1)};
    ASSERT_EQ(frames.size(), 2u);
    for (int i = 0; i < 301; ++i) {
        rotozoom_state &s = inst();
        s.blend = i % 11;
        s.alfa = (i * 37) % 256;
        s.alfa_t = i % 5 == 0 ? 700 : 0;
        s.alfa_a = 300;
        s.p2 = i % 3 == 0 ? 9 : 0;
        env.set_clock(i * 20);
        deck.render();
        ASSERT_EQ((std::set<uint32_t *>{deck.frame(), env.work_frame(1)}), frames) << i;
    }
}

TEST_F(RotozoomRender, EmptyListExchangesTheFramesEveryRender)
{
    start();
    uint32_t *a = deck.frame();
    uint32_t *b = env.work_frame(1);
    deck.render();
    EXPECT_EQ(deck.frame(), b);
    deck.render();
    EXPECT_EQ(deck.frame(), a);
}

TEST(RotozoomScratchRow, WithoutAWorkFrameShowsThePictureTheLevelFavours)
{
    source_env env(32, 16);
    picture_world world;
    rotozoom_pictures.count = 0;
    world.add("a.tga", "browser", 8, 8, 0xFF111111u);
    world.add("b.tga", "browser", 8, 8, 0xFF222222u);
    source_deck deck(env, rotozoom_proc, 6);
    deck.load("rotozoom");
    deck.send(module_msg_all_loaded);
    deck.reset();
    auto &s = deck.instance_as<rotozoom_state>();
    s.p2 = 1;
    uint32_t *own = deck.frame();
    for (int32_t alfa : {200, 100}) {
        s.alfa = alfa;
        deck.render();
        EXPECT_EQ(deck.frame(), own);
        EXPECT_EQ(deck.pixel(31, 15), alfa == 200 ? 0xFF111111u : 0xFF222222u);
    }
    rotozoom_pictures.count = 0;
}

} // namespace
