// OpenGL contexts on hidden windows under the X display the tests run on (Mesa's software
// driver in CI).
#include "platform/gl.h"
#include "platform/platform.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Clears the window's back buffer to the colour and reads its lower left pixel (0xAARRGGBB).
uint32_t cleared_pixel(float r, float g, float b)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint32_t p = 0;
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &p);
    return p;
}

using GlContext = gl_test;

} // namespace

TEST_F(GlContext, GivesACompatibilityContextWithTheEntryPointsLoaded)
{
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << version;
    // Entry points beyond OpenGL 1.1 come through the loader, extensions included.
    EXPECT_NE(glCreateShader, nullptr);
    EXPECT_NE(glBindProgramARB, nullptr);
    EXPECT_NE(glDrawElementsInstancedEXT, nullptr);
    EXPECT_NE(glGenFramebuffersEXT, nullptr);
    EXPECT_TRUE(GLEW_EXT_framebuffer_object);

    EXPECT_EQ(cleared_pixel(1, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(cleared_pixel(0, 0, 1), 0xFF0000FFu);
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    EXPECT_GE(bits, 24);
    sys_gl_swap(gl_.context());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlContext, LeavesAndTakesTheThread)
{
    ASSERT_TRUE(sys_gl_make_current(nullptr));
    EXPECT_EQ(glGetString(GL_VERSION), nullptr);
    ASSERT_TRUE(sys_gl_make_current(gl_.context())) << sys_video_error();
    EXPECT_EQ(cleared_pixel(0, 1, 0), 0xFF00FF00u);
}

TEST_F(GlContext, LooksEntryPointsUpByName)
{
    EXPECT_EQ(sys_gl_proc_address("glCreateProgram"), reinterpret_cast<void *>(glCreateProgram));
    EXPECT_NE(sys_gl_proc_address("glGetInfoLogARB"), nullptr);
    EXPECT_EQ(sys_gl_proc_address(nullptr), nullptr);
}

TEST(GlContextFailure, NeedsAnOpenGlWindow)
{
    std::string reason;
    if (!gl_window_system_start(&reason))
        GTEST_SKIP() << reason;
    sys_window plain = sys_window_create("plain", 0, 0, 8, 8, sys_window_hidden);
    ASSERT_NE(plain, 0u);
    struct {
        sys_window window;
        const char *what;
    } cases[] = {{plain, "a window without OpenGL"}, {0, "no window"}, {plain + 1000, "a closed window"}};
    for (auto &c : cases) {
        EXPECT_EQ(sys_gl_context_create(c.window), nullptr) << c.what;
        EXPECT_STRNE(sys_video_error(), "") << c.what;
    }
    sys_window_destroy(plain);
}

// The context made on another thread, as the core thread makes it: the window is created by
// the main thread while the other thread waits, and the context is current on the other.
TEST(GlContextThreads, IsMadeAndUsedOnAnotherThread)
{
    std::string reason;
    if (!gl_window_system_start(&reason))
        GTEST_SKIP() << reason;
    std::atomic<bool> done{false};
    std::string failure;
    uint32_t pixel = 0;
    bool main_has_context = true;
    std::thread core([&] {
        sys_window w = sys_window_create("core", 0, 0, 32, 32, sys_window_hidden | sys_window_opengl);
        sys_gl_context c = w ? sys_gl_context_create(w) : nullptr;
        if (!c) {
            failure = sys_video_error();
        } else {
            pixel = cleared_pixel(0, 0, 1);
            sys_gl_swap(c);
            sys_gl_context_destroy(c);
        }
        sys_window_destroy(w);
        done = true;
    });
    while (!done)
        sys_main_thread_idle(5);
    core.join();
    sys_main_thread_serve();
    main_has_context = glGetString(GL_VERSION) != nullptr;
    if (!failure.empty())
        GTEST_SKIP() << "no OpenGL context can be made here: " << failure;
    EXPECT_EQ(pixel, 0xFF0000FFu);
    EXPECT_FALSE(main_has_context); // the context was the other thread's alone
}
