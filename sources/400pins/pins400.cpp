// The 400pins source's procedure: message 0 builds the layouts, 1 resets, 2 steps the scene,
// 4 renders, 6 takes the timeline's lines and 11 builds the panel; every message is answered.
#include "sources/400pins/pins400.h"

#include "core/fields.h"
#include "gfx/picture_load.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cstring>

// Connects the 400pins scene to the module messages. Loading fills pins400_tables, which steps and
// renders then only read, so it has to come first. A reset writes pins400_working, while timeline
// lines, steps and renders change the instance that the message carries. A timeline line picks the
// scene and its presets, the next step moves that scene, and a render draws from the state left
// there.
pins400_state pins400_working = {};

namespace {

// The test picture is read by the picture layout only, so it is released once the layouts
// stand. A failed load leaves it empty, which the picture layout handles.
void load()
{
    picture test_picture{};
    picture_load("demos\\400pins\\test_2.tga", &test_picture, -1, -1);
    pins400_build_layouts(pins400_tables, &test_picture);
    if (test_picture.pixels)
        picture_free(&test_picture);
}

void reset()
{
    pins400_working = {};
    pins400_working.start_time = source_now_ms();
    pins400_working.scene = 1;
    pins400_working.focal = 512.0f;
    // About 2 hours 10 minutes in ms, so scene 2 keeps its pins together until a "fade_time" line
    // sets an earlier moment.
    pins400_working.fade_time = 7777777;
}

} // namespace

void pins400_line_read(const char *line, pins400_state &inst, int32_t now_ms)
{
    const source_line l = source_line_split(line);
    if (std::strcmp(l.key, "scene") == 0) {
        const int scene = str_to_int_clamped(l.value, 0, 255);
        // Each case sets only the fields it names and the rest carry over: scene 2 entered from
        // scene 3 keeps fill_mode 2. Numbers 5 to 255 change no setting.
        switch (scene) {
        case 0:
            inst.scene = 0;
            inst.triangles_on = 1;
            inst.fill_mode = 1;
            inst.particles_on = 1;
            inst.cam_z = -2048.0f;
            inst.rot_x = -1.0471975803375244f;
            break;
        case 1:
            inst.scene = 1;
            inst.triangles_on = 1;
            inst.fill_mode = 1;
            inst.particles_on = 1;
            inst.cam_y = -30000.0f;
            inst.cam_z = -14500.0f;
            inst.fly_speed = 8.0f;
            break;
        case 2:
            inst.scene = 2;
            inst.triangles_on = 0;
            inst.particles_on = 0;
            inst.cam_z = -520.0f;
            inst.type = 0;
            break;
        case 3:
            inst.scene = 3;
            inst.triangles_on = 0;
            inst.fill_mode = 2;
            inst.particles_on = 0;
            inst.cam_z = -1024.0f;
            break;
        case 4:
            inst.scene = 4;
            inst.triangles_on = 1;
            inst.fill_mode = 0;
            inst.cam_y = 0.0f;
            inst.cam_z = -14000.0f;
            inst.blend_frames = 0;
            break;
        default:
            break;
        }
        // Runs for repeated and unknown scene numbers too, so burst and gone particles come back
        // alive.
        for (auto &p : inst.particles)
            p.state = 0;
    } else if (std::strcmp(l.key, "crash") == 0) {
        inst.crash_on = 1;
        inst.crash_time = now_ms;
    } else if (std::strcmp(l.key, "type") == 0) {
        inst.type = str_to_int_clamped(l.value, 0, 255);
    } else if (std::strcmp(l.key, "fade_time") == 0) {
        inst.fade_time = str_to_int_clamped(l.value, 0, 777777);
    }
}

void pins400_proc(uint32_t code, module_msg *msg)
{
    // Can be null, so the cases that use it check first.
    auto *inst = static_cast<pins400_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        load();
        break;
    case module_msg_reset:
        reset();
        break;
    case module_msg_time:
        // The scene number indexes the five-entry layout arrays, hence the range check.
        if (inst && inst->scene >= 0 && inst->scene <= 4) {
            const int32_t now = source_now_ms();
            // Subtracting in 64 bits survives a wrap of the clock: from 2147483000 to -2147483000
            // gives -4294966000, which the cast turns into 1296 ms.
            pins400_step(*inst, pins400_tables, static_cast<int32_t>(int64_t{now} - inst->start_time), msg->time, now,
                         source_spectrum());
        }
        break;
    case module_msg_render:
        if (inst) {
            if (uint32_t *frame = source_frame(msg))
                pins400_render(*inst, pins400_tables, frame, msg->row, source_now_ms(), source_spectrum());
        }
        break;
    case module_msg_read_line:
        if (inst)
            pins400_line_read(msg->line, *inst, source_now_ms());
        break;
    case module_msg_build_panels:
        pins400_build_panels(msg);
        break;
    default:
        break;
    }
    // Every case breaks out to here, so unknown codes and messages without an instance are
    // answered too.
    source_answer(msg, pins400_working);
}
