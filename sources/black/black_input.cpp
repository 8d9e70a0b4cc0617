// The black source's keys and knobs, on the working state.
#include "sources/black/black.h"

#include "sources/kit/kit.h"

namespace {

// The level a key sets and its value: Q..T red, A..G green, Z..B blue.
struct key_level {
    uint8_t key;
    int32_t black_state::*level;
    int32_t value;
};
constexpr key_level key_levels[] = {
    {'Q', &black_state::red_level, 0},     {'W', &black_state::red_level, 64},
    {'E', &black_state::red_level, 128},   {'R', &black_state::red_level, 192},
    {'T', &black_state::red_level, 255},   {'A', &black_state::green_level, 0},
    {'S', &black_state::green_level, 64},  {'D', &black_state::green_level, 128},
    {'F', &black_state::green_level, 192}, {'G', &black_state::green_level, 255},
    {'Z', &black_state::blue_level, 0},    {'X', &black_state::blue_level, 64},
    {'C', &black_state::blue_level, 128},  {'V', &black_state::blue_level, 192},
    {'B', &black_state::blue_level, 255},
};

} // namespace

void black_input(const input_block &in, uint32_t row)
{
    if (const uint8_t key = source_plain_key(in)) {
        for (const key_level &k : key_levels)
            if (k.key == key)
                black_working.*k.level = k.value;
        return;
    }
    if (in.kind != 4)
        return;
    const int32_t factor = in.input_lctrl ? 16 : 8;
    black_working.red_level += source_knob_step(in, row, 0) * factor;
    black_working.green_level += source_knob_step(in, row, 1) * factor;
    black_working.blue_level += source_knob_step(in, row, 2) * factor;
}
