// blend_replay_case.h: drawing lists for the blend replay tests, each with the frame that
// drawing every stamp and fill in turn gives.
#pragma once

#include "gfx/alpha.h"
#include "gfx/blend_replay.h"
#include "gfx/fill.h"
#include "gfx/picture.h"
#include "gfx/vector_lanes.h"
#include "tests/gfx/blend_replay_stamp_reference.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

// A w x h picture whose pixel (x, y) is pixel(x, y), A 255.
struct replay_picture {
    picture pic{};
    replay_picture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)> &pixel)
    {
        img_alloc_rgba(&pic, w, h);
        auto *p = reinterpret_cast<uint32_t *>(pic.pixels);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p[y * w + x] = pixel(x, y) | 0xFF000000u;
    }
    ~replay_picture() { picture_free(&pic); }
};

// A recorded list with the drawing it stands for: fills by draw_rect_fill and stamps by
// img_draw_alpha straight onto a copy of the frame, in the same order.
struct replay_case {
    blend_replay r;
    std::vector<uint32_t> frame, expected;
    render_size_scope size;

    replay_case(int32_t w, int32_t h, const picture *pic, uint8_t alpha, const std::vector<uint32_t> &start)
        : frame(start), expected(start), size(w, h)
    {
        r.width = w;
        r.height = h;
        r.pic = pic;
        r.alpha = alpha;
    }
    void stamp(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy)
    {
        blend_replay_stamp_reference(r, x, y, w, h, sx, sy);
        img_draw_alpha(expected.data(), x, y, w, h, r.pic, sx, sy, 0, 0, r.alpha);
    }
    void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb)
    {
        const uint8_t bytes[3] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
        blend_replay_fill(r, x1, y1, x2, y2, bytes);
        draw_rect_fill(expected.data(), x1, y1, x2, y2, bytes);
    }
    // Draws the list and names the first pixel that differs from drawing each in turn.
    void check(const char *what)
    {
        blend_replay_draw(alpha_table_check(), r, frame.data());
        for (size_t i = 0; i < frame.size(); ++i)
            ASSERT_EQ(expected[i], frame[i]) << what << ", alpha " << int(r.alpha) << ", pixel "
                                             << i % static_cast<size_t>(r.width) << "," << i / static_cast<size_t>(r.width);
    }
};

// The replay's runs go sixteen pixels a step with the AVX-512 lanes and eight with AVX2, and
// without AVX2 the draw takes every drawing in turn: the tests that draw through them run
// under all three (on a processor without AVX-512 the first falls back to AVX2).
inline constexpr vector_lanes::lanes replay_lanes[] = {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2,
                                                      vector_lanes::lanes::sse2};

inline uint32_t mix_bits(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    return v ^ (v >> 16);
}
