// frame_fixture.h: a test frame of a chosen size that sets render_size for its lifetime.
#pragma once

#include "gfx/picture.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Holds width x height pixels plus one spare row (as the engine's frames do), all set to
// fill, and makes its size the render size until it goes out of scope.
struct test_frame {
    int32_t w, h;
    std::vector<uint32_t> px;
    frame_size saved;

    test_frame(int32_t width, int32_t height, uint32_t fill = 0)
        : w(width), h(height), px(static_cast<std::size_t>(width) * (height + 1), fill), saved(render_size)
    {
        render_size = {width, height};
    }
    ~test_frame() { render_size = saved; }
    test_frame(const test_frame &) = delete;
    test_frame &operator=(const test_frame &) = delete;

    uint32_t *data() { return px.data(); }
    uint32_t &at(int32_t x, int32_t y) { return px[static_cast<std::size_t>(y) * w + x]; }
    // Pixels that differ from fill, as (x, y) pairs in memory order (spare row included).
    std::vector<std::pair<int32_t, int32_t>> changed(uint32_t fill) const
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (std::size_t i = 0; i < px.size(); ++i)
            if (px[i] != fill)
                out.emplace_back(static_cast<int32_t>(i % w), static_cast<int32_t>(i / w));
        return out;
    }
};
