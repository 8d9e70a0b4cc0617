// The template's three colour levels: keys, knobs and state-line keys.
#include "sources/kit/levels.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace {

// The level a key sets (0 red, 1 green, 2 blue) and its value: Q..T red, A..G green, Z..B blue.
struct key_level {
    uint8_t key;
    uint8_t level;
    int32_t value;
};
constexpr key_level key_levels[] = {
    {'Q', 0, 0}, {'W', 0, 64}, {'E', 0, 128}, {'R', 0, 192}, {'T', 0, 255},
    {'A', 1, 0}, {'S', 1, 64}, {'D', 1, 128}, {'F', 1, 192}, {'G', 1, 255},
    {'Z', 2, 0}, {'X', 2, 64}, {'C', 2, 128}, {'V', 2, 192}, {'B', 2, 255},
};

constexpr source_key level_keys[] = {
    {"red_level", offsetof(source_levels, red_level), source_key_kind::i32, 0, 255, 0},
    {"green_level", offsetof(source_levels, green_level), source_key_kind::i32, 0, 255, 0},
    {"blue_level", offsetof(source_levels, blue_level), source_key_kind::i32, 0, 255, 0},
    {"red", offsetof(source_levels, red_level), source_key_kind::i32, 0, 255, 1},
    {"green", offsetof(source_levels, green_level), source_key_kind::i32, 0, 255, 1},
    {"blue", offsetof(source_levels, blue_level), source_key_kind::i32, 0, 255, 1},
};

} // namespace

const std::span<const source_key> source_level_keys = level_keys;

void source_levels_input(const input_block &in, uint32_t row, int32_t &red, int32_t &green, int32_t &blue)
{
    int32_t *const levels[3] = {&red, &green, &blue};
    if (const uint8_t key = source_plain_key(in)) {
        for (const key_level &k : key_levels)
            if (k.key == key)
                *levels[k.level] = k.value;
        return;
    }
    if (in.kind != 4)
        return;
    // Unclamped to 0..255 (message 4 clamps a deck's copy), but held to the 32-bit range
    // however many steps pile up.
    const int32_t factor = in.input_lctrl ? 16 : 8;
    for (int k = 0; k < 3; ++k)
        *levels[k] = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{*levels[k]} + source_knob_step(in, row, k) * factor, INT32_MIN, INT32_MAX));
}
