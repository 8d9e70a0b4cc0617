/*
 * Keeps the program's runtime object and steps the part registered in it. Time is a running total
 * of counter ticks, which the reset and each frame both advance, so only differences between
 * readings carry meaning. A frame reads the cursor, adds the time step, renders and then swaps, so
 * the part sees this frame's values.
 */
#include "demo/part/runtime.h"

#include "core/shell_gl.h"
#include "demo/part/body.h"

#include <cstdio>
#include <cstdlib>

namespace {

int64_t timer_previous = 0;
double timer_total = 0.0;

demo_runtime reset_runtime()
{
    demo_runtime rt;
    demo_runtime_reset(&rt);
    return rt;
}

} // namespace

// This initialiser reads the timer while the program starts. The two timer variables above have
// constant initial values and so are set before it runs.
demo_runtime demo_runtime_instance = reset_runtime();

Prototype_Part::Prototype_Part()
{
    shader_table_construct(&shaders);
}

// The part's OpenGL objects are never deleted: the part lives as long as the process.
Prototype_Part::~Prototype_Part()
{
    // runtime.h only declares body, so body.h must be included here for its destructor to run. A
    // figure that was left out is null, and deleting null does nothing.
    delete walk_figure;
    delete run_figure;
}

double demo_timer_seconds()
{
    const int64_t now = sys_precise_ticks();
    // At 1000 ticks a second, readings of 5000 and then 5016 give totals of 5.0 and 5.016.
    timer_total += static_cast<double>(now - timer_previous) / static_cast<double>(sys_precise_frequency());
    timer_previous = now;
    return timer_total;
}

void demo_runtime_reset(demo_runtime *rt)
{
    rt->reserved_a = 0.0;
    rt->reserved_b = 0;
    rt->reserved_c = 0.0;
    for (int i = 0; i < 256; ++i) {
        rt->key_table_a[i] = 0;
        rt->key_table_b[i] = 0;
    }
    for (int32_t &r : rt->reserved_d)
        r = 0;
    rt->frame_counter = 0;
    rt->last_time = demo_timer_seconds();
}

void demo_runtime_set_size(demo_runtime *rt, int32_t width, int32_t height)
{
    rt->viewport_width = width;
    rt->viewport_height = height;
}

void demo_runtime_init(demo_runtime *rt)
{
    // The context layer has loaded the OpenGL entry points when it made the context.
    rt->seconds = 0.0f;
    if (rt->part) {
        rt->part->init(rt);
        return;
    }
    std::fputs("PROTOTYPE NOT SET!!\n", stdout);
    std::fflush(stdout);
    std::getchar();
    std::exit(12);
}

void demo_runtime_frame(demo_runtime *rt, int32_t scene, float part_time, float engine_time,
                        float slider0, float slider1, float slider2)
{
    if (rt->frame_counter == 0)
        rt->window = gl_window();

    int x = 0, y = 0;
    if (sys_cursor_in_window(rt->window, &x, &y)) {
        rt->cursor_x = static_cast<float>(x);
        rt->cursor_y = static_cast<float>(y);
    }
    // Cursor x 400 gives 7 and x 0 gives 0; for y the zero is at 300, so y 0 gives -7 and y 600
    // gives 7.
    rt->mouse_x = rt->cursor_x * 7.0f / 400.0f;
    rt->mouse_y = (rt->cursor_y - 300.0f) * 7.0f / 300.0f;

    ++rt->frame_counter;

    // The short gap between the two readings is not counted.
    const double t1 = demo_timer_seconds();
    const double delta = t1 - rt->last_time;
    const double t2 = demo_timer_seconds();
    rt->seconds += static_cast<float>(delta);
    rt->last_time = t2;

    if (rt->part)
        rt->part->render(scene, part_time, engine_time, slider0, slider1, slider2);
    gl_swap();
}
