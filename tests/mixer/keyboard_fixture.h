// keyboard_fixture.h: the MixerKeyboard fixture of the mixer keyboard tests.
//
// The mixer started at 16 x 8 with its defaults, recording modules in every registry row
// (the sources "black", "plasma" and "starfield" loaded), recording upcalls with a clock the
// test sets, recorders in every keyboard link, fader maps with the key characters A, 7, A
// and the placeholder q, and the first fader focused.
#pragma once

#include "core/config.h"
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/input.h"
#include "core/modules.h"
#include "core/shell.h"
#include "faders/maps.h"
#include "mixer/mixer.h"
#include "tests/mixer/upcall_fakes.h"
#include "tests/support/module_fakes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace keys {

constexpr int tab = 9, pause = 19, end = 35, home = 36, left = 37, up = 38, right = 39, down = 40, insert = 45,
              del = 46, f1 = 112;

inline std::vector<std::string> links;                     // the links called, in order
inline std::vector<std::pair<int32_t, std::string>> lines; // record lines parsed: time, text

inline void link(const char *what) { links.push_back(what); }

inline int parse_line(int32_t *time_ms, char *line, uint8_t split)
{
    lines.emplace_back(*time_ms, std::string(line) + (split ? " (split)" : ""));
    return 1;
}

inline void deck_op(uint8_t kind, uint8_t source, uint8_t target)
{
    links.push_back("deck op " + std::to_string(kind) + " " + std::to_string(source) + ">" + std::to_string(target));
}

} // namespace keys

class MixerKeyboard : public testing::Test {
protected:
    render_size_scope size{16, 8};
    fake_modules modules;
    upcall_recorders recorders;
    int32_t saved_map_count = fader_map_count;
    std::array<char, 4> saved_keys{};

    void SetUp() override
    {
        for (const char *line : {"source_black", "source_plasma", "source_starfield"})
            fake_modules::config(line);
        fake_modules::load_quietly();
        start_mixer();
        for (size_t i = 0; i < saved_keys.size(); ++i)
            saved_keys[i] = fader_maps[i].key;
        fader_maps[0].key = 'A';
        fader_maps[1].key = '7';
        fader_maps[2].key = 'A';
        fader_maps[3].key = 'q';
        fader_map_count = 4;
        input_state = {};
        engine_settings = {};
        monoscope_on = 0;
        focus_layer = 5;
        char_input_callback = nullptr;
        mixer_keyboard_reset();
        keys::links.clear();
        keys::lines.clear();
        mixer_links = {};
        mixer_links.midi_inputs_close = [] { keys::link("midi close"); };
        mixer_links.record_line_parse = keys::parse_line;
        mixer_links.screenshot_request = [] { keys::link("screenshot"); };
        mixer_links.state_snap_request = [] { keys::link("state snap"); };
        mixer_links.source_snap_request = [] { keys::link("source snap"); };
        mixer_links.deck_op_request = keys::deck_op;
        mixer_links.gui_snap_flash = [] { keys::link("snap icon"); };
        mixer_links.gui_state_flash = [] { keys::link("state icon"); };
        mixer_links.gui_redraw = [] { keys::link("gui redraw"); };
        mixer_links.displays_recreate = [] { keys::link("displays"); };
        fakes::calls.clear();
    }
    void TearDown() override
    {
        for (size_t i = 0; i < saved_keys.size(); ++i)
            fader_maps[i].key = saved_keys[i];
        fader_map_count = saved_map_count;
        mixer_links = {};
        mixer_keyboard_reset();
        char_input_callback = nullptr;
        mixer_state = {};
        input_state = {};
        engine_settings = {};
        monoscope_on = 0;
        focus_layer = 0;
    }

    // The mixer's start-up and defaults (again, after the test changed the configuration).
    static void start_mixer()
    {
        ASSERT_TRUE(mixer_init());
        mixer_state_reset();
    }

    // One key-down event reaching the mixer with the modifiers named in words ("lctrl",
    // "rctrl", "lalt", "ralt", "shift", "win", "enter"); all are let go afterwards, and the
    // frame ends (Enter counts no more).
    static void press(int key, const std::string &words = "")
    {
        input_block &in = input_state;
        in.kind = 2;
        in.input_key = static_cast<uint8_t>(key);
        std::istringstream list(words);
        for (std::string w; list >> w;) {
            uint8_t *flag = w == "lctrl" ? &in.input_lctrl : w == "rctrl" ? &in.input_rctrl
                            : w == "lalt"  ? &in.input_lalt  : w == "ralt"  ? &in.input_ralt
                            : w == "shift" ? &in.input_shift : w == "win"   ? &in.input_win
                            : w == "enter" ? &in.input_enter : nullptr;
            ASSERT_NE(flag, nullptr) << w;
            *flag = 1;
        }
        in.input_ctrl = in.input_lctrl || in.input_rctrl;
        in.input_alt = in.input_lalt || in.input_ralt;
        mixer_keyboard();
        const int32_t x = in.mouse_x, y = in.mouse_y;
        in = {};
        in.mouse_x = x;
        in.mouse_y = y;
    }

    // The registry row of a loaded source.
    static int32_t row_of(const char *name)
    {
        for (int32_t i = 0; i < module_count; ++i)
            if (module_registry[i].name && std::strcmp(module_registry[i].name, name) == 0)
                return i;
        return -1;
    }
};
