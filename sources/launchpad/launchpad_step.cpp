// The launchpad tool's time step: the random trigger and the sound follower.
#include "sources/launchpad/launchpad.h"

#include "core/mixer_state.h"
#include "faders/scene_fx.h"
#include "midi/launchpad.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstdint>

int32_t launchpad_last_trigger_ms = 0;
int32_t launchpad_trigger_interval_ms = 0;

namespace {

constexpr int band_width = 256;
constexpr int32_t last_band_start = 1024 - band_width;

void trigger(const launchpad_tool_state &s, int32_t now_ms)
{
    int64_t interval = s.trigger_time;
    if (s.trigger_rand > 0)
        interval += sys_rand() % s.trigger_rand;
    launchpad_trigger_interval_ms = static_cast<int32_t>(std::clamp<int64_t>(interval, INT32_MIN, INT32_MAX));
    if (int64_t(now_ms) - launchpad_last_trigger_ms <= interval)
        return;
    launchpad_last_trigger_ms = now_ms;
    launchpad_pick_random_sample();
    if (s.crossfade) {
        fx_scene_fade_block &fade = fx_scene_fade_state;
        fade.type = s.fade_type;
        fade.duration = s.fade_time;
        fade.parameter = 100;
        fade.active = 3; // start, taking the current output as the first picture
    }
}

// The amount of cross-fade k's generator that a band drives, or null for no target.
int32_t *band_amount(int k, uint8_t target)
{
    param_gen *gens[3] = {&mixer_state.cross_fade_gen, &mixer_state.cross_fade2_gen, &mixer_state.cross_fade3_gen};
    switch (target) {
    case 0:
        return &gens[k]->rand;
    case 1:
        return &gens[k]->sin;
    case 2:
        return &gens[k]->freq;
    default:
        return nullptr;
    }
}

void follow(const launchpad_tool_state &s)
{
    const float *spectrum = source_spectrum();
    for (int k = 0; k < 3; ++k) {
        const int32_t first = std::clamp(s.band_pos[k], 0, last_band_start);
        float sum = 0.0f;
        for (int i = 0; i < band_width; ++i)
            sum += spectrum[first + i];
        if (s.band_mul[k] == 0)
            continue;
        // Held to 0..127, the range of these amounts in the mixer's value table.
        const int32_t value = std::clamp(source_trunc(static_cast<float>(s.band_mul[k]) * sum), 0, 127);
        if (int32_t *amount = band_amount(k, s.band_target[k]))
            *amount = value;
    }
}

} // namespace

void launchpad_tool_defaults(launchpad_tool_state &s)
{
    s = {};
    s.trigger_time = 10000;
    s.fade_time = 250;
    s.band_pos[1] = 256;
    s.band_pos[2] = 512;
}

void launchpad_tool_step(const launchpad_tool_state &s, int32_t now_ms)
{
    if (s.randomize)
        trigger(s, now_ms);
    if (s.fft)
        follow(s);
}
