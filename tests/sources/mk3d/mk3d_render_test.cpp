// The mk-3d renderer: frame preparation and the output level, placement, which copy is
// drawn, textures and deck frames, show effects, the passes and the merge.
#include "gfx/alpha.h"
#include "gfx/tables.h"
#include "tests/sources/mk3d/mk3d_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/line_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 160, H = 120;

// A triangle facing the camera: (-1, -1), (1, -1), (0, 1) in the plane z = 0.
std::vector<uint8_t> plate_bytes()
{
    return model3d_bytes({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {{0, 1, 2}});
}

// Four such triangles 20 units apart in depth, the first nearest.
std::vector<uint8_t> stack_bytes()
{
    std::vector<std::array<float, 3>> p;
    std::vector<std::array<uint16_t, 3>> f;
    for (int k = 0; k < 4; ++k) {
        const auto z = static_cast<float>(20 * k);
        p.push_back({-1, -1, z});
        p.push_back({1, -1, z});
        p.push_back({0, 1, z});
        f.push_back({static_cast<uint16_t>(3 * k), static_cast<uint16_t>(3 * k + 1), static_cast<uint16_t>(3 * k + 2)});
    }
    return model3d_bytes(p, f);
}

class Mk3dRender : public ::testing::Test {
protected:
    mk3d_world world;
    source_deck deck{world.env, mk3d_proc, 1};

    Mk3dRender()
    {
        world.env.resize(W, H);
        world.pictures.resize();
        coltab_fill_default();
    }

    mk3d_state &st() { return deck.instance_as<mk3d_state>(); }

    // slot 0 plate, slot 1 stack, slot 2 no object (another ending).
    void start(bool textures = false)
    {
        if (textures)
            world.pictures.add("grid.tga", "browser", 8, 8, 0xFF4080C0u);
        world.tree.put("3dview\\plate.3d", plate_bytes());
        world.tree.put("3dview\\stack.3d", stack_bytes());
        world.tree.put("3dview\\list.txt", "plate.3d\nstack.3d\nnotes.txt\n");
        ASSERT_TRUE(deck.load("mk-3d"));
        deck.send(module_msg_all_loaded);
        deck.reset();
        deck.read_line("pos_z,2000"); // 200 units in front of the camera
    }
    uint32_t count_not(uint32_t value) { return count_not(deck, value); }
    static uint32_t count_not(source_deck &d, uint32_t value)
    {
        uint32_t n = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                n += d.pixel(x, y) != value;
        return n;
    }
};

TEST_F(Mk3dRender, TheLinesWithoutARangeOfTheirOwnAreHeldAndDrawSafely)
{
    start(true);
    // The render effects and their levels have no bound from a panel; the arithmetic of the
    // fold and the wobble takes any value.
    const line_range ranges[] = {
        {"render_effect", INT32_MIN, INT32_MAX},       {"render2_effect", INT32_MIN, INT32_MAX},
        {"render_effect_level", INT32_MIN, INT32_MAX}, {"render2_effect_level", INT32_MIN, INT32_MAX},
    };
    deck.read_lines({"model_on,1", "model_tmap,1", "model_line,1", "model2,1", "model2_on,1", "model2_line,2",
                     "model_txt,0", "model2_txt,0", "pos_z2,2000"});
    expect_lines_clamped(world.env, deck, ranges);
    for (const char *effect : {"3", "4"}) {
        deck.read_lines({std::string("render_effect,") + effect, std::string("render2_effect,") + effect});
        for (const char *level : {"-2147483648", "2147483647", "0", "99999999999"}) {
            deck.read_lines({std::string("render_effect_level,") + level, std::string("render2_effect_level,") + level});
            deck.render();
        }
    }
    // Texture numbers below 0 name the four decks' frames: lower ones are held to -4.
    deck.read_lines({"model_txt,-2147483648", "model2_txt,-5"});
    EXPECT_EQ(st().look1.txt, -4);
    EXPECT_EQ(st().look2.txt, -4);
    deck.render();
}

TEST_F(Mk3dRender, FramePreparationAndTheOutputLevel)
{
    start();
    deck.read_line("master_on,0");
    uint32_t *work = world.env.work_frame(1);
    struct {
        const char *what;
        uint8_t keep, clear;
        int32_t levels;
        uint32_t frame_before, work_before, frame_after, work_after;
    } cases[] = {
        {"nothing", 0, 0, 255, 0xFF808080u, 0x11111111u, 0xFF808080u, 0x11111111u},
        {"levels 200 darken and drop alpha", 0, 0, 200, 0xFF808080u, 0x11111111u, 0x00646464u, 0x11111111u},
        {"levels 0", 0, 0, 0, 0xFF808080u, 0x11111111u, 0x00000000u, 0x11111111u},
        {"cleared", 0, 1, 255, 0xFF808080u, 0x11111111u, 0u, 0x11111111u},
        {"kept and faded: a trail", 1, 0, 200, 0xFF808080u, 0x00C8C8C8u, 0x009C9C9Cu, 0x009C9C9Cu},
        {"kept and cleared: stored, no trail", 1, 1, 255, 0xFF808080u, 0x00C8C8C8u, 0u, 0u},
    };
    for (const auto &c : cases) {
        st().keep_bg = c.keep;
        st().clear_bg = c.clear;
        st().levels = c.levels;
        deck.fill(c.frame_before);
        std::fill(work, work + W * H, c.work_before);
        deck.render();
        EXPECT_EQ(deck.pixel(7, 9), c.frame_after) << c.what;
        EXPECT_EQ(work[9 * W + 7], c.work_after) << c.what;
        EXPECT_EQ(count_not(c.frame_after), 0u) << c.what;
    }
}

TEST_F(Mk3dRender, PlacementFollowsTheClockScaleAndMaster)
{
    start();
    mk3d_state s = st();
    auto at = [&](int32_t now, int object = 0) { return mk3d_position(s, object, now, 1); };
    mk3d_placement p = at(0);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 200, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(p.matrix[i], identity[i]) << i;
    EXPECT_EQ(p.near_clip, 0);
    EXPECT_EQ(p.far_clip, 1000);

    // pos_x in tenths, pos_xa in units on a wave of period pos_xs: at a quarter period, +amp.
    s.place1.pos_x = 123;
    s.place1.pos_xa = 10;
    s.place1.pos_xs = 1000;
    EXPECT_NEAR(at(250).matrix[12], 22.3f, 1e-4f);
    EXPECT_NEAR(at(750).matrix[12], 2.3f, 1e-4f);
    // scale 4096 doubles the translation and leaves the vertices' rows.
    s.place1.scale = 4096;
    EXPECT_NEAR(at(250).matrix[12], 44.6f, 1e-4f);
    EXPECT_NEAR(at(250).matrix[14], 400.0f, 1e-3f);
    EXPECT_FLOAT_EQ(at(250).matrix[0], 1.0f);
    s.place1.scale = 2048;
    s.place1.pos_xa = 0;

    // rot_xadd 4000: a quarter turn about x after 1000 ms; -4000 the other way.
    s.place1.rot_xadd = 4000;
    p = at(1000);
    EXPECT_NEAR(p.matrix[5], 0.0f, 1e-6f);
    EXPECT_NEAR(p.matrix[6], 1.0f, 1e-6f);
    EXPECT_NEAR(p.matrix[9], -1.0f, 1e-6f);
    s.place1.rot_xadd = -4000;
    EXPECT_NEAR(at(1000).matrix[6], -1.0f, 1e-6f);
    s.place1.rot_xadd = 0;
    // rot_y counts 1024ths of a turn: 256 is a quarter turn about y.
    s.place1.rot_y = 256;
    EXPECT_NEAR(at(0).matrix[2], -1.0f, 1e-6f);
    s.place1.rot_y = 0;

    // The drift: one unit per pos_x_add ms since it was set.
    s.pos_x_add = 100;
    s.pos_x_add_time = 1000;
    EXPECT_NEAR(at(3000).matrix[12], 12.3f + 20.0f, 1e-4f);
    EXPECT_NEAR(at(3000, 1).matrix[12], 0.0f, 1e-6f); // object 2 has no drift
    s.pos_x_add = 0;

    // The master terms act only while the object's master switch is on.
    s.master_pos_x = 7;
    s.master_hor_s = 200;
    s.place1.hor_s = 50;
    EXPECT_NEAR(at(0).matrix[12], 19.3f, 1e-4f);
    EXPECT_EQ(at(0).near_clip, 200);
    s.master_obj1_on = 0;
    EXPECT_NEAR(at(0).matrix[12], 12.3f, 1e-4f);
    EXPECT_EQ(at(0).near_clip, 50);
}

TEST_F(Mk3dRender, TheMasterMorphRunsFromTheStoredPlaceIn64Bits)
{
    start();
    deck.read_lines({"pos_x,-100000", "master_morph_store", "pos_x,100000", "master_morph_time,100000"});
    world.env.set_clock(1000);
    deck.read_line("master_morph");
    mk3d_state s = st();
    // 200000 x 99999 does not fit 32 bits: -100000 + 200000 x 99999 / 100000 = 99998.
    EXPECT_NEAR(mk3d_position(s, 0, 1000 + 99999, 1).matrix[12], 9999.8f, 1e-2f);
    EXPECT_NEAR(mk3d_position(s, 0, 1000 + 50000, 1).matrix[12], 0.0f, 1e-3f);
    EXPECT_NEAR(mk3d_position(s, 0, 1000 + 100000, 1).matrix[12], 10000.0f, 1e-3f); // over: the current value
    EXPECT_NEAR(mk3d_position(s, 0, 999, 1).matrix[12], 10000.0f, 1e-3f);          // before its start: the same
    s.master_morph_time = 0;
    EXPECT_NEAR(mk3d_position(s, 0, 1000, 1).matrix[12], 10000.0f, 1e-3f);
}

TEST_F(Mk3dRender, AFlatPassFillsTheProjectedTriangleInTheShadedColour)
{
    start();
    draw_recorder rec;
    deck.read_lines({"model_flat,1", "model_on,0"});
    deck.render();
    const auto fills = rec.of(draw_call::tri_fill);
    ASSERT_EQ(fills.size(), 1u);
    // x = trunc(+-1 x 4096 / 200 + 80), y = trunc(60 -+ 20.48).
    const int32_t corners[3][2] = {{59, 80}, {100, 80}, {80, 39}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(fills[0].corners[k][0], corners[k][0]) << k;
        EXPECT_EQ(fills[0].corners[k][1], corners[k][1]) << k;
    }
    EXPECT_EQ(fills[0].channel, 1);
    // Normal x 0: shade 255; level 255 gives factor 254, 255 x 254 >> 8 = 253.
    EXPECT_EQ(fills[0].rgb[0], 253);
    EXPECT_EQ(deck.pixel(80, 70), 0x00FDFDFDu);
    rec.clear();
    deck.read_lines({"model_flat_level,0", "col4_g,100"});
    deck.render();
    EXPECT_EQ(rec.of(draw_call::tri_fill)[0].rgb[0], 254); // level 0: the colour x 255 / 256
    EXPECT_EQ(rec.of(draw_call::tri_fill)[0].rgb[1], 99);
}

TEST_F(Mk3dRender, ASlotWithoutAnObjectIsNeverDrawn)
{
    start();
    draw_recorder rec;
    deck.read_lines({"model_flat,1", "model,2", "merge_on,1", "model2_flat,1", "model2,2"});
    deck.render();
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(count_not(0), 0u);

    // An empty list and the default model 0: nothing either.
    world.tree.put("3dview\\list.txt", "");
    deck.load("mk-3d");
    deck.render();
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(Mk3dRender, TheShowEffectBuildsTheObjectFromTheBack)
{
    start();
    draw_recorder rec;
    deck.read_lines({"model,1", "model_flat,1", "model_on,0"});
    world.env.set_clock(10000);
    deck.key_down('P');
    struct {
        int32_t now;
        size_t faces;
        int show_after;
    } steps[] = {{10000, 0, 1}, {10250, 1, 1}, {10500, 2, 1}, {10999, 3, 1}, {11000, 4, 0}, {12000, 4, 0}};
    for (const auto &s : steps) {
        rec.clear();
        world.env.set_clock(s.now);
        deck.render();
        const auto fills = rec.of(draw_call::tri_fill);
        EXPECT_EQ(fills.size(), s.faces) << s.now;
        EXPECT_EQ(st().show_effect_obj1, s.show_after) << s.now;
        // Far to near: the triangle at 260 units spans x 64..95 (4096 / 260 = 15.75).
        if (!fills.empty()) {
            EXPECT_EQ(fills[0].corners[1][0], 95) << s.now;
        }
    }
    // Flag 2 draws no faces until the time has passed; the written state holds 0 after it.
    deck.read_line("show_effect_obj1,2");
    rec.clear();
    deck.render();
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
    world.env.set_clock(13000);
    deck.render();
    EXPECT_EQ(rec.of(draw_call::tri_fill).size(), 4u);
    // Time 0 ends at once.
    deck.read_lines({"show_effect_obj1_time,0", "show_effect_obj1,1"});
    rec.clear();
    deck.render();
    EXPECT_EQ(rec.of(draw_call::tri_fill).size(), 4u);
}

TEST_F(Mk3dRender, TexturesFromTheListOrDeckFramesAndTheirUsageMarks)
{
    start(true);
    source_deck row2(world.env, mk3d_proc, 2);
    row2.reset();
    row2.read_lines({"pos_z,2000", "model_tmap,1", "model_txt,-1", "model_on,0"});
    row2.render();
    EXPECT_EQ(world.pictures.uses(2, 0), 1);
    EXPECT_EQ(row2.pixel(80, 70), picture_world::deck_fill(0)); // the texels of deck 0's frame
    EXPECT_EQ(row2.pixel(5, 5), 0u);

    // Object 2 takes a deck frame without marking it.
    world.pictures.clear_uses();
    row2.read_lines({"model_tmap,0", "model2_tmap,1", "model2_txt,-2", "pos_z2,2000"});
    row2.render();
    EXPECT_EQ(row2.pixel(80, 70), picture_world::deck_fill(1));
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(world.pictures.uses(2, d), 0) << d;

    // The row's own frame: what was prepared before the object draws, through the work frame.
    row2.read_lines({"model2_tmap,0", "model_tmap,1", "model_txt,-3", "clear_bg,0"});
    row2.fill(0xFF00FF00u);
    row2.render();
    EXPECT_EQ(row2.pixel(80, 70), 0xFF00FF00u);
    EXPECT_EQ(world.env.work_frame(2)[70 * W + 80], 0xFF00FF00u);

    // A list texture; a choice below -4, which lines hold to -4, draws no texture.
    row2.read_lines({"model_txt,0", "clear_bg,1"});
    row2.render();
    EXPECT_EQ(row2.pixel(80, 70), 0xFF4080C0u);
    row2.instance_as<mk3d_state>().look1.txt = -5;
    row2.render();
    EXPECT_EQ(count_not(row2, 0), 0u);
    EXPECT_EQ(row2.pixel(80, 70), 0u);
}

TEST_F(Mk3dRender, WithoutTexturesTheTexturePassIsLeftOutAndTheFlatPassIsPlain)
{
    start(false);
    draw_recorder rec;
    deck.read_lines({"model_tmap,1", "model_txt,-1", "model_flat,1", "model_on,0"});
    deck.render();
    EXPECT_EQ(rec.of(draw_call::tri_fill).size(), 1u); // flat, not tinted
    EXPECT_EQ(world.pictures.uses(1, 0), 0);
}

TEST_F(Mk3dRender, WithTexturesTheFlatPassTints)
{
    start(true);
    draw_recorder rec;
    deck.read_lines({"model_tmap,1", "model_flat,1", "model_on,0"});
    deck.fill(0);
    deck.render();
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
    // The texture first, then its texels through coltab row 253 >> 1 = 126 (x 126 / 127,
    // rounded down): B 192 -> 190, G 128 -> 126, R 64 -> 63; alpha 0.
    EXPECT_EQ(deck.pixel(80, 70), 0x003F7EBEu);
}

TEST_F(Mk3dRender, OutlinesSolidDottedAndAStepOfZeroDrawsSolid)
{
    start();
    auto lit_with = [&](const char *line) {
        deck.read_line(line);
        deck.render();
        return count_not(0);
    };
    const uint32_t solid = lit_with("model_line,1");
    EXPECT_GT(solid, 100u);
    EXPECT_EQ(lit_with("model_line,0"), solid);
    EXPECT_EQ(lit_with("model_line,-7"), solid);
    const uint32_t dotted = lit_with("model_line,2");
    EXPECT_LT(dotted, solid * 3 / 4);
    EXPECT_GT(dotted, solid / 4);
}

TEST_F(Mk3dRender, MergeLinesJoinTheVerticesTheObjectsShare)
{
    start();
    draw_recorder rec;
    deck.read_lines({"model_on,0", "merge_on,1", "model,1", "model2,1", "pos_z2,2000"});
    deck.render();
    auto dotted = rec.of(draw_call::line_aa_dotted);
    ASSERT_EQ(dotted.size(), 12u); // the same model at the same place: each point joined to itself
    for (const draw_call &c : dotted) {
        EXPECT_EQ(c.x0, c.x1);
        EXPECT_EQ(c.y0, c.y1);
        EXPECT_EQ(c.step, 1);
        EXPECT_EQ(c.alpha, 255);
    }
    struct {
        const char *lines[2];
        draw_call::kind_t kind;
        size_t count;
        int32_t step;
    } cases[] = {
        {{"merge_line,-1", "merge_skip,0"}, draw_call::line_aa, 12, 0},
        {{"merge_line,3", "merge_skip,0"}, draw_call::line_aa_dotted, 12, 3},
        {{"merge_line,0", "merge_skip,0"}, draw_call::line_aa_dotted, 12, 1},
        {{"merge_line,-9", "merge_skip,0"}, draw_call::line_aa_dotted, 12, 1},
        {{"merge_line,1", "merge_skip,2"}, draw_call::line_aa_dotted, 4, 1}, // object 1 at 0, 3, 6, 9
        {{"merge_dir,1", "merge_skip,1"}, draw_call::line_aa_dotted, 6, 1},  // object 2 at 0, 2, 4, ...
    };
    for (const auto &c : cases) {
        deck.read_lines({c.lines[0], c.lines[1]});
        rec.clear();
        deck.render();
        const auto calls = rec.of(c.kind);
        EXPECT_EQ(calls.size(), c.count) << c.lines[0] << " " << c.lines[1];
        if (c.kind == draw_call::line_aa_dotted && !calls.empty()) {
            EXPECT_EQ(calls[0].step, c.step) << c.lines[0];
        }
    }
    // Object 2 is placed elsewhere: the lines run between the twins.
    deck.read_lines({"merge_dir,0", "merge_skip,0", "pos_x2,10"});
    rec.clear();
    deck.render();
    dotted = rec.of(draw_call::line_aa_dotted);
    ASSERT_EQ(dotted.size(), 12u);
    EXPECT_EQ(dotted[0].x0, 59); // trunc(80 - 20.48)
    EXPECT_EQ(dotted[0].x1, 80); // one unit to the right
    EXPECT_EQ(dotted[0].rgb[0], 255);
}

TEST_F(Mk3dRender, DotsPassQueuesTheCornersAndDrawsTheirSprites)
{
    gfxlib_init(false);
    start();
    deck.read_lines({"model_on,0", "model_dots,1", "model_dots_alfa,255"});
    deck.render();
    EXPECT_EQ(mk3d_pass_settings[1].dot_queue_count, 0);
    // A dot sprite of size 8 (32 pixels) sits on each corner: the corner itself is lit.
    EXPECT_NE(deck.pixel(59, 80), 0u);
    EXPECT_NE(deck.pixel(100, 80), 0u);
    EXPECT_NE(deck.pixel(80, 39), 0u);
    EXPECT_EQ(deck.pixel(80, 10), 0u);
}

// The dots pass and the merge dots check the blend table once and draw their sprites as
// img_draw_alpha draws them one by one, whether the table is the built-in one (worked out in
// vector lanes) or another (looked up).
TEST_F(Mk3dRender, DotSpritesBlendAsDrawnOneByOneWithEitherTable)
{
    gfxlib_init(false);
    start();
    const picture &sprite = dot_sprites[8]; // colour 0, size 8: every layer's default
    const int32_t corners[3][2] = {{59, 80}, {100, 80}, {80, 39}};
    struct {
        const char *lines[3];
        int per_corner;
    } cases[] = {
        {{"model_dots,1", "merge_dots,0", "model_dots_alfa,200"}, 1},
        {{"model_dots,0", "merge_dots,1", "pos_z2,2000"}, 2}, // at p, then at its twin q
    };
    for (bool built_in : {true, false}) {
        coltab_fill_default();
        if (!built_in)
            for (auto &row : coltab)
                for (int v = 1; v < 256; v += 2)
                    row[v] ^= 1;
        for (const auto &c : cases) {
            deck.read_lines({"model_on,0", "merge_dots_alfa,200", c.lines[0], c.lines[1], c.lines[2]});
            deck.render();
            std::vector<uint32_t> expect(static_cast<size_t>(W) * (H + 1), 0);
            for (const auto &at : corners)
                for (int k = 0; k < c.per_corner; ++k)
                    img_draw_alpha(expect.data(), at[0] - sprite.width / 2, at[1] - sprite.height / 2, -1, -1, &sprite,
                                   0, 0, 1, 0, 200);
            int32_t differ = 0;
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    differ += deck.pixel(x, y) != expect[static_cast<size_t>(y) * W + x];
            EXPECT_EQ(differ, 0) << "built-in " << built_in << ", " << c.lines[0] << ", " << c.lines[1];
        }
    }
    coltab_fill_default();
}

TEST(Mk3dDots, SizesWrapOrStopAndColoursWrap)
{
    struct {
        int32_t s;
        uint8_t wrap;
        int32_t want;
    } sizes[] = {{41, 1, 1}, {-1, 1, 39}, {41, 0, 39}, {-1, 0, 0}, {17, 0, 17}, {80, 1, 0}};
    for (const auto &c : sizes)
        EXPECT_EQ(mk3d_dot_size(c.s, c.wrap), c.want) << c.s << " " << int(c.wrap);
    EXPECT_EQ(mk3d_dot_colour(5, 0, 0, 1000), 5);
    EXPECT_EQ(mk3d_dot_colour(30, 10, 250, 1000), 18); // 30 + 10 + 10 = 50 -> 18
    EXPECT_EQ(mk3d_dot_colour(-3, 0, 0, 0), 29);
}

TEST(Mk3dDots, SharedCornersQueueOnceAndTheQueueStopsAt16384)
{
    obj3d_vertex v[5]{};
    const int32_t xy[5][2] = {{10, 10}, {20, 10}, {15, 20}, {25, 20}, {30, 30}};
    for (int i = 0; i < 5; ++i) {
        v[i].screen_x = xy[i][0];
        v[i].screen_y = xy[i][1];
        v[i].cam_z = 100;
    }
    obj3d_face a{}, b{};
    a.corner[0] = &v[0], a.corner[1] = &v[1], a.corner[2] = &v[2];
    b.corner[0] = &v[1], b.corner[1] = &v[3], b.corner[2] = &v[2];
    b.index = a.index = 0;
    mk3d_pass &ps = mk3d_pass_settings[3];
    ps = {};
    ps.dots = {4, 8, 0, 5000, 0, 0, 0, 5000, 0, 0};
    ps.pass_alpha = 77;
    mk3d_face_dots(nullptr, 3, &a);
    mk3d_face_dots(nullptr, 3, &b);
    ASSERT_EQ(ps.dot_queue_count, 4); // corners 1 and 2 shared
    EXPECT_EQ(mk3d_dot_queues[3][3].x, 25);
    EXPECT_EQ(mk3d_dot_queues[3][3].colour, 4);
    EXPECT_EQ(mk3d_dot_queues[3][3].size, 8);
    EXPECT_EQ(mk3d_dot_queues[3][3].alpha, 77);
    EXPECT_EQ(mk3d_dot_queues[3][3].kind, 2);
    // Another size: the shared corners count again.
    ps.dots.size = 9;
    mk3d_face_dots(nullptr, 3, &b);
    EXPECT_EQ(ps.dot_queue_count, 7);
    // Far corners get smaller dots with zsub: 8 - 2048 / 1024 x 100 would be -192: held at 0.
    ps.dots.size = 8;
    ps.dots.zsub = 2048;
    ps.dot_queue_count = 0;
    mk3d_face_dots(nullptr, 3, &a);
    EXPECT_EQ(mk3d_dot_queues[3][0].size, 0);
    // Full: nothing more.
    ps.dots.zsub = 0;
    ps.dot_queue_count = mk3d_dot_queue_max - 1;
    obj3d_face c{};
    c.corner[0] = &v[4], c.corner[1] = &v[3], c.corner[2] = &v[0];
    mk3d_face_dots(nullptr, 3, &c);
    EXPECT_EQ(ps.dot_queue_count, mk3d_dot_queue_max);
    ps = {};
}

TEST(Mk3dFaces, ShadedColourByTheNormalAndTheLevel)
{
    const uint8_t rgb[3] = {255, 200, 100};
    struct {
        float nx;
        int32_t level;
        uint8_t want[3];
    } cases[] = {
        {0.0f, 0, {254, 199, 99}},   // factor 255
        {0.9f, 0, {254, 199, 99}},   // level 0 ignores the normal
        {0.0f, 255, {253, 198, 99}}, // shade 255: factor 254
        {1.0f, 255, {0, 0, 0}},      // shade 0: factor 0
        {-0.5f, 255, {126, 99, 49}}, // v 127, shade 128: factor 127
        {0.5f, 128, {190, 149, 74}}, // factor 127 + (128 x 128 >> 8) = 191
    };
    for (const auto &c : cases) {
        uint8_t out[3];
        mk3d_shaded_colour(rgb, c.nx, c.level, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(out[k], c.want[k]) << c.nx << " " << c.level << " " << k;
    }
}

TEST(Mk3dFaces, TheFoldMovesCornersNearItsPointAndALevelOfZeroFoldsAsOne)
{
    obj3d_vertex v[3]{};
    obj3d_face f{};
    auto reset = [&] {
        const int32_t xy[3][2] = {{990, 505}, {10, 10}, {950, 440}};
        for (int k = 0; k < 3; ++k) {
            v[k].screen_x = xy[k][0];
            v[k].screen_y = xy[k][1];
            f.corner[k] = &v[k];
        }
    };
    reset();
    mk3d_fold_face(f, 2);
    // Corner 0 lies 11 from (1000, 500): x = 1000 - (-10) / 2, y = trunc(500 - 5 / 2).
    EXPECT_EQ(v[0].screen_x, 1005);
    EXPECT_EQ(v[0].screen_y, 497);
    EXPECT_EQ(v[1].screen_x, 10); // far and left: unchanged
    EXPECT_EQ(v[1].screen_y, 10);
    EXPECT_EQ(v[2].screen_x, 1025); // right of 936: 1000 - (-50) / 2
    EXPECT_EQ(v[2].screen_y, 530);  // below 436: 500 - (-60) / 2
    reset();
    mk3d_fold_face(f, 0);
    EXPECT_EQ(v[0].screen_x, 1010);
    EXPECT_EQ(v[0].screen_y, 495);
    EXPECT_EQ(v[2].screen_x, 1050);
    EXPECT_EQ(v[2].screen_y, 560);
    // Corner 1 near the point: x = (2000 - sx) - sy / K, then y with the new x.
    v[1].screen_x = 1000;
    v[1].screen_y = 480;
    mk3d_fold_face(f, 4);
    EXPECT_EQ(v[1].screen_x, 880);  // 1000 - 120
    EXPECT_EQ(v[1].screen_y, 300);  // 480 > 468: 520 - 880 / 4
}

TEST(Mk3dFaces, TheWobbleAtLevelZeroOnlyLiftsTheFace)
{
    obj3d_vertex v[3]{};
    const int32_t xy[3][2] = {{100, 50}, {200, 50}, {150, 150}};
    obj3d_face f{};
    for (int k = 0; k < 3; ++k) {
        v[k].screen_x = xy[k][0];
        v[k].screen_y = xy[k][1];
        f.corner[k] = &v[k];
    }
    obj3d_face out{};
    obj3d_vertex corners[3];
    mk3d_wobble_face(f, 0, out, corners);
    // Up by 100 / 512 before truncation; no sideways shift, no turn; the face itself unchanged.
    const int32_t want[3][2] = {{100, 49}, {200, 49}, {150, 149}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out.corner[k], &corners[k]);
        EXPECT_EQ(corners[k].screen_x, want[k][0]) << k;
        EXPECT_EQ(corners[k].screen_y, want[k][1]) << k;
        EXPECT_EQ(v[k].screen_y, xy[k][1]);
    }
    // Level 100 on face 0: L = 10, D = sin(25) x 10 = -1.32; up by 10 / 8 + 100 / 512.
    mk3d_wobble_face(f, 100, out, corners);
    EXPECT_EQ(corners[0].screen_x, 98);
    EXPECT_EQ(corners[0].screen_y, 48);
}

} // namespace
