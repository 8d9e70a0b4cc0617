// The setup launcher's tests: a clean launcher, shell, configuration, clock and MIDI state, and
// recorders in the launcher's links to the system (the restart and the sleeps).
#pragma once

#include "app/setup_launcher.h"
#include "app/shell.h"
#include "core/config.h"
#include "core/fields.h"
#include "core/shell.h"
#include "engine/clock.h"
#include "gui/gui.h"
#include "midi/midi.h"
#include "tests/support/gui_screen.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct setup_record {
    std::vector<std::vector<std::string>> spawns; // the arguments of each restart
    std::vector<uint32_t> sleeps;                 // ms of each sleep
    int64_t spawn_result = 4242;                  // what the restart gets back
    void (*at_spawn)() = nullptr;                 // looks around while the restart is made
};
inline setup_record setup_recorded;

// Closes what setup_window_open made: the window, its surface, the launcher's panels and the
// GUI's list of shown panels, and the per-frame input it left.
inline void setup_window_close()
{
    windowed_gui_release();
    sys_window_destroy(shell_state.main_window);
    gui_panel_release(setup_main_panel);
    for (panel &p : setup_page_panels)
        gui_panel_release(p);
    for (panel_node *n = gui_state.active_panels; n;) {
        panel_node *next = n->next;
        std::free(n);
        n = next;
    }
    gui_state = {};
    gui_links.setup_screen_build = nullptr;
    frame_input_reset();
    mouse_state = {};
}

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    static void clean()
    {
        setup_launcher_reset();
        shell_state_reset();
        config_table = config_store{};
        engine_clock.now_ms = 0;
        gui_event = {};
        gui_state.capture_active = 0;
        midi_in_active = 0;
        midi_in_count = 0;
        midi_monitor_lines = {};
        setup_recorded = {};
        setup_links.spawn = [](const std::vector<std::string> &args) {
            setup_recorded.spawns.push_back(args);
            if (setup_recorded.at_spawn)
                setup_recorded.at_spawn();
            return setup_recorded.spawn_result;
        };
        setup_links.sleep_ms = [](uint32_t ms) { setup_recorded.sleeps.push_back(ms); };
    }

    // The row of the table with the key (the test fails when there is none).
    static setup_row &row_of(setup_row *table, const char *key)
    {
        for (setup_row *r = table; r->key; ++r)
            if (std::string(r->key) == key)
                return *r;
        ADD_FAILURE() << "no row " << key;
        return table[0];
    }

    log_capture log;
};
