// The scratch source's procedure, its spawns, its time step and its panel.
#include "sources/scratch/scratch.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <algorithm>
#include <cmath>

scratch_state scratch_working = {};

void scratch_new_polyline(scratch_polyline &p, int32_t width, int32_t height)
{
    const int32_t w = std::max(1, width), h = std::max(1, height);
    int32_t x = sys_rand() % w, y = sys_rand() % h;
    const int32_t spread = sys_rand() % 128 + 32;
    scratch_point raw[8];
    // A random walk that drifts downward on average; every draw is made, even after the
    // last point the chain uses, so the sequence stays the same.
    for (scratch_point &q : raw) {
        q = {static_cast<float>(x), static_cast<float>(y)};
        if (sys_rand() % 8 != 1) {
            x += sys_rand() % spread - spread / 2;
            y += sys_rand() % spread - spread / 4;
        }
        if (sys_rand() % 4 == 1)
            y += sys_rand() % spread - spread / 2;
    }
    p = {};
    p.points[0] = raw[0];
    for (int k = 0; k < 5; ++k) {
        p.points[2 * k + 1] = raw[k + 1];
        p.points[2 * k + 2] = {(raw[k + 1].x + raw[k + 2].x) * 0.5f, (raw[k + 1].y + raw[k + 2].y) * 0.5f};
    }
    p.point_count = 11;
    p.segment_count = 5.0f;
    p.reserved = 0.3f;
    p.life = sys_rand() % 400 + 50;
    p.alpha = sys_rand() % 192 + 32;
}

void scratch_new_line(scratch_line &l, int32_t width)
{
    const float v = static_cast<float>(sys_rand() % 128) * (1.0f / 1024.0f) - 0.0625f;
    if (sys_rand() % 3 == 1)
        l.speed = static_cast<float>(v - 0.125 + static_cast<float>(sys_rand() % 128) * (1.0f / 512.0f));
    else
        l.speed = v;
    l.x = static_cast<float>(sys_rand() % std::max(1, width));
    l.life = sys_rand() % 400 + 200;
    l.alpha = sys_rand() % 128 + 32;
}

void scratch_generate(scratch_state &st, int32_t width, int32_t height)
{
    st = {};
    for (scratch_polyline &p : st.polyline)
        scratch_new_polyline(p, width, height);
    for (scratch_line &l : st.line)
        scratch_new_line(l, width);
}

void scratch_tick(scratch_state &st, int32_t dt, int32_t width, int32_t height)
{
    for (scratch_polyline &p : st.polyline) {
        // The phase wraps only on a scratch with segments: a segment_count of 0 would never
        // bring it back, and fmod ends the wrap however far the phase ran.
        if (p.segment_count > 0.0f) {
            p.phase = static_cast<float>(p.phase + dt * 0.002);
            if (p.phase > p.segment_count)
                p.phase = std::fmod(p.phase, p.segment_count);
        }
        p.life -= dt;
        if (p.life < 0)
            scratch_new_polyline(p, width, height);
    }
    for (scratch_line &l : st.line) {
        l.x = static_cast<float>(dt) * l.speed + l.x;
        l.life -= dt;
        if (l.life < 0)
            scratch_new_line(l, width);
    }
}

namespace {

custom_item help_box = source_help_box;

const panel_item_row scratch_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_table_end, 0, 0, nullptr},
};

panel scratch_panel;

} // namespace

void scratch_build_panel(module_msg *msg)
{
    source_panel_single(msg, scratch_panel, "BLACK", scratch_items);
}

void scratch_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<scratch_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        scratch_generate(scratch_working, render_size.width, render_size.height);
        break;
    case module_msg_time:
        if (inst)
            scratch_tick(*inst, msg->time, render_size.width, render_size.height);
        break;
    case module_msg_render:
        if (inst)
            scratch_render(*inst, source_frame(msg));
        break;
    case module_msg_build_panels:
        scratch_build_panel(msg);
        break;
    default:
        // Message 6 included: the source has no state lines.
        break;
    }
    source_answer(msg, scratch_working);
}
