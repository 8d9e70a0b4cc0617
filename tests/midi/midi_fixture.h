// Helpers for the MIDI input tests: the executor's fake decks and recorders, a clean control
// map, ring and grid controller, a spy in place of the mixer's MIDI step, and a recorder of
// the grid controller's lights.
#pragma once

#include "core/mixer_state.h"
#include "core/shell.h"
#include "midi/launchpad.h"
#include "midi/midi.h"
#include "posteffects/combos.h"
#include "tests/records/executor_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace midi_test {

// What the mixer's MIDI step saw in each call: the controller of the event and the answers
// of the lookups the test asks for.
inline std::vector<std::string> mixer_calls;
inline void (*mixer_probe)() = nullptr;

inline void mixer_spy()
{
    mixer_calls.push_back("mixer " + std::to_string(midi_controls.last_controller));
    if (mixer_probe)
        mixer_probe();
}

// Every light message sent.
inline std::vector<uint32_t> lights;
inline void light_recorder(uint32_t message)
{
    lights.push_back(message);
}

inline uint32_t note(int32_t number, uint8_t velocity)
{
    return 0x90u | static_cast<uint32_t>(number) << 8 | uint32_t{velocity} << 16;
}

inline uint32_t cc(int32_t number, uint8_t value)
{
    return 0xB0u | static_cast<uint32_t>(number) << 8 | uint32_t{value} << 16;
}

// A control change as an input sends it.
inline uint32_t controller_message(uint8_t controller, uint8_t value)
{
    return 0xB0u | uint32_t{controller} << 8 | uint32_t{value} << 16;
}

// Puts the grid controller back to its state at program start, releasing its targets.
inline void launchpad_clear()
{
    launchpad_state_block &s = launchpad_state;
    for (int t = 0; t < launchpad_target_count; ++t) {
        if (t / 64 != 3)
            std::free(s.target_data[t]);
        std::free(s.target_name[t]);
        s.target_data[t] = nullptr;
        s.target_name[t] = nullptr;
        s.target_enabled[t] = 0;
    }
    s.page = 0;
    for (uint8_t &b : s.bank)
        b = 0;
    s.message = 0;
    s.leds_pending = 0;
    for (int i = 0; i < 64; ++i) {
        s.cursor_col[i] = 0;
        s.cursor_row[i] = 0;
    }
    s.toggle_count = 0;
    s.record_count = 0;
    s.next_source = nullptr;
    s.next_source_deck = 0;
    s.next_record = nullptr;
    s.next_combo_channel = 0;
    s.next_combo_slot = -1;
    launchpad_device = -1;
}

// While it lives, the combo slots report the given slots as the used ones (combo_count
// their number); the slots' used flags and the count come back afterwards.
class used_combos {
public:
    explicit used_combos(std::vector<int> slots)
    {
        for (int i = 0; i < pfx_combo_slot_count; ++i) {
            saved_[i] = combo_slots[i].used;
            combo_slots[i].used = 0;
        }
        for (int slot : slots)
            combo_slots[slot].used = 1;
        saved_count_ = combo_count;
        combo_count = static_cast<int32_t>(slots.size());
    }
    ~used_combos()
    {
        for (int i = 0; i < pfx_combo_slot_count; ++i)
            combo_slots[i].used = saved_[i];
        combo_count = saved_count_;
    }
    used_combos(const used_combos &) = delete;
    used_combos &operator=(const used_combos &) = delete;

private:
    uint8_t saved_[pfx_combo_slot_count] = {};
    int32_t saved_count_ = 0;
};

inline void map_clear()
{
    for (midi_map_row *row = midi_map; row->name; ++row) {
        row->controller = 0;
        row->enabled = 0;
    }
}

} // namespace midi_test

// The executor's fixture (decks 0..3 hold "black", recorders in records_links, clock at 750
// ms), an empty MIDI state, the mixer spy and the light recorder. Tests add configuration
// lines with config() and then call midi_mapper_init().
class midi_fixture : public executor_test {
protected:
    void SetUp() override
    {
        executor_test::SetUp();
        for (uint32_t row = 0; row < 4; ++row)
            put(row, "black");
        exec::clock_ms = 750;
        reset_midi();
        config("interactive");
    }
    void TearDown() override
    {
        reset_midi();
        midi_links = saved_links_;
        launchpad_light_sink = saved_sink_;
        executor_test::TearDown();
    }

    static void config(const char *line) { fake_modules::config(line); }

    // Clears what the tests look at, after the set-up that may have touched it.
    static void forget()
    {
        exec::deliveries.clear();
        fakes::calls.clear();
        midi_test::mixer_calls.clear();
        midi_test::lights.clear();
    }

    void reset_midi()
    {
        midi_test::map_clear();
        midi_controls = {};
        midi_touchpad = {};
        for (midi_relative_bank &bank : midi_relative_banks)
            bank = {};
        midi_in_ring_clear();
        midi_in_clock_ms = 0;
        midi_in_enabled = 1;
        midi_test::launchpad_clear();
        midi_links = {};
        midi_links.mixer_midi_apply = midi_test::mixer_spy;
        midi_test::mixer_probe = nullptr;
        launchpad_light_sink = midi_test::light_recorder;
        midi_monitor_lines = {};
        mixer_state = {};
        joystick_state = {};
        forget();
    }

private:
    void (*saved_sink_)(uint32_t) = launchpad_light_sink;
    midi_links_block saved_links_ = midi_links;
};
