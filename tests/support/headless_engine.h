// headless_engine.h: the whole engine started and stepped without a shell, on a fake clock,
// for tests that play a script through the frame step. Use it inside a fake_modules scope
// (tests/support/module_fakes.h), with the configuration lines the test wants added first.
#pragma once

#include "core/engine_settings.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/module_start.h"
#include "mixer/mixer.h"
#include "platform/platform.h"
#include "records/records.h"

#include <cstdint>

namespace headless_engine {

inline uint32_t fake_now = 0;
inline uint32_t fake_clock()
{
    return fake_now;
}

// engine_init, modules_load and engine_pfx_init as the core thread runs them, with the clock
// source at 5000 ms.
inline void start()
{
    engine_clock_source = fake_clock;
    fake_now = 5000;
    engine_init();
    modules_load();
    engine_pfx_init();
}

// One frame 40 ms after the last: the clock tick, then the engine frame step.
inline void frame()
{
    fake_now += 40;
    engine_clock_tick();
    engine_frame();
}

// Frames until the engine time reaches to.
inline void run_until(int32_t to)
{
    while (engine_clock.now_ms < to)
        frame();
}

// Puts back the events, the clock and the engine's settings and requests.
inline void stop()
{
    events_clear();
    engine_clock_source = sys_milliseconds;
    records_links = {};
    mixer_state_reset();
    engine_settings = {};
    frame_requests_clear();
    engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
}

} // namespace headless_engine
