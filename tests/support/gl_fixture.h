// gl_fixture: OpenGL for tests. A hidden window whose context is current on the test's
// thread (which becomes the window system's main thread), and an offscreen target of a
// chosen size to draw into and read back. Tests that need OpenGL derive from gl_test, which
// skips them, saying why, when no context can be made (no X display, no OpenGL driver).
#pragma once

#include "platform/gl.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Starts the window system on this thread when it is not started yet; false, with the
// reason, when that cannot work for OpenGL (no X display named, or no window system).
bool gl_window_system_start(std::string *reason);

// A hidden OpenGL window with its context, current on the calling thread while it lives.
class gl_test_context {
public:
    gl_test_context();
    ~gl_test_context();
    gl_test_context(const gl_test_context &) = delete;
    gl_test_context &operator=(const gl_test_context &) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string &reason() const { return reason_; }
    sys_window window() const { return window_; }
    sys_gl_context context() const { return context_; }

private:
    sys_window window_ = 0;
    sys_gl_context context_ = nullptr;
    std::string reason_;
};

// A framebuffer of width x height with an 8-bit RGBA colour buffer and a 24-bit depth buffer,
// bound (with its viewport) while it lives.
class gl_test_target {
public:
    gl_test_target(int width, int height);
    ~gl_test_target();
    gl_test_target(const gl_test_target &) = delete;
    gl_test_target &operator=(const gl_test_target &) = delete;

    // Every pixel as 0xAARRGGBB, bottom row first (OpenGL's row order).
    std::vector<uint32_t> pixels() const;
    uint32_t pixel(int x, int y) const;

private:
    int width_, height_;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
};

// Compiles and links a GLSL program from two sources; 0 (with the logs in *log) on failure.
GLuint gl_test_program(const char *vertex, const char *fragment, std::string *log = nullptr);

// For tests that draw: the context made and current, or the test skipped with the reason.
class gl_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gl_.ok())
            GTEST_SKIP() << "no OpenGL context can be made here: " << gl_.reason();
    }
    gl_test_context gl_;
};
