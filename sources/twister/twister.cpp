// The twister source: procedure, phase, keys, render, state lines and panel.
#include "sources/twister/twister.h"

#include "core/frames.h"
#include "gfx/imgcache.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

twister_state twister_working = {};
source_picture_list twister_pictures{.cap = 64};
std::atomic<float> twister_phase{0.0f};

void twister_time_step(int32_t ms)
{
    // Every deck that runs the source advances the one phase; decks step on several threads.
    float old = twister_phase.load(std::memory_order_relaxed), next;
    do {
        next = static_cast<float>(static_cast<float>(ms) * 0.2 + old);
        if (next > 1023.0f)
            next -= 1023.0f;
    } while (!twister_phase.compare_exchange_weak(old, next, std::memory_order_relaxed));
}

void twister_input(const input_block &in)
{
    const int32_t count = source_picture_count(twister_pictures);
    switch (source_plain_key(in)) {
    case 'Q':
        if (--twister_working.pic < 0)
            twister_working.pic = count - 1;
        break;
    case 'W': twister_working.pic = source_rem(twister_working.pic + 1, count); break;
    case 'F': twister_working.fft ^= 1; break;
    default: break;
    }
}

namespace {

// The spectrum's column offset 0..255.
int32_t spectrum_offset(const twister_state &st)
{
    if (!st.fft)
        return 0;
    const float *bands = source_spectrum();
    float sum = 0;
    for (int i = 0; i < 1024; ++i)
        sum += bands[i];
    const int32_t k = source_trunc(static_cast<float>(st.fft_gain) * sum);
    return ((k % 256) + 256) % 256;
}

} // namespace

void twister_render(const twister_state &st, uint32_t *frame)
{
    if (!frame)
        return;
    const int32_t W = render_size.width, H = render_size.height;
    const picture *tex = source_choice_entry(twister_pictures, st.pic);
    if (!twister_ready || !tex || W != 1280 || H != 720)
        std::memset(frame, 0, static_cast<size_t>(W) * H * 4); // black, or black around the mapping
    if (!twister_ready || !tex)
        return;
    const auto *texels = reinterpret_cast<const uint32_t *>(tex->pixels);
    const int32_t f = spectrum_offset(st);
    const int32_t p = static_cast<int32_t>(twister_phase.load(std::memory_order_relaxed));
    const int32_t rows = std::min(H, 720), columns = std::min(W, 1280);
    int32_t prev = 0;
    for (int32_t y = 0; y < rows; ++y) { // rows below the frame would not be shown
        uint32_t *out = frame + static_cast<size_t>(y) * W;
        for (int32_t x = 0; x < 1280; ++x) {
            const int32_t idx = (prev + p) & 2047; // stays below 1600 with any shading
            const int32_t dx = x - twister_centre_x[idx], dy = y - twister_centre_y[idx];
            const int32_t r = std::abs(dy), c = std::abs(dx);
            const int32_t u = (f + twister_column_map[r][c]) & 1023;
            const int32_t v = twister_row_map[768 + dy][768 + dx];
            if (x < columns)
                out[x] = texels[v * 1024 + u];
            prev = twister_step_map[r][c];
        }
    }
}

void twister_lines_write(const module_msg *msg, const twister_state &st)
{
    source_line_write(msg, "pic,%s", imgcache_name_of(source_choice_entry(twister_pictures, st.pic)));
}

void twister_line_read(const char *line, twister_state &st)
{
    if (!line)
        return;
    const source_line l = source_line_split(line);
    if (std::strcmp(l.key, "fft") == 0) {
        st.fft = 1;
    } else if (std::strcmp(l.key, "pic") == 0) {
        if (const picture *pic = source_picture_find(l.value)) {
            const int32_t at = source_picture_index(twister_pictures, pic);
            if (at >= 0)
                st.pic = at;
            return;
        }
        const int32_t n = std::atoi(l.value);
        if (n >= 0 && n < source_picture_count(twister_pictures))
            st.pic = n;
    }
}

namespace {

custom_item help_box = source_help_box;
fader_item gain = source_fader("hi", 2, 8, 0, 255, &twister_working.fft_gain);
const panel_item_row twister_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 38, 0, &gain},
    {item_table_end, 0, 0, nullptr},
};
panel twister_panel;

} // namespace

void twister_build_panel(module_msg *msg)
{
    source_panel_single(msg, twister_panel, "BLACK", twister_items);
}

void twister_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<twister_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        if (!twister_load(msg->name))
            msg->load_error = 1;
        break;
    case module_msg_reset:
        twister_working.fft_gain = 255;
        twister_working.fft = 0;
        break;
    case module_msg_time:
        twister_time_step(msg->time);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg))
            twister_input(*in);
        break;
    case module_msg_render:
        if (inst)
            twister_render(*inst, source_frame(msg));
        break;
    case module_msg_write_state:
        if (inst)
            twister_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            twister_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        twister_build_panel(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(twister_pictures, msg->name ? msg->name : "",
                                    [](const picture &p) { return p.width == 1024 && p.height == 1024; });
        break;
    default:
        break;
    }
    source_answer(msg, twister_working);
}
