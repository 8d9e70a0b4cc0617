// The nocturn source: procedure, defaults, layers, motion, keys, state line and panel.
#include "sources/nocturn/nocturn.h"

#include "core/fields.h"
#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/picture_load.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <algorithm>
#include <cstring>

// Draws a scene of six picture layers that scroll sideways at different speeds. Loading fills the
// shared layer pictures, their alpha runs and the star positions; time steps then move the offsets
// in an instance's state, and rendering combines those offsets with the shared pictures. The
// number keys and the pan pad write to the working state, whereas time, render and line messages
// use the instance in the message.
nocturn_state nocturn_working = {};
picture nocturn_layers[nocturn_layer_count] = {};
std::vector<picture_run> nocturn_layer_runs[nocturn_layer_count];
nocturn_star nocturn_stars[96] = {};
const int32_t nocturn_spacing[nocturn_layer_count] = {1900, 1900, 1900, 1900, 1900, 2300};

namespace {

const char *const layer_files[nocturn_layer_count] = {
    "nocturn\\00-obloha.tga", "nocturn\\01-stars.tga",  "nocturn\\02-mesiac.tga",
    "nocturn\\03-hory.tga",   "nocturn\\04-dedina.tga", "nocturn\\05-skala.tga",
};
// Pixels per millisecond: 0.015 moves layer 0 by 15 pixels a second, so its 1900-pixel spacing
// takes about 127 seconds.
constexpr float speed[nocturn_layer_count] = {0.015f, 0.0005f, 0.005f, 0.025f, 0.05f, 0.075f};

void stars_fill()
{
    const int32_t W = render_size.width, H = render_size.height;
    for (nocturn_star &s : nocturn_stars) {
        // The offset keeps a margin at both sides: for a width of 1920, remainders 0 to 1855
        // become 32 to 1887.
        s.x = source_rem(sys_rand(), W - 64) + 32;
        s.y = source_rem(sys_rand(), H - 32) + 16;
        s.kind = sys_rand() % 5;
    }
}

} // namespace

void nocturn_defaults(nocturn_state &st)
{
    st = {};
    st.start_time = source_now_ms();
    // Added to layer_y when drawing, so layer 5 starts at -400 and ends its drift at -440, before
    // panning.
    const int32_t base[nocturn_layer_count] = {0, 0, 0, -420, -440, -400};
    std::copy(std::begin(base), std::end(base), st.layer_base_y);
    st.rise[0] = 5300;
    st.rise[1] = 7330;
    st.rise[2] = 9360;
    st.hold[0] = st.hold[1] = st.hold[2] = 2000;
    st.star_level = 96;
}

void nocturn_release()
{
    for (picture &p : nocturn_layers) {
        if (p.pixels)
            picture_free(&p);
        // Clears the pixel pointer, so a second release finds nothing to free.
        p = {};
    }
    for (std::vector<picture_run> &runs : nocturn_layer_runs)
        runs.clear();
}

void nocturn_load()
{
    nocturn_release();
    for (int k = 0; k < nocturn_layer_count; ++k)
        if (picture_load(layer_files[k], &nocturn_layers[k], -1, -1) != 0)
            nocturn_layers[k] = {}; // logged by the loader; the layer draws nothing
    // Has to follow the loading, since the runs are worked out from the pictures. Run it again
    // whenever a layer picture is replaced, because rendering pairs the picture with the stored
    // runs.
    nocturn_index_layers();
    stars_fill();
}

void nocturn_index_layers()
{
    for (int k = 0; k < nocturn_layer_count; ++k)
        nocturn_layer_runs[k] = img_alpha_runs(nocturn_layers[k]);
}

void nocturn_time_step(nocturn_state &st, int32_t ms, int32_t now)
{
    const float dt = static_cast<float>(ms);
    for (int k = 0; k < nocturn_layer_count; ++k) {
        st.layer_x[k] -= dt * speed[k];
        // Adding one spacing does not show, because the copies repeat at that distance: at -1900.5
        // the first copy moves to -0.5, where the second one was. One wrap per call is enough
        // while a step moves a layer by less than its spacing.
        if (st.layer_x[k] < -static_cast<float>(nocturn_spacing[k]))
            st.layer_x[k] += static_cast<float>(nocturn_spacing[k]);
    }
    // Layer 0 stops at -400 after 200 seconds and layer 5 at -40 after 40 seconds; layer 2 has no
    // such limit.
    st.layer_y[0] = std::max(-400.0f, st.layer_y[0] - dt * 0.002f);
    st.layer_y[2] -= dt * 0.002f;
    st.layer_y[5] = std::max(-40.0f, st.layer_y[5] - dt * 0.001f);

    switch (st.star_mode) {
    // A full climb from 0 to 96 takes 6400 ms; the fall in mode 2 takes about 2133 ms.
    case 1: st.star_level = std::min(96.0f, st.star_level + dt * 0.015f); break;
    case 2: st.star_level = std::max(0.0f, st.star_level - dt * 0.045f); break;
    case 3:
        // The rate grows with the time since start_time, from 0.002 per ms to 0.009 after 22
        // seconds. Going past 96 subtracts 96 and keeps the remainder, which gives a sawtooth that
        // speeds up.
        st.star_level += dt * (0.002f + static_cast<float>(now - st.start_time) * 0.007f / 22000.0f);
        if (st.star_level > 96)
            st.star_level -= 96;
        break;
    default: break;
    }
    for (int i = 0; i < 3; ++i) {
        // With the defaults, rise[0] falls from 5300 to 200 in 12750 ms, is pinned there while its
        // 2000 ms hold runs down, and then falls on.
        st.rise[i] -= dt * 0.4f;
        if (st.rise[i] > 200)
            continue;
        // The last entry never uses up its hold, so with the default of 2000 it stays at 200 once
        // it gets there.
        if (i < 2)
            st.hold[i] -= ms;
        if (st.hold[i] > 0)
            st.rise[i] = 200;
    }
}

void nocturn_input(const input_block &in)
{
    if (in.kind != 2 || in.input_rctrl || in.input_ralt)
        return;
    // Keys 1 to 4 give modes 0 to 3, and mode 0 freezes the level. Unlike the "fx" line, a key
    // leaves star_level as it is, so mode 1 climbs from the current value.
    if (in.input_key >= '1' && in.input_key <= '4')
        nocturn_working.star_mode = in.input_key - '1';
}

void nocturn_render(const nocturn_state &st, uint32_t *frame)
{
    if (!frame)
        return;
    for (int k = 0; k < nocturn_layer_count; ++k) {
        const picture &layer = nocturn_layers[k];
        if (!layer.pixels || layer.type != 2)
            continue;
        // Summed in 64 bits so that extreme state values cannot overflow before the range test
        // below, which also makes the narrowing casts lossless.
        const int64_t y = static_cast<int64_t>(st.layer_base_y[k]) + source_trunc(st.layer_y[k]) - st.pan_y;
        // Three copies side by side fill the space to the right as the layer scrolls left: an
        // offset of -1000 with a pan of 100 and a spacing of 1900 puts them at -1100, 800 and
        // 2700.
        for (int c = 0; c < 3; ++c) {
            const int64_t x = static_cast<int64_t>(source_trunc(st.layer_x[k])) + int64_t{nocturn_spacing[k]} * c - st.pan_x;
            if (x < -65536 || x > 65536 || y < -65536 || y > 65536)
                continue; // far outside any frame
            img_draw_alpha_runs(frame, static_cast<int32_t>(x), static_cast<int32_t>(y), &layer, nocturn_layer_runs[k]);
        }
    }
}

void nocturn_line_read(const char *line, nocturn_state &st)
{
    if (!line)
        return;
    const source_line l = source_line_split(line);
    if (std::strcmp(l.key, "fx") != 0)
        return;
    // Values 4 to 10 are accepted but match no case in nocturn_time_step, so the level stands
    // still as in mode 0.
    st.star_mode = str_to_int_clamped(l.value, 0, 10);
    // Mode 1 fades in, so it starts from 0 here instead of the default 96, which is already its
    // upper limit.
    if (st.star_mode == 1)
        st.star_level = 0;
    stars_fill();
}

namespace {

custom_item help_box = source_help_box;
xy_pad_item pan = [] {
    xy_pad_item d{};
    d.width = 65;
    d.height = 65;
    d.x_max = 640;
    d.y_max = 360;
    // Rendering subtracts the pan, so a larger value moves the layers left, and for y_value up.
    d.x_value = &nocturn_working.pan_x;
    d.y_value = &nocturn_working.pan_y;
    d.last_x = d.last_y = -1;
    d.help = "^HELP^";
    return d;
}();

const panel_item_row nocturn_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_xy_pad, 1, 0, &pan},
    {item_table_end, 0, 0, nullptr},
};

panel nocturn_panel;

} // namespace

void nocturn_build_panel(module_msg *msg)
{
    source_panel_single(msg, nocturn_panel, "BLACK", nocturn_items);
}

void nocturn_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<nocturn_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        nocturn_load();
        break;
    case module_msg_reset:
        nocturn_defaults(nocturn_working);
        break;
    case module_msg_time:
        // Passes the same clock that nocturn_defaults stores in start_time, as mode 3 takes the
        // difference of the two.
        if (inst)
            nocturn_time_step(*inst, msg->time, source_now_ms());
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg))
            nocturn_input(*in);
        break;
    case module_msg_render:
        if (inst)
            nocturn_render(*inst, source_frame(msg));
        break;
    case module_msg_read_line:
        if (inst)
            nocturn_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        nocturn_build_panel(msg);
        break;
    default:
        break;
    }
    // Runs after every message, including codes that the switch ignores.
    source_answer(msg, nocturn_working);
}
