// The mixer frame: the special outputs, the order of the mixing frame, the mouse generator
// and the frame store feed.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/frames.h"
#include "core/input.h"
#include "faders/maps.h"
#include "platform/platform.h"

#include <cstring>

uint8_t monoscope_on = 0;
uint8_t about_screen_on = 0;
picture output_shader = {};
uint8_t render_instance_count = 0;
uint8_t render_store_point = 0;
uint8_t frame_store_index = 0;
int32_t frame_store_users_seen = 0;
mixer_upcalls mixer_calls = {};

namespace {

// Every frame the mixer frame may touch exists.
bool frames_ready()
{
    if (!work_frame || !output_frame || !channel_work_frames[0] || !scene_fade_frame || !scene_fade_start_frame)
        return false;
    for (const uint32_t *slot : frame_store)
        if (!slot)
            return false;
    for (int deck = 0; deck < 4; ++deck)
        if (!deck_image_buffers[deck])
            return false;
    return mixer_buffers_ready();
}

// The lowest of decks 0..3 whose module reported a change, or -1.
int32_t changed_deck()
{
    for (int32_t k = 0; k < 4; ++k)
        if (decks[k].changed)
            return k;
    return -1;
}

void about_branch(int32_t frame_ms)
{
    if (!mixer_calls.about_screen)
        return;
    module_msg msg{};
    msg.time = static_cast<uint8_t>(frame_ms & 0xFF);
    msg.row = 0;
    msg.frame = &output_frame;
    mixer_calls.about_screen(module_msg_time, &msg);
    mixer_calls.about_screen(module_msg_render, &msg);
}

// The deck renders (with its posteffects) into the buffer of the output frame.
void single_deck_branch(int32_t deck)
{
    sys_swap_pointers(work_frame, output_frame);
    deck_render(static_cast<uint32_t>(deck), nullptr);
    sys_swap_pointers(work_frame, output_frame);
    output_finish();
}

// Moves the mouse by the mouse generator's outputs, held to the frame, and hands the move
// to the focus deck as a recorded mouse event.
void mouse_generator_step(int32_t frame_ms)
{
    param_gen &gen = mixer_state.mouse_gen;
    param_gen_step(&gen, frame_ms, 2);
    if (gen.out_a == 0 && gen.out_b == 0)
        return;
    const int32_t x = clamp_int(input_state.mouse_x + gen.out_a, 0, render_size.width - 1);
    const int32_t y = clamp_int(input_state.mouse_y + gen.out_b, 0, render_size.height - 1);
    input_state.mouse_x = x;
    input_state.mouse_y = y;
    input_state.kind = 3;
    if (mixer_calls.event_insert) {
        char text[32];
        str_format(text, "%d,%d", x, y);
        mixer_calls.event_insert(mixer_clock_ms(), "mouse_position", text, 1);
    }
    if (mixer_calls.input_to_focus_deck)
        mixer_calls.input_to_focus_deck();
}

// Deck 3's posteffects chain over the mix, unless deck 3 renders with its own.
void master_posteffects()
{
    if (engine_settings.master_with_fx)
        return;
    module_msg msg{};
    msg.frame = &work_frame;
    msg.extra_pfx_row = -1;
    deck_pfx_send(3, module_msg_render, &msg);
}

} // namespace

int32_t mixer_clock_ms()
{
    return mixer_calls.clock_ms ? mixer_calls.clock_ms() : 0;
}

void store_feed(uint8_t point, const uint32_t *frame)
{
    if (render_instance_count == 0 || render_store_point != point)
        return;
    frame_store_index = static_cast<uint8_t>((frame_store_index + 1) % 8);
    if (render_instance_count == frame_store_users_seen) {
        std::memcpy(frame_store[frame_store_index], frame, mixer_frame_bytes());
        return;
    }
    // A render source was added or closed: none of them may show an older picture.
    for (uint32_t *slot : frame_store)
        std::memcpy(slot, frame, mixer_frame_bytes());
}

void mixer_frame(int32_t frame_ms)
{
    if (!frames_ready())
        return;
    scene_fade_capture();
    overlay_capture();
    const int32_t mouse_x = input_state.mouse_x;
    const int32_t mouse_y = input_state.mouse_y;

    if (monoscope_on) {
        monoscope_stage();
        return;
    }
    if (about_screen_on) {
        about_branch(frame_ms);
        return;
    }
    const int32_t deck = changed_deck();
    if (deck >= 0) {
        single_deck_branch(deck);
        return;
    }

    fader_rotation_step(frame_ms);
    mouse_generator_step(frame_ms);
    fader_maps_invert();
    fader_sequences_step();
    const char *blur_name = blur_pick_name();
    fader_outline_colours();
    faders_run();
    store_feed(0, work_frame);
    master_posteffects();
    row_offset_stage(frame_ms);
    blur_stage(blur_name);
    colour_stage();
    blur_stage_close();
    time_distort_stage();
    input_state.mouse_x = mouse_x;
    input_state.mouse_y = mouse_y;
    store_feed(1, output_frame);
    fader3_run_late();
    frame_store_users_seen = render_instance_count;
    scene_fade_step();
    overlay_step();
    output_finish();
}
