// gl_window.h: the demo part's OpenGL window and the full-frame GPU pass.
//
// The window is hidden, 1280 x 720 client pixels, titled "gl prev"; its context is made
// current on the thread that creates it (the core thread) and stays there. Beside it the
// shell keeps 27 GLSL program slots, each built from one fixed vertex shader and a given
// fragment shader, and a pass that uploads a 1920 x 1080 frame, draws it once over a
// 1920 x 1080 target with the selected slot's program and reads the result back. Uploads
// and read-backs go through two pairs of pixel buffers, so neither waits for the GPU: the
// frame a pass hands back is the picture it received two passes earlier, drawn with the
// program selected one pass earlier (the first two passes hand back zeros).
//
// Every call below runs on the thread that holds the window's context.
#pragma once

#include <cstdint>

constexpr int gl_window_width = 1280;
constexpr int gl_window_height = 720;
constexpr int gpu_pass_width = 1920;
constexpr int gpu_pass_height = 1080;
constexpr int gl_program_slots = 27;

// The vertex shader of every slot, as the GPU pass's fragment shaders expect it.
extern const char gl_pass_vertex_shader[];

// Registers the calls below as the shell's OpenGL services (core/shell_gl.h).
void shell_gl_setup();

// Creates the window and its context, current on the calling thread, clears it red and
// shows it once. 1 on success; 0 after the message "window_init()!" (caption "error") when
// the window or the context cannot be made, with nothing left behind. Called again, it
// replaces the window, and the program slots and the pass start empty.
int32_t gl_window_create();

// Deletes the context and closes the window, on the thread that holds the context; the
// program slots and the pass start empty. Nothing when there is no window.
void gl_window_close();

// Shows the back buffer, then sleeps 1 ms.
void gl_window_swap();

// Looks up the 12 entry points of the program slots by name: 1 when all were found, 0 at
// the first missing one (the later ones keep what they held).
int32_t gl_load_functions();

// Builds a program into the slot from gl_pass_vertex_shader and the fragment source (null
// counts as empty): logs "shader: %d error: %s" with the slot and the info log for each of
// the vertex shader, fragment shader and program whose compile or link failed, and keeps
// even a failed program in the slot. A slot outside 0..26, or no window, logs the failure
// and builds nothing.
void gl_program_build(int32_t slot, const char *fragment_source);

// One pass over frame, 1920 x 1080 pixels of 4 bytes: the uniform "fpar" gets
// (time_ms / 1000, p1, p2, -), (0, 2, 0, -), (1, 0, 2, 1) and its fourth vec4 unchanged;
// with no_read_back set the frame is only uploaded. The selected slot is gl_shader_selected()
// (core/shell_gl.h); slot 0, a slot never built or one outside 0..26 draws without a program.
// Nothing happens without the window.
void gl_gpu_pass(int32_t time_ms, uint32_t *frame, float p1, float p2, bool no_read_back);
