// effect_fixture.h: one posteffects channel at a chosen size, with a frame to run its chain on.
//
// The state starts with nothing enabled (quiet_state); a test switches on the effect it
// looks at and runs the chain, which passes the frame through the effect table's row.
#pragma once

#include "gfx/tables.h"
#include "tests/posteffects/pfx_fixture.h"

#include <cstdint>
#include <vector>

// A pixel that names its position: x in bits 0..11, y in bits 12..23, alpha 255.
constexpr uint32_t position_code(int x, int y)
{
    return 0xFF000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
}

// A grey pixel of value v with alpha 255.
constexpr uint32_t grey(int v) { return 0xFF000000u | static_cast<uint32_t>(v) * 0x010101u; }

class effect_channel {
public:
    effect_channel(int32_t w, int32_t h, int channel = 0)
        : w(w), h(h), c(channel), world(w, h), frame(world.new_frame())
    {
        coltab_fill_default();
        world.states[c] = quiet_state(w, h);
    }

    pfx_state &state() { return world.states[c]; }

    // Every pixel from f(x, y).
    template <typename F>
    void fill(F &&f)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame[static_cast<size_t>(y) * w + x] = f(x, y);
    }
    void fill_positions()
    {
        fill([](int x, int y) { return position_code(x, y); });
    }

    uint32_t at(int x, int y) const { return frame[static_cast<size_t>(y) * w + x]; }

    // The W x H pixels of the frame the slot holds.
    std::vector<uint32_t> pixels() const { return {frame, frame + static_cast<size_t>(w) * h}; }

    // Runs the channel's chain once on the slot.
    void run() { world.render(c, &frame); }

    const int32_t w, h;
    const int c;
    pfx_world world;
    uint32_t *frame;
};
