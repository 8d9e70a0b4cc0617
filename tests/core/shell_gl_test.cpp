// The shell's OpenGL services as the subsystems below the shell reach them.
#include "core/shell_gl.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

int32_t fake_window_init()
{
    return 7;
}
int swaps = 0;
void fake_swap()
{
    ++swaps;
}
std::string built;
void fake_build(int32_t slot, const char *text)
{
    // Joining slot and text lets one comparison check both arguments.
    built = std::to_string(slot) + ":" + text;
}

} // namespace

TEST(ShellGl, WithoutAShellNothingCanWork)
{
    // An empty registration stands for having no shell, whatever was registered earlier.
    shell_gl_register({});
    log_capture log;
    EXPECT_EQ(window_init(), 0);
    gl_swap();
    gl_shader_build(3, "void main(){}");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"shader: 3 error: no OpenGL window"});
    EXPECT_EQ(gl_window(), 0u);
}

TEST(ShellGl, CallsReachTheRegisteredShell)
{
    shell_gl_register({fake_window_init, fake_swap, fake_build});
    EXPECT_EQ(window_init(), 7);
    gl_swap();
    gl_swap();
    EXPECT_EQ(swaps, 2);
    gl_shader_build(4, "text");
    EXPECT_EQ(built, "4:text");
    // Takes the fakes out again, so that later calls don't reach them.
    shell_gl_register({});
}

TEST(ShellGl, SelectionIsStoredFromAnyThread)
{
    EXPECT_EQ(gl_shader_selected(), 0);
    std::thread scene([] { gl_shader_select(3); });
    // The join orders the other thread's store before the read below.
    scene.join();
    EXPECT_EQ(gl_shader_selected(), 3);
    // Puts back the 0 that this test expects at its start.
    gl_shader_select(0);
}
