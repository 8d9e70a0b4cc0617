// upcall_fakes.h: recorders installed as the mixer's calls into the layers above it, with a
// clock the test sets.
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "mixer/mixer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace upcalls {

struct event {
    int32_t time_ms;
    std::string name;
    std::string value;
    uint8_t fired;
    bool operator==(const event &) const = default;
};

struct about_call {
    uint32_t code;
    uint8_t time;
    uint8_t row;
    uint32_t **frame;
};

inline int32_t now_ms = 0;
inline std::vector<event> events;
inline std::vector<std::pair<int32_t, int32_t>> focus_deliveries; // the mouse position seen
inline std::vector<about_call> about_calls;

inline int32_t clock() { return now_ms; }

inline void insert(int32_t time_ms, const char *name, const char *value, uint8_t fired)
{
    events.push_back({time_ms, name, value ? value : "", fired});
}

inline void to_focus_deck() { focus_deliveries.emplace_back(input_state.mouse_x, input_state.mouse_y); }

inline void about(uint32_t code, module_msg *msg) { about_calls.push_back({code, msg->time, msg->row, msg->frame}); }

} // namespace upcalls

// Installs the recorders for the life of the object and clears what they recorded.
class upcall_recorders {
public:
    upcall_recorders()
    {
        upcalls::now_ms = 0;
        upcalls::events.clear();
        upcalls::focus_deliveries.clear();
        upcalls::about_calls.clear();
        mixer_calls = {upcalls::clock, upcalls::insert, upcalls::to_focus_deck, upcalls::about};
    }
    ~upcall_recorders() { mixer_calls = {}; }
    upcall_recorders(const upcall_recorders &) = delete;
    upcall_recorders &operator=(const upcall_recorders &) = delete;
};
