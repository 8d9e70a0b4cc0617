// The twister source: procedure, phase, keys, render, state lines and panel.
#include "sources/twister/twister.h"

#include "core/frames.h"
#include "gfx/imgcache.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// The chain is walked in this many lanes at once, each over its own band of rows, so that the
// processor overlaps their look-ups instead of waiting on one pixel after another.
constexpr int32_t chain_lanes = 8;
// The cells a lane's guessed walk passes first, kept to find where the true walk meets it.
constexpr int32_t lane_record = 2048;

// The walk of the chain: pixel (x, y) reads its texel and the next pixel's cell from the
// map at y x 1536 + x + cell.
struct twister_walk {
    uint32_t *frame;
    const uint32_t *texels;
    const ptrdiff_t *cell_of_step;
    int32_t width, columns, f;

    // Pixel (x, y) drawn from its cell; the next pixel's cell returned.
    [[gnu::always_inline]] ptrdiff_t pixel(int32_t x, int32_t y, ptrdiff_t cell) const
    {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * 1536 + x + cell;
        const uint32_t entry = (&twister_map[0][0])[at], t = twister_map_texel(entry);
        if (x < columns)
            frame[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                texels[(t & ~1023u) | ((t + static_cast<uint32_t>(f)) & 1023u)];
        return cell_of_step[twister_map_step(entry)];
    }
    // Pixel n of the run from row y0's first pixel on.
    ptrdiff_t pixel_of_run(int32_t y0, int32_t n, ptrdiff_t cell) const
    {
        return pixel(n % 1280, y0 + n / 1280, cell);
    }
};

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
    const int32_t p = static_cast<int32_t>(twister_phase.load(std::memory_order_relaxed));
    const int32_t rows = std::min(H, 720); // rows below the frame would not be shown
    // For each step a pixel can pass (all below 1152), where the next pixel's cell lies in the
    // map, less its own position y x 1536 + x: the centre of circle position step + p at
    // (O, N) puts pixel (x, y) at cell (768 + y - N, 768 + x - O). The chain from pixel to
    // pixel is then two look-ups, the map's and this table's.
    ptrdiff_t cell_of_step[2048];
    for (int32_t step = 0; step < 2048; ++step) {
        const int32_t idx = (step + p) & 2047;
        cell_of_step[step] = (768 - twister_centre_y[idx]) * 1536 + (768 - twister_centre_x[idx]);
    }
    const twister_walk walk{frame, reinterpret_cast<const uint32_t *>(tex->pixels), cell_of_step, W,
                            std::min(W, 1280), spectrum_offset(st)};

    // Every pixel's cell follows from the one before, through the whole frame. The rows are cut
    // into bands; the first band starts from the frame's first pixel (step 0), the others from
    // a guess, and all are walked side by side. Walks from different cells soon pass the same
    // cell at the same pixel and are one from there on, so each later band is then walked
    // again from the cell the band before it truly ends on, only until that walk meets the
    // cells its guessed walk recorded: the frame comes out as the one walk would draw it. (On
    // this source's tables they meet within a few pixels; walks that never met would cost the
    // frame twice, no more.)
    int32_t first_row[chain_lanes + 1];
    for (int32_t j = 0; j <= chain_lanes; ++j)
        first_row[j] = rows * j / chain_lanes;
    const int32_t shared_rows = rows / chain_lanes; // rows every band has
    const int32_t together = shared_rows * 1280;
    ptrdiff_t cell[chain_lanes];
    static thread_local int32_t guessed[chain_lanes][lane_record];
    for (int32_t j = 0; j < chain_lanes; ++j)
        cell[j] = cell_of_step[0];
    for (int32_t r = 0; r < shared_rows; ++r)
        for (int32_t x = 0; x < 1280; ++x) {
            const int32_t n = r * 1280 + x;
            for (int32_t j = 0; j < chain_lanes; ++j) {
                if (n < lane_record)
                    guessed[j][n] = static_cast<int32_t>(cell[j]);
                cell[j] = walk.pixel(x, first_row[j] + r, cell[j]);
            }
        }
    ptrdiff_t truth = cell_of_step[0]; // the cell the band before ends on
    for (int32_t j = 0; j < chain_lanes; ++j) {
        if (j > 0) {
            // The band again from the true cell, until it meets the guessed walk.
            ptrdiff_t c = truth;
            int32_t n = 0;
            for (; n < together && !(n < lane_record && c == guessed[j][n]); ++n)
                c = walk.pixel_of_run(first_row[j], n, c);
            if (n == together)
                cell[j] = c;
        }
        // The band's last row where the bands differ in length.
        const int32_t length = (first_row[j + 1] - first_row[j]) * 1280;
        for (int32_t n = together; n < length; ++n)
            cell[j] = walk.pixel_of_run(first_row[j], n, cell[j]);
        truth = cell[j];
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
