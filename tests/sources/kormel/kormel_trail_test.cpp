// The about screen's fire trail, composite and final key, each done in one pass over rows:
// against the engine's own frame operations done one after another, in every vector body.
#include "faders/luma_key.h"
#include "gfx/gradient.h"
#include "gfx/pixelops.h"
#include "sources/kormel/kormel_internal.h"
#include "tests/support/lanes_scope.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct size {
    int32_t w, h;
};

// Render sizes: even and odd heights (the odd one's last row takes the old glow), a frame
// without inner rows, one row, one column, and widths that leave tails after whole vectors.
constexpr size sizes[] = {{37, 12}, {70, 9}, {33, 3}, {5, 2}, {17, 1}, {1, 6}, {2, 7}, {2, 2}, {1, 1}};

// Pixels of random bytes; where dark is set, about half of them black but for their alpha.
std::vector<uint32_t> noise(size_t n, uint32_t seed, bool dark = false)
{
    std::vector<uint32_t> v(n);
    for (uint32_t &p : v) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
        if (dark && (seed >> 7 & 1))
            p &= 0xFF000000u;
    }
    return v;
}

TEST(KormelTrail, ComposeEqualsTheFrameStepsOneAfterAnother)
{
    const test_lanes::widest_restored restore;
    for (auto most : test_lanes::all) {
        vector_lanes::set_widest_lanes(most);
        for (const size s : sizes) {
            SCOPED_TRACE(testing::Message() << test_lanes::name(most) << " " << s.w << "x" << s.h);
            source_env env(s.w, s.h);
            kormel_release_frames();
            ASSERT_TRUE(kormel_frames_fit());
            const size_t w = static_cast<size_t>(s.w), n = w * static_cast<size_t>(s.h);
            const uint32_t seed = static_cast<uint32_t>(s.w * 131 + s.h);
            const std::vector<uint32_t> feedback = noise(n, seed), lines = noise(n, seed + 1, true),
                                        sharp = noise(n, seed + 2), blurred = noise(n, seed + 3),
                                        old_glow = noise(w, seed + 4);

            // The steps one after another: the feedback faded by the lines and blurred, copied
            // into the frame, faded twice by the glow, then by the blurred logo with the glow's
            // alpha and by the sharp logo.
            std::vector<uint32_t> trail = feedback, glow(n);
            pix_add_sat_fade(trail.data(), lines.data(), 130, -1);
            kormel_feedback_blur(trail.data(), s.w, s.h);
            std::vector<uint32_t> want = trail;
            const int32_t half = s.h / 2;
            if (half > 0) {
                const uint32_t *middle = sharp.data() + (half - 1) * w;
                draw_gradient_rows(glow.data(), middle, half, 1);
                draw_gradient_rows(glow.data() + half * w, middle, half, 2);
            }
            if (s.h % 2 == 1)
                std::memcpy(glow.data() + (n - w), old_glow.data(), w * 4);
            std::vector<uint32_t> blurred_glow_alpha(n);
            for (size_t i = 0; i < n; ++i)
                blurred_glow_alpha[i] = (blurred[i] & 0x00FFFFFFu) | (glow[i] & 0xFF000000u);
            pix_add_sat_fade(want.data(), glow.data(), 128, -1);
            pix_add_sat_fade(want.data(), glow.data(), 128, -1);
            pix_add_sat_fade(want.data(), blurred_glow_alpha.data(), 128, -1);
            pix_add_sat_fade(want.data(), sharp.data(), 128, -1);

            std::memcpy(kormel_buffers.feedback, feedback.data(), n * 4);
            std::vector<uint32_t> z = lines;
            kormel_trail_compose(z.data(), sharp.data(), blurred.data(), old_glow.data());
            EXPECT_EQ(z, want);
            EXPECT_EQ(std::vector<uint32_t>(kormel_buffers.feedback, kormel_buffers.feedback + n), trail);
        }
    }
    kormel_release_frames();
}

TEST(KormelTrail, KeyEqualsTheOutlineThenTheCopy)
{
    const test_lanes::widest_restored restore;
    for (auto most : test_lanes::all) {
        vector_lanes::set_widest_lanes(most);
        for (const size s : sizes) {
            SCOPED_TRACE(testing::Message() << test_lanes::name(most) << " " << s.w << "x" << s.h);
            source_env env(s.w, s.h);
            kormel_release_frames();
            ASSERT_TRUE(kormel_frames_fit());
            const size_t n = static_cast<size_t>(s.w) * static_cast<size_t>(s.h);
            // Layer pixels around the key's threshold (B + G + R of 15): bright and dark ones
            // side by side.
            std::vector<uint32_t> layer = noise(n, static_cast<uint32_t>(n) + 9);
            for (uint32_t &p : layer)
                p = (p & 0xFF000000u) | (p & 0x00070707u) | ((p >> 3 & 1) << 3);
            const std::vector<uint32_t> frame = noise(n, static_cast<uint32_t>(n));

            std::vector<uint32_t> want = frame;
            luma_key_outline(want.data(), layer.data(), 250, 0);
            luma_key_copy_above(want.data(), layer.data(), 250);
            std::vector<uint32_t> z = frame;
            kormel_key_over(z.data(), layer.data());
            EXPECT_EQ(z, want);
        }
    }
    kormel_release_frames();
}

} // namespace
