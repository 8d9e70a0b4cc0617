// Helpers for the timeline tests: recorders in records_links, the list as text, and a clean
// timeline read from a list file of the test's own in a temporary data folder.
#pragma once

#include "core/config.h"
#include "faders/scene_fx.h"
#include "records/timeline.h"
#include "tests/records/records_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace timeline_fakes {

// What the links saw: clock sets and sound slot calls, as text.
inline std::vector<std::string> calls;
inline int32_t clock_ms = 0;
inline int32_t open_result = 0; // what opening a sound slot answers

inline void install_links()
{
    records_links = {};
    records_links.clock_now_ms = [] { return clock_ms; };
    records_links.clock_set = [](int32_t t) {
        clock_ms = t;
        calls.push_back("clock " + std::to_string(t));
    };
    records_links.sound_slot_open = [](int32_t slot, const char *name) {
        calls.push_back("open " + std::to_string(slot) + " " + name);
        return open_result;
    };
    records_links.sound_slot_play = [](int32_t slot) { calls.push_back("play " + std::to_string(slot)); };
    records_links.sound_slot_stop = [](int32_t slot) { calls.push_back("stop " + std::to_string(slot)); };
    records_links.sound_slot_set_position = [](int32_t slot, double seconds) {
        calls.push_back("position " + std::to_string(slot) + " " + std::to_string(seconds));
    };
}

// An entry as "name time xfade xfade_time kind active".
inline std::string entry_text(const timeline_entry &e)
{
    return std::string(e.name) + " " + std::to_string(e.time) + " " + std::to_string(e.xfade) + " " +
           std::to_string(e.xfade_time) + " " + std::to_string(e.xfade_type) + " " + std::to_string(e.active);
}

inline std::vector<std::string> entries()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < timeline_list.count; ++i)
        out.push_back(entry_text(timeline_list.entries[i]));
    return out;
}

} // namespace timeline_fakes

// No pack, an empty configuration, recorders in records_links, no presets, an empty list.
class timeline_test : public records_test {
protected:
    temp_folder folder;
    config_store saved_config = config_table;

    void SetUp() override
    {
        records_test::SetUp();
        close_pack();
        config_table = config_store{};
        timeline_fakes::calls.clear();
        timeline_fakes::clock_ms = 0;
        timeline_fakes::open_result = 0;
        timeline_fakes::install_links();
        launcher_presets_clear();
        fx_scene_fade_state = {};
        timeline_view = {};
        load_quietly();
    }
    void TearDown() override
    {
        std::remove("dat/timeline.ctd");
        load_quietly();
        launcher_presets_clear();
        records_links = {};
        config_table = saved_config;
        fx_scene_fade_state = {};
        timeline_view = {};
        timeline_state = {};
        records_test::TearDown();
    }

    // timeline_init without its log lines and link calls.
    static void load_quietly()
    {
        log_capture quiet;
        timeline_init();
        timeline_fakes::calls.clear();
    }
    // The list file holds file, and timeline_init reads it.
    static void load(const std::string &file)
    {
        temp_folder::write("dat/timeline.ctd", file);
        load_quietly();
    }
};
