// A clean shell, engine input and GUI state for the per-frame input tests, with recorders in
// the shell's links.
#pragma once

#include "app/shell.h"
#include "app/shell_links.h"

#include "core/config.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "engine/clock.h"
#include "gui/gui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Tests fill the shell's queues, run a per-frame input function and then read what reached the
// shell's links from one global record. The fixture clears the shared globals and installs lambdas
// that append to that record: GUI events and input blocks as copies, so later changes to the
// globals don't alter them, and other calls as text in the order they came. The same cleaning runs
// before and after a test, so what a test leaves in these globals does not reach the next one.
struct input_record {
    std::vector<gui_event_block> gui;   // gui_event at each gui_input
    std::vector<std::string> calls;     // other calls, as text
    std::vector<int32_t> deck_layers;   // deck_mouse_input
    std::vector<input_block> deck_input; // input_state at each deck_mouse_input
};
inline input_record recorded;

class FrameInput : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    static void clean()
    {
        shell_state_reset();
        shell_queues_clear();
        // This has to come before the recorders are installed below, or it would undo them.
        shell_links_reset();
        config_table = config_store{};
        engine_settings = {};
        input_state = {};
        control_off_flag = 0;
        char_input_callback = nullptr;
        gui_event = {};
        gui_state = {};
        mouse_state = {};
        for (mouse_layer &l : mouse_layers)
            l = {};
        mixer_mode = 0;
        frame_input_reset();
        engine_clock.now_ms = 0;
        recorded = {};
        shell_links.gui_input = [] { recorded.gui.push_back(gui_event); };
        shell_links.key_down_record = [] { recorded.calls.push_back("key_down_record"); };
        shell_links.key_up_record = [] { recorded.calls.push_back("key_up_record"); };
        shell_links.key_triggers_fire = [] { recorded.calls.push_back("triggers"); };
        shell_links.deck_mouse_input = [](int32_t layer) {
            recorded.deck_layers.push_back(layer);
            recorded.deck_input.push_back(input_state);
        };
        shell_links.fader_param_edit_by_layer = [](int32_t layer) {
            recorded.calls.push_back("fader_edit " + std::to_string(layer));
        };
        // The number in front and the byte at the end are dropped, so an event is recorded as its
        // name, a space and its value.
        shell_links.event_insert = [](int32_t, const char *name, const char *value, uint8_t) {
            recorded.calls.push_back(std::string(name) + " " + value);
        };
    }
};
