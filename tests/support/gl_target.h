// gl_target: OpenGL for tests and benchmarks. A hidden window whose context is current on
// the calling thread (which becomes the window system's main thread), and an offscreen
// target of a chosen size to draw into and read back.
#pragma once

#include "platform/gl.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstdlib>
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
// bound (with its viewport) while it lives. Without a current context it makes nothing, so
// that a fixture holding one can skip its tests where no context can be made.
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

inline bool gl_window_system_start(std::string *reason)
{
    if (!std::getenv("DISPLAY")) {
        *reason = "no X display is named (DISPLAY is not set)";
        return false;
    }
    if (!sys_video_init()) {
        *reason = std::string("the window system does not start: ") + sys_video_error();
        return false;
    }
    return true;
}

inline gl_test_context::gl_test_context()
{
    if (!gl_window_system_start(&reason_))
        return;
    window_ = sys_window_create("test", 0, 0, 64, 64, sys_window_hidden | sys_window_opengl);
    if (window_ == 0) {
        reason_ = std::string("no OpenGL window: ") + sys_video_error();
        return;
    }
    context_ = sys_gl_context_create(window_);
    if (!context_)
        reason_ = std::string("no OpenGL context: ") + sys_video_error();
}

inline gl_test_context::~gl_test_context()
{
    sys_gl_context_destroy(context_);
    sys_window_destroy(window_);
}

inline gl_test_target::gl_test_target(int width, int height) : width_(width), height_(height)
{
    if (!glGetString(GL_VERSION)) // no context is current
        return;
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glViewport(0, 0, width, height);
}

inline gl_test_target::~gl_test_target()
{
    if (framebuffer_ == 0)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
}

inline std::vector<uint32_t> gl_test_target::pixels() const
{
    std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

inline uint32_t gl_test_target::pixel(int x, int y) const
{
    uint32_t p = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &p);
    return p;
}

inline GLuint gl_test_program(const char *vertex, const char *fragment, std::string *log)
{
    auto stage = [&](GLenum type, const char *text) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint v = stage(GL_VERTEX_SHADER, vertex), f = stage(GL_FRAGMENT_SHADER, fragment);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        char text[2048] = {};
        glGetProgramInfoLog(p, sizeof text, nullptr, text);
        if (log)
            *log = text;
        glDeleteProgram(p);
        p = 0;
    }
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}
