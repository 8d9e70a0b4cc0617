// The spectrum source's procedure, defaults, models, time step, input and sample buffer.
#include "sources/spectrum/spectrum.h"

#include "core/fields.h"
#include "core/frames.h"
#include "r3d/model3d_read.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <algorithm>
#include <cstring>

// Handles the source's messages: it loads the models, resets the working state, advances phase and
// band offset, turns keys, mouse and knobs into state changes, and passes rendering on. Time,
// input and render act on the instance carried by the message, while a reset fills the shared
// working state, which also goes into the answer after each message. Sample feeding works beside
// this path and stays off until a load has run.
spectrum_state spectrum_working = {};
float spectrum_band_store[spectrum_deck_rows][spectrum_store_rows * spectrum_store_bands];
model3d spectrum_kept[5];
// Deforming overwrites x and z in these copies and takes the originals from spectrum_kept, so the
// distortion does not build up from frame to frame.
model3d spectrum_drawn[spectrum_draw_rows][spectrum_shape_count];
uint8_t spectrum_samples[spectrum_sample_room + 20];
std::atomic<int32_t> spectrum_sample_position{0};

namespace {

std::atomic<bool> loaded{false};

// The first three places match the shape numbers used in drawing (0 sphere, 1 geosphere, 2
// pyramid), so their order must stay; the last two are loaded into spectrum_kept alone.
const char *const model_files[5] = {"spectrum\\sphere.3d", "spectrum\\geosph.3d", "spectrum\\pyramid.3d",
                                    "spectrum\\line_128.3d", "spectrum\\plane.3d"};

} // namespace

// Zeroing first leaves mode 0, no threshold and all switches off; only the non-zero defaults
// follow.
void spectrum_defaults(spectrum_state &st)
{
    std::memset(&st, 0, sizeof st);
    st.centre_x = std::max(render_size.width, 1) / 2;
    st.centre_y = std::max(render_size.height, 1) / 2;
    st.bar_styles = 1;
    st.bar_height = 500;
    st.graphs = 1;
    st.blue = st.green = st.red = 1;
    st.object_scale = 3.0f;
    st.outline_alpha = 16;
}

// Releasing before loading lets the message come again. Each of the first three files is read five
// times, once to keep and once per drawing row. The flag is set whatever the loads return, so
// drawing checks the object counts itself.
void spectrum_load()
{
    for (model3d &m : spectrum_kept)
        model3d_release(&m);
    for (auto &row : spectrum_drawn)
        for (model3d &m : row)
            model3d_release(&m);
    for (int f = 0; f < 5; ++f) {
        model3d_load(model_files[f], &spectrum_kept[f]);
        if (f < spectrum_shape_count)
            for (auto &row : spectrum_drawn)
                model3d_load(model_files[f], &row[f]);
    }
    loaded = true;
}

// The phase depends on the elapsed units, but the band offset moves once per call, whatever their
// number. With offset 1020 and speed 10 it becomes 6; with offset 3 and speed -10 the remainder -7
// becomes 1017. The 64-bit sum cannot overflow.
void spectrum_time_step(spectrum_state &st, int32_t elapsed)
{
    const double turn = st.reverse ? -0.025 / 50 : 0.025 / 50;
    for (int32_t i = 0; i < elapsed; ++i)
        st.phase = static_cast<float>(st.phase + turn);
    // Whatever the speed, the offset stays a band of the spectrum.
    const int64_t offset = (int64_t{st.band_offset} + st.offset_speed) % spectrum_store_bands;
    st.band_offset = static_cast<int32_t>(offset < 0 ? offset + spectrum_store_bands : offset);
}

namespace {

void toggle(uint8_t &flag)
{
    flag ^= 1;
}

// The bar style keys: with clear on the style alone, else toggled.
void bar_style(spectrum_state &st, uint8_t bit)
{
    if (st.clear)
        st.bar_styles = bit;
    else
        st.bar_styles ^= bit;
}

void mode_key(spectrum_state &st, uint8_t key)
{
    static constexpr char style_keys[] = "QWASERT";
    switch (st.mode) {
    case 0:
        // The key's place in the string gives its bit: Q is 1, W 2, A 4, up to T with 64. Key 0 is
        // ruled out first because strchr would find the string's end.
        if (const char *at = key ? std::strchr(style_keys, key) : nullptr)
            bar_style(st, static_cast<uint8_t>(1 << (at - style_keys)));
        else if (key == 'P')
            st.random_styles = 1;
        else if (key == 'C') {
            st.bar_styles = 1;
            st.random_styles = 0;
        } else if (key == ' ')
            toggle(st.reverse);
        break;
    case 1:
        switch (key) {
        case 'Q': st.graphs ^= 1; break;
        case 'W': st.graphs ^= 2; break;
        case 'J': toggle(st.blue); break;
        case 'K': toggle(st.green); break;
        case 'L': toggle(st.red); break;
        default: break;
        }
        break;
    case 4:
        switch (key) {
        case 'O': toggle(st.geosphere); break;
        case 'P': toggle(st.pyramid); break;
        case 'M': toggle(st.mirror); break;
        case 'S': toggle(st.flip); break;
        case 'T': toggle(st.twist); break;
        case 'R': toggle(st.rotate_x); break;
        case 'X': toggle(st.rotate_y); break;
        case 'H': toggle(st.depth_from_y); break;
        default: break;
        }
        break;
    case 5:
        if (key == 'P')
            toggle(st.history);
        break;
    default:
        break;
    }
}

// Runs after mode_key, so a digit is still seen by the old mode first, and C in mode 0 both resets
// the styles and toggles clear.
void any_mode_key(spectrum_state &st, uint8_t key)
{
    if (key >= '1' && key <= '7')
        st.mode = static_cast<uint8_t>(key - '1');
    else if (key == 'C')
        toggle(st.clear);
    else if (key == 'V')
        st.offset_speed = st.band_offset = 0;
}

} // namespace

void spectrum_input(const input_block &in, uint32_t row, spectrum_state &st)
{
    if (const uint8_t key = source_plain_key(in)) {
        mode_key(st, key);
        any_mode_key(st, key);
        return;
    }
    if (in.kind == 3) {
        // The centre stays in the frame.
        st.centre_x = clamp_int(in.mouse_x, 0, std::max(render_size.width - 1, 0));
        st.centre_y = clamp_int(in.mouse_y, 0, std::max(render_size.height - 1, 0));
        return;
    }
    if (in.kind != 4)
        return;
    const int32_t d1 = source_knob_step(in, row, 0), d2 = source_knob_step(in, row, 1);
    const int32_t d3 = source_knob_step(in, row, 2);
    if (d1 != 0) {
        // The right Ctrl key claims knob 0 for the threshold in every mode, so height and scale
        // move only without it.
        if (in.input_rctrl) {
            st.threshold = static_cast<float>(st.threshold + d1 * 0.000001);
        } else if (st.mode == 0) {
            st.bar_height = clamp_int(st.bar_height + d1 * (in.input_lctrl ? 200 : 50), 0, 4000);
        } else if (st.mode == 4) {
            const double step = in.input_lctrl ? 1.0 : 0.5;
            st.object_scale = static_cast<float>(std::clamp(st.object_scale + d1 * step, 0.1, 1000.0));
        }
    }
    if (d2 != 0 && in.input_rctrl)
        st.outline_alpha = clamp_int(st.outline_alpha + d2, 1, 127);
    if (d3 != 0 && in.input_rctrl)
        st.offset_speed += d3;
}

void spectrum_samples_feed(const uint8_t *data, int32_t bytes)
{
    if (!loaded || !data || bytes <= 0)
        return;
    if (bytes > 32768)
        bytes = 32767;
    int32_t count = bytes / 2;
    const int32_t at = spectrum_sample_position.load();
    // Samples past the end are dropped: at position 60000, 16384 samples are cut to 5536 and the
    // position stops at 65536. From then on the count is 0 until a render sets the position back.
    if (at + count > spectrum_sample_room - 1) {
        count = spectrum_sample_room - at;
        spectrum_sample_position = spectrum_sample_room;
    } else {
        spectrum_sample_position = at + count;
    }
    // The odd byte is the high one of a little-endian sample. Silence becomes 127, the highest
    // positive value 0 and the lowest negative one 255 after wrapping to a byte.
    for (int32_t j = 0; j < count; ++j)
        spectrum_samples[at + j] = static_cast<uint8_t>(127 - data[2 * j + 1]);
}

void spectrum_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<spectrum_state *>(msg->instance);
    // Only the low byte selects the message. Load and reset need no instance; the others skip
    // their work without one.
    switch (code & 0xFF) {
    case module_msg_load:
        spectrum_load();
        break;
    case module_msg_reset:
        spectrum_defaults(spectrum_working);
        break;
    case module_msg_time:
        if (inst)
            spectrum_time_step(*inst, msg->time);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            spectrum_input(*in, msg->row, *inst);
        break;
    case module_msg_render:
        if (inst)
            spectrum_render(*inst, source_frame(msg), msg->row);
        break;
    default:
        break;
    }
    source_answer(msg, spectrum_working);
}
