// runtime.h: the demo part's runtime (timing, cursor, the registered part) and the abstract
// part it drives.
//
// One runtime object exists for the program (demo_runtime_instance), reset before the
// program's entry runs. It holds the one registered part and steps it once per rendered
// frame: frame count, time step, a call of the part's render, a buffer swap of the OpenGL
// window. Everything here runs on the thread that holds the part's OpenGL context (the core
// thread).
#pragma once

#include "demo/toolkit/shader_table.h"
#include "platform/platform.h"

#include <cstdint>
#include <vector>

struct body;
struct demo_runtime;

// The abstract part: four operations every part implements. The runtime calls render and
// init; frame is the part's stand-alone frame. The base owns the offscreen framebuffer set
// (demo/part/framebuffers.h), the shader table and the figures.
class Prototype_Part {
public:
    Prototype_Part();
    Prototype_Part(const Prototype_Part &) = delete;
    Prototype_Part &operator=(const Prototype_Part &) = delete;

    // Renders scene number `scene` (any number; unknown ones draw nothing) into the offscreen
    // framebuffer and reads it back. Times in seconds.
    virtual void render(int32_t scene, float part_time, float engine_time, float slider0,
                        float slider1, float slider2) = 0;
    // One stand-alone frame of dt seconds, shown in the window.
    virtual void frame(double *dt, demo_runtime *rt) = 0;
    virtual ~Prototype_Part();
    // Loads what the part draws with; once, with the context current.
    virtual void init(demo_runtime *rt) = 0;

    // Offscreen framebuffer set (OpenGL object names; 0 while not made).
    std::vector<uint8_t> readback[2]; // width * 4 * height bytes each once made
    uint32_t texture = 0;             // colour target of the copy framebuffer
    uint32_t colour_renderbuffer[2] = {};
    uint32_t depth_renderbuffer = 0;
    uint32_t render_framebuffer = 0; // both colour renderbuffers and the depth renderbuffer
    uint32_t copy_framebuffer = 0;   // the texture

    shader_table shaders;
    int32_t width = 0; // copied from the runtime by init
    int32_t height = 0;
    int32_t frame_counter = 0; // stand-alone frames
    body *walk_figure = nullptr; // null until init, or when its motion file cannot be read
    body *run_figure = nullptr;
};

struct demo_runtime {
    double mouse_x = 0.0; // cursor x * 7 / 400 (computed in float)
    double mouse_y = 0.0; // (cursor y - 300) * 7 / 300 (computed in float)
    double reserved_a = 0.0;
    int32_t reserved_b = 0;
    double reserved_c = 0.0;
    float cursor_x = 0.0f; // window client pixels
    float cursor_y = 0.0f;
    int32_t viewport_width = 0;
    int32_t viewport_height = 0;
    uint8_t mouse_drives_time = 0; // read by the stand-alone frame only
    int32_t key_table_a[256] = {};
    int32_t key_table_b[256] = {};
    int32_t reserved_d[3] = {};
    float seconds = 0.0f;             // measured frame time since demo_runtime_init
    Prototype_Part *part = nullptr;   // the registered part
    sys_window window = 0;            // the OpenGL window, taken on the first frame
    int32_t frame_counter = 0;        // frames stepped since reset
    Prototype_Part *pixel_source = nullptr; // the part whose read-back demo_part_pixels gives
    double last_time = 0.0;                 // timer reading at the previous step
};

// The program's runtime, reset during static initialisation.
extern demo_runtime demo_runtime_instance;

// Seconds on a running total of the high-resolution counter: each call adds the counter's
// advance since the previous call (the first call adds its whole value). Use differences only.
double demo_timer_seconds();

// Clears the reserved values, both key tables and the frame counter; the last time stamp
// becomes demo_timer_seconds().
void demo_runtime_reset(demo_runtime *rt);

void demo_runtime_set_size(demo_runtime *rt, int32_t width, int32_t height);

// Seconds := 0, then the registered part's init. Without a part: writes "PROTOTYPE NOT SET!!"
// to the standard output, reads one character from the standard input and ends the process
// with exit status 12.
void demo_runtime_init(demo_runtime *rt);

// One frame: the window on the first frame, the cursor and the two mouse values, the frame
// counter, the time step into seconds, the part's render with the six values as received
// (nothing without a part), then gl_swap.
void demo_runtime_frame(demo_runtime *rt, int32_t scene, float part_time, float engine_time,
                        float slider0, float slider1, float slider2);
