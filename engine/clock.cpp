// The engine clock and the frame step.
#include "engine/clock.h"

#include "core/decks.h"
#include "core/fields.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/shell.h"
#include "engine/engine.h"
#include "gfx/tga.h"
#include "gui/gui.h"
#include "gui/windows/infoview.h"
#include "midi/midi.h"
#include "mixer/mixer.h"
#include "platform/platform.h"
#include "records/records.h"
#include "sources/module_procs.h"

#include <cstring>
#include <string>

// Keeps the engine time and carries out the per-frame work that follows it. engine_clock_tick
// derives now_ms from a clock reading or a fixed step and passes the delta to the mixer and the
// decks; engine_frame then moves prev_frame_ms up to now_ms, so a tick belongs before each frame
// step. Requests are shared globals that other code raises and the frame step consumes:
// print_request becomes a screenshot, a recording or a change of clock mode before the AVI and
// screenshot steps look at them.
engine_clock_block engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
uint32_t (*engine_clock_source)() = sys_milliseconds;

std::atomic<uint8_t> print_request = 0;
uint8_t snap_request = 0;
uint8_t state_snap_request = 0;
const char *state_snap_path = nullptr;
uint8_t source_snap_request = 0;
uint8_t auto_snap = 0;
int32_t snap_period = 0;
int32_t last_snap_ms = 0;
uint8_t paste_pending = 0;
deck_op_slots pending_deck_ops = {};

namespace {

float spectrum[sound_spectrum_bands] = {};

int32_t avi_folder_free_mb()
{
    const int64_t bytes = sys_free_disk_bytes(sys_native_path(engine_settings.avi_dir));
    if (bytes < 0)
        return -1;
    // Whole megabytes, rounded down: 1572864 bytes count as 1. The cap below keeps an enormous
    // volume from turning negative when narrowed, where -1 would read as unknown.
    const int64_t mb = bytes >> 20;
    return mb > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mb);
}

bool file_present(const std::string &engine_name)
{
    // Presence is tested by opening for reading; the handle is closed at once, since stamped_name
    // may probe many names in a row.
    const int handle = sys_file_open_read(sys_native_path(engine_name));
    if (handle < 0)
        return false;
    sys_file_close(handle);
    return true;
}

// "<folder>\velm-<stamp><ext>", or with "-2", "-3", ... after the stamp when a file of that
// name exists already: a second file within the same second never replaces the first.
void stamped_name(char *dest, size_t dest_size, const char *folder, const char *ext)
{
    char stamp[32];
    date_time_stamp(stamp);
    str_format(dest, dest_size, "%s\\velm-%s%s", folder, stamp, ext);
    // Each round tests the name the previous one left in dest, so the first free name stays there.
    // Numbering starts at 2 because the plain name counts as the first file.
    for (int n = 2; file_present(dest) && n < 10000; ++n)
        str_format(dest, dest_size, "%s\\velm-%s-%d%s", folder, stamp, n, ext);
}

// The free-space test before a file and once a second of video: 30 frames must fit.
bool avi_space_ok()
{
    const int32_t free_mb = engine_avi.free_mb ? engine_avi.free_mb() : -1;
    // Unknown free space does not prevent recording.
    if (free_mb == -1)
        return true;
    const int32_t frame_bytes = engine_settings.saveavi_pal
                                    ? 720 * 576 * 3
                                    : render_size.width * 3 * render_size.height;
    // At 1024x768 a frame is 2359296 bytes, 30 of them are 70778880, and the shift gives 67, so at
    // least 68 MB must be free.
    const int32_t need_mb = static_cast<int32_t>(static_cast<uint32_t>(frame_bytes) * 30u) >> 20;
    return free_mb > need_mb;
}

void log_space_stop()
{
    log_printf("> SAVING AVI STOPPED < not enough space on recording volume [%c:] !",
               engine_settings.avi_drive);
}

int32_t video_fps()
{
    // Callers divide by this value, so an unset rate of 0 has to become 25 here.
    return engine_settings.video_fps > 0 ? engine_settings.video_fps : 25;
}

// The real-time clock resumes from the current engine time.
void resume_real_time()
{
    // The next tick takes a fresh base and so arrives at the same now_ms. Setting prev_frame_ms
    // one frame back (40 ms at 25 fps) gives that tick a normal delta instead of 0.
    engine_clock.prev_frame_ms = engine_clock.now_ms - 1000 / video_fps();
    engine_clock.offset_ms = engine_clock.now_ms;
    engine_clock.base_ms = clock_base_unset;
}

void finish_avi()
{
    if (engine_avi.close)
        engine_avi.close();
    resume_real_time();
    engine_settings.saveavi_state = 0;
}

// saveavi_state is 0 when idle, 1 while recording, 2 to finish after this frame, and 3 to finish
// likewise with the reason already logged. saveavi_frame counts the frames of the current file; 0
// means that this frame has to open one.
void avi_step()
{
    engine_settings_block &s = engine_settings;
    if (s.saveavi_state == 0)
        return;
    if (s.saveavi_frame != 0 && engine_avi.room_for_frame && !engine_avi.room_for_frame()) {
        // The file is full: this frame starts the next one.
        if (engine_avi.close)
            engine_avi.close();
        s.saveavi_frame = 0;
    }
    if (s.saveavi_frame == 0) {
        if (!avi_space_ok()) {
            log_space_stop();
            s.saveavi_state = 0;
            return;
        }
        char path[300];
        stamped_name(path, sizeof path, s.avi_dir, ".avi");
        const char *file = std::strrchr(path, '\\');
        log_format("> AVI SAVE < %s", file ? file + 1 : path);
        if (!engine_avi.open || !engine_avi.open(path, s.avi_width, s.avi_height, video_fps())) {
            s.saveavi_state = 0;
            return;
        }
    }
    // At 25 fps this tests frames 0, 25, 50 and so on. State 3 rather than 0 lets the current
    // frame be written before the file is closed below.
    if (s.saveavi_frame % video_fps() == 0 && !avi_space_ok()) {
        log_space_stop();
        s.saveavi_state = 3;
    }
    // avi_offset counts pixels to the corner of the recorded area, while the stride is in bytes
    // and spans a full render row, so a cropped area keeps its row spacing.
    if (!s.saveavi_pal && output_frame && engine_avi.write_frame)
        engine_avi.write_frame(reinterpret_cast<const uint8_t *>(output_frame + s.avi_offset),
                               render_size.width * 4);
    ++s.saveavi_frame;
    if (!s.saveavi_nosplit) {
        // With 60 seconds at 25 fps the count wraps after 1500 frames. The file is closed at that
        // point and the next frame finds 0 and opens another.
        s.saveavi_frame %= (s.split_seconds > 0 ? s.split_seconds : 60) * video_fps();
        if (s.saveavi_frame == 0 && engine_avi.close)
            engine_avi.close();
    }
    if (s.saveavi_state == 2 || (s.saveavi_state == 1 && shell_state.run_state == 2)) {
        log_printf("> SAVING AVI FINISHED <");
        finish_avi();
    } else if (s.saveavi_state == 3) {
        finish_avi();
    }
}

void start_snap_flash()
{
    if (engine_settings.gui_shown)
        gui_snap_icon_flash = 1;
}

// Without Ctrl the request becomes a screenshot, with left Ctrl a recording, with right Ctrl a
// toggle of fixed steps. The last two need an idle recorder; a Ctrl request that no branch accepts
// stays raised.
void print_request_step()
{
    if (!print_request)
        return;
    engine_settings_block &s = engine_settings;
    const bool any_ctrl = input_state.input_ctrl || input_state.input_lctrl || input_state.input_rctrl;
    if (!any_ctrl) {
        print_request = 0;
        snap_request = 1;
        start_snap_flash();
    } else if (input_state.input_lctrl && s.saveavi_state == 0) {
        print_request = 0;
        s.saveavi_state = 1;
        s.saveavi_frame = 0;
    } else if (input_state.input_rctrl && s.saveavi_state == 0) {
        print_request = 0;
        s.fps25 = s.fps25 ? 0 : 1;
        if (!s.fps25)
            resume_real_time();
        else
            engine_clock.fps_measured = static_cast<float>(video_fps());
    }
}

void deck_op_step()
{
    // The array has two entries, so a slot of 2 or more selects nothing.
    if (pending_deck_ops.slot >= 2)
        return;
    deck_op_slot &op = pending_deck_ops.slots[pending_deck_ops.slot];
    switch (op.operation) {
    case deck_op_none:
        return;
    case deck_op_copy:
        deck_copy(op.src, op.dst, op.with_pfx);
        break;
    case deck_op_swap:
        deck_swap(op.src, op.dst, op.with_pfx);
        break;
    case deck_op_rotate:
        decks_rotate(op.rotate_four, op.with_pfx);
        break;
    default:
        break;
    }
    // Clearing the operation makes it run once; an unknown code is dropped the same way.
    op.operation = deck_op_none;
}

void screenshot_step()
{
    // engine_frame clears the flag after all snapshot steps, not this function.
    if (!snap_request)
        return;
    char path[300];
    stamped_name(path, sizeof path, engine_settings.snap_dir, ".tga");
    if (output_frame)
        tga_save(path, reinterpret_cast<const uint8_t *>(output_frame), render_size.width,
                 render_size.height, 2, 0);
    log_format("> SCREENSHOT < %s", path);
}

} // namespace

avi_recorder engine_avi = {nullptr, nullptr, nullptr, avi_folder_free_mb, nullptr};

void frame_requests_clear()
{
    print_request = 0;
    snap_request = 0;
    state_snap_request = 0;
    state_snap_path = nullptr;
    source_snap_request = 0;
    auto_snap = 0;
    // A period of 0 would let auto_snap fire on every frame; engine_init later sets 4 seconds.
    snap_period = 0;
    last_snap_ms = 0;
    paste_pending = 0;
    pending_deck_ops = {};
}

float *sound_spectrum_get()
{
    return spectrum;
}

void sound_spectrum_range(float *minimum, float *maximum, float *range)
{
    // The starting bounds are crossed over so that the first band replaces both, which holds for
    // levels between -999 and 999.
    float lo = 999.0f;
    float hi = -999.0f;
    for (int i = 0; i < 256; ++i) {
        if (spectrum[i] < lo)
            lo = spectrum[i];
        if (spectrum[i] > hi)
            hi = spectrum[i];
    }
    *minimum = lo;
    *maximum = hi;
    *range = hi - lo;
}

void engine_clock_tick()
{
    engine_clock_block &c = engine_clock;
    if (!engine_settings.fps25 && engine_settings.saveavi_state == 0) {
        const uint32_t now = engine_clock_source();
        if (c.base_ms == clock_base_unset)
            c.base_ms = now;
        // Unsigned subtraction survives a wrap of the millisecond counter: base 4294967000 and
        // reading 200 give 496 elapsed, and an offset of 1000 makes the time 1496.
        c.now_ms = static_cast<int32_t>(now - c.base_ms + static_cast<uint32_t>(c.offset_ms));
        // Keeps the fixed-step time level with real time, so a switch to fixed steps continues
        // from here without a jump.
        c.now_fixed = c.now_ms;
    } else {
        // The fraction is kept in now_fixed to prevent drift: from 0 at 30 fps, now_ms reads 33,
        // 66, 100.
        c.now_fixed += 1000.0 / video_fps();
        c.now_ms = static_cast<int32_t>(c.now_fixed);
    }
    // prev_frame_ms moves only in the frame step, so a second tick without one would count the
    // first tick's time again.
    c.frame_delta = c.now_ms - c.prev_frame_ms;
    mixer_state.frame_ms = c.frame_delta;
    mixer_generators_step();
    decks_time_advance(c.frame_delta);
}

void engine_clock_set(int32_t t)
{
    engine_clock_block &c = engine_clock;
    const int32_t before = c.now_ms;
    c.offset_ms = t;
    c.now_ms = t;
    // Fixed steps count on from now_fixed: without this a jump made in fixed-step mode
    // (fps25, AVI saving) would be undone by the next tick, and the frame after it would get
    // a negative step.
    c.now_fixed = t;
    c.base_ms = engine_clock_source();
    // Shifts the previous time by the same jump: with now 5000, previous 4980 and t 1000 it
    // becomes 980, and the gap stays 20.
    c.prev_frame_ms += t - before;
}

void engine_frame()
{
    engine_clock_block &c = engine_clock;
    int32_t d = c.now_ms - c.prev_frame_ms;
    // Two frames within one millisecond would otherwise divide by zero; they report 1000 fps.
    if (d == 0)
        d = 1;
    c.fps_measured = 1000.0f / static_cast<float>(d);
    c.prev_frame_ms = c.now_ms;

    midi_frame();
    joystick_poll();
    mixer_changes_record();
    triggers_fire(0, trigger_check);
    records_play(c.now_ms, event_pre_execute, event_execute);
    mixer_frame(c.frame_delta);

    deck_op_step();
    if (paste_pending) {
        clipboard_paste_apply();
        paste_pending = 0;
    }
    // Has to precede the AVI and screenshot steps for its requests to take effect in this same
    // frame.
    print_request_step();
    input_frame_reset();
    avi_step();

    if (auto_snap && c.now_ms - last_snap_ms >= snap_period * 1000) {
        last_snap_ms = c.now_ms;
        snap_request = 1;
        start_snap_flash();
    }
    screenshot_step();
    if (state_snap_request) {
        // Only the pointer is held until now, so the path text must stay alive from the request to
        // this call. The reset below gives a later request without a path a time-stamped name.
        state_snap(output_frame, state_snap_path);
        state_snap_path = nullptr;
    }
    if (source_snap_request)
        state_source_snap(output_frame, 0);
    snap_request = 0;
    state_snap_request = 0;
    source_snap_request = 0;
    infoview_events_copy(c.now_ms);
}
