// The demo part's OpenGL window and the full-frame GPU pass, on the X display the tests run
// on (Mesa's software driver in CI).
#include "app/gl_window.h"
#include "core/shell_gl.h"
#include "platform/gl.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr size_t pass_pixels = size_t{gpu_pass_width} * gpu_pass_height;

// The shell's window made through the registered services, or the test skipped when no
// OpenGL context can be made here at all.
class GlWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            gl_test_context probe;
            if (!probe.ok())
                GTEST_SKIP() << "no OpenGL context can be made here: " << probe.reason();
        }
        shell_gl_setup();
        ASSERT_EQ(window_init(), 1);
    }
};

// A frame of the pass's size: pixel i holds i + seed in its colour bytes, alpha 255.
std::vector<uint32_t> numbered_frame(uint32_t seed)
{
    std::vector<uint32_t> f(pass_pixels);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = 0xFF000000u | ((static_cast<uint32_t>(i) + seed) & 0xFFFFFF);
    return f;
}

std::vector<uint32_t> filled(uint32_t value)
{
    return std::vector<uint32_t>(pass_pixels, value);
}

// Runs one pass over a copy of frame and returns what the pass handed back.
std::vector<uint32_t> pass_over(std::vector<uint32_t> frame, bool no_read_back = false)
{
    gl_gpu_pass(0, frame.data(), 0.0f, 0.0f, no_read_back);
    return frame;
}

const char passthrough[] =
    "uniform sampler2D picture;"
    "void main(){gl_FragColor=texture2D(picture,gl_FragCoord.xy/vec2(1920.0,1080.0));}";
const char inverting[] =
    "uniform sampler2D picture;"
    "void main(){vec4 c=texture2D(picture,gl_FragCoord.xy/vec2(1920.0,1080.0));"
    "gl_FragColor=vec4(1.0-c.rgb,c.a);}";

} // namespace

TEST_F(GlWindow, IsAHiddenContextCurrentHereClearedRed)
{
    EXPECT_NE(gl_window(), 0u);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{1, 0, 0, 1}));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1280);
    EXPECT_EQ(viewport[3], 720);
    glClear(GL_COLOR_BUFFER_BIT);
    uint32_t corner = 0;
    glReadPixels(1279, 719, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &corner);
    EXPECT_EQ(corner, 0xFFFF0000u);
    gl_swap();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Its swaps never wait for the vertical blank (the display's presentation does). Drivers
    // that wait by default (on a real desktop) show the difference; a virtual display's
    // driver never waits.
    EXPECT_EQ(sys_gl_swap_interval(), 0);
}

TEST(GlWindowFailure, IsReportedByTheMessageAndAnswersZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SDL's dummy driver has no OpenGL; without an X display the message goes to stderr.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            if (!sys_video_init())
                std::_Exit(3);
            shell_gl_setup();
            const int32_t made = window_init();
            std::fprintf(stderr, "made %d window %u\n", made, gl_window());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "error: window_init\\(\\)!.*made 0 window 0");
}

TEST_F(GlWindow, FindsTheTwelveEntryPoints)
{
    EXPECT_EQ(gl_load_functions(), 1);
}

TEST_F(GlWindow, BuildsProgramsAndLogsOnlyFailedObjects)
{
    log_capture log;
    gl_shader_build(1, passthrough);
    EXPECT_EQ(log.lines(), std::vector<std::string>{}) << "the vertex shader and a good pair build";

    gl_shader_build(3, "void main(){ gl_FragColor = vec4(1.0) }");
    // The fragment shader and the program fail; the vertex shader compiled.
    ASSERT_EQ(log.lines().size(), 2u);
    for (const std::string &line : log.lines())
        EXPECT_EQ(line.rfind("shader: 3 error: ", 0), 0u) << line;
    EXPECT_NE(log.lines()[0].find("error"), std::string::npos);

    log.clear();
    gl_shader_build(27, passthrough);
    gl_shader_build(-1, nullptr);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"shader: 27 error: no such program slot",
                                                     "shader: -1 error: no such program slot"}));
}

// The pass hands back what it received two passes earlier, drawn with the program selected
// one pass earlier; the first two passes hand back the buffers' zeros.
TEST_F(GlWindow, PassHandsBackTheFrameOfTwoPassesEarlier)
{
    gl_shader_build(1, passthrough);
    gl_shader_build(2, inverting);
    const auto f1 = numbered_frame(1), f2 = numbered_frame(2), f3 = numbered_frame(3);
    gl_shader_select(1);
    EXPECT_EQ(pass_over(f1), filled(0));
    EXPECT_EQ(pass_over(f2), filled(0));
    EXPECT_EQ(pass_over(f3), f1);
    gl_shader_select(2);
    EXPECT_EQ(pass_over(numbered_frame(4)), f2); // drawn in the third pass, with slot 1
    std::vector<uint32_t> f3_inverted = f3;
    for (uint32_t &p : f3_inverted)
        p ^= 0x00FFFFFF;
    EXPECT_EQ(pass_over(numbered_frame(5)), f3_inverted);
    gl_shader_select(0);
}

TEST_F(GlWindow, PassWithoutReadBackOnlyUploads)
{
    gl_shader_build(1, passthrough);
    gl_shader_select(1);
    const auto sent = numbered_frame(9);
    EXPECT_EQ(pass_over(sent, true), sent); // untouched
    EXPECT_EQ(pass_over(numbered_frame(10), true), numbered_frame(10));
    EXPECT_EQ(pass_over(numbered_frame(11)), sent);
    gl_shader_select(0);
}

TEST_F(GlWindow, PassSetsItsParameters)
{
    // fpar[0] = (time / 1000, p1, p2, -), fpar[1] = (0, 2, 0, -), fpar[2] = (1, 0, 2, 1).
    gl_shader_build(5, "uniform vec4 fpar[4];"
                       "void main(){gl_FragColor=vec4(fpar[0].x,fpar[0].y*fpar[1].y*0.5,"
                       "fpar[0].z*fpar[2].x*fpar[2].w,fpar[2].z*0.1+fpar[1].x+fpar[2].y);}");
    gl_shader_select(5);
    std::vector<uint32_t> frame = filled(0);
    for (int k = 0; k < 3; ++k) {
        frame.assign(pass_pixels, 0);
        gl_gpu_pass(400, frame.data(), 0.2f, 0.6f, false);
    }
    // (0.4, 0.2, 0.6, 0.2) in bytes: red 102, green 51, blue 153, alpha 51.
    EXPECT_EQ(frame[0], 0x33663399u);
    EXPECT_EQ(frame[pass_pixels - 1], 0x33663399u);
    gl_shader_select(0);
}

TEST_F(GlWindow, PassWithoutAProgramDrawsTheCurrentColour)
{
    for (int32_t slot : {0, 26, 40, -2}) { // slot 26 never built; 40 and -2 outside the table
        gl_shader_select(slot);
        pass_over(numbered_frame(1));
        pass_over(numbered_frame(2));
        EXPECT_EQ(pass_over(numbered_frame(3)), filled(0xFFFFFFFFu)) << slot;
    }
    gl_shader_select(0);
}

TEST_F(GlWindow, PassLeavesTheCallersTargetAndViewport)
{
    gl_test_target target(64, 32);
    GLint before = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    pass_over(numbered_frame(1));
    GLint after = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(after, before);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 32);
}
