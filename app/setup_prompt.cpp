// The exit prompt with the actions of a yes, the exit buttons and the MIDI reconnect
// sequence.
#include "app/setup_launcher.h"

#include "core/fields.h"
#include "core/shell.h"
#include "engine/clock.h"
#include "gui/gui.h"
#include "midi/midi.h"

#include <cstring>

// Asks the launcher's exit question, carries out a yes and counts through the MIDI reconnect
// sequence. A button or key stores a choice, a start time and an empty answer in setup_state.
// setup_confirm_prompt then lets the question lapse, acts on the answer or returns the coloured
// question text. The same call advances midi_reconnect, and setup_midi_reconnect_step acts on the
// values it reaches, so the two have to be called in turn.
button_item setup_exit_buttons[3] = {
    {"#09#~175~save~181~&~181~exit~134~", [] { setup_exit_choice_pick(0); }, ""},
    {"#09#~175~save~181~&~181~run~134~", [] { setup_exit_choice_pick(1); }, ""},
    {"#09#~175~lose~181~&~181~exit~134~", [] { setup_exit_choice_pick(2); }, ""},
};

namespace {

// The Y/N figure, a frame every 200 ms.
constexpr const char *figure_frames[14] = {"(  Y)", "( Y/)", "(Y/N)", "(/N )", "(N  )", "(   )", "(Y  )",
                                           "( / )", "(  N)", "(   )", "(Y/N)", "(   )", "(Y/N)", "(   )"};

const char *question(uint8_t choice)
{
    // The texts are padded to 24 characters each, so the Y/N figure behind them starts in the same
    // column whichever question is open.
    switch (choice) {
    case setup_exit_save:
        return "    SAVE CONFIG & EXIT? ";
    case setup_exit_save_run:
        return "SAVE CONFIG & RUN VELM? ";
    default:
        return " FORGET CHANGES & EXIT? ";
    }
}

void act_on_yes(uint8_t choice)
{
    switch (choice) {
    case setup_exit_save:
        shell_state.run_state = 2;
        setup_config_save();
        break;
    case setup_exit_save_run:
        // The new process must get display words: a configuration name on its command line
        // would only bring the launcher back.
        shell_state.run_state = 2;
        // The save comes before the restart, as the new process could otherwise start from the
        // configuration as it was before.
        setup_config_save();
        setup_restart_run_mode();
        break;
    case setup_exit_lose:
        shell_state.run_state = 2;
        break;
    default:
        break;
    }
}

} // namespace

const char *setup_confirm_prompt(int32_t, uint8_t *)
{
    // The returned pointer stays valid until the next call overwrites the buffer. A question takes
    // 24 * 5 + 5 * 8 = 160 bytes and the end.
    static char text[512];
    setup_state_block &s = setup_state;
    const int32_t now = engine_clock.now_ms;

    if (s.midi_reconnect != 0) {
        ++s.midi_reconnect;
        if (s.midi_reconnect < 10)
            return "#08#>RECONNECTING MIDI DEVICE(S)<";
        if (!midi_in_active)
            return "#04# !! NO MIDI DEVICE FOUND !!  ";
        str_format(text, "     #01#%d MIDI DEVICE%s FOUND     ", midi_in_count, midi_in_count == 1 ? "" : "S");
        return text;
    }

    // The lapse is tested before the answer: a yes seen after more than 10 seconds finds the
    // choice none, which act_on_yes ignores.
    if (now - s.prompt_time > 10000)
        s.exit_choice = setup_exit_none;
    if (shell_state.run_state == 1) {
        s.exit_choice = setup_exit_lose;
        s.prompt_time = now;
        s.answer = setup_answer_none;
    }
    if (s.answer == setup_answer_no) {
        s.exit_choice = setup_exit_none;
        return setup_prompt_blank;
    }
    if (s.answer == setup_answer_yes) {
        const uint8_t choice = s.exit_choice;
        s.exit_choice = setup_exit_none; // a yes acts once
        act_on_yes(choice);
        return setup_prompt_blank;
    }
    if (s.exit_choice == setup_exit_none)
        return setup_prompt_blank;

    const char *q = question(s.exit_choice);
    const int32_t length = static_cast<int32_t>(std::strlen(q));
    size_t used = 0;
    for (int32_t i = 0; i < length; ++i)
        used += str_format(text + used, sizeof text - used, "#%02x#%c", setup_running_colour(now, i), q[i]);
    // The second modulo keeps the index in range for a negative clock: -400 gives -2, then 12;
    // 3000 gives 15, then 1.
    const char *figure = figure_frames[(now / 200 % 14 + 14) % 14];
    for (int32_t i = 0; i < 5; ++i)
        used += str_format(text + used, sizeof text - used, "#%02x#~%d~", setup_running_colour(now, length + i),
                           static_cast<unsigned char>(figure[i]));
    return text;
}

void setup_exit_choice_pick(int32_t index)
{
    setup_state_block &s = setup_state;
    // An open question is kept, unlike with Ctrl+S and Ctrl+R, which replace it.
    if (s.exit_choice != setup_exit_none)
        return;
    // Zero is kept for no choice, so the buttons' order must match the numbering of the exit
    // choices.
    s.exit_choice = static_cast<uint8_t>(index + 1);
    s.prompt_time = engine_clock.now_ms;
    s.answer = setup_answer_none;
}

void setup_midi_reconnect_step()
{
    setup_state_block &s = setup_state;
    // The values are matched exactly, so a count passed over would skip its step. At 15 the prompt
    // is already returning its result text, which the pause of 2 seconds holds.
    switch (s.midi_reconnect) {
    case 5:
        // The inputs are closed and, as the launcher opens none, not opened again.
        midi_in_close_all();
        if (s.current_page == 2 || s.current_page == 3)
            setup_midi_monitor_item.pixel_redraws = gui_state.redraw_count;
        if (setup_links.sleep_ms)
            setup_links.sleep_ms(1000);
        break;
    case 15:
        if (setup_links.sleep_ms)
            setup_links.sleep_ms(2000);
        break;
    case 20:
        s.midi_reconnect = 0;
        break;
    default:
        break;
    }
}
