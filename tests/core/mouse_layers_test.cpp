/*
 * Sets the global mixer_mode to one listed value after another, compares the layer computed from
 * it, and restores the saved mode at the end.
 */
#include "core/input.h"

#include <gtest/gtest.h>

namespace {

TEST(MixerModeLayer, LayerOfEachView)
{
    const uint8_t saved = mixer_mode;
    const struct {
        uint8_t mode;
        int32_t layer;
    } cases[] = {{0, 0}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 1}, {6, 2}, {7, -1}, {8, 7}, {9, 1}, {255, 1}};
    for (const auto &c : cases) {
        mixer_mode = c.mode;
        EXPECT_EQ(mixer_mode_layer(), c.layer) << int(c.mode);
    }
    mixer_mode = saved;
}

} // namespace
