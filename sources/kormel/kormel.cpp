// The about screen's procedure, its loads, reset and time step.
#include "sources/kormel/kormel_internal.h"

#include "core/frames.h"
#include "gfx/picture_load.h"
#include "r3d/geometry.h"
#include "r3d/model3d_read.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cstring>
#include <mutex>

// Runs the about screen from messages: loading fills the module-wide assets, reset and time steps
// change the module-wide state, and rendering draws from both. The procedure takes one lock around
// the work of each message, while the functions it calls take none here. A load should come before
// a render for the pictures and the model to appear.
kormel_state kormel_working = {};
kormel_assets kormel_data = {};

namespace {

// Every message works on the module-wide state and data: one at a time.
std::mutex kormel_lock;

// Frees the pixels held from an earlier load, then leaves either the new picture or an empty
// record, so a failed load never keeps a stale pointer.
void load_picture(const char *name, picture &pic)
{
    if (pic.pixels)
        picture_free(&pic);
    pic = {};
    if (picture_load(name, &pic, -1, -1) != 0)
        pic = {};
}

} // namespace

void kormel_load()
{
    load_picture("wendarolith\\kormel\\txt3.tga", kormel_data.texture);
    // A second load (tests load several sets) must not keep the first model's records.
    model3d_release(&kormel_data.model);
    model3d_load("wendarolith\\kormel\\kormel.3d", &kormel_data.model);
    kormel_frames_fit();
    load_picture("wendarolith\\kormel\\fontterminal12.tga", kormel_data.font);
    load_picture("wendarolith\\kormel\\velm_logo.tga", kormel_data.logo);
}

void kormel_reset()
{
    kormel_working = {};
    matrix_identity(kormel_working.logo_camera);
    matrix_translate(kormel_working.logo_camera, 0, 0, -200.0f);
    // The feedback image is touched only when the frames could be made; a pixel takes 4 bytes.
    if (kormel_frames_fit())
        std::memset(kormel_buffers.feedback, 0,
                    static_cast<size_t>(kormel_buffers.width) * static_cast<size_t>(kormel_buffers.height) * 4);
}

void kormel_time_step(kormel_state &st, uint8_t t)
{
    st.logo_angle_z = static_cast<float>(st.logo_angle_z + t * 0.005);
    st.logo_angle_x = static_cast<float>(st.logo_angle_x + t * 0.0115);
    st.wave_phase = static_cast<float>(st.wave_phase - t * 0.0075);
    st.pulse_phase = static_cast<float>(st.pulse_phase + t * 0.0245436926015625);
    st.dot_phase = static_cast<uint8_t>((st.dot_phase + 1) % 32);
    // The second remainder keeps the row in 0..127 even from a negative start: 120 + 20 gives 12,
    // and -5 + 0 gives 123.
    st.texture_row = ((st.texture_row + t) % 128 + 128) % 128;
}

int32_t kormel_dot_step(uint8_t dot_phase)
{
    const int32_t d = dot_phase & 31;
    // The second half mirrors the first, so 15 and 16 both give 17, and 31 and 0 both give 2: the
    // step never jumps.
    return (d < 16 ? d : 31 - d) + 2;
}

void kormel_proc(uint32_t code, module_msg *msg)
{
    {
        const std::lock_guard<std::mutex> hold(kormel_lock);
        // Only the low byte selects the message, so 0x104 acts as 4.
        switch (code & 0xFF) {
        case module_msg_load:
            kormel_load();
            break;
        case module_msg_reset:
            kormel_reset();
            break;
        case module_msg_time:
            kormel_time_step(kormel_working, msg->time);
            break;
        case module_msg_render:
            if (msg->frame)
                kormel_render(msg->frame, msg->row);
            break;
        case module_msg_shutdown:
            kormel_release_frames();
            break;
        default:
            break;
        }
    }
    source_answer(msg, kormel_working);
}
