// The fader stage: the cross-fade generators, each fader's rotation, map inversion, type
// sequence and outline colour, and the three faders run in series over the decks.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/frames.h"
#include "core/input.h"
#include "faders/maps.h"
#include "faders/protocol.h"
#include "platform/platform.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

fader_block &block(int n)
{
    fader_block *const all[3] = {&mixer_state.fader, &mixer_state.fader2, &mixer_state.fader3};
    return *all[n];
}

int32_t &mix_position(int n)
{
    int32_t *const all[3] = {&mixer_state.cross_fade_mix, &mixer_state.cross_fade2_mix,
                             &mixer_state.cross_fade3_mix};
    return *all[n];
}

struct fader_texts {
    const char *type;
    const char *param;
};

// The fader's own type name and parameter text.
fader_texts own_texts(int n)
{
    mixer_state_block &s = mixer_state;
    switch (n) {
    case 0:
        return {s.fader_type_name, s.fader_param};
    case 1:
        return {s.fader2_type_name, s.fader2_param};
    default:
        return {s.fader3_type_name, s.fader3_param};
    }
}

// The type name and parameter text each fader runs with in this frame: its own, or a step
// of its sequence.
fader_texts frame_texts[3] = {own_texts(0), own_texts(1), own_texts(2)};

// The settings the fader types read, which lie in the first fader's fields.
struct current_slots {
    int32_t map, map_3rd, outline, outline_fade, outline_fade_dir, rotate, rotate_pos, key_level;
};

current_slots current_slots_now()
{
    const mixer_state_block &s = mixer_state;
    return {s.fader_map,   s.fader_map_3rd,     s.fader.outline,   s.fader.outline_fade, s.fader.outline_fade_dir,
            s.fader.rotate, s.fader.rotate_pos, s.fader_key_level};
}

void current_slots_set(const current_slots &c)
{
    mixer_state_block &s = mixer_state;
    s.fader_map = c.map;
    s.fader_map_3rd = c.map_3rd;
    s.fader.outline = c.outline;
    s.fader.outline_fade = c.outline_fade;
    s.fader.outline_fade_dir = c.outline_fade_dir;
    s.fader.rotate = c.rotate;
    s.fader.rotate_pos = c.rotate_pos;
    s.fader_key_level = c.key_level;
}

// Puts the second (n 1) or third (n 2) fader's settings where the types read them and
// returns the first fader's, for restoring them afterwards. The outline colour of this
// frame goes along; it is not restored.
current_slots load_fader_slots(int n)
{
    const current_slots saved = current_slots_now();
    const mixer_state_block &s = mixer_state;
    const fader_block &b = block(n);
    current_slots_set({n == 1 ? s.fader2_map : s.fader3_map, 0, b.outline, b.outline_fade, b.outline_fade_dir,
                       b.rotate, b.rotate_pos, n == 1 ? s.fader2_key_level : s.fader3_key_level});
    for (int k = 0; k < 3; ++k)
        mixer_state.outline_rgb[0][k] = mixer_state.outline_rgb[n][k];
    return saved;
}

// Renders the type of a row of the type table at position, with the per-fader state slot
// of the types and the mouse layer that the types following the mouse see.
void fader_type_run(int row, const char *param, int32_t position, uint8_t slot, int32_t mouse_layer)
{
    fader_msg msg{};
    msg.position = position;
    str_format(msg.param, "%s", param);
    msg.slot = slot;
    mouse_layer_select(mouse_layer);
    fader_types[row].proc(fader_render, &msg);
}

void first_fader()
{
    const int row = fader_type_find(frame_texts[0].type);
    if (row < 0)
        return;
    fader_inputs = {mixer_deck0_image, mixer_deck1_image};
    fader_type_run(row, frame_texts[0].param, mixer_state.cross_fade_mix, 1, 1);
}

void second_fader()
{
    const int row = fader_type_find(frame_texts[1].type);
    if (row < 0)
        return; // its frames keep what they hold
    // The first fader's mix waits under deck image 0 until input A takes it back.
    if (mixer_state.cross_fade2_mix != 255)
        sys_swap_pointers(work_frame, deck_image_buffers[0]);
    const current_slots saved = load_fader_slots(1);
    fader_inputs = {mixer_fader1_image, mixer_deck2_image};
    fader_type_run(row, frame_texts[1].param, mixer_state.cross_fade2_mix, 1, 2);
    current_slots_set(saved);
}

void third_fader(fader_input_fn input_a)
{
    const int row = fader_type_find(frame_texts[2].type);
    if (row < 0)
        return;
    const current_slots saved = load_fader_slots(2);
    fader_inputs = {input_a, mixer_deck3_image};
    // The master deck's mouse layer: the third fader's own layer 0 is its parameter edit's.
    fader_type_run(row, frame_texts[2].param, mixer_state.cross_fade3_mix, 2, 6);
    current_slots_set(saved);
}

// Keeps the image of the deck the operator looks at current in its deck image.
void preview_renders()
{
    uint8_t *rendered = mixer_state.deck_rendered;
    const bool workers = mixer_with_render_workers();
    if ((mixer_mode == 1 || mixer_mode == 7) && !rendered[0]) {
        if (workers)
            deck_render(0, &deck_image_buffers[0]);
        else
            mixer_preview_render(0);
        rendered[0] = 1;
    }
    if (workers)
        return;
    const struct {
        int deck;
        bool shown;
    } previews[] = {
        {1, mixer_mode == 2 || mixer_mode == 7},
        {2, mixer_mode == 3 || mixer_mode == 7},
        {3, mixer_mode == 4},
    };
    for (const auto &p : previews)
        if (p.shown && !rendered[p.deck]) {
            mixer_preview_render(p.deck);
            rendered[p.deck] = 1;
        }
}

// The next angle of a turning fader pattern, kept within 0..255 (period 255).
float next_angle(const fader_block &b, int32_t frame_ms, bool third)
{
    // A direction of 0 would divide by zero: it counts as the default direction.
    const float dir = static_cast<float>(b.rotate_dir != 0 ? b.rotate_dir : 1);
    float step = static_cast<float>(b.rotate_add);
    if (!third)
        step = step * 0.00390625f;
    step = step * static_cast<float>(frame_ms);
    step = step / dir;
    float a = b.rotate_angle + step;
    if (a < 0.0f)
        a = a + 255.0f;
    if (a > 255.0f)
        a = a - 255.0f;
    // One correction each way keeps the first two faders in range; the third fader's step
    // has no 1/256 factor and can be larger than a whole turn.
    if (a < 0.0f || a > 255.0f || !std::isfinite(a)) {
        a = std::isfinite(a) ? std::fmod(a, 255.0f) : 0.0f;
        if (a < 0.0f)
            a = a + 255.0f;
    }
    return a;
}

} // namespace

void mixer_generators_step()
{
    mixer_state_block &s = mixer_state;
    const int32_t frame_ms = s.frame_ms;
    s.cross_fade_mix = s.cross_fade;
    s.cross_fade2_mix = s.cross_fade2;
    s.cross_fade3_mix = s.cross_fade3;
    param_gen_step(&s.shared_gen, frame_ms, 1);
    const struct {
        param_gen *gen;
        int32_t *value;
    } fades[] = {{&s.cross_fade_gen, &s.cross_fade},
                 {&s.cross_fade2_gen, &s.cross_fade2},
                 {&s.cross_fade3_gen, &s.cross_fade3}};
    for (const auto &f : fades) {
        param_gen_step(f.gen, frame_ms / 20, 2);
        if (f.gen->on != 0 && f.gen->out_a != 0)
            *f.value = clamp_int(*f.value + f.gen->out_a, 0, 255);
    }
}

void mixer_crossfade_swap()
{
    mixer_state_block &s = mixer_state;
    std::swap(s.cross_fade, s.cross_fade_mix);
    std::swap(s.cross_fade2, s.cross_fade2_mix);
    std::swap(s.cross_fade3, s.cross_fade3_mix);
}

void fader_param_edit_by_layer(int32_t layer)
{
    switch (layer) {
    case 0:
        fader3_param_edit();
        break;
    case 1:
        fader1_param_edit();
        break;
    case 2:
        fader2_param_edit();
        break;
    default:
        break;
    }
}

void fader_rotation_step(int32_t frame_ms)
{
    for (int n = 0; n < 3; ++n) {
        fader_block &b = block(n);
        if (b.rotate != 0)
            b.rotate_angle = next_angle(b, frame_ms, n == 2);
        const float a = b.rotate_angle;
        b.rotate_pos = a > -2.0e9f && a < 2.0e9f ? static_cast<int32_t>(a) & 255 : 0;
    }
}

void fader_maps_invert()
{
    const struct {
        fader_block *block;
        int32_t map;
    } faders[] = {{&mixer_state.fader, mixer_state.fader_map}, {&mixer_state.fader2, mixer_state.fader2_map}};
    for (const auto &f : faders) {
        if (!f.block->invert)
            continue;
        f.block->invert = 0;
        fader_map_row *row = fader_map_held(f.map);
        if (!row)
            continue;
        if (row->map.pixels && row->map.type == 1) {
            const size_t bytes = static_cast<size_t>(row->map.width) * static_cast<size_t>(row->map.height) / 4 * 4;
            for (size_t i = 0; i < bytes; ++i)
                row->map.pixels[i] = static_cast<uint8_t>(~row->map.pixels[i]);
        }
        if (row->thumbnail.pixels && row->thumbnail.type == 1 && row->thumbnail.width == 32 &&
            row->thumbnail.height == 24)
            for (size_t i = 0; i < 768; ++i)
                row->thumbnail.pixels[i] = static_cast<uint8_t>(~row->thumbnail.pixels[i]);
    }
}

void fader_sequences_step()
{
    for (int n = 0; n < 3; ++n) {
        fader_block &b = block(n);
        if (!b.seq_play) {
            frame_texts[n] = own_texts(n);
            continue;
        }
        const float d = static_cast<float>(clamp_int(b.seq_delay, 0, 127)) / 127.0f;
        const int step = sequence_step(b.seq_pos);
        frame_texts[n] = {b.seq_type[step], b.seq_param[step]};
        b.seq_pos = (1.0f - d) + b.seq_pos;
        if (b.seq_pos > 7.0f)
            b.seq_pos = b.seq_pos - 7.0f;
    }
}

void fader_outline_colours()
{
    const mixer_state_block &s = mixer_state;
    const int32_t colours[3][3] = {{s.fader_outline_r, s.fader_outline_g, s.fader_outline_b},
                                   {s.fader2_outline_r, s.fader2_outline_g, s.fader2_outline_b},
                                   {s.fader3_outline_r, s.fader3_outline_g, s.fader3_outline_b}};
    for (int n = 0; n < 3; ++n) {
        const bool fading = block(n).outline_fade != 0;
        for (int k = 0; k < 3; ++k) {
            const int32_t c = colours[n][k];
            mixer_state.outline_rgb[n][k] = static_cast<uint8_t>(fading ? c * mix_position(n) / 255 : c);
        }
    }
}

void faders_run()
{
    const int32_t x2 = mixer_state.cross_fade2_mix;
    const int32_t x3 = mixer_state.cross_fade3_mix;
    if (x2 != 255 || mixer_mode == 5)
        first_fader();
    if (x2 != 0 && x3 != 255)
        second_fader();
    preview_renders();
    if (x3 != 0 && !engine_settings.master_last)
        third_fader(mixer_work_image);
}

void fader3_run_late()
{
    if (mixer_state.cross_fade3_mix != 0 && engine_settings.master_last)
        third_fader(mixer_output_image);
}
