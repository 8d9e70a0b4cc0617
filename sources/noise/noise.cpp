// The noise source's procedure, its defaults and its keys.
#include "sources/noise/noise.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Starts, resets and steers the noise source. The message code picks one action: reset and keys
// change the shared state defined here, while the time step, render and state lines use the
// instance the message carries and are skipped without one. Keys draw nothing; they only set
// values that later steps and frames read.
noise_state noise_working = {};
source_picture_list noise_pictures{.cap = 1024};

void noise_defaults(noise_state &st)
{
    st = {};
    st.attr_add = render_size.height - 10;
    st.attr_addw = render_size.width;
    st.attr_hadd_freq = 1;
    // Row 63 for the previous output leaves row 127 - 63 = 64 for the picture, close to an even
    // pair.
    st.attr_blur = 63;
    st.attr_solid = 1;
}

namespace {

// Stores the choice already in pic, so callers must set pic first. The mask makes the eight
// entries a ring: after entry 7 the next one overwrites entry 0.
void record(noise_state &st)
{
    st.seq[st.seq_pos & 7] = st.pic;
    st.seq_pos = static_cast<uint8_t>((st.seq_pos + 1) & 7);
}

} // namespace

void noise_input(const input_block &in)
{
    noise_state &st = noise_working;
    const uint8_t key = source_plain_key(in);
    const int32_t count = source_picture_count(noise_pictures);
    if (key >= '1' && key <= '9') {
        // Key 3 means entry 2 and needs three pictures; a digit past the list changes neither pic
        // nor the sequence.
        if (key - '1' < count) {
            st.pic = key - '1';
            record(st);
        }
        return;
    }
    switch (key) {
    case '0':
        if (count > 9) {
            st.pic = 9;
            record(st);
        }
        break;
    case 'Q':
        // From 0 or a previous-frame choice (-4..-1) this lands on the last entry; an empty list
        // gives -1.
        if (--st.pic < 0)
            st.pic = count - 1;
        break;
    case 'W':
        if (++st.pic >= count)
            st.pic = 0;
        break;
    case 'P': st.pic_rand ^= 1; break;
    case 'O': st.pic_seq ^= 1; break;
    case 'A': st.attr_add += 2; break;
    case 'S':
        // 3 goes to 1, while 2 and 1 stay put, so this key cannot bring the factor down to 0.
        if (st.attr_add > 2)
            st.attr_add -= 2;
        break;
    case 'D': st.attr_add = 2; break;
    case 'F': st.attr_add = source_rem(sys_rand(), render_size.height); break;
    case 'N': ++st.attr_addw; break;
    case 'B': --st.attr_addw; break;
    case 'M': st.attr_addw = render_size.width; break;
    case 'X': ++st.attr_hadd; break;
    case 'Z': --st.attr_hadd; break;
    case 'C': st.attr_hadd = 0; break;
    // Flips bit 6 alone: 0 becomes 64 and back, but 100 becomes 36.
    case 'V': st.attr_hadd_rand ^= 64; break;
    case 'L':
        if (st.attr_blur < 127)
            ++st.attr_blur;
        break;
    case 'K':
        if (st.attr_blur > 0)
            --st.attr_blur;
        break;
    case 'J': st.attr_blur = 63; break;
    case 'H': st.attr_blur_rand ^= 64; break;
    case 'G': st.attr_blur_type ^= 1; break;
    default: break;
    }
}

void noise_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<noise_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        noise_list_load();
        break;
    case module_msg_reset:
        noise_defaults(noise_working);
        break;
    case module_msg_time:
        if (inst)
            noise_time_step(*inst, msg->time);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg))
            noise_input(*in);
        break;
    case module_msg_render:
        if (inst)
            noise_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            noise_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            noise_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        noise_build_panels(msg);
        break;
    case module_msg_all_loaded:
        noise_collect();
        break;
    case module_msg_picture_news:
        noise_take(msg);
        break;
    default:
        break;
    }
    source_answer(msg, noise_working);
}
