// shell_gl.h: the shell's OpenGL services for the subsystems below it.
//
// The shell (app/) owns the demo part's hidden OpenGL window with its context, and the
// program slots of its full-frame GPU pass. It registers its operations here at start;
// the demo part, the shader list and the sources call the functions below. While no shell
// is registered (a test without it) the calls answer that they cannot work.
//
// Threads: window_init, gl_swap and gl_shader_build make OpenGL calls and run on the thread
// that holds the context (the core thread, which window_init makes it current on);
// gl_shader_select only stores a number and may run on any thread.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct shell_gl_ops {
    int32_t (*window_init)();
    void (*swap)();
    void (*shader_build)(int32_t slot, const char *fragment_source);
};

// Registers the shell's operations (null entries: none).
void shell_gl_register(const shell_gl_ops &ops);

// Creates the hidden 1280 x 720 OpenGL window with its context and makes the context current
// on the calling thread. Nonzero on success; 0 on failure, also when no shell is registered.
int32_t window_init();

// Shows the OpenGL window's back buffer, then sleeps 1 ms. Nothing without a shell.
void gl_swap();

// Builds the GPU pass's program in the slot (0..26) from the shell's vertex shader and the
// fragment source, logging each compile or link failure. Without a shell it logs that the
// slot cannot be built.
void gl_shader_build(int32_t slot, const char *fragment_source);

// Chooses the program slot of the next GPU pass (any thread).
void gl_shader_select(int32_t slot);

// The slot chosen last, 0 at start.
int32_t gl_shader_selected();

// The window that window_init made, 0 before it and after a failure.
sys_window gl_window();
void gl_window_set(sys_window window);
