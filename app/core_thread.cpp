// The core thread: start-up, the frame loop and shut-down.
#include "app/core_thread.h"

#include "app/display.h"
#include "app/gl_window.h"
#include "app/render_workers.h"
#include "app/shell.h"
#include "app/shell_links.h"
#include "app/splash.h"

#include "core/config.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/mixer_state.h"
#include "engine/clock.h"
#include "gui/gui.h"

core_loop_block core_loop = {0.0f, 0, 0, -1, 2000, sys_milliseconds};

namespace {

window_message taken[window_queue_size];

void call(void (*step)())
{
    if (step)
        step();
}

int8_t &role_of(int node)
{
    return node == 0 ? engine_settings.display_primary : engine_settings.display_secondary;
}

const char *node_name(int node)
{
    return node == 0 ? "primary" : "secondary";
}

// ---- Start-up -------------------------------------------------------------------------------

void resolve_render_count()
{
    if (engine_settings.render_cores == 255)
        engine_settings.render_cores = render_count_for_processors(sys_cpu_count());
    if (engine_settings.render_cores != 0)
        log_printf("> core < using %d render threats", engine_settings.render_cores);
}

void sound_start()
{
    log_printf("> sound < init");
    call(shell_links.sound_slots_init);
    if (!config_has("music"))
        return;
    const char *music = config_get("music");
    if (!shell_links.sound_slot_open || shell_links.sound_slot_open(0, music) != 0)
        log_format("> sound < error replay sound file: %s", music);
}

// Hidden until a display takes it into full screen: with the output in a window (the
// windowed GUI) nothing is shown in it, and it stays off the screen.
void output_window_create()
{
    shell_state.output_window = sys_window_create(shell_short_title, 0, 0, 1, 1,
                                                  sys_window_hidden | sys_window_borderless | sys_window_topmost);
    if (shell_state.output_window == 0)
        log_printf("> windows < error CreateWindowEx");
}

// The mode and callback of each display by its role.
void displays_give_modes()
{
    for (int node = 0; node < 2; ++node) {
        switch (role_of(node)) {
        case 0:
            display_set_mode(&displays, node, engine_settings.output_width, engine_settings.output_height, 32);
            display_set_draw_callback(&displays, node, output_draw_callback);
            log_printf("> %s < output: %d %d", node_name(node), engine_settings.output_width,
                       engine_settings.output_height);
            break;
        case 1:
            if (engine_settings.gui_windowed)
                break;
            log_printf("> %s < gui: %d %d", node_name(node), gui_state.display_width, gui_state.display_height);
            display_set_mode(&displays, node, gui_state.display_width, gui_state.display_height, 32);
            display_set_draw_callback(&displays, node, gui_draw_callback);
            break;
        default:
            break;
        }
    }
}

enum class attempt_result { made, retry, given_up };

// Creates one display on the output window. A failure asks for another attempt while the
// attempt number is below 2; after that the display's role becomes none.
attempt_result display_attempt(int node, int attempt)
{
    display_device *d = display_list_get(&displays, node);
    if (!d) {
        role_of(node) = -1; // no record: handled as role none
        return attempt_result::given_up;
    }
    const char *failure = nullptr;
    if (display_create(d, shell_state.output_window, node == 0 ? 1 : 0) != 0)
        failure = "can't init";
    else if (display_create_surfaces(d) != 0)
        failure = "can't init createSurfaces";
    if (!failure)
        return attempt_result::made;
    if (attempt < 2)
        return attempt_result::retry;
    log_printf("> %s < %s", node_name(node), failure);
    role_of(node) = -1;
    return attempt_result::given_up;
}

// One round of display set-up; false when a retry is wanted.
bool displays_round(int attempt)
{
    displays_give_modes();
    if (role_of(0) != -1 && !engine_settings.gui_windowed &&
        display_attempt(0, attempt) == attempt_result::retry)
        return false;
    if (role_of(1) != -1) {
        if (displays.count <= 1) {
            log_printf("DISPLAY_SECONDARY: no dual-head graphics card");
            role_of(1) = -1;
            return true;
        }
        if (display_attempt(1, attempt) == attempt_result::retry)
            return false;
    }
    return true;
}

// ---- Frame ----------------------------------------------------------------------------------

// Re-creates the output displays after a failed presentation, at most once per 250 ms.
void recreate_failed_outputs()
{
    if (engine_clock.now_ms - core_loop.last_recreate_ms <= 250)
        return;
    output_recreate();
    core_loop.last_recreate_ms = engine_clock.now_ms;
}

// ---- Shut-down -------------------------------------------------------------------------------

// The engine's part is skipped when the engine never started: there is nothing to stop,
// and saving the (empty) records would replace a recording on disk.
void shut_down(bool engine_started)
{
    if (engine_started) {
        if (!config_has("nosound"))
            call(shell_links.sound_slots_release_all);
        call(shell_links.engine_stop);
    }
    if (midi_in_active)
        call(shell_links.midi_in_close_all);
    call(shell_links.launchpad_leds_off);
    log_printf("> core < average fps: %f", static_cast<double>(core_loop.fps_sum) / core_loop.frame_count);
    sys_sleep_ms(1);
    display_list_release_all(&displays);
    render_workers_stop();
    shell_state.engine_running = 0;
}

// The I/O error flag was set before the engine could start (a failed allocation of the
// splash): nothing after the engine's start can run, so the program stops in order.
void stop_before_start(bool loader)
{
    log_printf("!! io error before engine start: shutting down !!");
    if (loader)
        splash_stop();
    shell_state.run_state = 2;
    shut_down(false);
}

} // namespace

void core_loop_reset()
{
    core_loop = {0.0f, 0, 0, -1, 2000, sys_milliseconds};
}

void displays_setup()
{
    log_printf("> display(s) init <");
    if (display_list_enumerate(&displays) < 0)
        return;
    for (int attempt = 0; !displays_round(attempt);) {
        ++attempt;
        display_list_release_all(&displays);
        display_list_enumerate(&displays);
        if (attempt == 1) {
            engine_settings.output_height = 800;
        } else {
            engine_settings.output_width = 1440;
            engine_settings.output_height = 900;
        }
    }
    shell_state.displays_ready = 1;
}

void frame_present()
{
    int failures = 0;
    for (int node = 1; node >= 0; --node) {
        const int8_t role = role_of(node);
        if (role == 1 && gui_window_surface.active) {
            windowed_gui_present();
            continue;
        }
        display_device *d = role == -1 ? nullptr : display_list_get(&displays, node);
        if (!d)
            continue;
        if (role == 0 && display_present(d) != 0)
            ++failures;
        else if (role == 1 && !shell_state.displays_released)
            display_present(d);
    }
    if (failures > 0)
        recreate_failed_outputs();
}

void frame_limiter_wait()
{
    const engine_settings_block &s = engine_settings;
    if (s.fps25 || s.fps_nolimit || s.fps_max < 1)
        return;
    const uint32_t period = static_cast<uint32_t>(1000 / s.fps_max);
    uint32_t now = core_loop.clock();
    while (now - core_loop.limiter_mark < period)
        now = core_loop.clock();
    core_loop.limiter_mark = now;
}

void frame_loop_pass()
{
    const int n = window_queue_take(taken);
    for (int i = 0; i < n; ++i)
        deferred_message_handle(taken[i]);
    keyboard_frame_update();
    if (!shell_state.displays_released)
        mouse_frame_update();
    for (uint8_t &rendered : mixer_state.deck_rendered)
        rendered = 0;
    call(shell_links.engine_clock_tick);
    if (render_workers_count() != 0)
        render_deck_phase();
    call(shell_links.mixer_crossfade_swap);
    call(shell_links.engine_frame);
    core_loop.fps_sum += engine_clock.fps_measured;
    ++core_loop.frame_count;
    frame_present();
    frame_limiter_wait();
}

void core_thread_proc()
{
    while (!shell_state.core_may_start)
        sys_sleep_ms(1);
    const bool loader = !config_has("noloader");
    if (loader)
        splash_start();
    log_start_banner();
    if (io_error_flag) {
        stop_before_start(loader);
        return;
    }
    call(shell_links.engine_init);
    resolve_render_count();
    if (!io_error_flag && !config_has("nosound"))
        sound_start();

    output_window_create();
    call(shell_links.modules_load);
    call(shell_links.engine_pfx_init);
    if (engine_settings.gui_windowed)
        windowed_gui_create();

    mouse_state = {};
    mouse_state.x = 320;
    mouse_state.y = 240;
    if (!engine_settings.gui_windowed) {
        splash_background_reset();
        sys_cursor_show(false);
        held_keys_clear();
    }
    if (loader)
        splash_stop();

    displays_setup();
    call(shell_links.demo_part_create);
    log_printf(". memory usage: %d MB", static_cast<int>(mem_usage.load() >> 20));
    log_printf("> WENDAROLITH < inner loop start");
    shell_state.engine_running = 1;
    log_set_title_target(nullptr);
    sys_window_set_title(shell_state.main_window, shell_title);

    render_workers_start(engine_settings.render_cores);
    // The timeline starts once, after the pause, whether or not "timeline_play" asks for an
    // early start as well: a start before the pause would set the clock and the music going
    // while no frame runs, so the first frame would land the pause's length into the show
    // with every event of that stretch due at once; a second start would insert every
    // timeline event again, and each would fire twice.
    sys_sleep_ms(core_loop.start_pause_ms);
    call(shell_links.timeline_start);

    engine_settings.frame_loop = 1;
    ++shell_state.core_running;
    window_queue_take(taken); // messages queued while loading are dropped
    if (config_has("music") && !config_has("nosound") && shell_links.sound_slot_play)
        shell_links.sound_slot_play(0);

    while (shell_state.run_state != 2)
        frame_loop_pass();
    shut_down(true);
    // The demo part's OpenGL context is current on this thread: it goes with the thread.
    gl_window_close();
    --shell_state.core_running;
}
