// The 400pins frame pipeline over a hand-made layout table: views and projections, the draw
// list and its order, the crash flash, scene 3's grid and scene 4's reveal and blend, with
// values worked out by hand from the render's rules.
#include "core/shell_gl.h"
#include "r3d/geometry.h"
#include "sources/400pins/pins400.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int render_w = 640, render_h = 480;
const float nan_key = std::numeric_limits<float>::quiet_NaN();

class Pins400Render : public ::testing::Test {
protected:
    source_env env{render_w, render_h};
    std::unique_ptr<pins400_layouts> t = std::make_unique<pins400_layouts>();
    std::unique_ptr<pins400_state> s = std::make_unique<pins400_state>();
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(render_w) * (render_h + 1));
    std::array<float, 1024> spectrum{};

    void SetUp() override
    {
        *t = {};
        *s = {};
        s->focal = 512;
        s->fade_time = 7777777;
    }
    void pos(int i, float x, float y, float z)
    {
        s->pins[i].pos_x = x;
        s->pins[i].pos_y = y;
        s->pins[i].pos_z = z;
    }
    void all_pins_at(float x, float y, float z)
    {
        for (int i = 0; i < pins400_pin_count; ++i)
            pos(i, x, y, z);
    }
    void render(int32_t now, uint32_t row = 2)
    {
        pins400_render(*s, *t, frame.data(), row, now, spectrum.data());
    }
    uint32_t pixel(int x, int y) const { return frame[static_cast<size_t>(y) * render_w + x]; }
};

TEST_F(Pins400Render, PinsProjectThroughTheCamera)
{
    // No turn, camera 412 back: view = position + (0, 0, 412).
    s->cam_z = -412;
    all_pins_at(0, 0, 0);
    pos(0, 100, 50, 0);   // (100*512/412 + 320, 240 - 50*512/412) = (444.27, 177.86)
    pos(1, 300, 0, -1000); // behind: view z -588, x 300*512/-588 + 320 = 58.78
    pos(2, 1, -1, -412);  // view z exactly 0 becomes 0.0001: 5120320, 5120240
    pins400_transform_pins(*s, pins400_camera_of(*s));
    EXPECT_FLOAT_EQ(s->pins[0].view_z, 412);
    EXPECT_EQ(s->pins[0].screen_x, 444);
    EXPECT_EQ(s->pins[0].screen_y, 177);
    EXPECT_FLOAT_EQ(s->pins[1].view_z, -588);
    EXPECT_EQ(s->pins[1].screen_x, 58);
    EXPECT_EQ(s->pins[1].screen_y, 240);
    EXPECT_EQ(s->pins[2].view_z, 0.0001f);
    EXPECT_NEAR(s->pins[2].screen_x, 5120320.0f, 1.0f);
    EXPECT_NEAR(s->pins[2].screen_y, 5120240.0f, 1.0f);
    EXPECT_FLOAT_EQ(s->depth_max, 412);

    // Only the pin at depth 0 in front: it alone sets depth_max.
    s->depth_max = 0;
    s->cam_z = 1;
    all_pins_at(0, 0, 0);
    pos(5, 1, 1, 1);
    pins400_transform_pins(*s, pins400_camera_of(*s));
    EXPECT_EQ(s->depth_max, 0.0001f);

    // Turned: the rotation of rotate_3d by (rot_x, rot_y, rot_z), then the offset.
    s->rot_x = 0.3f;
    s->rot_y = -0.7f;
    s->rot_z = 1.1f;
    s->cam_x = 5;
    s->cam_y = -6;
    s->cam_z = -7;
    pos(3, 100, 200, 300);
    pins400_transform_pins(*s, pins400_camera_of(*s));
    float x, y, z;
    rotate_3d(&x, &y, &z, 100, 200, 300, 0.3f, -0.7f, 1.1f);
    EXPECT_EQ(s->pins[3].view_x, x + 5);
    EXPECT_EQ(s->pins[3].view_y, y - 6);
    EXPECT_EQ(s->pins[3].view_z, z + 7);
    EXPECT_EQ(s->pins[3].screen_x, std::trunc((x + 5) * 512 / (z + 7) + 320));
}

TEST_F(Pins400Render, TrianglesGetCentresNormalsAndNeedleKeys)
{
    s->scene = 2;
    s->triangles_on = 1;
    s->rot_x = 0.5f;
    s->cam_z = -2000;
    t->triangles[0].vertex[2][0] = 10;
    t->triangles[0].vertex[2][1] = 11;
    t->triangles[0].vertex[2][2] = 12;
    t->triangles[0].size_rest = 1500;
    pos(10, 0, 0, 0);
    pos(11, 3, 0, 0);
    pos(12, 0, 4, 0);
    // Three pins on one line: no normal.
    t->triangles[1].vertex[2][0] = 13;
    t->triangles[1].vertex[2][1] = 14;
    t->triangles[1].vertex[2][2] = 15;
    pos(13, 0, 0, 0);
    pos(14, 1, 1, 1);
    pos(15, 2, 2, 2);
    pins400_transform_triangles(*s, *t, pins400_camera_of(*s));

    const pins400_triangle_live &a = s->triangles[0];
    EXPECT_FLOAT_EQ(a.centre_x, 1.0f);
    EXPECT_FLOAT_EQ(a.centre_y, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(a.centre_z, 0.0f);
    // (3, 0, 0) x (0, 4, 0) = (0, 0, 12): the unit normal (0, 0, 1), turned about x by 0.5
    // to (0, sin 0.5, cos 0.5).
    EXPECT_FLOAT_EQ(a.normal[2], 1.0f);
    EXPECT_NEAR(a.view_normal[0], 0.0, 1e-7);
    EXPECT_NEAR(a.view_normal[1], std::sin(0.5), 1e-6);
    EXPECT_NEAR(a.view_normal[2], std::cos(0.5), 1e-6);
    EXPECT_EQ(a.head_radius, 100.0f);
    // Centre (1, 4/3, 0) turned about x: z = -(4/3) sin 0.5, then 2000 deeper.
    EXPECT_NEAR(a.view_z, 2000 - 4.0 / 3.0 * std::sin(0.5), 1e-3);
    EXPECT_NEAR(a.view_y, 4.0 / 3.0 * std::cos(0.5), 1e-5);
    EXPECT_TRUE(std::isnan(s->triangles[1].normal[0]));
    EXPECT_TRUE(std::isnan(s->triangles[1].view_normal[2]));

    // The list key is the depth of the needle's outer end.
    const int count = pins400_build_list(*s, *t, 2, nullptr);
    ASSERT_EQ(count, 2448);
    const pins400_draw_entry *e = std::find_if(s->draw_list, s->draw_list + count,
                                               [](const pins400_draw_entry &d) { return d.kind == 1 && d.index == 0; });
    ASSERT_NE(e, s->draw_list + count);
    EXPECT_NEAR(e->key, 2000 - 4.0 / 3.0 * std::sin(0.5) + 1500 * std::cos(0.5), 1e-2);
    // The degenerate triangle's key is not a number and sorts to the end.
    EXPECT_EQ(s->draw_list[count - 1].kind, 1);
    EXPECT_TRUE(std::isnan(s->draw_list[count - 1].key));
}

TEST_F(Pins400Render, ParticlesSpinAboutTheirPivotInSceneOne)
{
    s->rot_x = 0.2f;
    s->rot_y = 0.4f;
    s->rot_z = -0.3f;
    s->cam_x = 1;
    s->cam_y = 2;
    s->cam_z = -3;
    pins400_particle_live &p = s->particles[77]; // phase 77 / 77 = 1
    p.pos_x = 1000;
    p.pos_y = 2000;
    p.pos_z = 3000;
    t->particles[77].b_x[1] = 100;
    t->particles[77].b_y[1] = 200;
    t->particles[77].b_z[1] = 300;

    s->scene = 1;
    pins400_transform_particles(*s, *t, pins400_camera_of(*s));
    float x, y, z;
    rotate_3d(&x, &y, &z, 900, 1800, 2700, 0.2f - 2.0f, 0.4f + 1.0f, -0.3f + 3.0f);
    EXPECT_EQ(p.view_x, x + 100);
    EXPECT_EQ(p.view_y, y + 200);
    EXPECT_EQ(p.view_z, z + 300);
    EXPECT_FLOAT_EQ(p.screen_x, (x + 100) * 512 / (z + 300) + 320);
    EXPECT_FLOAT_EQ(p.screen_y, 240 - (y + 200) * 512 / (z + 300));

    // Other scenes: no spin, the camera's turn and offset; screen positions keep fractions.
    s->scene = 0;
    s->rot_x = s->rot_y = s->rot_z = 0;
    pins400_particle_live &q = s->particles[5];
    q.pos_x = 10;
    q.pos_y = 20;
    q.pos_z = 30;
    pins400_transform_particles(*s, *t, pins400_camera_of(*s));
    EXPECT_FLOAT_EQ(q.view_x, 11);
    EXPECT_FLOAT_EQ(q.view_y, 22);
    EXPECT_FLOAT_EQ(q.view_z, 33);
    EXPECT_FLOAT_EQ(q.screen_x, 11.0f * 512 / 33 + 320); // 490.667
}

TEST_F(Pins400Render, ParticlesBurstBelowACityBlockDistanceOf2000)
{
    for (auto &p : s->pins) {
        p.view_x = 1e6f;
        p.view_y = 1e6f;
        p.view_z = 1e6f;
    }
    s->pins[700] = {0, 0, 0, 100, 200, 300, 0, 0};
    auto place = [&](int j, float dx, float dy, float dz, int state) {
        pins400_particle_live &p = s->particles[j];
        p.view_x = 100 + dx;
        p.view_y = 200 + dy;
        p.view_z = 300 + dz;
        p.state = state;
        p.burst_time = -5;
    };
    place(0, 1000, -500, 499, 0);  // 1999: bursts
    place(1, 1000, -500, 500, 0);  // 2000: does not
    place(2, 0, 0, 0, 1);          // already bursting: kept
    place(3, -1999, 0, 0, 0);      // 1999 the other way
    pins400_crash_test(*s, 4321);
    EXPECT_EQ(s->particles[0].state, 1);
    EXPECT_EQ(s->particles[0].burst_time, 4321);
    EXPECT_EQ(s->particles[1].state, 0);
    EXPECT_EQ(s->particles[2].state, 1);
    EXPECT_EQ(s->particles[2].burst_time, -5);
    EXPECT_EQ(s->particles[3].state, 1);
}

TEST_F(Pins400Render, ListHoldsWhatIsOnAndSortsFarFirst)
{
    picture_world world;
    for (int i = 0; i < pins400_pin_count; ++i)
        s->pins[i].view_z = static_cast<float>((i * 7919) % 5000 - 1000);
    for (int k = 0; k < pins400_triangle_count; ++k)
        s->triangles[k].view_z = static_cast<float>((k * 104729) % 7000);
    for (int j = 0; j < pins400_particle_count; ++j)
        s->particles[j].view_z = static_cast<float>(j * 37 % 3000);
    const struct {
        int scene, triangles, particles, count;
    } cases[] = {{0, 0, 0, 2048}, {1, 1, 0, 2448}, {0, 0, 1, 2304}, {4, 0, 0, 2049}, {4, 1, 1, 2705}};
    for (const auto &c : cases) {
        s->scene = c.scene;
        s->triangles_on = c.triangles;
        s->particles_on = c.particles;
        world.clear_uses();
        const uint32_t dummy = 0;
        const uint32_t *blend = &dummy;
        const int count = pins400_build_list(*s, *t, 2, &blend);
        ASSERT_EQ(count, c.count) << c.scene << c.triangles << c.particles;
        int kinds[4] = {};
        for (int e = 0; e < count; ++e) {
            ++kinds[s->draw_list[e].kind];
            if (e > 0) {
                EXPECT_GE(s->draw_list[e - 1].key, s->draw_list[e].key) << e;
            }
        }
        EXPECT_EQ(kinds[0], 2048);
        EXPECT_EQ(kinds[1], c.triangles ? 400 : 0);
        EXPECT_EQ(kinds[2], c.particles ? 256 : 0);
        EXPECT_EQ(kinds[3], c.scene == 4 ? 1 : 0);
        // Scene 4 takes deck 1's previous frame and marks it used by the row.
        EXPECT_EQ(world.uses(2, 1), c.scene == 4 ? 1 : 0);
        EXPECT_EQ(blend, c.scene == 4 ? world.deck_frame(1) : nullptr);
        if (c.scene == 4) {
            const auto *marker = std::find_if(s->draw_list, s->draw_list + count,
                                              [](const pins400_draw_entry &d) { return d.kind == 3; });
            EXPECT_EQ(marker->key, 1000.0f);
        }
    }
}

TEST_F(Pins400Render, KeysThatAreNotNumbersSortAfterEveryNumber)
{
    const struct {
        float a, b;
        int order;
    } pairs[] = {{1, 2, 1}, {2, 1, -1}, {3, 3, 0}, {nan_key, 1, 1}, {1, nan_key, -1}, {nan_key, nan_key, 0},
                 {nan_key, -std::numeric_limits<float>::infinity(), 1}};
    for (const auto &p : pairs)
        EXPECT_EQ(pins400_compare_depth({p.a, 0, 0}, {p.b, 0, 0}), p.order) << p.a << " " << p.b;

    // A full list with every fifth key not a number: the numbers far to near, then the rest,
    // every entry kept once.
    std::vector<pins400_draw_entry> list(pins400_draw_count);
    int nans = 0;
    for (int e = 0; e < pins400_draw_count; ++e) {
        const bool bad = e % 5 == 0;
        nans += bad;
        list[e] = {bad ? nan_key : static_cast<float>((e * 7919) % 1000 - 300), e, 0};
    }
    pins400_sort_list(list.data(), pins400_draw_count);
    const int numbers = pins400_draw_count - nans;
    for (int e = 1; e < numbers; ++e)
        ASSERT_GE(list[e - 1].key, list[e].key) << e;
    for (int e = numbers; e < pins400_draw_count; ++e)
        ASSERT_TRUE(std::isnan(list[e].key)) << e;
    std::vector<int> seen(pins400_draw_count);
    for (const auto &d : list)
        ++seen[d.index];
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
}

TEST_F(Pins400Render, CrashFlashFadesOverThreeHundredMilliseconds)
{
    const struct {
        int32_t after;
        int32_t level;
        int32_t on;
    } cases[] = {{0, 255, 1}, {150, 128, 1}, {299, 1, 1}, {300, 0, 0}, {5000, 0, 0}};
    for (const auto &c : cases) {
        s->crash_on = 1;
        s->crash_time = 10000;
        EXPECT_EQ(pins400_flash_level(*s, 10000 + c.after), c.level) << c.after;
        EXPECT_EQ(s->crash_on, c.on) << c.after;
    }
    s->crash_on = 0;
    EXPECT_EQ(pins400_flash_level(*s, 10000), 0);
}

TEST_F(Pins400Render, SceneFourRevealsThreeEntriesAMillisecondFromTheNearEnd)
{
    picture_world world;
    s->scene = 4;
    s->start_time = 1000;
    s->blend_frames = 9; // the marker blends (and counts) whenever it is drawn
    all_pins_at(0, 0, 14000);
    pos(0, 0, 0, 500); // three pins nearer than the marker at 1000
    pos(1, 50, 0, 600);
    pos(2, 0, 50, 700);
    draw_recorder rec;
    render(1000);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(s->blend_frames, 9);
    EXPECT_EQ(pixel(5, 5), 0u);
    render(1001); // the three nearest: the near pins' curves, not the marker
    EXPECT_FALSE(rec.calls().empty());
    EXPECT_EQ(s->blend_frames, 9);
    render(1002); // six entries: the marker among them
    EXPECT_EQ(s->blend_frames, 10);
}

TEST_F(Pins400Render, SceneFourBlendsDeckOneFromTheTenthMarkerOn)
{
    for (uint32_t row : {2u, 1u}) {
        picture_world world;
        *s = {};
        s->focal = 512;
        s->scene = 4; // after the preset: blend_frames 0
        all_pins_at(0, 0, -5000); // nothing of the field is drawn
        for (int n = 1; n <= 10; ++n) {
            render(100000, row);
            EXPECT_EQ(s->blend_frames, n);
            // The cleared frame plus deck 1's frame: min(255, last + out * 127 / 128) = last.
            EXPECT_EQ(pixel(7, 9), n < 10 ? 0u : picture_world::deck_fill(1)) << row << " " << n;
        }
        EXPECT_EQ(pixel(render_w - 1, render_h - 1), picture_world::deck_fill(1));
        EXPECT_EQ(world.uses(static_cast<int>(row), 1), 1);
    }
}

TEST_F(Pins400Render, SceneThreeLaysAGridAndSpectrumCirclesUnderTheField)
{
    s->scene = 3;
    s->cam_z = -1024;       // cells of 1024 / 4 + 100 = 356 pixels
    all_pins_at(0, 0, -5000); // behind the camera: only the grid is drawn
    gl_shader_select(0);
    {
        draw_recorder rec(false);
        render(0);
        const auto dotted = rec.of(draw_call::line_aa_dotted);
        const auto crosses = rec.of(draw_call::line_aa);
        const auto circles = rec.of(draw_call::circle);
        ASSERT_EQ(dotted.size(), 2u * 21 * 21);
        ASSERT_EQ(crosses.size(), 2u * 21 * 21);
        ASSERT_EQ(circles.size(), 5u * 200);
        // The first cell, i = j = -10.5: top edge from trunc(320 - 3738) to trunc(320 - 3382).
        EXPECT_EQ(dotted[0].x0, -3418);
        EXPECT_EQ(dotted[0].y0, -3498);
        EXPECT_EQ(dotted[0].x1, -3062);
        EXPECT_EQ(dotted[0].y1, -3498);
        EXPECT_EQ(dotted[0].step, 2);
        EXPECT_EQ(dotted[0].alpha, 255);
        EXPECT_EQ(dotted[0].skip_first, 0);
        // The cell at i = j = -0.5 (index 10 * 21 + 10): edges from (142, 62), cross at its
        // centre (320, 240), half a cell long.
        const size_t c = 10 * 21 + 10;
        EXPECT_EQ(dotted[2 * c].x0, 142);
        EXPECT_EQ(dotted[2 * c].y0, 62);
        EXPECT_EQ(dotted[2 * c].x1, 498);
        EXPECT_EQ(dotted[2 * c + 1].x1, 142);
        EXPECT_EQ(dotted[2 * c + 1].y1, 418);
        EXPECT_EQ(crosses[2 * c].x0, 231);
        EXPECT_EQ(crosses[2 * c].x1, 409);
        EXPECT_EQ(crosses[2 * c].y0, 240);
        EXPECT_EQ(crosses[2 * c].alpha, 128);
        EXPECT_EQ(crosses[2 * c + 1].x0, 320);
        EXPECT_EQ(crosses[2 * c + 1].y0, 151);
        EXPECT_EQ(crosses[2 * c + 1].y1, 329);
        for (const draw_call &d : circles) {
            EXPECT_EQ(d.r, 0);
            EXPECT_EQ(d.alpha, 0);
        }
    }
    EXPECT_EQ(gl_shader_selected(), 1);

    // Band 3 at 0.2 at 6.5 s (k = 3): the centre circle of radius 2000 with alpha 500 and
    // corner circles of radius 200 with alpha 300, both held at 255, the corners at
    // (80 / 3, 60 / 3) from the frame's corners.
    spectrum[3] = 0.2f;
    draw_recorder rec(false);
    render(6500);
    const auto circles = rec.of(draw_call::circle);
    ASSERT_EQ(circles.size(), 1000u);
    const int32_t at[5][3] = {{320, 240, 2000}, {26, 20, 200}, {613, 20, 200}, {26, 460, 200}, {613, 460, 200}};
    for (int k = 0; k < 5; ++k) {
        const draw_call &d = circles[15 + k];
        EXPECT_EQ(d.x0, at[k][0]) << k;
        EXPECT_EQ(d.y0, at[k][1]) << k;
        EXPECT_EQ(d.r, at[k][2]) << k;
        EXPECT_EQ(d.alpha, 255) << k;
    }
    EXPECT_EQ(circles[20].alpha, 0);
}

TEST_F(Pins400Render, SceneOutsideTheFiveOnlyClears)
{
    std::fill(frame.begin(), frame.end(), 0x12345678u);
    s->scene = 9;
    draw_recorder rec(false);
    render(0);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(render_w - 1, render_h - 1), 0u);
}

} // namespace
