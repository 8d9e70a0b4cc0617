// The six scenes: what each draws when (counted as primitives over small fixture meshes),
// their pictures from the demo's own data, and the part's start-up with a missing motion.
#include "demo/part/body.h"
#include "demo/part/framebuffers.h"
#include "demo/part/scenes.h"
#include "tests/demo/part/figure_fixture.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>
#include <string>

namespace {

const char *const program_names[] = {"all", "all2", "all3", "allintro", "allfly", "allrouter"};

// A program that passes the colour on and keeps every uniform of the scenes.
const char plain_vertex[] = "void main(){gl_Position=ftransform();gl_FrontColor=gl_Color;}\n";
const char plain_fragment[] =
    "uniform float ttime, ttimebeat, Slider0, Slider1, PosY, _dat_x, fog, beat2, Active, _fft;\n"
    "void main(){gl_FragColor=gl_Color*(1.0+1e-9*(ttime+ttimebeat+Slider0+Slider1+PosY+_dat_x+fog+beat2+"
    "Active+_fft));}\n";

// The walk figure: hip over "abdomen" (group 6) with one End Site: one draw of 7 triangles.
// The run figure: hip over "chest" (group 16) with two End Sites: two draws of 17.
const uint32_t walk_figure_draw = 7;
const uint32_t run_figure_draw = 34;

// Triangles per draw of the fixture meshes: d0 (slot 1), d1 (slot 2), dfly (slot 6),
// head (slot 7); dintro2 (slot 8) has three groups of 1, 2 and 4.
const uint32_t d0 = 3, d1 = 5, dfly = 13, head = 17;
const uint32_t intro_group[3] = {1, 2, 4};

} // namespace

class SceneDraws : public gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        if (IsSkipped())
            return;
        for (const char *name : program_names) {
            temp_folder::write(std::string("dat/shaders/v_") + name + ".cpp", plain_vertex);
            temp_folder::write(std::string("dat/shaders/f_") + name + ".cpp", plain_fragment);
        }
        temp_folder::write("dat/newobjects/human4.obj", counted_groups_obj(19));
        temp_folder::write("dat/newobjects/d0.obj", triangles_obj(d0));
        temp_folder::write("dat/newobjects/d1.obj", triangles_obj(d1));
        temp_folder::write("dat/newobjects/dfly.obj", triangles_obj(dfly));
        temp_folder::write("dat/newobjects/head.obj", triangles_obj(head));
        temp_folder::write("dat/newobjects/dintro2.obj", "v 0 0 0\nv 1 0 0\nv 0 0 1\nvn 0 1 0\n"
                                                         "o full\nf 1//1 2//1 3//1\n"
                                                         "o half\nf 1//1 2//1 3//1\nf 1//1 2//1 3//1\n"
                                                         "o outline\nf 1//1 2//1 3//1\nf 1//1 2//1 3//1\n"
                                                         "f 1//1 2//1 3//1\nf 1//1 2//1 3//1\n");
        temp_folder::write("dat/newobjects/avatar_walk.bvh", bvh_text(bvh_leaf_joint("abdomen", 1), 4, "0 0 0 0"));
        temp_folder::write("dat/newobjects/avatar_run.bvh", bvh_text(bvh_leaf_joint("chest", 2), 4, "0 0 0 0"));
        rt.viewport_width = 64;
        rt.viewport_height = 36;
        testing::internal::CaptureStdout();
        part.init(&rt);
        testing::internal::GetCapturedStdout();
        part_beat = 0.0f;
    }
    void TearDown() override { part_gait = 0.0f; }

    // The primitives of one render of the scene at part time t.
    uint32_t drawn(int scene, float t, float gait = 0.0f)
    {
        primitive_counter counter;
        part.render(scene, t, 1.0f, 0.0f, 0.0f, gait);
        return counter.count();
    }

    // The primitives of one GL_QUADS quad, as this OpenGL counts them.
    uint32_t quad()
    {
        primitive_counter counter;
        glBegin(GL_QUADS);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(0, 1, 0);
        glEnd();
        return counter.count();
    }

    // The value a uniform of the slot's program holds.
    float uniform(int32_t slot, const char *name)
    {
        const GLuint program = static_cast<GLuint>(part.shaders.program[slot]);
        float v = -12345.0f;
        glGetUniformfv(program, glGetUniformLocation(program, name), &v);
        return v;
    }

    temp_folder folder;
    demo_runtime rt;
    Prototype_Part_main part;
};

TEST_F(SceneDraws, EverySceneIsInTheTable)
{
    const part_scene_fn scenes[] = {part_scene_all,   part_scene_all2, part_scene_all3,
                                    part_scene_intro, part_scene_fly,  part_scene_router};
    for (int i = 0; i < part_scene_count; ++i)
        EXPECT_EQ(part_scenes[i], scenes[i]) << i;
}

TEST_F(SceneDraws, SceneZeroDrawsTwoRowsOfFigures)
{
    // The backdrop quad, six front figures filled and as lines, twelve back figures once.
    EXPECT_EQ(drawn(0, 3.0f), quad() + (6 * 2 + 12) * walk_figure_draw);
    EXPECT_EQ(drawn(0, 3.0f, 0.5f), quad() + (6 * 2 + 12) * run_figure_draw);
    EXPECT_FLOAT_EQ(part.walk_figure->current_frame, 6.4f); // the back row's frame, set last
}

TEST_F(SceneDraws, SceneOneShowsItsWindowsBetweenItsTimes)
{
    struct {
        float t;
        uint32_t primitives;
    } cases[] = {
        {0.0f, 3 * d0},               // window 1: filled, coloured, lines
        {14.9f, 3 * d0},              //
        {15.0f, 0},                   // between windows: the clear alone
        {15.1f, 5 * 2 * d0 + d1},     // window 2: five layers, the star on the last
        {34.9f, 5 * 2 * d0 + d1},     //
        {35.0f, 0},                   //
        {40.0f, 22 * 3 * intro_group[2]}, // window 3: 22 layers of group 2
        {44.0f, 0},                   //
        {50.0f, 22 * 3 * intro_group[2]}, // window 4
        {53.0f, 0},                   //
        {60.0f, 22 * 3 * intro_group[0]}, // window 5: group 0
        {81.9f, 22 * 3 * intro_group[0]}, //
        {82.0f, 0},                   //
        {500.0f, 0},                  //
    };
    for (const auto &c : cases)
        EXPECT_EQ(drawn(1, c.t), c.primitives) << c.t;
}

TEST_F(SceneDraws, SceneTwoDrawsFiveFiguresWithShadowsOverTheFloor)
{
    for (float t : {0.0f, 20.0f, 27.0f, 35.0f, 50.0f})
        EXPECT_EQ(drawn(2, t), 10 * quad() + 5 * 3 * walk_figure_draw) << t;
}

TEST_F(SceneDraws, SceneThreeStepsEachLayerThroughTheGroups)
{
    // Eight layers filled and as lines, and the top layer's outline once more.
    const uint32_t g0 = intro_group[0], g1 = intro_group[1], g2 = intro_group[2];
    struct {
        float t;
        uint32_t primitives;
    } cases[] = {
        {0.0f, 17 * g2},
        {2.25f, 17 * g2},                      // layer 0 still on group 2
        {3.0f, 2 * 2 * g1 + (6 * 2 + 1) * g2}, // layers 0 and 1 on group 1
        {6.5f, 2 * g0 + 7 * 2 * g1 + g1},      // layer 0 on group 0, layers 1..7 on group 1
        {10.0f, 17 * g0},                      //
        {1114.0f, 17 * g0},                    //
        {1115.0f, 0},                          // from here on the clear alone
    };
    for (const auto &c : cases)
        EXPECT_EQ(drawn(3, c.t), c.primitives) << c.t;
}

TEST_F(SceneDraws, SceneFourBringsTheFigureAfterSixteenSeconds)
{
    EXPECT_EQ(drawn(4, 10.0f), 2 * dfly);
    EXPECT_EQ(drawn(4, 16.0f), 2 * dfly); // exactly 16: one storey, no figure
    EXPECT_FLOAT_EQ(part.walk_figure->current_frame, 7.0f * 16.0f * 85.0f / 60.0f);
    EXPECT_EQ(drawn(4, 16.5f), 4 * dfly + 2 * walk_figure_draw);
    EXPECT_EQ(drawn(4, 30.0f, 1.0f), 4 * dfly + 2 * run_figure_draw);
}

TEST_F(SceneDraws, SceneFiveDrawsFourHeads)
{
    for (float t : {0.0f, 19.9f, 20.0f, 40.0f})
        EXPECT_EQ(drawn(5, t), 4 * 2 * head) << t;
}

TEST_F(SceneDraws, EachSceneLeavesTheUniformsOfItsLastDraw)
{
    // Each scene at T = 20, E = 7, sliders 0.25 and 0.75: the values its last draw set, by
    // hand from the scene's steps. The beat is what render added: E is past the beat's
    // positive half, so 0 is added.
    struct {
        int scene;
        std::vector<std::pair<const char *, float>> values;
    } cases[] = {
        {0, {{"ttime", 0.4f + 20}, {"_fft", 1}, {"Active", 1}, {"_dat_x", 0}, {"PosY", 0}, {"ttimebeat", 7}}},
        {1, {{"ttime", 20}, {"fog", 4}, {"_dat_x", 1}, {"Slider0", 0.25f}, {"Slider1", 0.75f}}},
        {2, {{"ttime", 20 - 0.1f}, {"_dat_x", 1}, {"Active", 1}, {"PosY", 0}, {"ttimebeat", 7}}},
        {3, {{"ttime", 20}, {"fog", 8}, {"_dat_x", 0}, {"Slider1", 0.75f}}},
        {4, {{"ttime", 20 - 0.3f}, {"_dat_x", 1}, {"fog", 0}, {"beat2", 0}, {"Slider0", 0.25f}}},
        {5, {{"ttime", 20}, {"fog", 1}, {"_dat_x", 0}, {"ttimebeat", 7}}},
    };
    for (const auto &c : cases) {
        part_beat = 0.0f;
        part.render(c.scene, 20.0f, 7.0f, 0.25f, 0.75f, 0.0f);
        for (const auto &[name, value] : c.values)
            EXPECT_NEAR(uniform(c.scene + 1, name), value, 1e-5) << "scene " << c.scene << " " << name;
    }
}

TEST_F(SceneDraws, CamerasChangeAtTheirTimes)
{
    // The model-view matrix a scene leaves takes its camera's eye (less what the scene moved
    // the world by afterwards) to the origin; with no camera set it is the identity.
    struct {
        int scene;
        float t;
        float eye[3];   // NaN: no camera
        float moved[3]; // the scene's own move after its camera
    } cases[] = {
        {2, 10.0f, {15.0f * std::cos(2.0f) - 10, -1, 15.0f * std::sin(2.0f)}, {0, 0, 0}},
        {2, 20.0f, {NAN, 0, 0}, {0, 0, 0}},
        {2, 25.0f, {-25 - 12 - 2, 0, 0}, {0, 0, 0}},
        {2, 35.0f, {NAN, 0, 0}, {0, 0, 0}},
        {2, 40.0f, {-40, 0, 19.8f}, {0, 0, 0}},
        {5, 19.9f, {15, 0, 4}, {0, -3, 9.9f}},
        {5, 20.0f, {1.25f, 1.5f, 44}, {0, -3, 10}},
    };
    for (const auto &c : cases) {
        part.render(c.scene, c.t, 1.0f, 0.0f, 0.0f, 0.0f);
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        if (std::isnan(c.eye[0])) {
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "scene " << c.scene << " at " << c.t;
            continue;
        }
        const float p[3] = {c.eye[0] - c.moved[0], c.eye[1] - c.moved[1], c.eye[2] - c.moved[2]};
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r], 0.0f, 1e-4)
                << "scene " << c.scene << " at " << c.t << " row " << r;
    }
}

TEST_F(SceneDraws, ScenesOneAndThreeReseedTheGenerator)
{
    for (int scene : {1, 3}) {
        sys_srand(1);
        drawn(scene, 5.0f);
        const int after_scene = sys_rand();
        sys_srand(622);
        EXPECT_EQ(after_scene, sys_rand()) << scene;
    }
}

TEST_F(SceneDraws, AMissingMotionLeavesItsFigureOut)
{
    Prototype_Part_main other;
    std::filesystem::remove("dat/newobjects/avatar_run.bvh");
    testing::internal::CaptureStdout();
    other.init(&rt);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("File \"dat//newobjects//avatar_run.bvh\" not found.\n"), std::string::npos) << said;
    EXPECT_NE(said.find("figure skipped: dat//newobjects//avatar_run.bvh\n"), std::string::npos) << said;
    EXPECT_NE(other.walk_figure, nullptr);
    EXPECT_EQ(other.run_figure, nullptr);
    const uint32_t backdrop = quad();
    primitive_counter counter;
    other.render(0, 3.0f, 1.0f, 0.0f, 0.0f, 1.0f); // the run figure: not there
    EXPECT_EQ(counter.count(), backdrop);
}

// The scenes from the demo's own meshes, motions and programs: each picture has something
// in it, and it changes with time.
class ScenePictures : public gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::create_directories("dat/newobjects");
        std::filesystem::create_directories("dat/shaders");
        ASSERT_EQ(run_tool("gen_meshes", "dat/newobjects"), 0);
        ASSERT_EQ(run_tool("gen_motions", "dat/newobjects"), 0);
        ASSERT_EQ(run_tool("gen_shaders", "dat/shaders"), 0);
        rt.viewport_width = 320;
        rt.viewport_height = 180;
        testing::internal::CaptureStdout();
        part.init(&rt);
        said = testing::internal::GetCapturedStdout();
    }

    // How many different colours the read-back holds.
    size_t colours()
    {
        std::set<uint32_t> seen;
        const uint8_t *p = part.readback[0].data();
        for (size_t i = 0; i < part.readback[0].size(); i += 4)
            seen.insert(static_cast<uint32_t>(p[i]) | p[i + 1] << 8 | p[i + 2] << 16);
        return seen.size();
    }

    temp_folder folder;
    demo_runtime rt;
    Prototype_Part_main part;
    std::string said;
};

TEST_F(ScenePictures, EverySceneShowsAMovingPicture)
{
    EXPECT_EQ(said.find("Cannot open"), std::string::npos) << said;
    EXPECT_EQ(said.find("not found"), std::string::npos) << said;
    for (int slot = 1; slot <= 6; ++slot) {
        GLint linked = 0;
        glGetProgramiv(static_cast<GLuint>(part.shaders.program[slot]), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << slot;
    }
    ASSERT_NE(part.walk_figure, nullptr);
    ASSERT_NE(part.run_figure, nullptr);
    // Times inside the windows that show something in every scene.
    const float times[part_scene_count][2] = {{2, 9}, {5, 40}, {10, 40}, {1, 8}, {10, 24}, {5, 30}};
    for (int scene = 0; scene < part_scene_count; ++scene) {
        std::vector<uint8_t> first;
        for (float t : times[scene]) {
            part.render(scene, t, t + 0.3f, 0.5f, 0.5f, scene == 4 ? 1.0f : 0.0f);
            EXPECT_GT(colours(), 20u) << "scene " << scene << " at " << t;
            if (first.empty())
                first = part.readback[0];
        }
        EXPECT_NE(first, part.readback[0]) << "scene " << scene;
    }
}
