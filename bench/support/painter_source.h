// painter_source.h: a deck source for benchmarks that fills its 1280x720 frame with a
// pattern of its own (a tint by deck row over the XOR of the coordinates), and a log sink
// that drops every line.
#pragma once

#include "bench/support/paired.h"
#include "core/modules.h"

#include <cstddef>
#include <cstdint>

inline void painter_source(uint32_t code, module_msg *msg)
{
    constexpr int32_t W = paired::frame_width, H = paired::frame_height;
    if (code != module_msg_render)
        return;
    uint32_t *frame = *msg->frame;
    const uint32_t tint = msg->row == 0 ? 0x00FF4020u : 0x002040FFu;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            frame[size_t(y) * W + x] = 0xFF000000u | (tint & static_cast<uint32_t>((x ^ y) * 0x010101));
}

inline void quiet_log(const char *, void *) {}
