// The demo part: beat, figure choice, scene routing, the frames, and its creation through the
// shell's OpenGL window.
#include "app/gl_window.h"
#include "core/frames.h"
#include "core/modules.h"
#include "core/shell_gl.h"
#include "demo/part/demo_part.h"
#include "demo/part/framebuffers.h"
#include "demo/part/nuv.h"
#include "demo/part/part_main.h"
#include "platform/gl.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks the demo part from its small rules up to the whole object. The pure steps, beat and
// figure choice, run without OpenGL; the frame tests swap the table of scene functions for
// recorders, so that routing and arguments are checked without drawing a scene. The last test
// creates the part through the shell's window from files it writes itself, then renders it into a
// deck frame. Beat, gait, stand-alone time and the scene table are process-wide, so tests set them
// before use, and the tests that swap scene entries put them back.
struct scene_call {
    int scene;
    Prototype_Part_main *part;
    part_frame_record frame;
    double mouse_x;
    float slider0, slider1, part_time, engine_time;
};
std::vector<scene_call> scene_calls;

// The scene number is a template argument because the table holds plain function pointers: each
// instance is a separate function that knows its slot. The frame record is copied, since the
// pointer need not stay valid after the call.
template <int N>
void record_scene(Prototype_Part_main *part, part_frame_record *frame, demo_runtime *rt,
                  float slider0, float slider1, float part_time, float engine_time)
{
    scene_calls.push_back({N, part, *frame, rt->mouse_x, slider0, slider1, part_time, engine_time});
}

// Puts a recorder into every scene entry, then the entries back.
class recording_scenes {
public:
    recording_scenes()
    {
        // Saves the entries before they are overwritten; the destructor copies them back, so a
        // test that ends early does not leave recorders in the table.
        std::copy(std::begin(part_scenes), std::end(part_scenes), saved_);
        const part_scene_fn recorders[part_scene_count] = {record_scene<0>, record_scene<1>, record_scene<2>,
                                                           record_scene<3>, record_scene<4>, record_scene<5>};
        std::copy(std::begin(recorders), std::end(recorders), part_scenes);
        scene_calls.clear();
    }
    ~recording_scenes() { std::copy(std::begin(saved_), std::end(saved_), part_scenes); }

private:
    part_scene_fn saved_[part_scene_count];
};

} // namespace

// The step adds max(0, sine)^5. A sine of 0.5 gives 0.5^5 = 0.03125, so the beat rises in short
// bumps and, as the negative half adds nothing, never falls.
TEST(PartBeat, AddsTheClampedSineToTheFifthPower)
{
    // 534.0703 / 60 is 2 pi 85 / 60 per second: a quarter beat is 60 / (4 * 85) s.
    struct {
        double seconds, added;
    } cases[] = {
        {0.0, 0.0},
        {60.0 / (4 * 85), 1.0},              // sine 1
        {60.0 / (12 * 85), 0.03125},         // sine 0.5
        {3 * 60.0 / (4 * 85), 0.0},          // sine -1 clamps to 0
        {60.0 / (8 * 85), 0.17677669529663}, // sine sqrt(1/2)
    };
    for (const auto &c : cases) {
        // Starts from 10 instead of 0 to show that the step adds to the beat and does not replace
        // it.
        part_beat = 10.0f;
        part_beat_step(c.seconds, 534.0703 / 60.0);
        EXPECT_NEAR(part_beat - 10.0f, c.added, 2e-5) << c.seconds;
    }
}

// Below 0.5 the walk figure is chosen, from 0.5 on the run figure. NaN compares false with
// everything, so it must land on the run side.
TEST(PartFigure, HalfAndNaNChooseTheRunFigure)
{
    Prototype_Part_main part;
    // Two distinct addresses inside the part are enough, because the choice only hands a pointer
    // back and nothing looks behind it.
    body *walk = reinterpret_cast<body *>(&part.meshes[0]);
    body *run = reinterpret_cast<body *>(&part.meshes[1]);
    part.walk_figure = walk;
    part.run_figure = run;
    struct {
        float gait;
        body *figure;
    } cases[] = {
        {0.0f, walk}, {0.4999f, walk}, {-3.0f, walk}, {0.5f, run}, {1.0f, run},
        {std::numeric_limits<float>::quiet_NaN(), run},
    };
    for (const auto &c : cases) {
        part_gait = c.gait;
        EXPECT_EQ(part_figure(&part), c.figure) << c.gait;
    }
    part_gait = 0.0f;
    part.walk_figure = nullptr; // stand-ins, not figures the part may free
    part.run_figure = nullptr;
}

TEST(PartScenes, UnbuiltScenesAreAbsentAndSaySo)
{
    // The table is shared by the process, so the entry is put back before the check below.
    part_scene_fn saved = part_scenes[4];
    part_scenes[4] = nullptr;
    Prototype_Part_main part;
    part_frame_record frame{};
    demo_runtime rt;
    testing::internal::CaptureStdout();
    // Routed twice to show that the message does not repeat: two copies of it would match neither
    // accepted text.
    part_route_scene(&part, 4, &frame, &rt, 0, 0, 0, 0);
    part_route_scene(&part, 4, &frame, &rt, 0, 0, 0, 0);
    const std::string said = testing::internal::GetCapturedStdout();
    part_scenes[4] = saved;
    // Said once in the process: empty when an earlier test already routed to it.
    EXPECT_TRUE(said == "scene 4 is not built\n" || said.empty()) << said;
}

// Begins with beat and stand-alone time at 0, as both add up from frame to frame and would
// otherwise carry over from an earlier test.
class PartFrames : public gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        part_beat = 0.0f;
        part_standalone_time = 0.0f;
    }
    void TearDown() override
    {
        part_gait = 0.0f;
        part_beat = 0.0f;
        part_standalone_time = 0.0f;
    }
    // Declared before the part, so it is destroyed after it and the recorders stay in place for
    // the part's whole life.
    recording_scenes scenes;
    Prototype_Part_main part;
};

// Nine scene numbers go in and six calls come out: -1, 6 and 7 reach no scene. The gait is not
// passed to a scene but left in the global that the figure choice reads.
TEST_F(PartFrames, RenderRoutesEachSceneWithAZeroRuntime)
{
    for (int scene = -1; scene <= 7; ++scene)
        part.render(scene, 2.5f, 4.0f, 0.25f, 0.75f, 0.9f);
    ASSERT_EQ(scene_calls.size(), 6u);
    for (int scene = 0; scene < 6; ++scene) {
        const scene_call &c = scene_calls[scene];
        EXPECT_EQ(c.scene, scene);
        EXPECT_EQ(c.part, &part);
        EXPECT_EQ(c.mouse_x, 0.0);
        EXPECT_EQ(c.frame.dt, 0.0);
        EXPECT_EQ(c.slider0, 0.25f);
        EXPECT_EQ(c.slider1, 0.75f);
        EXPECT_EQ(c.part_time, 2.5f);
        EXPECT_EQ(c.engine_time, 4.0f);
    }
    EXPECT_EQ(part_gait, 0.9f);
}

TEST_F(PartFrames, AnUnknownSceneStillBeatsAndReadsBack)
{
    part.width = 16;
    part.height = 8;
    ASSERT_TRUE(part_create_fbos(&part));
    part_bind_fbo(&part);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Unbinds the target, so the render has to bind it again by itself to read the green back.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // Scene 6 is the first number past the table. An engine time of a quarter beat at 85 beats a
    // minute makes the sine 1, so the beat goes from 0 to 1.
    part.render(6, 0.0f, 60.0f / (4 * 85), 0, 0, 0);
    EXPECT_TRUE(scene_calls.empty());
    EXPECT_NEAR(part_beat, 1.0f, 1e-4);
    EXPECT_EQ(part.readback[0][1], 127); // green of the first pixel
    EXPECT_EQ(part.readback[0][(16 * 8 - 1) * 4 + 1], 127);
}

// The counter goes up before the scene is chosen, so the first scene has 19 frames in the first
// round and the change comes on frame 20. Frame 120 gives 120 / 20 = 6, which wraps to scene 0.
TEST_F(PartFrames, TheStandAloneFrameCyclesTheScenesEveryTwentyFrames)
{
    demo_runtime rt;
    rt.viewport_width = 16;
    rt.viewport_height = 8;
    rt.mouse_x = 5.0;  // becomes 0.5
    rt.mouse_y = -3.0; // becomes 0
    double dt = 0.25;
    for (int i = 0; i < 140; ++i)
        part.frame(&dt, &rt);
    ASSERT_EQ(scene_calls.size(), 140u);
    // Frame n (counted from 1) shows scene (n / 20) mod 6.
    const int expect[][2] = {{1, 0}, {19, 0}, {20, 1}, {39, 1}, {40, 2}, {100, 5}, {119, 5}, {120, 0}, {140, 1}};
    for (const auto &e : expect)
        EXPECT_EQ(scene_calls[e[0] - 1].scene, e[1]) << "frame " << e[0];
    EXPECT_EQ(part.frame_counter, 140);

    const scene_call &first = scene_calls[0];
    // The time step is added before the scene runs, so the first frame already shows 0.25 s, and
    // frame 140 shows 140 x 0.25 = 35 s.
    EXPECT_EQ(first.frame.dt, 0.25);
    EXPECT_FLOAT_EQ(first.frame.time, 0.25f);
    EXPECT_FLOAT_EQ(first.part_time, 0.25f);
    EXPECT_FLOAT_EQ(first.engine_time, 0.25f);
    EXPECT_FLOAT_EQ(first.slider0, 0.5f);
    EXPECT_FLOAT_EQ(first.slider1, 0.0f);
    EXPECT_FLOAT_EQ(scene_calls[139].part_time, 35.0f);

    // With the mouse driving the time, the time is 4 x the mouse value, never below 0.
    rt.mouse_drives_time = 1;
    // 4 x 0.5 = 2 replaces the summed time, which would be past 35 s by now; the -1 that follows
    // would give -4 and is held at 0.
    rt.mouse_x = 0.5;
    part.frame(&dt, &rt);
    EXPECT_FLOAT_EQ(scene_calls.back().part_time, 2.0f);
    rt.mouse_x = -1.0;
    part.frame(&dt, &rt);
    EXPECT_FLOAT_EQ(scene_calls.back().part_time, 0.0f);
}

TEST_F(PartFrames, ThePrologueSetsTheSceneStart)
{
    // Sets culling and depth test to the opposite of what is expected later, so the checks cannot
    // pass on state that was there before.
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    part_scene_prologue(&part, 0.2f, 0.0f, 0.2f, 0.0f, 90.0);
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.2f);
    EXPECT_FLOAT_EQ(clear[2], 0.2f);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    float p[16];
    // OpenGL stores matrices by column, so p[10] and p[14] are the two depth terms, about -1.0013
    // and -0.2001 here, and p[11] = -1 puts the negated eye depth into w.
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // gluPerspective(90, 16/9, 0.1, 150): f = cot(45 deg) = 1.
    EXPECT_NEAR(p[0], 9.0 / 16.0, 1e-6);
    EXPECT_NEAR(p[5], 1.0, 1e-6);
    EXPECT_NEAR(p[10], -(150.0 + 0.1) / (150.0 - 0.1), 1e-6);
    EXPECT_NEAR(p[14], -2.0 * 150.0 * 0.1 / (150.0 - 0.1), 1e-6);
    EXPECT_EQ(p[11], -1.0f);
    // Leaving the modelview matrix current matters because the transforms of a scene would
    // otherwise go into the projection.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    part_scene_camera_set();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

namespace {

const char vertex_source[] = "void main(){gl_Position=ftransform();}\n";
// The uniform is used in the colour, since a linker may drop one that has no effect.
const char fragment_source[] = "uniform float ttime;\nvoid main(){gl_FragColor=vec4(ttime);}\n";

const char triangle_obj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\no a\nf 1//1 2//1 3//1\n";

} // namespace

// The whole part: created once per process through the shell's window, rendered and copied
// into a deck frame by the source in row 0.
TEST(DemoPart, CreatedOnTheShellsContextRendersIntoADeck)
{
    std::string reason;
    if (!gl_window_system_start(&reason))
        GTEST_SKIP() << reason;
    // A part that already exists would have been built from other files, so the checks on slots
    // below would not apply.
    if (demo_runtime_instance.part)
        GTEST_SKIP() << "the part was made earlier in this process";
    temp_folder folder;
    // Six shader pairs, which fill the program slots 1 to 6 checked below; slot 7 stays unloaded.
    for (const char *name : {"all", "all2", "all3", "allintro", "allfly", "allrouter"}) {
        temp_folder::write(std::string("dat/shaders/v_") + name + ".cpp", vertex_source);
        temp_folder::write(std::string("dat/shaders/f_") + name + ".cpp", fragment_source);
    }
    // Five mesh files, matching the five slots expected to be built; an absent file must not make
    // the creation fail.
    for (const char *name : {"human4", "d0", "d1", "dfly", "head"})
        temp_folder::write(std::string("dat/newobjects/") + name + ".obj", triangle_obj);
    // dintro2.obj is missing: its slot stays empty.

    shell_gl_setup();
    demo_runtime_reset(&demo_runtime_instance); // as the program starts it
    testing::internal::CaptureStdout();
    ASSERT_EQ(demo_part_create(), 1);
    testing::internal::GetCapturedStdout();

    auto *part = static_cast<Prototype_Part_main *>(demo_runtime_instance.part);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(demo_runtime_instance.pixel_source, part);
    EXPECT_EQ(demo_runtime_instance.viewport_width, 1280);
    EXPECT_EQ(demo_runtime_instance.viewport_height, 720);
    EXPECT_EQ(part->width, 1280);
    EXPECT_EQ(part->height, 720);
    for (int slot = 1; slot <= 6; ++slot) {
        GLint linked = 0;
        glGetProgramiv(static_cast<GLuint>(part->shaders.program[slot]), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << slot;
    }
    EXPECT_EQ(part->shaders.loaded[7], 0);
    for (int slot : {0, 1, 2, 6, 7})
        EXPECT_TRUE(part->meshes[slot].built) << slot;
    for (int slot : {3, 4, 5, 8, 9, 10})
        EXPECT_FALSE(part->meshes[slot].built) << slot;

    // A scene number that draws nothing shows what the render target holds: red here.
    part_bind_fbo(part);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    render_size_scope size(1280, 720);
    std::vector<uint32_t> frame(1280 * 721, 0xDEADBEEF);
    uint32_t *holder = frame.data();
    // All fields are zero, including time_wrap, the periods and speed_mul, so this render also
    // depends on the time formula not dividing by zero. Scene 9 is outside the table and draws
    // nothing.
    nuv_state state{};
    state.fx = 9;
    module_msg msg{};
    msg.row = 0;
    msg.instance = &state;
    msg.frame = &holder;
    uint8_t *pixels = demo_part_pixels();
    nuv_proc(module_msg_render, &msg);
    // The pixel buffer must stay at the same address across a render, so that a pointer taken
    // earlier still shows the picture.
    EXPECT_EQ(demo_part_pixels(), pixels);
    EXPECT_EQ(demo_runtime_instance.frame_counter, 1);
    EXPECT_EQ(demo_runtime_instance.window, gl_window());
    // R, G, B, A = 127, 0, 0, 127 in memory: OpenGL's red in the frame's blue byte.
    EXPECT_EQ(frame[0], 0x7F00007Fu);
    EXPECT_EQ(frame[1280 * 720 - 1], 0x7F00007Fu);
    EXPECT_EQ(frame[1280 * 720], 0xDEADBEEFu); // the spare row is not written
}
