// Where each extra3d scene stands its models and what its face callbacks read, worked out by
// hand from the scenes' formulas: the copies a scene makes for a state and a clock, and what
// a render of that scene leaves in the object, the channel's clips and the callback context.
#include "r3d/geometry.h"
#include "r3d/pipeline.h"
#include "tests/sources/extra3d/extra3d_fixture.h"
#include "tests/support/picture_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace extra3d_test;

// A matrix call after the identity (and after matrix_scale_w(w) and the translation).
struct turn {
    char axis; // 'x', 'y' or 'z'
    float angle;
};

struct expected_copy {
    int32_t model;
    int32_t offset;
    float w, x, y, z;         // matrix_scale_w(w), then matrix_translate(x, y, z)
    std::vector<turn> turns;  // then these, in call order
    int32_t near_clip, far_clip;
    int32_t walker;
    bool clears_hits;
    float spread;
    int32_t first, span, life, shrink;
    float xcentre, reveal;
};

struct scene_case {
    const char *what;
    int32_t type, phase, start_ms, clock;
    std::array<float, 4> zpos;
    std::array<float, 7> window;
    float swing;
    std::vector<expected_copy> copies;
};

// The callback context that each scene writes; the others keep their values.
const char *const context_set[8] = {
    "reveal",
    "",
    "obj walks hits first span life shrink spread",
    "obj walks hits first span life shrink spread",
    "obj walks hits first span life shrink spread",
    "obj walks spread xcentre",
    "obj walks spread",
    "obj walks first span spread xcentre",
};

constexpr int head = extra3d_head, head2 = extra3d_head2, titles = extra3d_titles;
constexpr int human0 = extra3d_human0;

// Scenes 1 and 4 at clock 10000: copy D at (9D, 4.5|D| - 2, 30|D| - 30), turned about y by
// 0.78539816325 D + 0.1963495408125 * 10000 / (100 |D| + 200).
struct head_place {
    int32_t d;
    float x, y, z, angle;
};
const head_place head_row[7] = {
    {-3, -27, 11.5f, 60, 1.5707963265f},       // -2.35619448975 + 1963.495408125 / 500
    {-2, -18, 7, 30, 3.3379421938125f},        // -1.5707963265 + 1963.495408125 / 400
    {-1, -9, 2.5f, 0, 5.7595865305f},          // -0.78539816325 + 1963.495408125 / 300
    {3, 27, 11.5f, 60, 6.283185306f},          // 2.35619448975 + 3.92699081625
    {2, 18, 7, 30, 6.4795348468125f},          // 1.5707963265 + 4.9087385203125
    {1, 9, 2.5f, 0, 7.330382857f},             // 0.78539816325 + 6.54498469375
    {0, 0, -2, -30, 9.817477040625f},          // 1963.495408125 / 200
};

std::vector<expected_copy> heads(bool walkers)
{
    // Scene 4: walker i (the place in the drawing order), its window start truncated from
    // 0.5, 3.9, 6.99, 10, 13.2, 17.7, 20.1, spread 0.25 |D| + 0.25.
    const int32_t firsts[7] = {0, 3, 6, 10, 13, 17, 20};
    std::vector<expected_copy> out;
    for (int i = 0; i < 7; ++i) {
        const head_place &p = head_row[i];
        expected_copy c{head, p.d, 1, p.x, p.y, p.z, {{'y', p.angle}}, 0, 1000, -1, false, 0, 0, 0, 0, 0, 0, 0};
        if (walkers) {
            c.walker = i;
            c.first = firsts[i];
            c.span = 5;
            c.life = 200;
            c.shrink = 1;
            c.spread = 0.25f * static_cast<float>(std::abs(p.d)) + 0.25f;
        }
        out.push_back(c);
    }
    return out;
}

// Scene 2's figure k at d = zpos[k] - 75, its spread s (1 for d < 0, else sqrt(d / 250) + 1),
// and beyond d = 550 s + (s - 550) / 100.
expected_copy figure(int k, float d, bool clears, float spread, int32_t first, float z_turn)
{
    return {human0 + k, 0, 1, 0, -0.5f, d, {{'y', 3.1415927f}, {'z', z_turn}}, 0, 1000, k, clears, spread,
            first, 15, 60, 0, 0, 0};
}

// Scene 5 at start 1000 (or 5000), clock 3000, in a pose: x turn sinf(3) / 24 + 0.005,
// y turn base + sin(2 + 1.5707963265) / 24 = base - 0.0173394515.
expected_copy pose(float x, float y_turn, float spread)
{
    return {head, 0, 0.5f, x, -0.5f, 10, {{'x', 0.0108800003f}, {'y', y_turn}}, 0, 1000, -1, false, spread,
            0, 0, 0, 0, 37.5f, 0};
}

const std::array<float, 4> no_zpos{};
const std::array<float, 7> no_window{};

std::vector<scene_case> scene_cases()
{
    return {
        // Age 2000: reveal 2000 / 200; x turn 0.005 - 2000 / 5000.
        {"scene 0",
         0, 0, 1000, 3000, no_zpos, no_window, 0,
         {{head, 0, 0.5f, 0, -0.5f, 0, {{'x', -0.395f}}, 0, 1000, -1, false, 0, 0, 0, 0, 0, 0, 10}}},
        {"scene 1", 1, 0, 0, 10000, no_zpos, no_window, 0, heads(false)},
        // Age 2000: z turn 2000 / 10000 - 0.392699081625. zpos 700, 325, 50, -10: d 625
        // (s = sqrt(2.5) + 1 = 2.5811388, spread s + (s - 550) / 100), 250 (s 2), -25 (1),
        // -85 (1, below -75: cleared).
        {"scene 2",
         2, 0, 1000, 3000, {700, 325, 50, -10}, {1.5f, 7.9f, 18.2f, 36.99f}, 0,
         {figure(3, -85, true, 1, 36, -0.192699081625f), figure(2, -25, false, 1, 18, -0.192699081625f),
          figure(1, 250, false, 2, 7, -0.192699081625f), figure(0, 625, false, -2.8930497816f, 1, -0.192699081625f)}},
        // Age 0: z turn -0.392699081625. zpos 625, 0, 1075, -0.5: d 550 (not beyond 550:
        // sqrt(2.2) + 1), -75 (not below -75: kept), 1000 (3 + (3 - 550) / 100), -75.5 (cleared).
        {"scene 2 at its bounds",
         2, 0, 0, 0, {625, 0, 1075, -0.5f}, {0, 12, 24.5f, 47.999f}, 0,
         {figure(3, -75.5f, true, 1, 47, -0.392699081625f), figure(2, 1000, false, -2.47f, 24, -0.392699081625f),
          figure(1, -75, false, 1, 12, -0.392699081625f), figure(0, 550, false, 2.4832397f, 0, -0.392699081625f)}},
        // Age 2950: z = 2950 / 300 - 10, spread 2950 / 10000; e = (1000 - 3950 - 4050) / 2000
        // = -3.5: y turn 0.125 sin(-3.5), x turn 0.0625 sin(-3.5 + 1.5707963265) + 0.09817477040625.
        {"scene 3",
         3, 0, 1000, 3950, no_zpos, {12.75f}, 0,
         {{head2, 0, 1, 0, -0.25f, -0.1666667f, {{'y', 0.0438479035f}, {'x', 0.0396462275f}}, 0, 1000, 0, false,
           0.295f, 12, 15, 800, 0, 0, 0}}},
        {"scene 4", 4, 0, 0, 10000, no_zpos, {0.5f, 3.9f, 6.99f, 10, 13.2f, 17.7f, 20.1f}, 0, heads(true)},
        // Spread min(20, (1000 - 3000) / 20); the centre is the swing.
        {"scene 5, phase 1", 5, 1, 1000, 3000, no_zpos, no_window, 37.5f, {pose(-3, -1.5881358515f, -100)}},
        {"scene 5, phase 2", 5, 2, 1000, 3000, no_zpos, no_window, 37.5f, {pose(3, 1.5534569485f, -100)}},
        {"scene 5, phase 3", 5, 3, 1000, 3000, no_zpos, no_window, 37.5f, {pose(0, 3.1242532485f, -100)}},
        // (5000 - 3000) / 20 = 100, held at 20; phase 200 is the pose of phase 0.
        {"scene 5, phase 200", 5, 200, 5000, 3000, no_zpos, no_window, 37.5f, {pose(0, -0.0173394515f, 20)}},
        {"scene 6",
         6, 0, 0, 777, no_zpos, no_window, 0,
         {{titles, 0, 1, -5, -125, 1000, {}, 0, 10000, -1, false, 0, 0, 0, 0, 0, 0, 0}}},
        // Centre clock / 100 - 75, window (clock >> 4) mod 255 with the dividend's sign.
        {"scene 7 at 4080",
         7, 0, 0, 4080, no_zpos, no_window, 0,
         {{titles, 0, 1, 0, 0, 155, {}, 0, 10000, -1, false, 1.25f, 0, 5, 0, 0, -34.2f, 0}}},
        {"scene 7 at 4096",
         7, 0, 0, 4096, no_zpos, no_window, 0,
         {{titles, 0, 1, 0, 0, 155, {}, 0, 10000, -1, false, 1.25f, 1, 5, 0, 0, -34.04f, 0}}},
        {"scene 7 at -4096",
         7, 0, 0, -4096, no_zpos, no_window, 0,
         {{titles, 0, 1, 0, 0, 155, {}, 0, 10000, -1, false, 1.25f, -1, 5, 0, 0, -115.96f, 0}}},
        {"type 8", 8, 0, 0, 1000, no_zpos, no_window, 0, {}},
    };
}

std::array<float, 16> matrix_of(const expected_copy &c)
{
    std::array<float, 16> m{};
    matrix_identity(m.data());
    matrix_scale_w(m.data(), c.w);
    matrix_translate(m.data(), c.x, c.y, c.z);
    for (const turn &t : c.turns) {
        if (t.axis == 'x')
            matrix_rotate_x(m.data(), t.angle);
        else if (t.axis == 'y')
            matrix_rotate_y(m.data(), t.angle);
        else
            matrix_rotate_z(m.data(), t.angle);
    }
    return m;
}

void expect_matrix(const float *got, const expected_copy &c, const std::string &where)
{
    const std::array<float, 16> want = matrix_of(c);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(got[k], want[k], 2e-5f) << where << ", element " << k;
}

class Extra3dScenes : public ::testing::Test {
protected:
    source_env env{320, 240};
    source_data_tree tree;
    source_deck deck{env, extra3d_proc, 1};
    picture_world world; // deck 0's frame for scenes 1 and 4

    void SetUp() override
    {
        put_models(tree);
        deck.load("extra3d");
    }
    extra3d_state &st() { return deck.instance_as<extra3d_state>(); }

    // The deck in the case's scene (its "type" line first, then the case's values).
    void enter(const scene_case &c)
    {
        env.set_clock(c.start_ms);
        deck.reset();
        deck.read_line("type," + std::to_string(c.type));
        deck.read_line("phase," + std::to_string(c.phase));
        std::copy(c.zpos.begin(), c.zpos.end(), st().zpos);
        std::copy(c.window.begin(), c.window.end(), st().window_first);
        st().swing = c.swing;
        env.set_clock(c.clock);
    }
};

TEST_F(Extra3dScenes, EachScenePlacesItsCopiesWithItsClipsWindowsLivesAndSpreads)
{
    for (const scene_case &c : scene_cases()) {
        enter(c);
        extra3d_copy got[7];
        const int32_t count = extra3d_scene_copies(st(), c.clock, got);
        ASSERT_EQ(count, static_cast<int32_t>(c.copies.size())) << c.what;
        for (int32_t i = 0; i < count; ++i) {
            const expected_copy &e = c.copies[static_cast<size_t>(i)];
            const extra3d_copy &g = got[i];
            const std::string where = std::string(c.what) + ", copy " + std::to_string(i);
            EXPECT_EQ(g.model, e.model) << where;
            EXPECT_EQ(g.offset, e.offset) << where;
            expect_matrix(g.matrix, e, where);
            EXPECT_EQ(g.near_clip, e.near_clip) << where;
            EXPECT_EQ(g.far_clip, e.far_clip) << where;
            EXPECT_EQ(g.walker, e.walker) << where;
            EXPECT_EQ(g.clears_hits, e.clears_hits) << where;
            EXPECT_NEAR(g.spread, e.spread, 1e-5f) << where;
            EXPECT_EQ(g.first, e.first) << where;
            EXPECT_EQ(g.span, e.span) << where;
            EXPECT_EQ(g.life, e.life) << where;
            EXPECT_EQ(g.shrink, e.shrink) << where;
            EXPECT_NEAR(g.xcentre, e.xcentre, 1e-5f) << where;
            EXPECT_NEAR(g.reveal, e.reveal, 1e-5f) << where;
        }
    }
}

TEST_F(Extra3dScenes, TheRenderDrawsTheCopiesAndLeavesTheLastOnesValues)
{
    const int c = 1; // the deck's render channel
    int32_t other_walks = 0, other_hits = 0;
    obj3d other_obj{};
    for (const scene_case &sc : scene_cases()) {
        if (sc.type > 7)
            continue;
        enter(sc);
        for (int32_t *h : extra3d_data.hit_times)
            std::fill(h, h + extra3d_data.max_faces, 9);
        extra3d_callback_context &cb = extra3d_cb[c];
        cb = {&other_obj, &other_walks, 1234.5f, &other_hits, 4321, 4321, 4321, 4321, 1234.5f, 1234.5f};
        deck.render();
        const expected_copy &last = sc.copies.back();
        // Each model's object keeps the matrix of its last copy.
        for (const expected_copy &e : sc.copies)
            if (&e == &last || std::none_of(&e + 1, sc.copies.data() + sc.copies.size(),
                                             [&](const expected_copy &later) { return later.model == e.model; }))
                expect_matrix(extra3d_object(c, e.model)->matrix, e, std::string(sc.what) + ", drawn");
        // Scene 2 culls each figure again at near 100 to draw its walks.
        EXPECT_EQ(r3d_channels[c].near_clip, sc.type == 2 ? 100 : last.near_clip) << sc.what;
        EXPECT_EQ(r3d_channels[c].far_clip, last.far_clip) << sc.what;
        // The context holds the last copy's values where the scene writes it.
        const std::string set = context_set[sc.type];
        auto sets = [&](const char *field) { return set.find(field) != std::string::npos; };
        EXPECT_EQ(cb.obj, sets("obj") ? extra3d_object(c, last.model) : &other_obj) << sc.what;
        EXPECT_EQ(cb.walks, sets("walks") ? extra3d_data.walks[last.model] : &other_walks) << sc.what;
        EXPECT_EQ(cb.hits, sets("hits") ? extra3d_data.hit_times[last.walker] : &other_hits) << sc.what;
        EXPECT_NEAR(cb.spread, sets("spread") ? last.spread : 1234.5f, 1e-5f) << sc.what;
        EXPECT_EQ(cb.first, sets("first") ? last.first : 4321) << sc.what;
        EXPECT_EQ(cb.span, sets("span") ? last.span : 4321) << sc.what;
        EXPECT_EQ(cb.life, sets("life") ? last.life : 4321) << sc.what;
        EXPECT_EQ(cb.shrink, sets("shrink") ? last.shrink : 4321) << sc.what;
        EXPECT_NEAR(cb.xcentre, sets("xcentre") ? last.xcentre : 1234.5f, 1e-5f) << sc.what;
        EXPECT_NEAR(cb.reveal, sets("reveal") ? last.reveal : 1234.5f, 1e-5f) << sc.what;
        // Scene 2 clears the hit times of the figures still far behind, and only theirs.
        for (const expected_copy &e : sc.copies)
            if (e.walker >= 0) {
                const int32_t *h = extra3d_data.hit_times[e.walker];
                const int32_t faces = extra3d_data.faces[e.model];
                EXPECT_EQ(std::count(h, h + faces, 0), e.clears_hits ? faces : 0) << sc.what << ", walker " << e.walker;
            }
    }
}

} // namespace
