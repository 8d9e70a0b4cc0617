// Engine start and stop, and the settings they read.
#include "engine/engine.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/modules.h"
#include "core/shell.h"
#include "demo/part/nuv.h"
#include "engine/clock.h"
#include "engine/overlays.h"
#include "faders/faders.h"
#include "gfx/picture_load.h"
#include "gfx/tables.h"
#include "gfx/truetype.h"
#include "midi/midi.h"
#include "mixer/mixer.h"
#include "platform/platform.h"
#include "records/records.h"
#include "records/timeline.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The folder that holds the program's executable; the current folder when the system cannot
// tell where the executable lies.
std::string program_folder()
{
    const std::string exe = sys_executable_path();
    const size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos)
        return sys_current_folder();
    // "/opt/demo/app" gives "/opt/demo". An executable directly in the root would leave an empty
    // string, hence the separate case.
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

// read_output looks the configured mode up here and splits the matching entry at the x, so each
// entry must be a width, an x and a height, with | between entries.
const char output_mode_list[] =
    "640x480|768x576|800x480|800x600|1024x576|1024x600|1024x768|1152x768|1152x864|1280x720|"
    "1280x768|1280x800|1280x864|1280x960|1280x1024|1366x768|1440x900|1440x960|1440x1050|"
    "1440x1080|1600x900|1600x1200|1680x1050|1920x1080|1920x1200|2560x1200|2560x1440|2560x1600";

// These pointers own the memory. work_frame, output_frame and the other named frames only point
// into the same blocks and must not be freed on their own.
uint32_t *frame_blocks[engine_frame_count] = {};
int64_t frame_block_bytes = 0; // the size of each block in frame_blocks, as counted

// The value of a number key held within lo..hi, or fallback when the key is absent.
int32_t key_int(const char *key, int32_t lo, int32_t hi, int32_t fallback)
{
    return config_has(key) ? config_get_int_clamped(key, lo, hi) : fallback;
}

uint8_t key_switch(const char *key)
{
    // Only the presence of the key counts; its value is not looked at.
    return config_has(key) ? 1 : 0;
}

// 0 stands for the output, 1 for the GUI, and -1 for no role, which covers both an absent key and
// an unknown word.
int8_t display_role(const char *key)
{
    const char *value = config_get(key);
    if (!config_has(key))
        return -1;
    if (std::strcmp(value, "output") == 0)
        return 0;
    if (std::strcmp(value, "gui") == 0)
        return 1;
    return -1;
}

void copy_text(char (&dest)[256], const char *text)
{
    // The text is passed as an argument rather than as the format, so a percent sign in a folder
    // name is copied as it is.
    str_format(dest, "%s", text);
}

void allocate_frames()
{
    // A second start (tests) replaces the frames of the first.
    for (uint32_t *&block : frame_blocks) {
        // Takes back what the previous start counted, so it needs the old frame_block_bytes; the
        // new size is stored only after this loop.
        if (block)
            mem_usage.fetch_sub(frame_block_bytes);
        std::free(block);
        block = nullptr;
    }
    // Four bytes a pixel and one row more than the render height: 640x480 gives 640 * 4 * 481 =
    // 1231360. The product is formed in 64 bits so that an oversized request is noticed before
    // narrowing.
    const int64_t bytes = static_cast<int64_t>(render_size.width) * 4 * (render_size.height + 1);
    // A size beyond 32 bits is a request no allocation meets: it fails like one.
    const int32_t size = bytes > INT32_MAX || bytes < 0 ? -1 : static_cast<int32_t>(bytes);
    frame_block_bytes = size;
    for (uint32_t *&block : frame_blocks)
        alloc_mem(&block, size, 1);

    // Hands the blocks out in a fixed order, which is also the numbering engine_frame_buffer
    // exposes. The b and c frames alternate row by row. A frame added here needs a larger
    // engine_frame_count, or n runs past the array.
    int n = 0;
    work_frame = frame_blocks[n++];
    output_frame = frame_blocks[n++];
    scene_fade_frame = frame_blocks[n++];
    for (uint32_t *&f : channel_work_frames)
        f = frame_blocks[n++];
    for (int row = 0; row < 4; ++row) {
        channel_work_frames_b[row] = frame_blocks[n++];
        channel_work_frames_c[row] = frame_blocks[n++];
    }
    scene_fade_start_frame = frame_blocks[n++];
    work_frame_copy = frame_blocks[n++];
    for (uint32_t *&f : frame_store)
        f = frame_blocks[n++];
}

int32_t engine_now_ms()
{
    return engine_clock.now_ms;
}

// The clipboard tool's paste button: the next frame step runs the paste.
void request_paste()
{
    paste_pending = 1;
}

void start_replay()
{
    const char *script = config_get("replay");
    log_format("> REPLAY < %s", script);
    records_load(script);
    // The script has to be loaded first, since the start time is looked up among its events.
    const int32_t start = event_time_by_name("start");
    engine_clock.now_ms = start;
    engine_clock.now_fixed = start;
    // Real-time ticks count from offset_ms, which is held at 0 or above; now_ms and now_fixed take
    // the start time unchanged.
    engine_clock.offset_ms = start >= 0 ? start : 0;
    if (config_has("restart")) {
        if (config_has("restart_time")) {
            engine_clock.offset_ms = config_get_int("restart_time");
            // The final 1 enters the event as already carried out, so it marks the restart in the
            // recording without being executed.
            event_insert(engine_clock.offset_ms, "restart", nullptr, 1);
            log_printf(">> RESTART = %d", engine_clock.offset_ms);
        } else {
            log_printf("!! NO_RESTART_TIME !!");
        }
    }
    // For an offset of 5000 the call gets 4999, which keeps events at the starting millisecond
    // itself out of the marked range.
    if (engine_clock.offset_ms > 0)
        events_mark_fired(engine_clock.offset_ms - 1);
}

void read_folders()
{
    engine_settings_block &s = engine_settings;
    copy_text(s.snap_dir, config_has("snap_dir") ? config_get("snap_dir") : "snap");
    copy_text(s.state_dir, config_has("state_dir") ? config_get("state_dir") : "state");
    copy_text(s.avi_dir, config_has("avi_dir") ? config_get("avi_dir") : "avi\\");
    const size_t len = std::strlen(s.avi_dir);
    if (len == 0 || s.avi_dir[len - 1] != '\\') {
        // A separator and the terminator need two free bytes, so this holds up to a length of 254.
        // At 255 the buffer is full and the last character gives way to the separator.
        if (len + 1 < sizeof s.avi_dir) {
            s.avi_dir[len] = '\\';
            s.avi_dir[len + 1] = 0;
        } else {
            s.avi_dir[len - 1] = '\\';
        }
    }
}

void read_avi_keys()
{
    engine_settings_block &s = engine_settings;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (config_has("saveavi"))
        s.saveavi_state = 1;
    s.saveavi_nosplit = key_switch("saveavi_nosplit");
    s.saveavi_pal = key_switch("saveavi_pal");
    s.saveavi_wide = key_switch("saveavi_16:9");
    s.pal_x = key_int("saveavi_pal_x", 0, 79, 0);
    s.pal_y = key_int("saveavi_pal_y", 0, 95, 0);
    // The pair (0, 0), whether configured or defaulted, is replaced by the middle of the two
    // ranges. One of them alone may be 0.
    if (s.pal_x == 0 && s.pal_y == 0) {
        s.pal_x = 40;
        s.pal_y = 48;
    }

    s.avi_x = key_int("saveavi_x", 0, w - 1, 0);
    s.avi_y = key_int("saveavi_y", 0, h - 1, 0);
    s.avi_width = key_int("saveavi_wid", 1, w, w);
    s.avi_height = key_int("saveavi_hei", 1, h, h);
    // Trims the area to the frame: with w 1024 and avi_x 200, a width of 1024 becomes 824. avi_x
    // is at most w - 1, so at least one column remains; the height works the same way.
    if (s.avi_width > w - s.avi_x)
        s.avi_width = w - s.avi_x;
    if (s.avi_height > h - s.avi_y)
        s.avi_height = h - s.avi_y;
    const bool whole = s.avi_x == 0 && s.avi_y == 0 && s.avi_width == w && s.avi_height == h;
    // A pixel index that avi_step adds to output_frame: x 10 and y 2 in a 1024-wide frame give 2 *
    // 1024 + 10 = 2058.
    s.avi_offset = whole ? 0 : s.avi_y * w + s.avi_x;

    // The letter shown in the message about a full recording volume. A path without a drive takes
    // the first character of the program folder, so program_dir must be filled in before this
    // runs.
    if (s.avi_dir[0] && s.avi_dir[1] == ':' && s.avi_dir[2] == '\\')
        s.avi_drive = s.avi_dir[0];
    else
        s.avi_drive = s.program_dir[0];
}

void read_displays()
{
    engine_settings_block &s = engine_settings;
    s.display_primary = display_role("display_primary");
    s.display_secondary = display_role("display_secondary");
    // With no role given for either display, the GUI goes to the primary and the output to the
    // secondary.
    if (s.display_primary == -1 && s.display_secondary == -1) {
        s.display_primary = 1;
        s.display_secondary = 0;
        s.gui_shown = 1;
    } else {
        s.gui_shown = (s.display_primary == 1 || s.display_secondary == 1) ? 1 : 0;
        s.gui_single_display = (s.display_primary == 1 && s.display_secondary == -1) ? 1 : 0;
    }
    // Comes last because it overrides whatever roles were read above.
    if (config_has("gui_windowed")) {
        s.display_primary = 1;
        s.display_secondary = -1;
        s.gui_windowed = 1;
    }
}

void read_output()
{
    engine_settings_block &s = engine_settings;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    // 255 stands for no match, and from_list then stays false.
    uint8_t index = 255;
    bool from_list = false;
    if (config_has("output_mode") && option_list_index(&index, config_get("output_mode"), output_mode_list) &&
        index != 255) {
        char item[64];
        option_list_item(item, nullptr, index, output_mode_list);
        char width_text[64];
        char height_text[64];
        // For "1920x1080" field 0 is "1920" and field 1 is "1080". Both must convert to positive
        // numbers for the entry to count.
        field_nth(item, width_text, 0, 'x', 1);
        field_nth(item, height_text, 1, 'x', 1);
        s.output_width = str_to_int(width_text);
        s.output_height = str_to_int(height_text);
        from_list = s.output_width > 0 && s.output_height > 0;
    }
    // The separate width and height keys are read only when the list gave no usable mode, and
    // default to the render size.
    if (!from_list) {
        s.output_width = key_int("output_mode_width", 320, 2560, w);
        s.output_height = key_int("output_mode_height", 200, 1920, h);
    }
    s.output_nostretch = key_switch("output_mode_nostretch");
    if (config_has("output_mode_keep_aspect")) {
        s.output_keep_aspect = 1;
        // The left margin that centres a picture of the output's shape in the render frame. For a
        // 1280x720 render and a 1024x768 output the picture is 720 * 1024 / 768 = 960 wide, and
        // half of the remaining 320 is 160.
        if (s.output_height > 0)
            s.keep_aspect_left = (w - h * s.output_width / s.output_height) >> 1;
    }
    s.scanline_start = key_int("output_scanline_start", 0, h - 1, 0);
    s.scanline_end = key_int("output_scanline_end", 0, h - 1, h - 1);
    // A reversed pair drops its start to 0, so the range holds at least one line.
    if (s.scanline_end < s.scanline_start)
        s.scanline_start = 0;
}

void read_render_cores()
{
    int32_t cores = 4;
    if (config_equals("render_cores", "auto")) {
        cores = 255;
    } else {
        // render_cores takes precedence over render_mth. Values 0 and 1 become 0, 2 and 3 become
        // 2, and 4 to 8 become 4; "auto" gives 255, and with neither key the result is 4.
        const char *key = config_has("render_cores") ? "render_cores"
                          : config_has("render_mth") ? "render_mth"
                                                     : nullptr;
        if (key) {
            const int32_t v = config_get_int_clamped(key, 0, 8);
            cores = v <= 1 ? 0 : v <= 3 ? 2 : 4;
        }
    }
    engine_settings.render_cores = cores;
}

// A fader parameter changed by hand becomes an event of the recording, already carried out.
void record_fader_param(const char *event_name, const char *param)
{
    event_insert(engine_clock.now_ms, event_name, param, 1);
}

} // namespace

uint32_t *engine_frame_buffer(int index)
{
    // An index outside the table gives null, as does any index before the frames are allocated.
    return index >= 0 && index < engine_frame_count ? frame_blocks[index] : nullptr;
}

void engine_start()
{
    sys_srand(sys_milliseconds());
    records_srand(sys_milliseconds());
    allocate_frames();
    source_bg_frames_make();
    if (config_has("replay"))
        start_replay();
    read_folders();
    read_avi_keys();
    // Points work_frame at the first block again, whatever the calls above left in it.
    work_frame = frame_blocks[0];
}

void engine_init()
{
    engine_settings_block &s = engine_settings;
    // A repeated start still holds the shader picture of the previous one; it has to be freed
    // before the structure is emptied, or its pixels would be lost.
    if (output_shader.pixels)
        picture_free(&output_shader);
    output_shader = {};
    s = {};
    copy_text(s.program_dir, program_folder().c_str());
    // Zero would mean the output role, so the cleared settings need an explicit -1 for no role.
    s.display_primary = -1;
    s.display_secondary = -1;
    frame_requests_clear();

    // Follows the clearing of the settings, which would wipe the folders and AVI keys read here,
    // and the filling of program_dir, which the drive letter can depend on.
    engine_start();
    log_printf("> engine < init %dx%d", render_size.width, render_size.height);

    // Decides gui_shown, which gfxlib_init is given below.
    read_displays();
    read_output();
    s.fps25 = key_switch("fps25");
    s.fps_nolimit = key_switch("fps_nolimit");
    s.fps_max = key_int("fps_max", 1, 99, 50);

    gfxlib_init(s.gui_shown != 0);
    sys_sleep_ms(1);
    font_truetype_init();
    sys_sleep_ms(1);
    // The hooks here, mixer_calls and midi_links are each filled in before the init call that
    // follows them, so those modules start with their links in place. Keep that order when adding
    // one.
    fader_param_recorder = record_fader_param;
    fx_sound_spectrum = sound_spectrum_get;
    faders_init();
    sys_sleep_ms(1);
    mixer_calls = {engine_now_ms, event_insert, input_to_focus_deck, kormel_proc};
    nuv_clock_ms = engine_now_ms;
    source_links = {engine_now_ms, sound_spectrum_get, request_paste};
    // On this early return the settings assigned further down keep their cleared values; a
    // video_fps of 0 is then read as 25 by the clock.
    if (!mixer_init())
        return; // the memory error ends the start: io_error_flag is set and logged
    mixer_state_reset();
    sys_sleep_ms(1);
    midi_links.devices_open = control_devices_open;
    midi_mapper_init();
    sys_sleep_ms(1);
    launcher_presets_clear();
    sys_sleep_ms(1);
    timeline_init();
    sys_sleep_ms(1);

    if (config_has("output_shader")) {
        picture &shader = output_shader;
        // A result of 0 means the picture loaded. It is kept only as type 2 at exactly the render
        // size; otherwise it is freed, and null pixels mark that no shader is present.
        if (picture_load(config_get("output_shader"), &shader, -1, -1) == 0 &&
            (shader.type != 2 || shader.width != render_size.width || shader.height != render_size.height)) {
            log_printf("! output_shader in wrong format, needed in RGB and render resolution (%dx%d)!",
                       render_size.width, render_size.height);
            picture_free(&shader);
            shader.pixels = nullptr;
        }
    }

    s.output_shift_x = key_int("output_shift_x", 0, render_size.width - 1, 0);
    s.output_shift_y = key_int("output_shift_y", 0, render_size.height - 1, 0);

    const int32_t cx = render_size.width >> 1;
    const int32_t cy = render_size.height >> 1;
    // Clearing comes first, since it would also erase the centred mouse position: 512, 384 for a
    // 1024x768 render.
    input_state = {};
    input_state.mouse_x = cx;
    input_state.mouse_y = cy;
    for (mouse_layer &layer : mouse_layers) {
        layer.x = cx;
        layer.y = cy;
    }
    midi_monitor_lines = {};
    overlay_state_clear();

    overcontrol_module = 0;
    module_position_state = {-1, -1};
    engine_records_links_install();
    engine_mixer_links_install();
    mixer_keyboard_reset();
    mixer_mode = 0;
    snap_period = 4;

    s.info_show = key_switch("info_show");
    s.interactive = key_switch("interactive");
    s.norecord = key_switch("norecord");
    s.app_switch_on = key_switch("app_switch_on");
    s.mac_keyb = key_switch("mac_keyb");
    s.master_with_fx = key_switch("master_with_fx");
    s.master_last = key_switch("master_last");

    // fps_video wins over saveavi_fps. The upper limit of 1000 keeps the whole-millisecond frame
    // time 1000 / fps from falling to 0.
    s.video_fps = config_has("fps_video") ? config_get_int_clamped("fps_video", 1, 1000)
                  : config_has("saveavi_fps") ? config_get_int_clamped("saveavi_fps", 1, 1000)
                                              : 25;
    s.split_seconds = key_int("saveavi_split_seconds", 1, 1000, 60);
    read_render_cores();

    mixer_values_mark_recorded();
    sys_sleep_ms(1);

    s.fast_kernels = 1;
    insert_time_offset = -1;
}

void engine_stop()
{
    // norecord wins when both keys are present. The recording is saved before the modules are shut
    // down.
    if (config_has("record") && !config_has("norecord"))
        records_save(config_get("record"));
    modules_shutdown();
}
