// The picblur controls (message 3): keys, mouse and MIDI on the deck's instance.
#include "sources/picblur/picblur.h"

#include "core/frames.h"
#include "midi/midi.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

void toggle(uint8_t &flag) { flag ^= 1; }

// The first entry, in table order, matching the test, or -1.
template <typename Test>
int32_t first_entry(Test test)
{
    // The shared lock covers the count and the scan and ends on return, so callers get an index,
    // not a pointer into the table.
    std::shared_lock lock(picblur_table_lock);
    const int32_t count = picblur_count.load();
    for (int32_t i = 0; i < count; ++i)
        if (test(picblur_entries[i]))
            return i;
    return -1;
}

// One step to the next or previous picture of the bank, while the changed flag allows it.
void bank_step(picblur_state &st, int32_t direction)
{
    // The lambda ends the shared lock once the index is found, so picblur_select is called without
    // it.
    const int32_t i = [&] {
        std::shared_lock lock(picblur_table_lock);
        return picblur_bank_step(st, direction);
    }();
    // A step that comes while changed is set is dropped, not queued; picblur_render clears the
    // flag after it has written the picture out.
    if (i >= 0 && !st.changed)
        picblur_select(st, i);
}

bool current_is_browse(const picblur_state &st)
{
    std::shared_lock lock(picblur_table_lock);
    return st.index >= 0 && st.index < picblur_count.load() && picblur_entries[st.index].browse;
}

void letter(picblur_state &st, uint8_t key)
{
    switch (key) {
    case 'A': if (st.rand_size != 0) st.rand_size -= 2; break;
    case 'B': st.color_cut_type = (st.color_cut_type + 1) % 3; break;
    case 'C': toggle(st.blur_flash); break;
    case 'D': if (st.rot_size != 0) st.rot_size -= 2; break;
    case 'E': toggle(st.fire); break;
    case 'F': st.rot_size += 2; break;
    case 'G': if (st.shift_size != 0) st.shift_size -= 1; break;
    case 'H': st.shift_size += 1; break;
    case 'J': toggle(st.red_on); break;
    case 'K': toggle(st.green_on); break;
    case 'L': toggle(st.blue_on); break;
    // Held to 0..7, the rows of the render's cut_masks. For cut types 0 and 1 a higher level keeps
    // more of the low bits: level 0 has mask 0x7F, level 7 has 0x00.
    case 'M': if (st.color_cut < 7) st.color_cut += 1; break;
    case 'N': if (st.color_cut != 0) st.color_cut -= 1; break;
    case 'Q': bank_step(st, -1); break;
    case 'R': toggle(st.flash); break;
    case 'S': st.rand_size += 2; break;
    // Ends jitter, orbit radius and shift and recentres the picture; blur, scale and rot_pos stay
    // as they are.
    case 'T':
        st.rand_size = st.rot_size = st.shift_size = 0;
        st.pos_x = st.pos_y = 0.5f;
        break;
    case 'V': toggle(st.color_cut_rand); break;
    case 'W': bank_step(st, +1); break;
    // The test comes before the step, so blur keeps within 127: 122 goes to 126, and 123 stays.
    case 'X': if (st.blur < 123) st.blur += 4; break;
    case 'Y': {
        // A remainder of 0 to 255 gives a position from 0.1 to about 0.897 (255 / 320 + 0.1),
        // clear of both edges.
        const int r1 = sys_rand();
        st.pos_x = static_cast<float>(static_cast<float>(r1 % 256) / 320.0f + 0.1);
        const int r2 = sys_rand();
        st.pos_y = static_cast<float>(static_cast<float>(r2 % 256) / 320.0f + 0.1);
        break;
    }
    case 'Z': if (st.blur > 4) st.blur -= 4; break;
    default: break;
    }
}

void key_pressed(const input_block &in, picblur_state &st)
{
    if (in.input_rctrl || in.input_ralt)
        return;
    const uint8_t key = in.input_key;
    // Left ctrl with a key picks the first entry that has this key in the current bank; a digit
    // also goes on to the bank choice below.
    if (in.input_lctrl) {
        const int32_t i = first_entry([&](const picblur_entry &e) {
            return static_cast<uint8_t>(e.key) == key && e.bank == st.bank;
        });
        if (i >= 0 && !st.changed)
            picblur_select(st, i);
    }
    if (in.input_lalt && current_is_browse(st)) {
        if (key == 'W')
            picblur_browse_step(st.index, +1);
        else if (key == 'Q')
            picblur_browse_step(st.index, -1);
    }
    if (!in.input_ctrl && !in.input_lctrl && !in.input_lalt)
        letter(st, key);
    if (key >= '0' && key <= '9') {
        // Left ctrl and left alt add up: 7 alone gives bank 7, with ctrl 17, with alt 27, with
        // both 37.
        const int32_t bank = key - '0' + (in.input_lctrl ? 10 : 0) + (in.input_lalt ? 20 : 0);
        const int32_t i = first_entry([&](const picblur_entry &e) { return e.bank == bank; });
        if (i >= 0) {
            // The bank moves only when an entry belongs to it, but it moves even if changed holds
            // back the selection.
            st.bank = static_cast<uint8_t>(bank);
            if (!st.changed)
                picblur_select(st, i);
        }
    }
}

} // namespace

void picblur_input(const input_block &in, picblur_state &st, uint32_t row)
{
    const int32_t W = render_size.width, H = render_size.height;
    switch (in.kind) {
    case 2:
        key_pressed(in, st);
        break;
    case 3:
        if (in.button1 && W > 0 && H > 0) {
            st.pos_x = static_cast<float>(static_cast<uint16_t>(in.mouse_x)) / static_cast<float>(W);
            st.pos_y = static_cast<float>(static_cast<uint16_t>(in.mouse_y)) / static_cast<float>(H);
        }
        break;
    case 4: {
        if (row >= picblur_rows)
            break;
        const int32_t d = source_knob_step(in, row, 0);
        for (int32_t k = 0; k < std::abs(d); ++k)
            bank_step(st, d > 0 ? +1 : -1);
        if (in.relative_changed[row * 8 + 2]) {
            // A delta of 3 moves the scale by 12, or by 48 with left ctrl, before the clamp to
            // 0..255.
            const int32_t step = in.relative_delta[row * 8 + 2] * (in.input_lctrl ? 16 : 4);
            st.scale = std::clamp(st.scale + step, 0, 255);
        }
        if (midi_touchpad_page_selected(static_cast<int32_t>(row))) {
            if (midi_control_changed("midi_touchpad_x"))
                st.pos_x = static_cast<float>(midi_control_value("midi_touchpad_x")) / 127.0f;
            // The vertical axis is turned over: a value of 0 gives 1.0 and 127 gives 0.0.
            if (midi_control_changed("midi_touchpad_y"))
                st.pos_y = 1.0f - static_cast<float>(midi_control_value("midi_touchpad_y")) / 127.0f;
        }
        break;
    }
    default:
        break;
    }
}
