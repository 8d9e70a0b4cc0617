/*
 * Gives the fader types their common steps: a message filter that lets only renders through, the
 * input fetch, and a closing pointer exchange for types that compose in the scratch frame.
 */
#include "faders/types/types.h"

#include "core/frames.h"
#include "platform/platform.h"

bool fader_fetch_both(int32_t position, fader_pictures &pictures)
{
    // At either end pictures stays unwritten, so callers must stop on false.
    if (position <= 0) {
        fader_inputs.a();
        return false;
    }
    if (position >= 255) {
        fader_inputs.b();
        return false;
    }
    pictures.a = fader_inputs.a();
    pictures.b = fader_inputs.b();
    return pictures.a && pictures.b;
}

uint32_t fader_outline_pixel()
{
    const uint8_t *rgb = fader_current().outline_rgb;
    // Bytes 255, 128, 0 give 0x00FF8000.
    return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

char fader_key_pressed(const input_block *input)
{
    if (!input || input->kind != 2)
        return 0;
    return static_cast<char>(input->input_key);
}

bool fader_empty_start(uint8_t message, fader_msg *msg)
{
    if (message == fader_start)
        msg->param[0] = 0;
    return message == fader_render;
}

void fader_result_exchange(const uint32_t *a_frame)
{
    // No pixels are copied; afterwards the caller's a_frame pointer addresses the scratch frame.
    if (a_frame == output_frame)
        sys_swap_pointers(output_frame, channel_work_frames[0]);
    else
        sys_swap_pointers(work_frame, channel_work_frames[0]);
}
