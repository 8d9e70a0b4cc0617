// The extra3d source: answer, load (models, walks, hit times, camera, missing models), the
// state lines with their starting values, the time steps and the scenes as a whole.
#include "core/shell_gl.h"
#include "tests/sources/extra3d/extra3d_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace extra3d_test;

class Extra3d : public ::testing::Test {
protected:
    source_env env{320, 240};
    source_data_tree tree;
    source_deck deck{env, extra3d_proc, 1};

    void load()
    {
        put_models(tree);
        deck.load("extra3d");
        deck.reset();
    }
    extra3d_state &st() { return deck.instance_as<extra3d_state>(); }
    int32_t hits(int walker, int32_t face) const { return extra3d_data.hit_times[walker][face]; }
    void stamp_all_hits(int32_t value)
    {
        for (int32_t *h : extra3d_data.hit_times)
            std::fill(h, h + extra3d_data.max_faces, value);
    }
    bool frame_is(uint32_t value)
    {
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x)
                if (deck.pixel(x, y) != value)
                    return false;
        return true;
    }
};

TEST_F(Extra3d, AnswersEveryMessageWithItsDefaultsAndResetsToZeroAndTheClock)
{
    env.set_clock(12345);
    load();
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 0x106u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &extra3d_defaults) << code;
        EXPECT_EQ(answer.state_size, 68) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
        EXPECT_EQ(answer.wants_steps, 0) << code;
    }
    // Messages 3, 5, 7 and 9 change nothing and write no state line.
    deck.read_lines({"type,4", "phase,9"});
    const std::vector<uint8_t> before = deck.instance();
    for (uint32_t code : {3u, 5u, 7u, 9u})
        deck.send(code);
    EXPECT_EQ(deck.instance(), before);
    EXPECT_TRUE(deck.write_state().empty());
    env.set_clock(20000);
    deck.reset();
    EXPECT_EQ(st().type, 0);
    EXPECT_EQ(st().phase, 0);
    EXPECT_EQ(st().start_ms, 20000);
    EXPECT_EQ(st().window_first[1], 0.0f);
}

TEST_F(Extra3d, LoadsTheModelsWalksHitTimesAndCamera)
{
    load();
    const extra3d_world &w = extra3d_data;
    for (int m = 0; m < 7; ++m)
        EXPECT_EQ(w.faces[m], 12 * model_cubes[m]) << m;
    // The titles' 120 faces do not count: the humans' 48 are the most.
    EXPECT_EQ(w.max_faces, 48);
    for (int32_t *h : w.hit_times) {
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(std::all_of(h, h + 48, [](int32_t v) { return v == 0; }));
    }
    // Every face's three walks start at its corners and move along the mesh's edges.
    for (int m = 0; m < 7; ++m) {
        const obj3d &o = w.models[m].objects[0];
        for (int32_t f = 0; f < o.face_count; ++f)
            for (int c = 0; c < 3; ++c) {
                const int32_t *walk = w.walks[m] + (f * 3 + c) * 32;
                ASSERT_EQ(walk[0], o.faces[f].corner[c]->index);
                for (int k = 1; k < 32; ++k) {
                    ASSERT_NE(walk[k], walk[k - 1]);
                    bool shared = false;
                    for (int32_t g = 0; g < o.face_count && !shared; ++g) {
                        std::set<int32_t> corners;
                        for (const obj3d_vertex *v : o.faces[g].corner)
                            corners.insert(v->index);
                        shared = corners.count(walk[k]) && corners.count(walk[k - 1]);
                    }
                    ASSERT_TRUE(shared) << m << " " << f << " " << c << " " << k;
                }
            }
    }
    // The camera stands 70 units back.
    EXPECT_EQ(w.camera[12], 0.0f);
    EXPECT_EQ(w.camera[14], -70.0f);
    EXPECT_EQ(w.camera[0], 1.0f);
    // Each drawing channel has an object of its own.
    EXPECT_NE(extra3d_object(0, extra3d_head), extra3d_object(1, extra3d_head));
    EXPECT_EQ(extra3d_object(4, extra3d_head), nullptr);
}

TEST_F(Extra3d, MissingAndEmptyModelsAreLeftOutAndNeverRead)
{
    put_models(tree);
    std::filesystem::remove("dat/demos/400pins/head.3ds");
    tree.put("demos\\400pins\\titles.3ds", chunk3ds(0x4D4D, {}, {chunk3ds(0x0002, chunk3ds_data().u32(3).b)}).bytes());
    log_capture cap;
    deck.load("extra3d");
    deck.reset();
    EXPECT_TRUE(cap.has("3DS model fileread error demos\\400pins\\head.3ds"));
    EXPECT_TRUE(cap.has("0 error loading 3ds"));
    EXPECT_EQ(extra3d_data.faces[extra3d_head], 0);
    EXPECT_EQ(extra3d_data.faces[extra3d_titles], 0);
    EXPECT_EQ(extra3d_object(1, extra3d_head), nullptr);
    // Every scene renders (the missing models' parts draw nothing), the time steps and the
    // "type" lines count the missing head as 0 faces.
    picture_world world;
    for (int type = 0; type < 8; ++type) {
        deck.read_line("type," + std::to_string(type));
        deck.time_step(100);
        deck.render();
        deck.render();
    }
    deck.read_line("type,4");
    deck.time_step(100);
    EXPECT_FLOAT_EQ(st().window_first[3], 3.5f);
    deck.read_line("type,0");
    deck.fill(0x123456);
    deck.render();
    EXPECT_TRUE(frame_is(0));
}

TEST_F(Extra3d, TypeLinesSetEachScenesStartingValues)
{
    load();
    const extra3d_world &w = extra3d_data;
    // Type 2: the four figures far behind, their windows spread over their faces, their hit
    // times cleared; the other walkers keep theirs.
    stamp_all_hits(9);
    deck.read_line("type,2");
    EXPECT_EQ(st().type, 2);
    EXPECT_EQ((std::array<float, 4>{st().zpos[0], st().zpos[1], st().zpos[2], st().zpos[3]}),
              (std::array<float, 4>{-75, -375, -675, -975}));
    // Faces 12, 24, 36, 48: 0, 24/4, 72/4, 144/4.
    EXPECT_EQ((std::array<float, 4>{st().window_first[0], st().window_first[1], st().window_first[2], st().window_first[3]}),
              (std::array<float, 4>{0, 6, 18, 36}));
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(hits(k, 47), k < 4 ? 0 : 9) << k;
    // Type 4: seven windows at k * 24 / 7 (truncated), all seven cleared; then t = 100 moves
    // each by 3.5.
    stamp_all_hits(9);
    deck.read_line("type,4");
    const float sevenths[7] = {0, 3, 6, 10, 13, 17, 20};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(st().window_first[k], sevenths[k]) << k;
        EXPECT_EQ(hits(k, 0), 0) << k;
    }
    deck.time_step(100);
    for (int k = 0; k < 7; ++k)
        EXPECT_FLOAT_EQ(st().window_first[k], sevenths[k] + 3.5f) << k;
    // Type 3: walker 0 cleared and its window at 0.
    stamp_all_hits(9);
    st().window_first[0] = 7;
    deck.read_line("type,3");
    EXPECT_EQ(st().window_first[0], 0.0f);
    EXPECT_EQ(hits(0, 5), 0);
    EXPECT_EQ(hits(1, 5), 9);
    // Type 5: the swing starts at -100, rising. The same type again restarts; start_ms stays.
    const int32_t start = st().start_ms;
    deck.read_line("type,5");
    EXPECT_EQ(st().swing, -100.0f);
    EXPECT_EQ(st().swing_back, 0);
    EXPECT_EQ(st().start_ms, start);
    EXPECT_EQ(w.max_faces, 48);
}

TEST_F(Extra3d, StateLineValuesAreClampedAndOtherKeysIgnored)
{
    load();
    struct row {
        const char *line;
        int32_t type, phase;
    };
    const row rows[] = {
        {"type,300", 255, 0}, {"type,-3", 0, 0},  {"type,abc", 0, 0},  {"phase,7", 0, 7},
        {"PHASE, 999", 0, 255}, {"speed,3", 0, 0}, {"type", 0, 0},
        {"typeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee,5", 0, 0},
    };
    for (const row &r : rows) {
        deck.reset();
        const std::vector<uint8_t> before = deck.instance();
        deck.read_line(r.line);
        EXPECT_EQ(st().type, r.type) << r.line;
        EXPECT_EQ(st().phase, r.phase) << r.line;
        if (r.type == 0 && r.phase == 0) {
            EXPECT_EQ(deck.instance(), before) << r.line;
        }
    }
}

TEST_F(Extra3d, TimeStepsMoveEachScene)
{
    load();
    // Type 3: a window one short of head2's 36 faces plus 2 passes it and wraps once; one
    // that lands on 36 stays there.
    deck.read_line("type,3");
    st().window_first[0] = 35;
    deck.time_step(1);
    EXPECT_EQ(st().window_first[0], 1.0f);
    st().window_first[0] = 34;
    deck.time_step(1);
    EXPECT_EQ(st().window_first[0], 36.0f);
    // A step larger than the face count leaves the window above it after one subtraction.
    st().window_first[0] = 0;
    deck.time_step(50);
    EXPECT_EQ(st().window_first[0], 64.0f);
    // Type 2: travel t / 10, windows t / 2, wrapping at each figure's face count.
    deck.read_line("type,2");
    deck.time_step(20);
    EXPECT_FLOAT_EQ(st().zpos[0], -73.0f);
    EXPECT_FLOAT_EQ(st().zpos[3], -973.0f);
    EXPECT_FLOAT_EQ(st().window_first[0], 10.0f);
    deck.time_step(20);
    EXPECT_FLOAT_EQ(st().window_first[0], 8.0f); // 20 > 12 faces: 20 - 12
    // Type 5: steps of 20 move the swing by 1, up past 50, then down past -50.
    deck.read_line("type,5");
    std::vector<float> seen;
    for (int i = 0; i < 400; ++i) {
        deck.time_step(20);
        seen.push_back(st().swing);
    }
    EXPECT_FLOAT_EQ(seen[0], -99.0f);
    EXPECT_FLOAT_EQ(seen[1], -98.0f);
    const auto top = std::max_element(seen.begin(), seen.end());
    EXPECT_NEAR(*top, 51.0f, 1e-3);
    EXPECT_NEAR(*(top + 1), 50.0f, 1e-3);
    EXPECT_NEAR(*std::min_element(top, seen.end()), -51.0f, 1e-3);
    // Other types: nothing moves.
    deck.read_line("type,1");
    const std::vector<uint8_t> before = deck.instance();
    deck.time_step(200);
    EXPECT_EQ(deck.instance(), before);
}

TEST_F(Extra3d, ScenesAbove7LeaveTheFrameAndOthersClearOrCompose)
{
    load();
    picture_world world;
    for (const char *line : {"type,8", "type,255"}) {
        deck.read_line(line);
        st().frame_count = 5;
        deck.fill(0x00ABCDEF);
        deck.render();
        EXPECT_TRUE(frame_is(0x00ABCDEF)) << line;
        EXPECT_EQ(st().frame_count, 5) << line;
    }
    // Scene 3 selects shader slot 3 and counts its frames.
    deck.read_line("type,3");
    st().frame_count = 0;
    gl_shader_select(0);
    deck.render();
    deck.render();
    EXPECT_EQ(gl_shader_selected(), 3);
    EXPECT_EQ(st().frame_count, 2);
    // Scene 0 draws the revealed head: streaks and fills on a cleared frame.
    env.set_clock(st().start_ms + 4000);
    deck.read_line("type,0");
    deck.fill(0x00ABCDEF);
    deck.render();
    int lit = 0, old = 0;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            lit += (deck.pixel(x, y) & 0xFFFFFF) != 0;
            old += deck.pixel(x, y) == 0x00ABCDEF;
        }
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(old, 0);
}

TEST_F(Extra3d, Scene1DisplacesDeck0FromItsSecondFrameAndScene4FromItsFirst)
{
    // A tiny head, so that its copies cover a few pixels near their centres.
    put_models(tree);
    tree.put(model_names[extra3d_head], cubes3ds(2, 0.01f));
    deck.load("extra3d");
    deck.reset();
    picture_world world;
    // Deck 0's previous frame: a colour that the fold blend of an empty layer B halves.
    const uint32_t previous = 0x00204060;
    std::fill(world.deck_frame(0), world.deck_frame(0) + 320 * 240, previous);
    // Where no copy reaches, layers A and B stay empty, so the pixel shows the composition
    // alone: out = out * 127 / 128 (floor) per byte, after the displacement (by 0) of deck
    // 0's frame from the second frame on.
    deck.read_line("type,1");
    for (int r = 0; r < 2; ++r) {
        deck.fill(0x00808080);
        world.clear_uses();
        deck.render();
        EXPECT_EQ(world.uses(1, 0), 1) << r;
        const uint32_t expect = r == 0 ? 0x007F7F7F : 0x001F3F5F;
        EXPECT_EQ(deck.pixel(300, 5), expect) << r; // a corner no head reaches
    }
    EXPECT_EQ(st().frame_count, 2);
    deck.read_line("type,4");
    st().frame_count = 0;
    deck.fill(0x00808080);
    deck.render();
    EXPECT_EQ(deck.pixel(300, 5), 0x001F3F5Fu);
    EXPECT_EQ(st().frame_count, 0);
}

// line_aa_strip under another name: with it in source_draw, scene 5 draws its curves into the
// frame itself.
void strip_into_the_frame(uint32_t *dst, std::span<const line_point> points, const uint8_t *rgb, uint8_t alpha)
{
    line_aa_strip(dst, points, rgb, alpha);
}

TEST_F(Extra3d, Scene5CurvesDrawnOverItsGreyPlaneLeaveTheFrameTheyLeaveDrawnIntoIt)
{
    // Early, the curves lie over the fills; late, fanned far out, they cross the frame and
    // leave it. The same frame must come either way, byte for byte.
    load();
    deck.read_line("type,5");
    const auto saved = source_draw.line_aa_strip;
    for (int32_t age : {40, 2000, 9000}) {
        env.set_clock(st().start_ms + age);
        source_draw.line_aa_strip = line_aa_strip;
        deck.render();
        const std::vector<uint32_t> grey(deck.frame(), deck.frame() + 320 * 240);
        source_draw.line_aa_strip = strip_into_the_frame;
        deck.render();
        const std::vector<uint32_t> framed(deck.frame(), deck.frame() + 320 * 240);
        EXPECT_EQ(grey, framed) << age;
        std::set<uint32_t> values(grey.begin(), grey.end());
        EXPECT_GT(values.size(), 20u) << age; // fills and curves, not an empty frame
    }
    source_draw.line_aa_strip = saved;
}

TEST_F(Extra3d, EachRenderChannelPlacesItsOwnCopy)
{
    load();
    source_deck other(env, extra3d_proc, 2);
    other.reset();
    deck.read_line("type,0");
    other.read_line("type,5");
    deck.render();
    const obj3d *mine = extra3d_object(1, extra3d_head);
    auto depths = [](const obj3d *o) {
        std::vector<float> z;
        for (int32_t i = 0; i < o->record_count; ++i)
            z.push_back(o->vertices[i].cam_z);
        return z;
    };
    const std::vector<float> matrix(mine->matrix, mine->matrix + 16);
    const std::vector<float> placed = depths(mine);
    other.render();
    EXPECT_EQ(std::vector<float>(mine->matrix, mine->matrix + 16), matrix);
    EXPECT_EQ(depths(mine), placed);
    EXPECT_NE(depths(extra3d_object(2, extra3d_head)), placed);
}

TEST_F(Extra3d, ThePanelIsTheHelpBoxAlone)
{
    load();
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_STREQ(panels[0]->name, "EXTRA3D");
    ASSERT_NE(panels[0]->first_item, nullptr);
    EXPECT_EQ(panels[0]->first_item->type, item_custom);
    EXPECT_EQ(panels[0]->first_item->next, nullptr);
    EXPECT_EQ(deck.build_panels()[0], panels[0]);
}

} // namespace
