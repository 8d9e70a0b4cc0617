// The scene fades: the table, each kind's picture and the blow mesh.
#include "tests/faders/fx_fixture.h"

#include "faders/fx/fx.h"
#include "faders/scene_fx.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(SceneFadeTable, SevenKindsInOrder)
{
    const struct {
        const char *name;
        bool prepare;
        int capture;
        bool parser;
    } expected[] = {{"cross", false, 1, false},       {"adds", false, 1, false},
                    {"blow", true, 1, false},         {"stripe_shift", true, 1, true},
                    {"block_move", true, 1, false},   {"motion", true, 0, false},
                    {"adds_blur", false, 1, false}};
    // The walk goes row by row beside the expected list; after the seventh kind it must stand on
    // the row whose null name ends the table.
    const fx_scene_fade_row *row = fx_scene_fade_rows;
    for (const auto &e : expected) {
        ASSERT_NE(row->name, nullptr) << e.name;
        EXPECT_STREQ(row->name, e.name);
        EXPECT_EQ(row->prepare != nullptr, e.prepare) << e.name;
        // Only the low byte of capture is compared, so higher bits may differ without failing
        // here. "motion" is the one kind with 0 there.
        EXPECT_EQ(row->capture & 0xFF, e.capture) << e.name;
        EXPECT_NE(row->effect, nullptr) << e.name;
        EXPECT_EQ(row->parse != nullptr, e.parser) << e.name;
        ++row;
    }
    EXPECT_EQ(row->name, nullptr);
}

TEST(SceneFadeTable, StripesAreVerticalOnlyForVer)
{
    const fx_scene_fade_row *row = fade_row("stripe_shift");
    ASSERT_NE(row, nullptr);
    const struct {
        const char *text;
        int32_t parameter;
    } cases[] = {{"hor", 0}, {"ver", 1}, {"", 0}, {"diag", 0}, {"1", 0}, {"vertical", 0}};
    // Only the exact text "ver" gives 1. A longer word such as "vertical", a digit or an empty
    // text falls back to 0.
    for (const auto &c : cases)
        EXPECT_EQ(row->parse(c.text), c.parameter) << c.text;
}

class SceneFade : public testing::Test {
protected:
    // Must stay declared before the frames below, whose initialisers call it. It owns them, so
    // they live as long as the fixture.
    fx_frames f{8, 6};
    // Filled with a value the tests can recognise, so that an effect that writes nothing shows up.
    uint32_t *scratch = f.new_frame(0x77777777);
    uint32_t *start = f.new_frame();
    uint32_t *mix = f.new_frame();

    void TearDown() override
    {
        EXPECT_TRUE(f.spare_rows_intact());
        // The fade state is global; resetting it keeps one test's start time or held frame from
        // reaching the next.
        fx_scene_fade_state = {};
    }

    bool all(const uint32_t *frame, uint32_t value) const
    {
        for (uint32_t p : f.pixels(frame))
            if (p != value)
                return false;
        return true;
    }
};

TEST_F(SceneFade, CrossAndAddsBlendPerByte)
{
    using effect = void (*)(uint32_t *, uint32_t *, uint32_t *, int32_t, int32_t, int32_t);
    // t = elapsed * 255 / 1000. "cross": start + floor((new - start) * t / 256). "adds" below
    // t 128: start + floor(new * t / 128); from 128: new + floor(start * (255 - t) / 128);
    // both saturating.
    const struct {
        effect fade;
        uint32_t start, mix;
        int32_t elapsed;
        uint32_t expected;
    } cases[] = {
        {fx_fade_cross, 0x10C81040, 0xF000F000, 0, 0x10C81040},   // the start frame exactly
        {fx_fade_cross, 0x10C81040, 0xF000F000, 500, 0x7F647F20}, // t 127: 64 - 32, 200 - 100, 16 + 111
        {fx_fade_cross, 0x10C81040, 0xF000F000, 999, 0xEE01EE00}, // t 254: 64 - 64, 200 - 199, 16 + 222
        {fx_fade_cross, 0x10C81040, 0xF000F000, -50, 0x10C81040}, // a clock set back holds at the start
        {fx_fade_adds, 0x64646464, 0xC8C8C8C8, 0, 0x64646464},    // t 0: nothing added
        {fx_fade_adds, 0x64646464, 0xC8C8C8C8, 250, 0xC6C6C6C6},  // t 63: 100 + 98
        {fx_fade_adds, 0x64646464, 0xC8C8C8C8, 750, 0xFAFAFAFA},  // t 191: 200 + 50
        {fx_fade_adds, 0x64646464, 0xC8C8C8C8, 999, 0xC8C8C8C8},  // t 254: 200 + 0
        {fx_fade_adds, 0xC8C8C8C8, 0xC8C8C8C8, 500, 0xFFFFFFFF},  // t 127: 200 + 198, saturated
    };
    for (const auto &c : cases) {
        f.fill(start, c.start);
        f.fill(mix, c.mix);
        c.fade(scratch, start, mix, c.elapsed, 1000, 0);
        EXPECT_TRUE(all(scratch, c.expected)) << c.elapsed << ": " << std::hex << scratch[0];
        // These two effects only read the start frame, unlike "adds_blur", which changes it in
        // place.
        EXPECT_TRUE(all(start, c.start));
    }
}

TEST_F(SceneFade, AddsBlurSoftensTheStartFrameInsideItsBorder)
{
    f.at(start, 0, 2) = 0x00800000; // on the border
    f.at(start, 4, 3) = 0x00000080; // inside
    f.fill(scratch, 0x33333333);    // the previous frame's mix, which must not reach the start frame
    // Elapsed 0 gives level 0, where "adds" shows the start frame alone. What scratch holds
    // afterwards is thus the blurred start frame with nothing of the mix in it.
    fx_fade_adds_blur(scratch, start, mix, 0, 1000, 0);
    // The outermost pixels are read by the blur but not written: the one set on the left edge
    // keeps its value, and the zeros on the other edges stay zero next to blurred neighbours.
    EXPECT_EQ(f.at(start, 0, 2), 0x00800000u);
    for (int x = 0; x < f.w; ++x)
        for (int y : {0, f.h - 1})
            EXPECT_EQ(f.at(start, x, y), 0u) << x << "," << y;
    for (int y = 1; y < f.h - 1; ++y)
        EXPECT_EQ(f.at(start, f.w - 1, y), 0u) << y;
    EXPECT_GT(byte_of(f.at(start, 1, 2), 2), 0);    // the border pixel spread inwards
    EXPECT_LT(byte_of(f.at(start, 4, 3), 0), 0x80); // the inner one softened
    EXPECT_GT(byte_of(f.at(start, 5, 3), 0), 0);
    EXPECT_EQ(f.pixels(scratch), f.pixels(start)); // then "adds" at level 0
    const std::vector<uint32_t> once = f.pixels(start);
    // The blur works on its own earlier result, so a second call must change the start frame
    // again.
    fx_fade_adds_blur(scratch, start, mix, 40, 1000, 0);
    EXPECT_NE(f.pixels(start), once); // softer every frame
}

TEST_F(SceneFade, MotionHoldsItsFirstFrameThenAddsTheNewMix)
{
    fx_blow_mesh_init(); // allocates the held frame
    // Makes the effect ready to take a new frame. The first call in the first half of the fade
    // then holds the mix of that moment and shows it.
    fx_motion_prepare(start);
    f.fill(mix, 0x64646464); // 100
    fx_fade_motion(scratch, start, mix, 0, 1000, 0);
    EXPECT_TRUE(all(scratch, 0x64646464));

    // The mix now differs from the held 100, so the results below tell which of the two frames was
    // used.
    f.fill(mix, 0x3C3C3C3C); // 60
    f.fill(scratch, 0x11111111);
    fx_fade_motion(scratch, start, mix, 100, 1000, 0);
    EXPECT_TRUE(all(scratch, 0x11111111)); // a frame is held: nothing written
    const struct {
        int32_t elapsed;
        uint32_t expected;
    } cases[] = {
        {500, 0x64646464}, // level 0: the held frame
        {750, 0x9F9F9F9F}, // level 127: 100 + floor(60 * 127 / 128) = 159
        {999, 0x3C3C3C3C}, // level 254: 60 + floor(100 / 128)
    };
    for (const auto &c : cases) {
        fx_fade_motion(scratch, start, mix, c.elapsed, 1000, 0);
        EXPECT_TRUE(all(scratch, c.expected)) << c.elapsed << ": " << std::hex << scratch[0];
    }
}

TEST_F(SceneFade, MotionWithNothingHeldLogsAndWritesNothing)
{
    fx_blow_mesh_init();
    fx_motion_prepare(start);
    log_capture log;
    // Half of a duration of 1 is 0 in whole numbers, so elapsed 0 already counts as the second
    // half while no frame has been held.
    fx_fade_motion(scratch, start, mix, 0, 1, 0); // no first half to hold a frame in
    EXPECT_TRUE(log.has("full motion buffer"));
    EXPECT_TRUE(all(scratch, 0x77777777));
}

TEST_F(SceneFade, BlockPrepareDarkensAndDrawsDirections)
{
    f.fill(start, 0x80402010);
    sys_srand(41);
    // A second generator with the same seed replays the draws made by fx_block_prepare. The test
    // therefore fixes their order too: one draw per block, in array order, with nothing drawn
    // before them.
    uint32_t state = 41;
    fx_block_prepare(start);
    // For example 0x40 is 64, and 64 * 224 / 256 = 56 = 0x38. The alpha of 0x80 is replaced, not
    // scaled.
    EXPECT_TRUE(all(start, 0xFF381C0E)); // each byte * 0xE0 / 256, alpha 255
    for (uint8_t d : fx_block_directions)
        ASSERT_EQ(d, sys_rand_next(&state) % 8);
}

class BlockMove : public testing::Test {
protected:
    fx_frames f{80, 60}; // blocks of 2 x 2
    uint32_t *scratch = f.new_frame();
    uint32_t *start = f.new_frame();
    uint32_t *mix = f.new_frame();
    static constexpr uint32_t previous_mix = 0x00102030;

    // The picture after a prepare with that seed and one frame at elapsed of 1000 ms.
    std::vector<uint32_t> run(uint32_t seed, int32_t elapsed, int32_t parameter)
    {
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                f.at(start, x, y) = 0x00800000u | uint32_t(y) << 8 | uint32_t(x);
        // The blocks are drawn over what scratch already holds, so a place that no block reaches
        // still shows previous_mix.
        f.fill(scratch, previous_mix);
        // The seed has to be set before the prepare, which draws the directions.
        sys_srand(seed);
        fx_block_prepare(start);
        // The mix is never filled by these tests and stays 0.
        fx_fade_block_move(scratch, start, mix, elapsed, 1000, parameter);
        return f.pixels(scratch);
    }
};

TEST_F(BlockMove, ParameterZeroKeepsEveryBlockInPlace)
{
    const std::vector<uint32_t> a = run(1, 300, 0);
    // Two seeds give different directions, but with parameter 0 the blocks travel no distance, so
    // the pictures must be equal. The check with 40 below proves that the seeds do differ.
    EXPECT_EQ(run(2, 300, 0), a); // the directions do not matter
    for (uint32_t p : a)
        ASSERT_NE(p, previous_mix); // every place is covered
    EXPECT_NE(run(1, 300, 40), run(2, 300, 40)); // blocks that travel go their own ways
    EXPECT_TRUE(f.spare_rows_intact());
}

TEST_F(BlockMove, BlocksFarOffTheFrameDrawNothing)
{
    // The parameter is near the int32 limit of 2147483647. A distance that wrapped round could
    // bring blocks back on to the frame, and then some pixel would differ from previous_mix.
    const std::vector<uint32_t> far = run(3, 999, 2000000000);
    for (uint32_t p : far)
        ASSERT_EQ(p, previous_mix);
    EXPECT_TRUE(f.spare_rows_intact());
}

class StripeShift : public testing::Test {
protected:
    // With stripes 16 pixels wide this gives four vertical or three horizontal ones.
    fx_frames f{64, 48};
    uint32_t *scratch = f.new_frame(0x77777777);
    uint32_t *start = f.new_frame();
    uint32_t *mix = f.new_frame(); // black: a pixel no stripe covers stays 0

    void TearDown() override { fx_scene_fade_state = {}; }
};

// Works out each pixel independently of the effect and compares. Every source pixel carries its x
// in blue and its y in green, so a wrong shift shows as a wrong colour.
TEST_F(StripeShift, StripesSwingAlongTheirDirectionAndFade)
{
    const struct {
        int32_t parameter, elapsed, duration, start_time;
    } cases[] = {{1, 500, 1000, 1000}, {0, 500, 1000, 1000}, {0, 0, 1000, 0}, {1, 250, 700, 33}, {0, 333, 400, 7}};
    for (const auto &c : cases) {
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                f.at(start, x, y) = 0x00800000u | uint32_t(y) << 8 | uint32_t(x);
        fx_stripe_prepare(start);
        fx_scene_fade_state.start_time = c.start_time;
        fx_fade_stripe_shift(scratch, start, mix, c.elapsed, c.duration, c.parameter);

        const int32_t t = c.elapsed * 255 / c.duration;
        const int32_t alpha = 255 - t;
        // At elapsed 500 of 1000, t is 127 and alpha 128, so h is 32640 >> 9 = 63 and the mix is
        // looked up in row 64.
        const int h = alpha == 255 ? 127 : (255 * alpha) >> 9; // the blend row at picture alpha 255
        // The delay from one stripe to the next, in milliseconds. It grows with the fade: 320 at
        // the start, (50 + 20) * 16 = 1120 halfway.
        const int64_t step = (int64_t{c.elapsed} * 100 / c.duration + 20) * 16;
        const bool vertical = c.parameter == 1;
        // The swing widens from nothing towards the whole frame size: halfway it is 24 pixels for
        // vertical stripes and 32 for horizontal ones.
        const int64_t amplitude = int64_t{c.elapsed} * (vertical ? f.h : f.w) / c.duration;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                const int k = (vertical ? x : y) / 16;
                // One swing takes the whole duration. In the first case stripe 1 has (1000 + 500 +
                // 1120) % 1000 = 620, a phase of about 3.9 with sine -0.68; times 24 and cut
                // towards zero this is an offset of -16.
                const double phase =
                    double((c.start_time + c.elapsed + k * step) % c.duration) * 6.283185306 / c.duration;
                const int offset = int(std::sin(phase) * double(amplitude));
                // The picture moves by offset, so the pixel seen at x or y comes from offset
                // earlier. An offset of -16 reads 16 further on.
                const int sx = vertical ? x : x - offset, sy = vertical ? y - offset : y;
                uint32_t expected = 0;
                // A source outside the frame leaves the black mix visible.
                if (sx >= 0 && sx < f.w && sy >= 0 && sy < f.h)
                    for (int ch = 0; ch < 3; ++ch) {
                        const int u = ch == 0 ? sx : ch == 1 ? sy : 0x80;
                        expected |= uint32_t((coltab[h][u] + coltab[127 - h][0]) & 0xFF) << (8 * ch);
                    }
                // Alpha is masked out and not checked.
                ASSERT_EQ(f.at(scratch, x, y) & 0xFFFFFF, expected)
                    << c.parameter << " " << c.elapsed << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(f.spare_rows_intact());
}

TEST(BlowMesh, CornersFacesAndCentresAt1280x720)
{
    render_size_scope size{1280, 720};
    fx_blow_mesh_init();
    // 40 by 30 cells need 41 by 31 corners, stored row by row, hence the factor 41.
    const auto corner = [](int r, int c) -> const obj3d_vertex & { return fx_blow.corners[r * 41 + c]; };
    const struct {
        int r, c;
        int32_t x, y;
        float u, v;
    } corners[] = {{0, 0, 0, 0, 0.0f, 0.0f},         {1, 1, 32, 24, 0.025f, 1.0f / 30},
                   {0, 40, 1279, 0, 1.0f, 0.0f},     {30, 0, 0, 719, 0.0f, 1.0f},
                   {30, 40, 1279, 719, 1.0f, 1.0f},  {15, 20, 640, 360, 0.5f, 0.5f}};
    for (const auto &e : corners) {
        const obj3d_vertex &v = corner(e.r, e.c);
        // Corner (1, 1) lies at 1280 / 40 = 32 and 720 / 30 = 24. The last column and row would
        // fall on 1280 and 720, just outside, and are pulled in to 1279 and 719.
        EXPECT_EQ(v.screen_x, e.x) << e.r << "," << e.c;
        EXPECT_EQ(v.screen_y, e.y) << e.r << "," << e.c;
        EXPECT_FLOAT_EQ(v.u, e.u);
        EXPECT_FLOAT_EQ(v.v, e.v);
        EXPECT_FLOAT_EQ(v.cam_z, 10.0f);
    }
    // Cell (r, c) holds faces 2 (40 r + c) and 2 (40 r + c) + 1.
    const obj3d_face &first = fx_blow.faces[2 * (40 * 29 + 39)];
    const obj3d_face &second = fx_blow.faces[2 * (40 * 29 + 39) + 1];
    // Each cell is cut from its top right to its bottom left corner, and both faces share those
    // two corners.
    EXPECT_EQ(first.corner[0], &corner(29, 39));
    EXPECT_EQ(first.corner[1], &corner(29, 40));
    EXPECT_EQ(first.corner[2], &corner(30, 39));
    EXPECT_EQ(second.corner[0], &corner(29, 40));
    EXPECT_EQ(second.corner[1], &corner(30, 39));
    EXPECT_EQ(second.corner[2], &corner(30, 40));
    // Both faces of a cell share the cell's centre instead of having their own. The last cell
    // spans 1248 to 1279 and 696 to 719, whose middles are cut down to 1263 and 707.
    const struct {
        int face;
        float cx, cy;
    } centres[] = {{0, 16, 12}, {1, 16, 12}, {2 * (40 * 29 + 39), 1263, 707}, {2 * (40 * 29 + 39) + 1, 1263, 707},
                   {2 * 41, 48, 36}};
    for (const auto &e : centres) {
        EXPECT_FLOAT_EQ(fx_blow.pieces[e.face].cx, e.cx) << e.face;
        EXPECT_FLOAT_EQ(fx_blow.pieces[e.face].cy, e.cy) << e.face;
    }
}

TEST(BlowMesh, LaidOverOtherRenderSizes)
{
    const struct {
        int32_t w, h;
        int r, c;
        int32_t x, y;
    } cases[] = {{640, 480, 1, 1, 16, 16}, {640, 480, 30, 40, 639, 479}, {100, 75, 1, 3, 7, 2}, {100, 75, 30, 40, 99, 74}};
    for (const auto &e : cases) {
        // The size must be set before the mesh is built, because the corners are laid out for the
        // render size of that moment.
        render_size_scope size{e.w, e.h};
        fx_blow_mesh_init();
        const obj3d_vertex &v = fx_blow.corners[e.r * 41 + e.c];
        // Positions round down: in a width of 100, column 3 is 300 / 40 = 7, and in a height of
        // 75, row 1 is 75 / 30 = 2.
        EXPECT_EQ(v.screen_x, e.x) << e.w;
        EXPECT_EQ(v.screen_y, e.y) << e.w;
    }
}

TEST(BlowPieces, MotionFromTheRandomGenerator)
{
    render_size_scope size{80, 60};
    fx_blow_mesh_init();
    sys_srand(3);
    // No start frame is needed here, as the pieces' motion comes from the random generator alone.
    fx_blow_prepare(nullptr);
    uint32_t state = 3;
    // Two draws make one speed: the first its size, the second its sign. A first draw of 64 modulo
    // 128 gives 0.5, and an odd second draw makes it positive. The lowest size is 0.25, so no
    // piece stands still.
    const auto velocity = [&state] {
        const int magnitude = sys_rand_next(&state) % 128;
        const bool odd = sys_rand_next(&state) & 1;
        return (magnitude / 256.0f + 0.25f) * (odd ? 1.0f : -1.0f);
    };
    // The order of these calls matters, since they replay the draws for piece 0: vx, then vy, then
    // spin.
    const float vx = velocity(), vy = velocity();
    const float spin = (sys_rand_next(&state) % 128 - 64) / 1024.0f;
    EXPECT_FLOAT_EQ(fx_blow.pieces[0].vx, vx);
    EXPECT_FLOAT_EQ(fx_blow.pieces[0].vy, vy);
    EXPECT_FLOAT_EQ(fx_blow.pieces[0].spin, spin);
    for (const fx_blow_piece &p : fx_blow.pieces) {
        for (float v : {p.vx, p.vy}) {
            ASSERT_GE(std::fabs(v), 0.25f);
            ASSERT_LT(std::fabs(v), 0.75f);
        }
        ASSERT_GE(p.spin, -64.0f / 1024);
        ASSERT_LE(p.spin, 63.0f / 1024);
    }
}

class Blow : public testing::Test {
protected:
    static constexpr uint32_t old_scene = 0xFF123456, new_scene = 0x00ABCDEF;
    fx_frames f{80, 60};
    uint32_t *scratch = f.new_frame();
    uint32_t *start = f.new_frame(old_scene);
    uint32_t *mix = f.new_frame(new_scene);

    void SetUp() override
    {
        // The mesh must exist before the prepare gives its pieces their motion, and the seed
        // between them makes each run alike.
        fx_blow_mesh_init();
        sys_srand(5);
        fx_blow_prepare(start);
    }
    int count(uint32_t value) const
    {
        int n = 0;
        for (uint32_t p : f.pixels(scratch))
            n += p == value;
        return n;
    }
};

TEST_F(Blow, PiecesStartInPlaceAndFlyOff)
{
    fx_fade_blow(scratch, start, mix, 0, 1000, 0);
    // Nine tenths of 4800 pixels is 4320; the rest is allowance for seams between neighbouring
    // faces.
    EXPECT_GE(count(old_scene), f.w * f.h * 9 / 10); // the old scene, whole but for seams
    EXPECT_EQ(f.at(scratch, 40, 30), old_scene);
    fx_fade_blow(scratch, start, mix, 100, 1000, 0);
    EXPECT_GT(count(new_scene), 0); // gaps open
    EXPECT_GT(count(old_scene), 0);
    // The slowest speed on either axis is 0.25 pixels per millisecond, so after 100000 ms every
    // piece has left the 80 x 60 frame. The longer duration keeps the fade only half done, so the
    // empty picture is due to the motion and not to the end of the fade.
    fx_fade_blow(scratch, start, mix, 100000, 200000, 0); // at least 25000 pixels away
    EXPECT_EQ(count(new_scene), f.w * f.h);
    EXPECT_TRUE(f.spare_rows_intact());
}

TEST_F(Blow, AnotherRenderSizeShowsTheNewMixAlone)
{
    fx_frames other{40, 30}; // the mesh was laid for 80 x 60
    uint32_t *s = other.new_frame(), *o = other.new_frame(old_scene), *m = other.new_frame(new_scene);
    // At elapsed 0 a mesh of the right size would show the old scene, so a picture equal to the
    // mix proves that the pieces were left out.
    fx_fade_blow(s, o, m, 0, 1000, 0);
    EXPECT_EQ(other.pixels(s), other.pixels(m));
    EXPECT_TRUE(other.spare_rows_intact());
}

} // namespace
