// The curves source's procedure, its paths and their time step.
#include "sources/curves/curves.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <algorithm>
#include <cmath>

curves_state curves_working = {};

void curves_paths_new(curves_state &st, int32_t width, int32_t height)
{
    st = {};
    const int32_t span_x = std::max(1, 2 * width), span_y = std::max(1, 2 * height);
    for (curve_record &c : st.curve) {
        c.phase = 0.0f;
        c.dash = 0.3f;
        point2f p[32];
        for (point2f &q : p) {
            const int32_t x = sys_rand() % span_x - width / 2;
            const int32_t y = sys_rand() % span_y - height / 2;
            q = {static_cast<float>(x), static_cast<float>(y)};
        }
        // Each segment runs from one midpoint to the next, bending towards the point between.
        c.points[0] = p[0];
        for (int k = 0; k <= 28; ++k) {
            c.points[2 * k + 1] = p[k + 1];
            c.points[2 * k + 2] = {(p[k + 1].x + p[k + 2].x) * 0.5f, (p[k + 1].y + p[k + 2].y) * 0.5f};
        }
        c.length = 29.0f;
        c.count = 61;
    }
}

void curves_time_step(curves_state &st, int32_t ms)
{
    for (curve_record &c : st.curve) {
        // A record that was never filled has no length to wrap at: it stays as it is.
        if (!(c.length > 0.0f))
            continue;
        c.phase = static_cast<float>(c.phase + ms * 0.002);
        // A phase far past the end (only a copied state holds one) is brought back at once;
        // subtracting the length from it might change nothing in single precision.
        if (c.phase > 4.0f * c.length)
            c.phase = std::fmod(c.phase, c.length);
        while (c.phase > c.length)
            c.phase -= c.length;
    }
}

void curves_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<curves_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        curves_paths_new(curves_working, render_size.width, render_size.height);
        break;
    case module_msg_time:
        if (inst)
            curves_time_step(*inst, msg->time);
        break;
    case module_msg_render:
        if (inst)
            curves_render(*inst, source_frame(msg));
        break;
    case module_msg_build_panels:
        curves_build_panel(msg);
        break;
    default:
        // Message 6 included: curves has no state lines, so a line changes nothing.
        break;
    }
    source_answer(msg, curves_working);
}
