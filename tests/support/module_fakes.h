// module_fakes.h: recording modules for the registry and deck tests.
//
// fake_modules installs a recording procedure into every registry row (and into the
// posteffects slot) for the life of the object, starting from an empty configuration,
// fresh registry values and fresh decks; it puts everything back afterwards.
#pragma once

#include "core/config.h"
#include "core/decks.h"
#include "core/memory.h"
#include "core/modules.h"
#include "engine/module_start.h"
#include "gfx/imgcache.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

constexpr int pfx = -1; // the module number the posteffects recorder logs under

struct call {
    int module; // registry row, or pfx
    uint32_t code;
    uint8_t row;
    void *instance;
    uint8_t time;
    std::string name;
    int32_t extra_pfx_row;
    uint8_t other_row;
    uint8_t rotate_four;
    uint8_t rows[2];
    uint32_t **frame;
    int32_t layer; // message 4: the int input points to
    uint8_t focus;
    uint8_t panel_a, panel_b;
    int32_t speed;
};

// What a fake module answers.
struct behaviour {
    int32_t state_size = 16;
    bool load_error = false;
    bool tool_flag = false;
    int64_t grow_bytes = 0;     // added to mem_usage while handling message 0
    uint8_t wants_steps = 0;    // answer to message 1
    uint8_t reset_fill = 0;     // message 1 fills the working state with this byte
    int close_on = -1;          // message code answered with close_request
    int changed_on = -1;        // message code answered with changed
    uint8_t result = 0;         // posteffects answer flag
    int32_t extra_row = -1;     // posteffects answer to message 4
};

inline std::vector<call> calls;
inline std::array<behaviour, module_count> modules;
inline behaviour pfx_behaviour;
inline std::array<std::vector<uint8_t>, module_count + 1> states;
inline int64_t grown = 0;

inline void record(int module, uint32_t code, module_msg *msg, const behaviour &b, std::vector<uint8_t> &state)
{
    call c{};
    c.module = module;
    c.code = code;
    c.row = msg->row;
    c.instance = msg->instance;
    c.time = msg->time;
    c.name = msg->name ? msg->name : "";
    c.extra_pfx_row = msg->extra_pfx_row;
    c.other_row = msg->other_row;
    c.rotate_four = msg->rotate_four;
    c.rows[0] = msg->rows[0];
    c.rows[1] = msg->rows[1];
    c.frame = msg->frame;
    c.layer = (code == module_msg_render && msg->input) ? *static_cast<int32_t *>(msg->input) : 0;
    c.focus = msg->focus;
    c.panel_a = msg->panel_flag_a;
    c.panel_b = msg->panel_flag_b;
    c.speed = msg->speed;
    calls.push_back(c);

    state.resize(static_cast<size_t>(b.state_size > 0 ? b.state_size : 0));
    if (code == module_msg_load) {
        if (b.load_error)
            msg->load_error = 1;
        if (b.tool_flag)
            msg->tool_flag = 1;
        mem_usage.fetch_add(b.grow_bytes);
        grown += b.grow_bytes;
    }
    if (code == module_msg_reset) {
        msg->wants_steps = b.wants_steps;
        for (uint8_t &byte : state)
            byte = b.reset_fill;
    }
    if (static_cast<int>(code) == b.close_on)
        msg->close_request = 1;
    if (static_cast<int>(code) == b.changed_on)
        msg->changed = 1;
    msg->state = state.empty() ? nullptr : state.data();
    msg->state_size = b.state_size;
}

template <int N>
void proc(uint32_t code, module_msg *msg)
{
    record(N, code, msg, modules[N], states[N]);
}

inline void pfx_proc(uint32_t code, module_msg *msg)
{
    record(pfx, code, msg, pfx_behaviour, states[module_count]);
    msg->result = pfx_behaviour.result;
    if (code == module_msg_render && msg->extra_pfx_row == -1)
        msg->extra_pfx_row = pfx_behaviour.extra_row;
}

template <size_t... I>
constexpr std::array<module_proc, sizeof...(I)> proc_table(std::index_sequence<I...>)
{
    return {proc<static_cast<int>(I)>...};
}
inline const std::array<module_proc, module_count> procs =
    proc_table(std::make_index_sequence<module_count>{});

// The calls with this code, in order.
inline std::vector<call> with_code(uint32_t code)
{
    std::vector<call> out;
    for (const call &c : calls)
        if (c.code == code)
            out.push_back(c);
    return out;
}

// (module, code) of every call, in order.
inline std::vector<std::pair<int, uint32_t>> sequence()
{
    std::vector<std::pair<int, uint32_t>> out;
    for (const call &c : calls)
        out.emplace_back(c.module, c.code);
    return out;
}

} // namespace fakes

class fake_modules {
public:
    fake_modules() : saved_config_(config_table), saved_pfx_(pfx_module_proc)
    {
        config_table = config_store{};
        modules_reset();
        decks_reset();
        for (int i = 0; i < module_count; ++i) {
            module_registry[i].proc = fakes::procs[i];
            fakes::modules[i] = fakes::behaviour{};
            fakes::states[i].clear();
        }
        fakes::pfx_behaviour = fakes::behaviour{};
        fakes::pfx_behaviour.state_size = 24;
        fakes::states[module_count].clear();
        pfx_module_proc = fakes::pfx_proc;
        fakes::calls.clear();
    }
    ~fake_modules()
    {
        mem_usage.fetch_sub(fakes::grown);
        fakes::grown = 0;
        decks_reset();
        modules_reset();
        imgcache_reset();
        pfx_module_proc = saved_pfx_;
        config_table = saved_config_;
        fakes::calls.clear();
    }
    fake_modules(const fake_modules &) = delete;
    fake_modules &operator=(const fake_modules &) = delete;

    static void config(const char *line) { config_add_line(line); }

    // Loads modules as the engine does and then forgets the calls of loading.
    static void load_quietly()
    {
        modules_load();
        fakes::calls.clear();
    }

private:
    config_store saved_config_;
    module_proc saved_pfx_;
};
