// The launcher's screen "SETUP MAIN", its keys and the restart in run mode.
#include "app/setup_launcher.h"

#include "app/shell.h"
#include "core/log.h"
#include "engine/clock.h"
#include "gfx/picture_load.h"
#include "gui/gui.h"

#include <cstdio>

// Builds the launcher's main screen, handles its keys and starts the program again in run mode.
// setup_screen_build makes the panels and attaches the items, whose callbacks lead to
// setup_key_handler and setup_run. The keys mostly just write setup_state, which the prompt reads
// later, while Enter, Space and the WATCH button restart at once. The restart turns
// setup_run_choices into command-line words for the new process.
setup_state_block setup_state = {};
// Both start at 1: full screen and the second resolution entry, so the words begin as fs and hdr.
// setup_launcher_reset repeats these values.
setup_run_choices_block setup_run_choices = {1, 1};
// The system calls go through pointers that can be exchanged. The callers test them for null:
// without spawn a restart counts as failed, without sleep_ms there is no pause.
setup_links_block setup_links = {sys_spawn_self, sys_sleep_ms};
panel setup_main_panel = {};

namespace {

// The running colours of the launcher's texts.
constexpr uint8_t running_colours[8] = {0x08, 0x0A, 0x0C, 0x0F, 0x01, 0x07, 0x04, 0x0F};

constexpr char banner[] = "KORMEL presents - Q42 HD - xmas 2015 release";

// The credit lines, one item each from row 1 down, ended by an empty line.
const char *const credit_lines[] = {
    "   #01#NORTHERN UNION OF VISUALS #00#+ #01#KORMEL #00#presents #01#PAROLUX ~2~~0~~1~~7~ #00#production",
    "",
};
// Leaves out the empty line that ends the list, so one line gives a count of 1.
constexpr int credit_count = sizeof credit_lines / sizeof credit_lines[0] - 1;

picture launcher_picture = {};
picture_item picture_desc = {&launcher_picture, "", nullptr, nullptr, 0};
key_item key_desc = {setup_key_handler, 0};
text_item credit_items[credit_count] = {};
text_source_item banner_desc = {};
toggle_item fullscreen_desc = {&setup_run_choices.fullscreen, -1, "fullscreen~166~#05#~160~~161~", "",
                               "fullscreen~166~#01#~162~~163~", ""};
button_item watch_desc = {"#0b#~133~WATCH~134~", setup_run, ""};

// December 23 to 27.
bool banner_season()
{
    // Asked once per screen build, so an open screen neither gains nor loses the banner at
    // midnight.
    const sys_local_time t = sys_local_time_now();
    return t.month == 12 && t.day >= 23 && t.day <= 27;
}

void pages_create()
{
    static const char *const names[5] = {"SETUP ENGINE", "SETUP SOURCES", "SETUP MIDI MIXER", "SETUP MIDI",
                                         "SETUP CHECK"};
    // Below the credit line, so that closing a page never empties the screen's cells.
    for (int i = 0; i < 5; ++i) {
        // The position is the page number that setup_page_key receives: Alt+F1 is page 0, SETUP
        // ENGINE.
        panel_create(&setup_page_panels[i], names[i], 0, 8, 120, 72);
        panel_register(&setup_page_panels[i]);
    }
}

} // namespace

// The resolution choice the restart's second word would follow; no panel holds it.
const text_row setup_resolution_rows[2] = {{"1920x1080", ""}, {"1280x720#0a#~182~", ""}};
choice_item setup_resolution_choice = {2, &setup_run_choices.resolution_index, -1, setup_resolution_rows};

void setup_launcher_reset()
{
    setup_state = {};
    setup_run_choices = {1, 1};
    setup_links = {sys_spawn_self, sys_sleep_ms};
    setup_rows_reset();
    setup_pages_reset();
    setup_midi_reset();
}

uint8_t setup_running_colour(int32_t now, int32_t i)
{
    // Widened to 64 bits first, as the lowest 32-bit value has no positive counterpart. For a
    // clock of 1003 and i of 2 the index is (3 + 2) % 8 = 5, colour 07.
    const int64_t t = now < 0 ? -static_cast<int64_t>(now) : now;
    return running_colours[(t % 8 + i) % 8];
}

const char *setup_banner_text(int32_t, uint8_t *)
{
    // Each character becomes five bytes, such as #07#K. The size includes the banner's closing
    // zero, which leaves room for the end written after the last group.
    static char text[sizeof banner * 5];
    char *out = text;
    for (int32_t i = 0; banner[i]; ++i, out += 5)
        std::snprintf(out, 6, "#%02x#%c", setup_running_colour(engine_clock.now_ms, i), banner[i]);
    *out = 0;
    return text;
}

void setup_screen_build()
{
    panel *p = &setup_main_panel;
    panel_create(p, "SETUP MAIN", 0, 0, 100, 100);
    panel_register(p);
    pages_create();

    // Frees the picture of an earlier build. The reset after it makes sure that a failed load
    // leaves an empty picture and no old pixels.
    if (launcher_picture.pixels)
        picture_free(&launcher_picture);
    launcher_picture = {};
    picture_load(setup_picture_name, &launcher_picture, -1, -1);

    panel_add_item(p, 0, 3, &picture_desc, item_picture);
    panel_add_item(p, 0, 0, &key_desc, item_key);
    for (int i = 0; i < credit_count; ++i) {
        credit_items[i].text = credit_lines[i];
        panel_add_item(p, 1, 1 + i, &credit_items[i], item_text);
    }
    // The banner shares row 1 with the credit line and is added after it.
    if (banner_season()) {
        banner_desc = {};
        banner_desc.get_text = setup_banner_text;
        panel_add_item(p, 16, 1, &banner_desc, item_text_source);
    }
    fullscreen_desc.last_shown = -1;
    panel_add_item(p, 1, 20, &fullscreen_desc, item_toggle);
    panel_add_item(p, 36, 20, &watch_desc, item_button);
    panel_open(p);
}

std::vector<std::string> setup_run_words()
{
    // With the initial choices and gpu_choice 0 the words are fs, hdr and sgpu.
    return {setup_run_choices.fullscreen ? "fs" : "win", setup_run_choices.resolution_index == 0 ? "fhd" : "hdr",
            shell_state.gpu_choice ? "fgpu" : "sgpu"};
}

void setup_restart_run_mode()
{
    const std::vector<std::string> words = setup_run_words();
    // The new process must find the single-instance lock free.
    sys_single_instance_release();
    if (shell_state.main_window != 0)
        sys_window_show(shell_state.main_window, false);
    // A failed start is only logged. Both callers have set the run state to 2 before, and it is
    // not taken back.
    const int64_t started = setup_links.spawn ? setup_links.spawn(words) : -1;
    if (started < 0)
        log_printf("ERROR (setup_run) >> cannot start %s", sys_executable_path().c_str());
}

void setup_run()
{
    // An old yes must go, because the choice set next would let the prompt act on it. The
    // configuration is not saved on this path.
    setup_state.answer = setup_answer_none;
    setup_state.exit_choice = setup_exit_lose;
    shell_state.run_state = 2;
    setup_restart_run_mode();
}

// Enter and Space act with or without Ctrl and Alt; the other keys each need their exact
// modifiers.
void setup_key_handler()
{
    const gui_event_block &e = gui_event;
    if (e.kind != 1 || gui_state.capture_active)
        return;
    setup_state_block &s = setup_state;
    const int32_t vk = e.vk;
    const bool ctrl = e.ctrl != 0, alt = e.alt != 0;

    // Each row that matches acts; Enter and Space go on through the rows after the restart.
    if (vk == 13 || vk == 32)
        setup_run();
    // Scan codes 59 to 63 are F1 to F5, giving pages 0 to 4.
    if (alt && !ctrl && e.scan >= 59 && e.scan <= 63)
        setup_page_key(e.scan - 59);
    // Replaces a question that is already open and starts its 10 seconds again.
    if (ctrl && !alt && (vk == 'S' || vk == 'R')) {
        s.exit_choice = vk == 'S' ? setup_exit_save : setup_exit_save_run;
        s.prompt_time = engine_clock.now_ms;
        s.answer = setup_answer_none;
    }
    if (ctrl || alt)
        return;
    // Ignored while a question is open. Pressed during a running sequence, it starts the count
    // over from 1.
    if (vk == 'M' && s.exit_choice == setup_exit_none)
        s.midi_reconnect = 1;
    if ((vk == 'Y' || vk == 'y') && s.exit_choice != setup_exit_none)
        s.answer = setup_answer_yes;
    if ((vk == 'N' || vk == 'n') && s.exit_choice != setup_exit_none)
        s.answer = setup_answer_no;
}
