// OFFSET, SHIFT, VERTICAL 3D, 3D SPHERE, 3D PLANE, KALEIDO and TILE through the chain.
#include "gfx/picture.h"
#include "gfx/tga.h"
#include "kernels/polar.h"
#include "kernels/tile_seam.h"
#include "kernels/tri_effects.h"
#include "kernels/vertical3d.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/effects/effect_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- OFFSET -------------------------------------------------------------------------------

// 52 x 18: W - 1 = 51 and H - 1 = 17 divide 255, so map bytes name columns and rows exactly.
constexpr int32_t ow = 52, oh = 18;

void save_grey(const std::string &name, uint8_t (*value)(int x, int y))
{
    std::vector<uint8_t> px(static_cast<size_t>(ow) * oh);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x)
            px[static_cast<size_t>(y) * ow + x] = value(x, y);
    const std::string path = "dat/wendarolith/posteffects/offset/" + name;
    ASSERT_EQ(tga_save(path.c_str(), px.data(), ow, oh, 1, 0), 0);
}

// A channel whose module loaded the given offset-map list, over pictures the test writes:
// zero.tga (all 0), spot.tga (255 at (10, 10), else 0) and mirror.tga (column x names
// column 51 - x).
struct offset_channel : effect_channel {
    explicit offset_channel(const char *list) : effect_channel(ow, oh)
    {
        temp_folder::write("dat/wendarolith/posteffects/offset/list.txt", list);
        save_grey("zero.tga", [](int, int) -> uint8_t { return 0; });
        save_grey("spot.tga", [](int x, int y) -> uint8_t { return x == 10 && y == 10 ? 255 : 0; });
        save_grey("mirror.tga", [](int x, int) -> uint8_t { return static_cast<uint8_t>(5 * (51 - x)); });
        world.start();
        state() = quiet_state(ow, oh);
        state().offset_on = 1;
    }
};

TEST(Offset, HalfLevelOnFlatZeroMapsEnlargesTheTopLeftQuarter)
{
    // Every pixel samples halfway (truncating) from itself toward (0, 0): x - trunc(128 x / 255).
    offset_channel ch("zero.tga zero.tga\n");
    pfx_state &s = ch.state();
    s.offset_level = 128;
    ch.fill_positions();
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_NE(ch.frame, received);
    const int cases[][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 3, 1, 2}, {51, 17, 26, 9}, {40, 10, 20, 5}};
    for (const auto &c : cases)
        EXPECT_EQ(ch.at(c[0], c[1]), position_code(c[2], c[3])) << c[0] << "," << c[1];
    EXPECT_EQ(s.offset_level_cache, 128);
    EXPECT_EQ(s.offset_map_cache, 0);
}

TEST(Offset, FullLevelUsesTheMapsOwnTable)
{
    // Level 255 reads the table made at start and leaves the channel's table keys alone.
    // Outside the 2-pixel border the mirror map names 51 - x; inside, its 17-sample sums
    // name the same columns (the samples lie symmetrically around x).
    offset_channel ch("mirror.tga zero.tga\n");
    pfx_state &s = ch.state();
    ch.fill_positions();
    ch.run();
    for (int x : {0, 1, 2, 25, 49, 51})
        EXPECT_EQ(ch.at(x, 10), position_code(51 - x, 0)) << x;
    EXPECT_EQ(s.offset_level_cache, -1);
    EXPECT_EQ(s.offset_map_cache, -1);
}

TEST(Offset, SmoothingOfTheMapsFollowsOffsetAntialias)
{
    // The spot map for x and y at (10, 10), level 128. Smoothed: X' = 51 x 255 / 4335 = 3,
    // Y' = 17 x 255 / 4335 = 1, so x = 10 + trunc(128 (3 - 10) / 255) = 7 and
    // y = 10 + trunc(128 (1 - 10) / 255) = 6. Unsmoothed: X' = 51, Y' = 17, so
    // x = 10 + trunc(128 x 41 / 255) = 30 and y = 10 + trunc(128 x 7 / 255) = 13.
    struct smooth_case {
        uint8_t antialias;
        int x, y;
    };
    for (const smooth_case &c : {smooth_case{1, 7, 6}, smooth_case{0, 30, 13}}) {
        SCOPED_TRACE(c.antialias);
        offset_channel ch("spot.tga spot.tga\n");
        ch.state().offset_level = 128;
        ch.state().offset_antialias = c.antialias;
        ch.fill_positions();
        ch.run();
        EXPECT_EQ(ch.at(10, 10), position_code(c.x, c.y));
    }
}

TEST(Offset, RebuildsTheChannelsTableOnlyWhenLevelOrMapChanges)
{
    offset_channel ch("zero.tga zero.tga\nmirror.tga zero.tga\n");
    pfx_state &s = ch.state();
    s.offset_level = 128;
    ch.fill_positions();
    ch.run();
    pfx_offset_tables[0][0] = 4 * (5 * ow + 7); // a mark only a kept table shows
    s.offset_antialias = 0;                     // on its own no reason to rebuild
    ch.fill_positions();
    ch.run();
    EXPECT_EQ(ch.at(0, 0), position_code(7, 5));

    s.offset_level = 127; // a new level: (51, 0) shows 51 - trunc(127 x 51 / 255) = 26
    ch.fill_positions();
    ch.run();
    EXPECT_EQ(ch.at(0, 0), position_code(0, 0));
    EXPECT_EQ(ch.at(51, 0), position_code(26, 0));

    pfx_offset_tables[0][0] = 4 * (5 * ow + 7);
    s.offset_map = 1; // a new map: (0, 0) names column 51, so it shows trunc(127 x 51 / 255) = 25
    ch.fill_positions();
    ch.run();
    EXPECT_EQ(ch.at(0, 0), position_code(25, 0));
    EXPECT_EQ(s.offset_level_cache, 127);
    EXPECT_EQ(s.offset_map_cache, 1);
}

TEST(Offset, WithoutTheNamedMapLeavesTheFrameAlone)
{
    struct missing_case {
        const char *what;
        const char *list;
        int32_t map;
    };
    const missing_case cases[] = {
        {"empty list", "", 0},
        {"no entry of the list loads", "absent.tga zero.tga\n", 0},
        {"a map past the loaded ones", "zero.tga zero.tga\n", 3},
        {"a negative map", "zero.tga zero.tga\n", -1},
    };
    for (const missing_case &c : cases) {
        SCOPED_TRACE(c.what);
        offset_channel ch(c.list);
        for (int32_t level : {128, 255}) {
            ch.state().offset_map = c.map;
            ch.state().offset_level = level;
            ch.fill_positions();
            const std::vector<uint32_t> before = ch.pixels();
            uint32_t *received = ch.frame;
            ch.run();
            EXPECT_EQ(ch.frame, received);
            EXPECT_EQ(ch.pixels(), before);
        }
    }
}

// ---- SHIFT --------------------------------------------------------------------------------

TEST(Shift, NormalisesThePositionAndMovesThePicture)
{
    struct shift_case {
        const char *what;
        int32_t pos_x, pos_y;
        uint8_t gen;
        int32_t stored_x, stored_y; // the position kept afterwards
        int dx, dy;                 // output (x, y) shows ((x + dx) mod w, (y + dy) mod h)
    };
    // 8 x 6; generator outputs: 1 gives 3, 2 gives 2, 3 gives 5.
    const shift_case cases[] = {
        {"pos_x -1 is kept as 7 and moves the picture left by one", -1, 0, 0, 7, 0, 1, 0},
        {"pos_y 1 moves it up by one", 0, 1, 0, 0, 1, 0, 1},
        {"positions past the frame wrap", 17, -13, 0, 1, 5, -1, 5},
        {"pair 12 adds generators 1 and 2", 0, 0, 12, 0, 0, -3, 2},
        {"a single generator is ignored", 0, 0, 3, 0, 0, 0, 0},
        {"the pair wraps y within the width, then the height", 0, 5, 12, 0, 5, -3, 1},
    };
    effect_channel ch(8, 6);
    for (const shift_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.pos_x = c.pos_x;
        s.pos_y = c.pos_y;
        s.pos_gen = c.gen;
        s.gens[0].out_a = 3;
        s.gens[1].out_a = 2;
        s.gens[2].out_a = 5;
        ch.fill_positions();
        ch.run();
        EXPECT_EQ(s.pos_x, c.stored_x);
        EXPECT_EQ(s.pos_y, c.stored_y);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(ch.at(x, y), position_code(((x + c.dx) % 8 + 8) % 8, ((y + c.dy) % 6 + 6) % 6))
                    << x << "," << y;
    }
}

TEST(Shift, TheResetStateWithQuietGeneratorsLeavesTheFrameInItsSlot)
{
    effect_channel ch(8, 6);
    ch.state().pos_gen = 12; // the reset value, which enables SHIFT
    ch.fill_positions();
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_EQ(ch.frame, received);
    EXPECT_EQ(ch.at(3, 2), position_code(3, 2));
}

// ---- VERTICAL 3D, 3D SPHERE, KALEIDO and TILE call their kernels ---------------------------

uint32_t pattern(int x, int y)
{
    return 0xFF000000u | static_cast<uint32_t>((x * 37 + y * 11) & 255) << 16 |
           static_cast<uint32_t>((x * 5 + y * 23) & 255) << 8 | static_cast<uint32_t>((x * y) & 255);
}

using kernel_call = std::function<void(uint32_t **frame, uint32_t **work)>;

// The chain on a pattern, beside the kernel called on copies of the same frame and of the
// channel's work frame (filled with grey 9 first): the results agree.
void expect_dispatch(effect_channel &ch, const std::function<void(pfx_state &)> &set, const kernel_call &kernel)
{
    const size_t n = static_cast<size_t>(ch.w) * (ch.h + 1);
    uint32_t *work = channel_work_frames[ch.c];
    std::fill(work, work + n, grey(9));
    ch.fill(pattern);
    std::vector<uint32_t> frame_copy(ch.frame, ch.frame + n), work_copy(work, work + n);
    ch.state() = quiet_state(ch.w, ch.h);
    set(ch.state());
    ch.run();
    uint32_t *f = frame_copy.data(), *w = work_copy.data();
    kernel(&f, &w);
    EXPECT_EQ(ch.pixels(), std::vector<uint32_t>(f, f + static_cast<size_t>(ch.w) * ch.h));
}

TEST(Vertical3d, EachTypeCallsItsKernelWithTheResolvedSize)
{
    using kernel = void (*)(uint32_t **, uint32_t **, int);
    const kernel kernels[] = {vertical3d_bars, vertical3d_bars_rgb, vertical3d_points, vertical3d_points_rgb,
                              vertical3d_bars_fade};
    effect_channel ch(24, 16);
    for (int type = 0; type < 5; ++type) {
        SCOPED_TRACE(type);
        expect_dispatch(
            ch,
            [type](pfx_state &s) {
                s.vertical3d_on = 1;
                s.vertical3d_type = static_cast<uint8_t>(type);
                s.vertical3d_size = 90;
                s.vertical3d_size_gen = 4;
                s.gens[3].out_a = 10;
            },
            [&](uint32_t **f, uint32_t **w) { kernels[type](f, w, 100); });
    }
    // Another type, and a size that resolves to 0, leave the frame.
    expect_dispatch(ch, [](pfx_state &s) { s.vertical3d_on = 1, s.vertical3d_type = 5, s.vertical3d_size = 90; },
                    [](uint32_t **, uint32_t **) {});
    expect_dispatch(
        ch,
        [](pfx_state &s) {
            s.vertical3d_on = 1, s.vertical3d_size = 10, s.vertical3d_size_gen = 1;
            s.gens[0].out_a = -30;
        },
        [](uint32_t **, uint32_t **) {});
}

TEST(Sphere3d, LightAndDarkCallThePolarMapping)
{
    effect_channel ch(24, 16, 2);
    for (uint8_t type : {0, 1}) {
        SCOPED_TRACE(type);
        expect_dispatch(
            ch,
            [type](pfx_state &s) {
                s.sphere3d_on = 1;
                s.sphere3d_type = type;
                s.sphere3d_size = 200;
            },
            [type](uint32_t **f, uint32_t **w) { sphere3d_polar(f, w, 2, 200, type); });
    }
}

TEST(Kaleido, DrawsEitherCellShapeFromTheIncomingFrameOverTheFormerWorkFrame)
{
    struct kaleido_case {
        uint8_t type;
        int32_t size;     // stored
        int32_t resolved; // held to 32..height
    };
    const kaleido_case cases[] = {{0, 40, 40}, {1, 40, 40}, {0, 10, 32}, {1, 256, 48}};
    effect_channel ch(64, 48);
    for (const kaleido_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.size));
        expect_dispatch(
            ch,
            [&](pfx_state &s) {
                s.kaleido_on = 1;
                s.kaleido_type = c.type;
                s.kaleido_size = c.size;
                s.kaleido_pos_x = 12;
                s.kaleido_pos_y = -7;
                s.kaleido_rot = 5;
            },
            [&](uint32_t **f, uint32_t **w) {
                picture texture = img_frame_picture(*f);
                auto draw = c.type == 0 ? kaleido_square8 : kaleido_hex6;
                draw(*w, 0, &texture, c.resolved, 12, -7, 5);
                std::swap(*f, *w);
            });
    }
}

TEST(Tile, BlendsTheEdgeBandsInPlace)
{
    effect_channel ch(24, 16);
    uint32_t *received = ch.frame;
    expect_dispatch(ch, [](pfx_state &s) { s.tile_on = 1, s.tile_size = 5; },
                    [](uint32_t **f, uint32_t **) { tile_seam_blend(*f, 5); });
    EXPECT_EQ(ch.frame, received);
}

// ---- 3D PLANE -----------------------------------------------------------------------------

TEST(Plane3d, UnturnedQuadAtHalfScaleOnBlack)
{
    // 64 x 48 at scale 32 (one half): the quad covers columns 16..47 and rows 12..35, the
    // texture upright and unmirrored; the rest is black.
    effect_channel ch(64, 48);
    pfx_state &s = ch.state();
    s.plane3d_on = 1;
    s.plane3d_scale = 32;
    ch.fill_positions();
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_EQ(channel_work_frames[0], received); // the incoming frame was the texture
    for (auto [x, y] : {std::pair{15, 20}, std::pair{48, 20}, std::pair{30, 11}, std::pair{30, 36}, std::pair{2, 2},
                        std::pair{60, 44}})
        EXPECT_EQ(ch.at(x, y), 0u) << x << "," << y;
    struct texel_case {
        int x, y;   // on the frame
        int tx, ty; // about the texel shown
    };
    const texel_case texels[] = {{16, 13, 0, 0}, {47, 13, 63, 0}, {16, 35, 0, 47}, {47, 34, 63, 47}, {32, 20, 32, 16}};
    for (const texel_case &t : texels) {
        const uint32_t p = ch.at(t.x, t.y);
        EXPECT_NE(p, 0u) << t.x << "," << t.y;
        EXPECT_NEAR(static_cast<int>(p & 0xFFF), t.tx, 4) << t.x << "," << t.y;
        EXPECT_NEAR(static_cast<int>((p >> 12) & 0xFFF), t.ty, 4) << t.x << "," << t.y;
    }
}

TEST(Plane3d, TheGeneratorOrTouchpadTurnsTheChosenAngleForThisRunOnly)
{
    struct angle_case {
        const char *what;
        uint8_t control;
        int32_t stored;   // the controlled angle as stored
        uint8_t gen;      // its selector
        int32_t same_as;  // the stored angle without selector that draws the same
    };
    // Generator 1 gives 56; the touchpad sets 300.
    const angle_case cases[] = {
        {"generator on z", 2, 200, 1, 256},
        {"generator on x", 0, 250, 1, 306},
        {"generator on y, held to 511", 1, 500, 1, 511},
        {"touchpad on z", 2, 0, 'L', 300},
        {"pair code: no generator", 2, 200, 12, 200},
    };
    pfx_touchpad_param = [](int, int32_t *value, uint8_t selector, int32_t, int32_t) {
        if (selector != 'L')
            return 0;
        *value = 300;
        return 1;
    };
    effect_channel ch(64, 48);
    auto draw = [&](uint8_t control, int32_t angle, uint8_t gen) {
        pfx_state &s = ch.state();
        s = quiet_state(64, 48);
        s.plane3d_on = 1;
        s.plane3d_scale = 40;
        s.plane3d_angle_control = control;
        (control == 0 ? s.plane3d_angle_x : control == 1 ? s.plane3d_angle_y : s.plane3d_angle_z) = angle;
        s.plane3d_angle_gen = gen;
        s.gens[0].out_a = 56;
        ch.fill_positions();
        ch.run();
        return ch.pixels();
    };
    for (const angle_case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> driven = draw(c.control, c.stored, c.gen);
        const pfx_state &s = ch.state();
        EXPECT_EQ(c.control == 0 ? s.plane3d_angle_x : c.control == 1 ? s.plane3d_angle_y : s.plane3d_angle_z,
                  c.stored);
        EXPECT_EQ(driven, draw(c.control, c.same_as, 0));
    }
    pfx_touchpad_param = nullptr;
}

} // namespace
