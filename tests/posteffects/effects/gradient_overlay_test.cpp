// GRAP MAP and OVERLAY through the chain, and GRAP MAP's gradient.
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "platform/platform.h"
#include "posteffects/effects/gradient_overlay.h"
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

// Alpha stays 0 and the parts are not masked, so each must lie in 0..255; 256 in g would spill
// into the red byte.
constexpr uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>(r) << 16 | g << 8 | b; }
// Alpha is 0 here too, which matters because the tests compare whole 32-bit words.
constexpr uint32_t grey_rgb(int v) { return rgb(v, v, v); }

// ---- the gradient ----------------------------------------------------------------------

struct gradient_case {
    // Period and phase go to grad_map_gradient as arguments, while wave and inverse are written to
    // the state. Only as many entries are checked as a case lists in its last field.
    const char *what;
    uint8_t wave;
    int32_t period, phase;
    uint8_t inverse;
    std::vector<uint32_t> first; // the first entries, worked by hand
};

TEST(GradMapGradient, WavesOverPeriodAndPhase)
{
    // An entry is 255 o / period, rounded down, where o is the wave's value at t = (i + phase) mod
    // period + 1. For the triangle over 4, entry 0 has t = 1 and o = 2, so 255 * 2 / 4 = 127;
    // entry 3 has t = 4 and o = 0; entry 4 starts the next period at 127 again.
    const gradient_case cases[] = {
        // o = i + 1: 255 (i + 1) / 256 = i
        {"saw over 256 is the grey ramp", 0, 256, 0, 0, {grey_rgb(0), grey_rgb(1), grey_rgb(2), grey_rgb(3)}},
        // 255 + trunc(-255 (i + 1) / 256) = 255 - i
        {"inverted", 0, 256, 0, 1, {grey_rgb(255), grey_rgb(254), grey_rgb(253)}},
        {"saw over 1 is the top colour", 0, 1, 0, 0, {grey_rgb(255), grey_rgb(255)}},
        {"square over 1 is the top colour", 3, 1, 0, 0, {grey_rgb(255), grey_rgb(255)}},
        {"triangle over 1 is the base colour", 1, 1, 0, 0, {0, 0}},
        // t = 1..4: 2, 4, 8 - 6, 8 - 8 of 4
        {"triangle over 4", 1, 4, 0, 0, {grey_rgb(127), grey_rgb(255), grey_rgb(127), 0, grey_rgb(127)}},
        // 2 + trunc(2 sin(t pi / 2)): 4, 2, 0, 2
        {"sine over 4", 2, 4, 0, 0, {grey_rgb(255), grey_rgb(127), 0, grey_rgb(127), grey_rgb(255)}},
        // t < 2 gives 0, else 4
        {"square over 4", 3, 4, 0, 0, {0, grey_rgb(255), grey_rgb(255), grey_rgb(255), 0}},
        // m = 1 mod 4: t = 2, 3, 4, 1
        {"phase 1 of a saw over 4", 0, 4, 1, 0, {grey_rgb(127), grey_rgb(191), grey_rgb(255), grey_rgb(63)}},
        {"phase 6 of a saw over 4 is phase 2", 0, 4, 6, 0, {grey_rgb(191), grey_rgb(255), grey_rgb(63)}},
        {"period 0 counts as 1", 0, 0, 0, 0, {grey_rgb(255), grey_rgb(255)}},
        {"random over 1 is the base colour", 4, 1, 0, 0, {0, 0, 0}},
    };
    // One state serves all cases, so each case must write both the wave and the inverse flag;
    // otherwise the inverted case would leak into the next one.
    pfx_state s = quiet_state(8, 8);
    for (const gradient_case &c : cases) {
        SCOPED_TRACE(c.what);
        s.grad_interval_type = c.wave;
        s.grad_map_inv = c.inverse;
        uint32_t entries[256];
        grad_map_gradient(s, c.period, c.phase, entries);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(entries[i], c.first[i]) << i;
        // The short lists can't show how the long ramp ends. At i = 255, o is 256, so the entry is
        // 255 * 256 / 256 = 255, or 255 - 255 = 0 when inverted.
        if (c.period == 256 && c.wave == 0) {
            EXPECT_EQ(entries[255], c.inverse ? 0u : grey_rgb(255));
        }
    }
}

TEST(GradMapGradient, ColoursAndRandomWave)
{
    // Red rises, green is equal in both colours and blue falls, so the three channels cover a
    // positive, a zero and a negative difference.
    pfx_state s = quiet_state(8, 8);
    s.grad_low_color_r = 10, s.grad_low_color_g = 20, s.grad_low_color_b = 30;
    s.grad_high_color_r = 110, s.grad_high_color_g = 20, s.grad_high_color_b = 0;
    uint32_t entries[256];
    grad_map_gradient(s, 2, 0, entries);
    // o = 1 of 2: 10 + 100 / 2, 20, 30 - 30 / 2; then the top colour
    EXPECT_EQ(entries[0], rgb(60, 20, 15));
    EXPECT_EQ(entries[1], rgb(110, 20, 0));
    // With period 2, entry 2 is back at t = 1 and must repeat entry 0.
    EXPECT_EQ(entries[2], rgb(60, 20, 15));

    // The random wave over 256 gives greys 255 o / 256 that change from run to run.
    s = quiet_state(8, 8);
    s.grad_interval_type = 4;
    // The seed is set once, ahead of both builds. Seeding again between them would start the
    // sequence over and could make the two tables equal.
    sys_srand(5);
    uint32_t again[256];
    grad_map_gradient(s, 256, 0, entries);
    grad_map_gradient(s, 256, 0, again);
    EXPECT_NE(std::vector<uint32_t>(entries, entries + 256), std::vector<uint32_t>(again, again + 256));
    // The values are not known in advance, so the blue byte is taken as the grey level and the
    // whole entry rebuilt from it. This checks that the three channels agree and that alpha is 0.
    for (uint32_t e : entries)
        ASSERT_EQ(e, grey_rgb(e & 255));
}

// ---- GRAP MAP through the chain -----------------------------------------------------------

// Fader map 0 (and a second one of the wrong size) for the test's frame size; the maps'
// table is put back afterwards.
class map_fixture {
public:
    // The old count and rows are saved in the initializer list, before the body clears the rows
    // for the test's own pictures.
    map_fixture(int w, int h) : saved_count_(fader_map_count), saved_{fader_maps[0], fader_maps[1]}
    {
        fader_maps[0] = {};
        fader_maps[1] = {};
        img_alloc_grey(&fader_maps[0].map, w, h);
        // One column wider than the frame, so that selecting map 1 exercises the size check.
        img_alloc_grey(&fader_maps[1].map, w + 1, h);
        // Indices 0 and 1 are valid; 2 is the first one past the loaded maps.
        fader_map_count = 2;
    }
    // The test's pictures must be freed before the saved rows go back. The other way round would
    // free the pictures of the restored rows and lose the test's own.
    ~map_fixture()
    {
        picture_free(&fader_maps[0].map);
        picture_free(&fader_maps[1].map);
        fader_maps[0] = saved_[0];
        fader_maps[1] = saved_[1];
        fader_map_count = saved_count_;
    }
    // One byte per pixel, rows packed without padding. The pointer is good only while the fixture
    // lives.
    uint8_t *pixels() { return fader_maps[0].map.pixels; }

private:
    int32_t saved_count_;
    fader_map_row saved_[2];
};

// Frame and map 0 get the same size, which GRAP MAP needs to run at all. The tests then change
// single settings from this working state.
struct grad_chain {
    effect_channel ch;
    map_fixture maps;
    grad_chain(int w, int h) : ch(w, h), maps(w, h)
    {
        // 37 is odd, so the bytes don't repeat within 256 pixels: 0, 37, 74 and so on, with pixel
        // 7 at 259 - 256 = 3. A pixel read from the wrong place therefore shows up. None of the 15
        // bytes of a 5 x 3 map is 9, the grey of the frame.
        for (int k = 0; k < w * h; ++k)
            maps.pixels()[k] = static_cast<uint8_t>(k * 37);
        pfx_state &s = ch.state();
        s.grad_map_on = 1;
        s.grad_map_level = 255;
        s.grad_map_level_dir = 1; // down, cross at 255: the coloured map replaces the frame
        ch.fill([](int, int) { return grey(9); });
    }
    uint8_t map_at(int x, int y) { return maps.pixels()[y * ch.w + x]; }
};

TEST(GradMap, ColoursTheMapThroughTheGradient)
{
    struct map_case {
        const char *what;
        void (*set)(pfx_state &);
        // The expected pixel is a function of the map byte alone, since the frame is fully
        // replaced whenever the effect runs.
        uint32_t (*expect)(uint8_t v); // null: the frame is left as it was
    };
    const map_case cases[] = {
        {"the map as grey", [](pfx_state &) {}, [](uint8_t v) { return grey_rgb(v); }},
        {"inverted", [](pfx_state &s) { s.grad_map_inv = 1; }, [](uint8_t v) { return grey_rgb(255 - v); }},
        {"period 0 acts as 1", [](pfx_state &s) { s.grad_interval = 0; }, [](uint8_t) { return grey_rgb(255); }},
        {"a generator holds the period to 1",
         [](pfx_state &s) {
             // Selector n reads gens[n - 1], so 2 means gens[1]. The period of 256 plus -300 is
             // -44, which is held to 1, and every map byte then gets the top colour.
             s.grad_interval_gen = 2;
             s.gens[1].out_a = -300;
         },
         [](uint8_t) { return grey_rgb(255); }},
        // phase 128 + 127 over 256: entry v = 255 ((v + 255) mod 256 + 1) / 256
        {"a generator moves the phase",
         [](pfx_state &s) {
             // The phase becomes 255. Byte 0 gives (0 + 255) mod 256 + 1 = 256 and so 255; byte 1
             // wraps to 1 and gives 255 / 256 = 0, which is v - 1. Pixel 0 of the map is 0, so the
             // wrapped case is covered.
             s.grad_interval_pos = 128;
             s.grad_interval_pos_gen = 3;
             s.gens[2].out_a = 127;
         },
         [](uint8_t v) { return grey_rgb(v == 0 ? 255 : v - 1); }},
        {"level 0", [](pfx_state &s) { s.grad_map_level = 0; }, nullptr},
        {"a generator brings the level to 0",
         [](pfx_state &s) {
             s.grad_map_level_gen = 1;
             s.gens[0].out_a = -255;
         },
         nullptr},
        {"a map of another size", [](pfx_state &s) { s.grad_map_pic = 1; }, nullptr},
        {"a map index past the loaded maps", [](pfx_state &s) { s.grad_map_pic = 2; }, nullptr},
        {"a negative map index", [](pfx_state &s) { s.grad_map_pic = -1; }, nullptr},
    };
    for (const map_case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new chain for each case, so the settings made by one setter don't reach the next.
        grad_chain g(5, 3);
        c.set(g.ch.state());
        uint32_t *received = g.ch.frame;
        g.ch.run();
        // When the effect runs, its result arrives in another buffer and ch.frame changes; when it
        // is skipped, the received pointer must still be there.
        EXPECT_EQ(g.ch.frame == received, c.expect == nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(g.ch.at(x, y), c.expect ? c.expect(g.map_at(x, y)) : grey(9)) << x << "," << y;
    }
}

TEST(GradMap, BlendsUpByTheChosenMode)
{
    grad_chain g(4, 2);
    // Every map byte becomes 200, and the saw over 256 maps 200 to itself, so one sum holds for
    // all pixels.
    for (int k = 0; k < 8; ++k)
        g.maps.pixels()[k] = 200;
    pfx_state &s = g.ch.state();
    s.grad_map_level_dir = 0;
    // The product is 198, and 100 + 198 = 298 is cut to 255. The check below expects the alpha
    // byte at 255 as well.
    s.grad_map_fader = 5; // addsatur at 127: min(255, 100 + floor(200 x 127 / 128)) = 255
    s.grad_map_level = 127;
    g.ch.fill([](int, int) { return grey(100); });
    g.ch.run();
    for (uint32_t p : g.ch.pixels())
        ASSERT_EQ(p, 0xFFFFFFFFu);
}

// ---- OVERLAY ---------------------------------------------------------------------------

// Pictures registered in order (list entry i = registry picture i); the registry and the
// picture list are emptied again afterwards.
class overlay_pictures {
public:
    overlay_pictures() { imgcache_reset(); }
    // The registry is emptied before the list is refilled from it, so the list ends up empty too
    // and no entry points at a picture that is about to go away with the deque.
    ~overlay_pictures()
    {
        for (picture &p : pictures_)
            picture_free(&p);
        imgcache_reset();
        pfx_picture_list_fill();
    }
    // A 32-bit picture of w x h from f(x, y).
    template <typename F>
    picture &add(int w, int h, F &&f)
    {
        picture &p = pictures_.emplace_back();
        img_alloc_rgba(&p, w, h);
        auto *px = reinterpret_cast<uint32_t *>(p.pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[y * w + x] = f(x, y);
        // Registered only once the pixels are filled in.
        register_last();
        return p;
    }
    picture &add_grey(int w, int h, uint8_t v)
    {
        picture &p = pictures_.emplace_back();
        img_alloc_grey(&p, w, h);
        for (int k = 0; k < w * h; ++k)
            p.pixels[k] = v;
        register_last();
        return p;
    }

private:
    void register_last()
    {
        // The new picture is already counted in size(), so names run p1, p2, ... and stay distinct
        // within one test.
        imgcache_register(&pictures_.back(), ("p" + std::to_string(pictures_.size())).c_str(), "test");
        pfx_picture_list_fill();
    }
    // A deque keeps its elements in place when it grows at the back. A vector could move them,
    // which would break the addresses given to imgcache_register and the references returned by
    // add.
    std::deque<picture> pictures_;
};

struct overlay_chain {
    effect_channel ch;
    overlay_pictures pics;
    overlay_chain(int w, int h) : ch(w, h)
    {
        pfx_state &s = ch.state();
        s.overlay_on = 1;
        s.overlay_level = 255;
        // Mode 10 is ALFA, which draws straight onto the frame; tests of the mixing modes set
        // another value.
        s.overlay_fader = 10;
        ch.fill([](int x, int y) { return position_code(x, y); });
    }
};

TEST(Overlay, AlfaDrawsThePictureCentredAndClipped)
{
    overlay_chain o(4, 3);
    // 6 x 5 with full alpha: centred at (-1, -1), so frame (x, y) shows picture (x + 1, y + 1).
    o.pics.add(6, 5, [](int x, int y) { return 0xFF000000u | rgb(10 * x, 10 * y, 7); });
    o.ch.run();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(o.ch.at(x, y), 0xFF000000u | rgb(10 * (x + 1), 10 * (y + 1), 7)) << x << "," << y;
}

TEST(Overlay, AlfaChangesOnlyTheCoveredPixels)
{
    overlay_chain o(4, 3);
    o.pics.add(2, 1, [](int x, int) { return 0xFF000000u | rgb(50, 60, 70 + x); });
    pfx_state &s = o.ch.state();
    s.overlay_pos_x = 1; // from (1, 1) to (2, 1)
    // A pair selector: the digits 1 and 2 name gens[0] for x and gens[1] for y.
    s.overlay_pos_gen = 12;
    s.gens[0].out_a = -2; // the pair generator moves it back by 2 and down by 1
    s.gens[1].out_a = 1;
    o.ch.run();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Centring puts the 2 x 1 picture at ((4 - 2) / 2, (3 - 1) / 2) = (1, 1). Then x = 1 +
            // 1 - 2 = 0 and y = 1 + 1 = 2, so it covers columns 0 and 1 of row 2.
            const bool covered = y == 2 && x < 2;
            // the frame's alpha byte is kept
            ASSERT_EQ(o.ch.at(x, y), covered ? 0xFF000000u | rgb(50, 60, 70 + x) : position_code(x, y)) << x << "," << y;
        }
}

TEST(Overlay, AlfaDrawsGreyPicturesAtTheLevel)
{
    overlay_chain o(2, 1);
    // As large as the frame, so no position code may survive in either pixel.
    o.pics.add_grey(2, 1, 90);
    o.ch.run(); // level 255: the grey itself, alpha 0
    EXPECT_EQ(o.ch.pixels(), (std::vector<uint32_t>{grey_rgb(90), grey_rgb(90)}));
}

TEST(Overlay, OtherModesMixThePictureLaidOnBlack)
{
    struct mode_case {
        const char *what;
        // Written to overlay_level_dir: 0 is up, 1 is down.
        uint8_t direction;
        // The expected words include alpha, which tells the black work frame (0) from an opaque
        // black.
        int32_t level;
        uint32_t outside, inside;
    };
    const mode_case cases[] = {
        // down, cross at 255: the work frame itself, the picture on black
        {"down at 255 shows the picture on black", 1, 255, 0, grey(100)},
        // 200 + floor(-200 x 128 / 256) = 100, alpha 255 + floor(-255 x 128 / 256) = 127;
        // inside 200 + floor(-100 x 128 / 256) = 150, alpha 255 on both
        {"up at 128 blends the outside with black", 0, 128, 0x7F646464u, 0xFF969696u},
    };
    for (const mode_case &c : cases) {
        SCOPED_TRACE(c.what);
        overlay_chain o(4, 3);
        o.pics.add(2, 1, [](int, int) { return grey(100); });
        pfx_state &s = o.ch.state();
        s.overlay_fader = 0;
        s.overlay_level = c.level;
        s.overlay_level_dir = c.direction;
        o.ch.fill([](int, int) { return grey(200); });
        o.ch.run();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(o.ch.at(x, y), y == 1 && (x == 1 || x == 2) ? c.inside : c.outside) << x << "," << y;
    }
}

TEST(Overlay, LevelZeroOrNoPictureLeavesTheFrame)
{
    {
        // The inner block ends this chain before the next one is built. Its destructor empties the
        // registry and the list, which the "nothing registered" half depends on.
        overlay_chain o(3, 2);
        o.pics.add(3, 2, [](int, int) { return 0xFFFFFFFFu; });
        o.ch.state().overlay_level = 0;
        o.ch.run();
        EXPECT_EQ(o.ch.at(1, 1), position_code(1, 1));
    }
    overlay_chain o(3, 2); // nothing registered
    // Both the direct drawing of ALFA and the mixing through a work frame must hand back the
    // received buffer untouched.
    for (uint8_t mode : {uint8_t{10}, uint8_t{0}}) {
        o.ch.state().overlay_fader = mode;
        uint32_t *received = o.ch.frame;
        o.ch.run();
        EXPECT_EQ(o.ch.frame, received);
        EXPECT_EQ(o.ch.at(1, 1), position_code(1, 1));
    }
}

// The colour of list entry i: 1 x 1 pictures of colour i + 1.
uint32_t shown(overlay_chain &o)
{
    // Alpha is masked off, leaving the entry's number plus one. The plus one keeps entry 0 apart
    // from black.
    return o.ch.at(0, 0) & 0x00FFFFFFu;
}

TEST(Overlay, TheGeneratorWalksTheRunAndStaysInTheList)
{
    struct walk_case {
        const char *what;
        int pictures;
        int32_t first, len, out;
        uint8_t gen;
        uint32_t entry; // list entry shown
    };
    // A run holds len + 2 entries, here 1 to 12 for first 1 and len 10, and the step is taken
    // modulo that count: 12 becomes 0, and -1 becomes 11, which shows 1 + 11 = 12. The result is
    // then held to the list: with 8 pictures, 5 + 11 = 16 shows entry 7.
    const walk_case cases[] = {
        {"no generator: the first", 14, 1, 10, 5, 0, 1},
        {"len 0: the first", 14, 1, 0, 5, 1, 1},
        {"step 5", 14, 1, 10, 5, 1, 6},
        {"step len + 1, the run's last", 14, 1, 10, 11, 1, 12},
        {"step len + 2 wraps to the first", 14, 1, 10, 12, 1, 1},
        {"step -1 wraps to the last", 14, 1, 10, -1, 1, 12},
        {"a run past the list's end stops at its last picture", 8, 5, 10, 11, 1, 7},
        {"a first entry past the list", 8, 20, 0, 0, 0, 7},
        {"a pair code names no generator", 14, 1, 10, 5, 12, 1},
    };
    for (const walk_case &c : cases) {
        SCOPED_TRACE(c.what);
        overlay_chain o(1, 1);
        for (int i = 0; i < c.pictures; ++i)
            o.pics.add(1, 1, [i](int, int) { return 0xFF000000u | static_cast<uint32_t>(i + 1); });
        pfx_state &s = o.ch.state();
        s.overlay_pic = c.first;
        s.overlay_pic_len = c.len;
        s.overlay_pic_len_gen = c.gen;
        s.gens[0].out_a = c.out;
        o.ch.run();
        EXPECT_EQ(shown(o), c.entry + 1);
    }
}

TEST(Overlay, TheTouchpadSetsTheStep)
{
    overlay_chain o(1, 1);
    // Six pictures, so the expected entry 4 is not the last of the list and can't come from the
    // limit at the list's end.
    for (int i = 0; i < 6; ++i)
        o.pics.add(1, 1, [i](int, int) { return 0xFF000000u | static_cast<uint32_t>(i + 1); });
    auto saved = pfx_touchpad_param;
    pfx_touchpad_param = [](int, int32_t *value, uint8_t selector, int32_t lo, int32_t hi) {
        if (selector != 'L')
            return 0;
        *value = lo + 127 * (hi - lo) / 127; // the pad at its far end
        return 1;
    };
    pfx_state &s = o.ch.state();
    s.overlay_pic_len = 3;
    s.overlay_pic_len_gen = 'L';
    o.ch.run();
    EXPECT_EQ(shown(o), 4u + 1); // step len + 1 = 4
    // The hook is global and must be put back. The check above is an EXPECT, because a failing
    // ASSERT would return early and leave the replacement installed for later tests.
    pfx_touchpad_param = saved;
}

} // namespace
