// The mixer keyboard's commands: Right Ctrl's table, state browsing, the arrow keys and the
// fader block keys.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/config.h"
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/input.h"
#include "core/log.h"

#include <algorithm>

namespace {

void call(void (*link)())
{
    if (link)
        link();
}

// "folder\name", or the name alone below the data folder itself: a name that starts with a
// separator would be taken from the file system's root.
template <size_t N>
void in_folder(char (&dest)[N], const char *folder, const char *name)
{
    if (folder[0])
        str_format(dest, "%s\\%s", folder, name);
    else
        str_format(dest, "%s", name);
}

// Inserts the previous or next state file of the "browse_states_dir" folder, in name order.
void state_browse(bool forward)
{
    const char *dir = config_get("browse_states_dir");
    char pattern[80];
    in_folder(pattern, dir, "*.crs");
    const int n = file_count_matches(pattern, 0);
    if (n <= 0)
        return;
    // An index the folder no longer reaches (files were removed) starts over at its end.
    int32_t &i = state_browse_index;
    if (forward)
        i = i >= 0 && i < n - 1 ? i + 1 : 0;
    else
        i = i > 0 && i < n ? i - 1 : n - 1;
    const char *name = file_nth_match(pattern, i, 0, nullptr);
    if (!name)
        return;
    char path[360];
    in_folder(path, dir, name);
    log_printf("%s", path);
    if (mixer_calls.event_insert)
        mixer_calls.event_insert(mixer_clock_ms(), "insert", path, 0);
}

} // namespace

void mixer_reset()
{
    mixer_state_reset();
    typed_line_enabled = 0;
    state_browse_index = 0;
    monoscope_on = 0;
}

namespace {

void time_distort_type_toggle(int32_t type)
{
    int32_t &t = mixer_state.time_distort_type;
    t = t == type ? 0 : type;
}

// Closes the source of deck 0..2 and starts it again from its fresh working state.
void deck_restart(uint32_t row)
{
    if (decks[row].module < 0)
        return;
    module_msg msg{};
    deck_send(row, module_msg_close, &msg);
    deck_reset(row);
}

// A copy of deck source onto deck target, when the source deck holds a module.
void deck_copy_request(uint8_t source, uint8_t target)
{
    if (decks[source].module != -1 && mixer_links.deck_op_request)
        mixer_links.deck_op_request(1, source, target);
}

// Right Ctrl+Right: the master deck, or on a second press within 200 ms the third fader
// (deck 4 with Right Alt). With no first press waiting (focus_right_time 0) or one from a
// later time (the engine clock was set back), the press is a first one.
void focus_right_ctrl()
{
    const int32_t now = mixer_clock_ms();
    const int32_t since = now - focus_right_time;
    if (focus_right_time == 0 || since < 0 || since >= 200) {
        focus_layer = 3;
        focus_right_time = now;
    } else {
        focus_layer = input_state.input_ralt ? 8 : 7;
        focus_right_time = 0;
    }
}

// -1 when d is above 0, else 1: a direction turned round stays -1 or 1.
int32_t turned(int32_t d)
{
    return d > 0 ? -1 : 1;
}

} // namespace

void right_ctrl_command(int key)
{
    mixer_state_block &s = mixer_state;
    switch (key) {
    case '1':
        call(mixer_links.displays_recreate);
        break;
    case 'A':
        for (uint32_t k = 0; k < 4; ++k) {
            deck_pfx_reset(k);
            deck_close(k);
        }
        mixer_reset();
        break;
    case 'R':
        mixer_reset();
        break;
    case 'B':
        monoscope_on ^= 1;
        break;
    case 'C':
        s.key_level_clear ^= 1;
        break;
    case 'F':
        call(mixer_links.gui_redraw);
        break;
    case 'G':
        s.gray ^= 1;
        break;
    case 'I':
        typed_line_enabled ^= 1;
        break;
    case 'Q':
        state_browse(false);
        break;
    case 'W':
        state_browse(true);
        break;
    case 'S':
        call(mixer_links.state_snap_request);
        if (engine_settings.gui_shown)
            call(mixer_links.gui_state_flash);
        break;
    case 'T':
        time_distort_type_toggle(1);
        break;
    case 'Y':
        time_distort_type_toggle(2);
        break;
    case 'U':
        time_distort_type_toggle(3);
        break;
    case 'Z':
        s.scanline_blank ^= 1;
        break;
    default:
        break;
    }
}

void focus_key_step(int key)
{
    const input_block &in = input_state;
    switch (key) {
    case key_down:
    case key_up: {
        const uint8_t deck = key == key_down ? 0 : 1;
        if (!in.input_ctrl)
            focus_layer = deck;
        if (in.input_lctrl)
            deck_restart(deck);
        if (in.input_rctrl)
            deck_copy_request(1 - deck, deck);
        break;
    }
    case key_right:
        if (!in.input_ctrl)
            focus_layer = 2;
        if (in.input_rctrl)
            focus_right_ctrl();
        if (in.input_lctrl)
            deck_restart(2);
        break;
    case key_left:
        if (!in.input_ctrl)
            focus_layer = 5;
        else if (in.input_rctrl)
            focus_layer = 6;
        break;
    default:
        break;
    }
}

void fader_block_key_step(int key)
{
    const input_block &in = input_state;
    fader_block &b = focus_layer == 6 ? mixer_state.fader2 : mixer_state.fader;
    switch (key) {
    case key_home:
        b.invert = 1;
        if (!in.input_shift)
            b.rotate_dir = turned(b.rotate_dir);
        break;
    case key_insert:
        if (in.input_shift)
            b.rotate_add = std::max(b.rotate_add - 1, 0);
        else
            b.rotate ^= 1;
        break;
    case key_delete:
        if (in.input_shift) {
            b.rotate_add = std::min(b.rotate_add + 1, 255);
        } else {
            b.rotate = 0;
            b.rotate_angle = 0.0f;
            b.rotate_pos = 0;
            b.rotate_add = 1;
            b.rotate_dir = 1;
        }
        break;
    case key_pause:
        if (in.input_shift)
            b.outline_fade ^= 1;
        else if (!in.input_alt)
            b.outline ^= 1;
        if (in.input_alt)
            b.outline_fade_dir = turned(b.outline_fade_dir);
        break;
    default:
        break;
    }
}
