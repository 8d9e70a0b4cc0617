// The blend step of the effects that mix a second picture into the frame.
#include "faders/luma_key.h"
#include "gfx/tables.h"
#include "posteffects/effects/blend_modes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A pixel with all four bytes v (so the luma-key sum B + G + R is 3 v).
constexpr uint32_t all(int v) { return static_cast<uint32_t>(v) * 0x01010101u; }

struct blend_case {
    const char *what;
    uint8_t mode;
    uint8_t direction;
    int32_t level;
    uint32_t frame, picture; // the two pixels mixed
    uint32_t result;         // what the slot holds afterwards
};

TEST(BlendStep, MixesByModeAndDirection)
{
    // Results from the pixel operations' formulas worked by hand (d the target's byte, s the
    // source's, f the factor).
    const blend_case cases[] = {
        // 200 + floor((0 - 200) 64 / 256) = 150
        {"cross up", 0, 0, 64, all(200), all(0), all(150)},
        // down: f = 255 - 64 = 191 on the picture: 0 + floor(200 191 / 256) = 149
        {"cross down", 0, 1, 64, all(200), all(0), all(149)},
        // down at 255: f = 0, the picture itself
        {"cross down at 255 gives the picture", 0, 1, 255, all(200), all(7), all(7)},
        // group 2 f + S / 3 = 510 + 200 gives weight 255: 0 + floor(200 255 / 256) = 199
        {"luma key up, bright source", 1, 0, 255, all(0), all(200), all(199)},
        // group 0 + 200 / 3 keeps the target
        {"luma key at factor 0", 1, 1, 255, all(200), all(90), all(90)},
        // bright key at 255: offset row 127, B, G, R through row 0: black; alpha kept
        {"luma shade up", 2, 0, 255, all(200), all(200), 0xC8000000u},
        // down keeps the level: the picture is shaded by the frame's brightness
        {"luma shade down", 2, 1, 255, all(200), all(100), 0x64000000u},
        // m = floor(200 100 / 256) = 78; f >= 128: 78 + floor((100 - 78) 0 / 256)
        {"colorize", 3, 0, 128, all(200), all(100), all(78)},
        // 200 + floor(100 64 / 128) = 250
        {"add", 4, 0, 64, all(200), all(100), all(250)},
        // 200 + floor(100 100 / 128) = 278, folded: 511 - 278 = 233
        {"add folds back", 4, 0, 100, all(200), all(100), all(233)},
        {"add saturates", 5, 0, 100, all(200), all(100), all(255)},
        // 20 - floor(100 64 / 128) = -30, folded: -(-30) - 1 = 29
        {"dif folds back", 6, 0, 64, all(20), all(100), all(29)},
        // threshold 765 - 3 100 = 465: sum 600 passes
        {"luma cut, bright source", 8, 0, 100, all(1), all(200), all(200)},
        {"luma cut, dark source", 8, 0, 100, all(1), all(100), all(1)},
        // level 255 - 100 = 155, threshold 300: sums below it pass
        {"inverted luma cut, 297 passes", 9, 0, 100, all(1), all(99), all(99)},
        {"inverted luma cut, 300 does not", 9, 0, 100, all(1), all(100), all(1)},
        {"a mode past the list mixes nothing", 10, 0, 100, all(1), all(100), all(1)},
        {"and down only exchanges", 10, 1, 100, all(1), all(100), all(100)},
    };
    render_size_scope size(2, 1);
    coltab_fill_default();
    for (const blend_case &c : cases) {
        SCOPED_TRACE(c.what);
        luma_key_tables_build(1, 0);
        std::vector<uint32_t> frame(4, c.frame), picture(4, c.picture), spare(4, 0);
        uint32_t *slot = frame.data(), *pic = picture.data(), *sp = spare.data();
        pfx_blend_step(1, &slot, &pic, &sp, c.level, c.direction, c.mode);
        EXPECT_EQ(slot[0], c.result);
        EXPECT_EQ(slot[1], c.result);
        EXPECT_EQ(slot, c.direction ? picture.data() : frame.data());
        EXPECT_EQ(pic, c.direction ? frame.data() : picture.data());
    }
}

TEST(BlendStep, OffsetWritesTheSpareAndHandsItOn)
{
    // A black source displaces nothing; from 128 on the displaced target is cross-faded toward
    // the source by 2 f - 256: f = 200 gives 144, 200 + floor(-200 144 / 256) = 87.
    struct offset_case {
        uint8_t direction;
        int32_t level;
        uint32_t frame, picture, result;
    };
    const offset_case cases[] = {
        {0, 100, all(200), all(0), all(200)},
        {0, 200, all(200), all(0), all(87)},
        // down at 55: f = 200 on the picture (200) toward the frame (0)
        {1, 55, all(0), all(200), all(87)},
        // f = 127 is still displaced only (the cross-fade starts from 0 at 128)
        {0, 127, all(200), all(0), all(200)},
    };
    render_size_scope size(2, 1);
    for (const offset_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + "/" + std::to_string(c.level));
        std::vector<uint32_t> frame(4, c.frame), picture(4, c.picture), spare(4, 0);
        uint32_t *slot = frame.data(), *pic = picture.data(), *sp = spare.data();
        pfx_blend_step(0, &slot, &pic, &sp, c.level, c.direction, 7);
        EXPECT_EQ(slot, spare.data());
        EXPECT_EQ(slot[0], c.result);
        EXPECT_EQ(slot[1], c.result);
        // The target's old buffer is now the spare; down, the picture's holder has the frame.
        EXPECT_EQ(sp, c.direction ? picture.data() : frame.data());
        EXPECT_EQ(pic, c.direction ? frame.data() : picture.data());
    }
}

} // namespace
