// Helpers for the executor tests: fake modules in the registry, the decks' input deliveries
// as seen by the receivers, and recorders in records_links.
#pragma once

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/input.h"
#include "core/modules.h"
#include "engine/module_start.h"
#include "records/executor.h"
#include "tests/records/records_fixture.h"
#include "tests/support/module_fakes.h"

#include <cstring>
#include <string>
#include <vector>

namespace exec {

// One message 3 as its receiver saw it: "deck N" for a module, "pfx N" for a channel.
struct delivery {
    std::string who;
    input_block in;
};
inline std::vector<delivery> deliveries;

// Every call the links received, as text ("clock_set 500", "midi 7 64 shift=1").
inline std::vector<std::string> link_calls;
inline int32_t clock_ms = 0;
inline int32_t midi_map_number = -1; // the controller every map name gives; -1: no name

// The lines of message 6 as "deck N: line" or "pfx N: line".
inline std::vector<std::string> lines;

inline void note_input(const char *who, uint32_t code, module_msg *msg)
{
    if (code == module_msg_read_line)
        lines.push_back(std::string(who) + " " + std::to_string(msg->row) + ": " + msg->line);
    if (code == module_msg_input) {
        EXPECT_EQ(msg->input, &input_state);
        deliveries.push_back({std::string(who) + " " + std::to_string(msg->row), input_state});
    }
}

template <int N>
void module_proc_recorder(uint32_t code, module_msg *msg)
{
    note_input("deck", code, msg);
    fakes::proc<N>(code, msg);
}

inline void pfx_recorder(uint32_t code, module_msg *msg)
{
    note_input("pfx", code, msg);
    fakes::pfx_proc(code, msg);
}

// The receivers in delivery order.
inline std::vector<std::string> receivers()
{
    std::vector<std::string> out;
    for (const delivery &d : deliveries)
        out.push_back(d.who);
    return out;
}

inline void install_links()
{
    records_links = {};
    records_links.clock_now_ms = [] { return clock_ms; };
    records_links.clock_set = [](int32_t t) {
        clock_ms = t;
        link_calls.push_back("clock_set " + std::to_string(t));
    };
    records_links.screenshot_request = [] { link_calls.push_back("screenshot_request"); };
    records_links.state_snap_request = [] { link_calls.push_back("state_snap_request"); };
    records_links.shot_key_clear = [] { link_calls.push_back("shot_key_clear"); };
    records_links.gui_shot_flash = [] { link_calls.push_back("gui_shot_flash"); };
    records_links.gui_pfx_refresh = [] { link_calls.push_back("gui_pfx_refresh"); };
    records_links.sound_slot_stop = [](int32_t slot) { link_calls.push_back("sound_slot_stop " + std::to_string(slot)); };
    records_links.midi_control_number = [](const char *name) {
        link_calls.push_back(std::string("midi_control_number ") + name);
        return midi_map_number;
    };
    records_links.midi_controller_event = [](int32_t controller, int32_t value) {
        const input_block &in = input_state;
        link_calls.push_back("midi " + std::to_string(controller) + " " + std::to_string(value) +
                             " ctrl=" + std::to_string(in.input_ctrl) + std::to_string(in.input_lctrl) +
                             std::to_string(in.input_rctrl) + " alt=" + std::to_string(in.input_alt) +
                             std::to_string(in.input_lalt) + std::to_string(in.input_ralt) +
                             " shift=" + std::to_string(in.input_shift));
    };
    records_links.mixer_keyboard = [] { link_calls.push_back("mixer_keyboard"); };
    records_links.combos_command = [](module_msg *msg) {
        link_calls.push_back("combo " + std::to_string(msg->row) + " " + msg->line);
    };
}

// The registry row of a module name.
inline int32_t module_row(const char *name)
{
    for (int32_t i = 0; i < module_count; ++i)
        if (module_registry[i].name && std::strcmp(module_registry[i].name, name) == 0)
            return i;
    return -1;
}

// Runs one event through the executor (not through the list).
inline void run(const char *name, const char *value, int32_t time_ms = 0)
{
    record_event e{};
    e.time = time_ms;
    e.name = const_cast<char *>(name);
    std::string copy = value ? value : "";
    e.value = value ? copy.data() : nullptr;
    event_execute(&e);
}

} // namespace exec

// A clean event list, fake modules with "black", "plasma" and "starfield" loaded (32-byte
// states), recording procedures for every row and channel, posteffects channels set up,
// recorders in records_links, and fresh input, focus and mouse layers.
class executor_test : public records_test {
protected:
    fake_modules fx;

    void SetUp() override
    {
        records_test::SetUp();
        for (const char *line : {"source_black", "source_plasma", "source_starfield"})
            fake_modules::config(line);
        for (int32_t i = 0; i < module_count; ++i)
            fakes::modules[i].state_size = 32;
        fake_modules::load_quietly();
        engine_pfx_init();
        install_procs(std::make_index_sequence<module_count>{});
        pfx_module_proc = exec::pfx_recorder;
        fakes::calls.clear();
        exec::deliveries.clear();
        exec::lines.clear();
        exec::link_calls.clear();
        exec::clock_ms = 0;
        exec::midi_map_number = -1;
        exec::install_links();
        input_state = {};
        for (mouse_layer &layer : mouse_layers)
            layer = {};
        mixer_mode = 0;
        focus_layer = 0;
    }
    void TearDown() override
    {
        records_links = {};
        input_state = {};
        focus_layer = 0;
        engine_settings = {};
        records_test::TearDown();
    }

    // Puts module name into deck row as the "source" command does, and forgets the calls.
    static void put(uint32_t row, const char *name)
    {
        decks[row].module = exec::module_row(name);
        deck_reset(row);
        fakes::calls.clear();
        exec::deliveries.clear();
    }

    static void run(const char *name, const char *value, int32_t time_ms = 0) { exec::run(name, value, time_ms); }

private:
    template <size_t... I>
    static void install_procs(std::index_sequence<I...>)
    {
        ((module_registry[I].proc = exec::module_proc_recorder<static_cast<int>(I)>), ...);
    }
};
