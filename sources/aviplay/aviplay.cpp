// The aviplay source's procedure: the message switch, the slot's life cycle (reset, release,
// copy) and the answer after every message.
#include "sources/aviplay/aviplay.h"

#include "core/config.h"
#include "core/engine_settings.h"
#include "core/log.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

aviplay_state aviplay_working = {};
int32_t aviplay_bank_start = 0;
std::mutex aviplay_clip_lock;

namespace {

int32_t use_count_add(aviplay_clip &clip, int32_t step)
{
    return std::atomic_ref<int32_t>(clip.use_count).fetch_add(step) + step;
}

void module_load()
{
    avi_library_init();
    // A second load makes the thumbnails anew.
    for (int32_t i = 0; i < aviplay_clip_count; ++i)
        aviplay_thumb_free(aviplay_clips[i]);
    aviplay_clip_lists_load();
    aviplay_thumbs_load();
    // The deck previews that renders fill for the GUI's panels.
    if (engine_settings.gui_shown)
        for (picture &preview : aviplay_previews)
            if (!preview.pixels)
                img_alloc_rgba(&preview, 80, 60);
    if (config_has("aviplay_bank_start"))
        aviplay_bank_start = config_get_int("aviplay_bank_start");
}

} // namespace

aviplay_clip *aviplay_slot_clip(const aviplay_state &inst)
{
    return inst.clip >= 0 && inst.clip < aviplay_clip_count ? &aviplay_clips[inst.clip] : nullptr;
}

int32_t aviplay_bank_wrap(int64_t n)
{
    return int32_t(((n % aviplay_banks) + aviplay_banks) % aviplay_banks);
}

void aviplay_state_reset(aviplay_state &state)
{
    std::memset(&state, 0, sizeof(state));
    state.bank = aviplay_bank_start;
    state.frame_start = -1;
    state.frame_end = -1;
    state.group_period = 10000;
    state.fps_scale_pending = -1;
    state.fade_on_switch = 1;
    state.fade_start = -1;
    state.fade_ms = 1000;
    state.clip = -1;
    state.frame = 0;
    state.fade_marker = -1;
}

void aviplay_clip_release(aviplay_state &inst)
{
    // A recording slot that lets its clip go ends the recording: the next stroke starts a new
    // file. A slot that does not record leaves another slot's recording alone.
    if (inst.vector_record)
        vector_recorder_close(aviplay_vector_recorder);
    if (inst.clip >= 0 && inst.clip < aviplay_clip_count) {
        aviplay_clip &clip = aviplay_clips[inst.clip];
        const int32_t left = use_count_add(clip, -1);
        // The reader is this slot's own: it stays open only for a preload clip that nobody
        // else plays (a preload clip plays on the reader its slot already holds).
        if (left > 0 || !clip.preload)
            avi_reader_close(&inst.reader);
        if (left <= 0 && !clip.preload)
            clip.opened_ok = 0;
        if (left <= 0)
            aviplay_clip_buffers_free(clip);
    }
    inst.clip = -1;
    inst.frame = 0;
    inst.fade_marker = -1;
    inst.frame_bits = nullptr;
}

void aviplay_state_copied(aviplay_state &inst)
{
    // The copied reader and frame pointer belong to the slot the state came from.
    std::memset(&inst.reader, 0, sizeof(inst.reader));
    inst.frame_bits = nullptr;
    if (inst.clip < 0 || inst.clip >= aviplay_clip_count) {
        inst.clip = -1;
        return;
    }
    aviplay_clip &clip = aviplay_clips[inst.clip];
    use_count_add(clip, 1);
    if (clip.unplayable) {
        clip.opened_ok = 0;
        return;
    }
    // A clip that fails keeps its index in the slot, with the slot's reader closed.
    if (!aviplay_clip_open_reader(clip, inst.reader))
        avi_reader_close(&inst.reader);
}

bool aviplay_clip_open_reader(aviplay_clip &clip, avi_reader &reader)
{
    avi_reader_open(clip.path, &reader);
    if (!reader.open) {
        log_printf("AVI %s UNKNOWN CODEC", clip.path);
        clip.opened_ok = 0;
        clip.unplayable = 1;
        return false;
    }
    clip.width = reader.width;
    clip.height = reader.height;
    clip.rate = reader.fps * (clip.deinterlace ? 2.0 : 1.0);
    clip.length = reader.frame_count;
    if (clip.length < 2) {
        log_printf("AVI AT LEAST 2 FRAMES LONG :-) (%s)", clip.path);
        clip.opened_ok = 0;
        clip.unplayable = 1;
        return false;
    }
    clip.opened_ok = 1;
    clip.unplayable = 0;
    return true;
}

void aviplay_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<aviplay_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        module_load();
        break;
    case module_msg_reset:
        aviplay_state_reset(aviplay_working);
        break;
    case module_msg_time:
        if (inst && inst->clip >= 0 && inst->clip < aviplay_clip_count)
            aviplay_tick(msg, *inst);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            aviplay_input(*in, *inst, msg->row);
        break;
    case module_msg_render:
        if (inst)
            aviplay_render(msg, *inst);
        break;
    case module_msg_write_state:
        if (inst)
            aviplay_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst && msg->line)
            aviplay_line_read(msg->line, *inst);
        break;
    case module_msg_close:
        if (inst)
            aviplay_clip_release(*inst);
        break;
    case module_msg_copied:
    case module_msg_pasted:
        // A copied or pasted state holds the reader of the slot it came from: open its own.
        if (inst)
            aviplay_state_copied(*inst);
        break;
    case module_msg_build_panels:
        aviplay_panels_build(msg);
        break;
    case module_msg_shutdown:
        avi_library_exit();
        aviplay_render_frames_free();
        break;
    default:
        break;
    }
    msg->changed = aviplay_working.direct_stream;
    source_answer(msg, aviplay_working);
}
