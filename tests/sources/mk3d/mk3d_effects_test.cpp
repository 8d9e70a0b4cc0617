// The mk-3d vertex effects: keyframe playback, the twist and the pulse, the spectrum
// distortion, and the order in which the renderer runs them on the deformed copy.
#include "tests/sources/mk3d/mk3d_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A spectrum the tests fill (nothing fills the engine's own).
std::array<float, 1024> test_bands{};
float *test_spectrum()
{
    return test_bands.data();
}

class Mk3dEffects : public mk3d_deck_test {
protected:
    Mk3dEffects()
    {
        test_bands.fill(0.0f);
        source_links.spectrum = test_spectrum;
    }

    static obj3d &object(int set, int32_t m, int c = 1)
    {
        obj3d *o = mk3d_model_object(set, m, c);
        EXPECT_NE(o, nullptr);
        return *o;
    }
};

// Keyframe tetrahedra are scaled 10, 20, 30: point 0 lies at (s, 0, 0).
TEST_F(Mk3dEffects, KeyframesBlendAlongTheirStepsLoopingOrHeld)
{
    struct {
        const char *what;
        const char *first_line;
        int32_t e;
        float x; // point 0's x in the blend
    } cases[] = {
        {"loop: halfway from pose 0 to 1", "k0.3d,is,500", 250, 15.0f},
        {"loop: halfway from pose 1 to 2", "k0.3d,is,500", 1000, 25.0f},
        {"loop: back at pose 0", "k0.3d,is,500", 1500, 10.0f},
        {"loop: start", "k0.3d,is,500", 0, 10.0f},
        {"once: halfway from pose 1 to 2", "k0.3d,is,500,once", 1000, 25.0f},
        {"once: held 999/1000 of the way to the last", "k0.3d,is,500,once", 1499, 29.99f},
        {"once: still held", "k0.3d,is,500,once", 90000, 29.99f},
    };
    for (const auto &c : cases) {
        start(std::string(c.first_line) + "\nk1.3d,if,1000\nk2.3d,if,700\n", {"k0.3d", "k1.3d", "k2.3d"});
        ASSERT_EQ(mk3d_model_interpol[0], 0) << c.what;
        mk3d_interpol_play(1, 1, 4000); // any pose of the family; the first play starts it
        EXPECT_EQ(mk3d_interpol[0].start.load(), 4000) << c.what;
        mk3d_interpol_play(1, 1, 4000 + c.e);
        EXPECT_NEAR(object(2, 1).vertices[0].x, c.x, 1e-3f) << c.what;
        // Point 3 (-s, -s, -s) follows the same blend.
        EXPECT_NEAR(object(2, 1).vertices[3].y, -c.x, 1e-3f) << c.what;
        // Only the played slot's deformed copy on the playing channel changes.
        EXPECT_FLOAT_EQ(object(2, 1, 2).vertices[0].x, 20.0f) << c.what;
        EXPECT_FLOAT_EQ(object(0, 1).vertices[0].x, 20.0f) << c.what;
    }
}

TEST_F(Mk3dEffects, ALonePoseAndPosesOfOtherSizesStayWithinTheirModels)
{
    // One pose that loops: a total of 0 is never divided by; the pose itself is shown.
    start("solo.3d,is,500\n", {"solo.3d"});
    object(2, 0).vertices[0].x = -1.0f;
    mk3d_interpol_play(0, 1, 1234);
    mk3d_interpol_play(0, 1, 5678);
    EXPECT_FLOAT_EQ(object(2, 0).vertices[0].x, 10.0f);

    // A plate (3 points + 1 normal) between tetrahedra (4 + 4): the blend reads and writes only
    // the records both ends and the destination hold.
    world.tree.put("3dview\\plate.3d", model3d_bytes({{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, {{0, 1, 2}}));
    start("big.3d,is,100\nplate.3d,if,100\n", {"big.3d"});
    ASSERT_EQ(object(2, 1).record_count, 4);
    ASSERT_EQ(object(2, 0).record_count, 8);
    object(2, 0).vertices[5].x = 77.0f;
    mk3d_interpol_play(1, 1, 0);
    mk3d_interpol_play(1, 1, 50); // halfway: (10 + 1) / 2 for point 0 into the plate's copy
    EXPECT_NEAR(object(2, 1).vertices[0].x, 5.5f, 1e-4f);
    mk3d_interpol_play(0, 1, 50); // into the tetrahedron's copy: its records past 4 stay
    EXPECT_NEAR(object(2, 0).vertices[0].x, 5.5f, 1e-4f);
    EXPECT_FLOAT_EQ(object(2, 0).vertices[5].x, 77.0f);
}

// Points at heights -10 and 10 and (3, 5, -2), three quarters of the way up.
std::vector<uint8_t> column_bytes()
{
    return model3d_bytes({{3, -10, 1}, {-3, 10, 1}, {3, 5, -2}}, {{0, 1, 2}});
}

TEST_F(Mk3dEffects, TheTwistTurnsByHeightAndThePulseScalesOverItsPeriod)
{
    world.tree.put("3dview\\column.3d", column_bytes());
    start("column.3d\n", {});
    const obj3d &s = object(0, 0);
    obj3d &d = object(2, 0);
    mk3d_deform twist{};
    twist.morph_type = 0;
    twist.morph_level = 1000; // a full turn
    twist.morph_speed = 4000;
    twist.morph_time = 100;
    // Angle of the point at 3/4 height: -pi at phase 0; 3/4 x 2pi - pi at 1000; back to -pi
    // at 2000; -3/4 x 2pi - pi in the reversed half (3000).
    struct {
        int32_t phase;
        float x, z; // turned (3, -2): x' = cos a x + sin a z, z' = cos a z - sin a x
    } twists[] = {{0, -3, 2}, {1000, -2, -3}, {2000, -3, 2}, {3000, 2, 3}};
    for (const auto &c : twists) {
        mk3d_shape_morph(twist, s, d, 100 + c.phase);
        EXPECT_NEAR(d.vertices[2].x, c.x, 1e-4f) << c.phase;
        EXPECT_NEAR(d.vertices[2].z, c.z, 1e-4f) << c.phase;
        EXPECT_FLOAT_EQ(d.vertices[2].y, 5.0f) << c.phase;
    }
    // At phase 1000 the top turns by +pi, the bottom by -pi: both end at (-x, -z).
    mk3d_shape_morph(twist, s, d, 1100);
    EXPECT_NEAR(d.vertices[1].x, 3.0f, 1e-4f);
    EXPECT_NEAR(d.vertices[0].x, -3.0f, 1e-4f);

    mk3d_deform pulse{};
    pulse.morph_type = 1;
    pulse.morph_speed = 2000;
    pulse.morph_time = 100;
    struct {
        int32_t phase;
        float factor;
    } pulses[] = {{0, 1.0f}, {500, 1.25f}, {1000, 1.5f}, {1001, 0.9995f}, {1999, 0.5005f}};
    for (const auto &c : pulses) {
        mk3d_shape_morph(pulse, s, d, 100 + c.phase);
        EXPECT_NEAR(d.vertices[2].x, 3.0f * c.factor, 1e-4f) << c.phase;
        EXPECT_NEAR(d.vertices[2].y, 5.0f * c.factor, 1e-4f) << c.phase;
        EXPECT_NEAR(d.vertices[2].z, -2.0f * c.factor, 1e-4f) << c.phase;
    }

    // Another type writes nothing: the buffer keeps what was there.
    d.vertices[2].x = 42.0f;
    mk3d_deform other = pulse;
    other.morph_type = 2;
    mk3d_shape_morph(other, s, d, 600);
    EXPECT_FLOAT_EQ(d.vertices[2].x, 42.0f);
}

TEST_F(Mk3dEffects, AFlatModelAndAPulsePeriodOfOneGiveNumbers)
{
    world.tree.put("3dview\\column.3d", column_bytes());
    start("column.3d\n", {});
    // Every record at one height.
    for (int set : {0, 2})
        for (int32_t i = 0; i < object(set, 0).record_count; ++i)
            object(set, 0).vertices[i].y = 1.0f;
    const obj3d &s = object(0, 0);
    obj3d &d = object(2, 0);
    mk3d_deform twist{};
    twist.morph_level = 1000;
    twist.morph_speed = 4000;
    mk3d_shape_morph(twist, s, d, 1000);
    EXPECT_NEAR(d.vertices[2].x, -3.0f, 1e-4f); // the whole model turns as its bottom: by -pi

    mk3d_deform pulse{};
    pulse.morph_type = 1;
    pulse.morph_speed = 1;
    mk3d_shape_morph(pulse, s, d, 777);
    EXPECT_FLOAT_EQ(d.vertices[2].x, 3.0f);

    // The distortion's height styles read band 0.
    test_bands[0] = 1.0f;
    st().deform1.style = 0;
    st().deform1.dir = 7;
    mk3d_fft_distort(st(), 0, 0, 1, false, 0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(std::isnan(d.vertices[i].x)) << i;
    EXPECT_NEAR(d.vertices[2].x, 3.0f * 129, 1e-2f);
}

TEST_F(Mk3dEffects, TheDistortionPushesTheVerticesOfTheBandsAboveTheGate)
{
    // Tetrahedron of 10 over heights -10..10: with 64 bands, point 0 (10, 0, 0) and point 2
    // (0, 0, 10) read band 32 by height, point 1 (0, 10, 0) band 64 and point 3 band 0.
    start("t.3d\n", {"t.3d"});
    const obj3d &s = object(0, 0);
    const obj3d &d = object(2, 0);
    struct {
        const char *what;
        int band;       // the band set to 1
        int32_t type, style, knob2;
        uint8_t component, dir;
        std::array<std::array<float, 3>, 4> points;
    } cases[] = {
        {"type 0 by height: x 129", 32, 0, 0, 64, 7, 7,
         {{{1290, 0, 0}, {0, 10, 0}, {0, 0, 1290}, {-10, -10, -10}}}},
        {"type 0, negative on x only", 32, 0, 0, 64, 4, 0,
         {{{-1270, 0, 0}, {0, 10, 0}, {0, 0, 10}, {-10, -10, -10}}}},
        {"type 1: the offset a x a", 32, 1, 0, 64, 2, 2,
         {{{10, 16384, 0}, {0, 10, 0}, {0, 16384, 10}, {-10, -10, -10}}}},
        {"style 1 mirrors the top onto band 0", 0, 0, 1, 64, 7, 7,
         {{{10, 0, 0}, {0, 1290, 0}, {0, 0, 10}, {-1290, -1290, -1290}}}},
        {"style 4 with one band: every vertex reads band 0", 0, 0, 4, 1, 7, 7,
         {{{1290, 0, 0}, {0, 1290, 0}, {0, 0, 1290}, {-1290, -1290, -1290}}}},
        {"style 4 by vertex index mod 4", 2, 0, 4, 4, 7, 7,
         {{{10, 0, 0}, {0, 10, 0}, {0, 0, 1290}, {-10, -10, -10}}}},
        {"type 2 replaces in proportion: the others collapse", 32, 2, 0, 64, 7, 7,
         {{{1280, 0, 0}, {0, 0, 0}, {0, 0, 1280}, {0, 0, 0}}}},
        {"the top band of a full spread reads the last band", 1023, 0, 0, 1024, 2, 2,
         {{{10, 0, 0}, {0, 1290, 0}, {0, 0, 10}, {-10, -10, -10}}}},
    };
    for (const auto &c : cases) {
        test_bands.fill(0.0f);
        test_bands[static_cast<size_t>(c.band)] = 1.0f;
        st().deform1.type = c.type;
        st().deform1.style = c.style;
        st().deform1.component = c.component;
        st().deform1.dir = c.dir;
        st().distort_knob2 = c.knob2;
        mk3d_fft_distort(st(), 0, 0, 1, false, 0);
        for (int p = 0; p < 4; ++p) {
            EXPECT_NEAR(d.vertices[p].x, c.points[p][0], 1e-2f) << c.what << " point " << p;
            EXPECT_NEAR(d.vertices[p].y, c.points[p][1], 1e-2f) << c.what << " point " << p;
            EXPECT_NEAR(d.vertices[p].z, c.points[p][2], 1e-2f) << c.what << " point " << p;
        }
        EXPECT_FLOAT_EQ(s.vertices[0].x, 10.0f) << c.what; // the source stays
    }

    // A silent spectrum: types 0 and 1 copy, types 2 and 3 set the chosen axes to 0.
    test_bands.fill(0.0f);
    st().distort_knob2 = 64;
    st().deform1.style = 0;
    st().deform1.component = 4;
    for (int32_t type : {0, 1, 2, 3}) {
        st().deform1.type = type;
        mk3d_fft_distort(st(), 0, 0, 1, false, 0);
        EXPECT_FLOAT_EQ(d.vertices[3].x, type < 2 ? -10.0f : 0.0f) << type;
        EXPECT_FLOAT_EQ(d.vertices[3].y, -10.0f) << type;
    }
    // Object 2 reads its own fields and its own undeformed copy (set 2).
    object(1, 0).vertices[3].x = -4.0f;
    st().deform2.type = 0;
    st().deform2.component = 4;
    mk3d_fft_distort(st(), 1, 0, 1, false, 0);
    EXPECT_FLOAT_EQ(d.vertices[3].x, -4.0f);
}

// The order of the effects: without keyframes the distortion comes before the pulse, with
// keyframes the blend, then the pulse, then the distortion. A type 1 distortion of level 1
// with one band adds 1 to x; the pulse at phase 500 scales by 1.25.
TEST_F(Mk3dEffects, TheRendererRunsTheEffectsInItsOrderOnTheDeformedCopy)
{
    start("t.3d\nk0.3d,is,1000\nk1.3d,if,1000\n", {"t.3d", "k0.3d", "k1.3d"});
    test_bands[0] = 1.0f;
    world.env.set_clock(10000);
    auto deform = [&](int32_t model, bool distort, bool morph) {
        st().look1.model = model;
        st().deform1 = {distort, 1, 1, 4, 4, 4, morph, 1, 0, 2000, 9500};
        st().distort_knob2 = 1;
        deck.render();
    };
    // Object 1's pulse without the distortion reads the set 2 copy, as the renderer's order has it.
    object(1, 0).vertices[0].x = 12.0f;
    struct {
        const char *what;
        int32_t model;
        bool distort, morph;
        float x; // point 0 of the deformed copy
    } cases[] = {
        {"distortion alone, from set 1", 0, true, false, 11.0f},
        {"pulse alone, from set 2", 0, false, true, 15.0f},
        {"distortion, then pulse", 0, true, true, 13.75f},
        {"keyframes (pose 0: 20), pulse, then distortion", 1, true, true, 26.0f},
    };
    for (const auto &c : cases) {
        object(2, c.model).vertices[0].x = -99.0f;
        deform(c.model, c.distort, c.morph);
        EXPECT_NEAR(object(2, c.model).vertices[0].x, c.x, 1e-3f) << c.what;
    }

    // Without a deformation the deformed copy is left alone.
    object(2, 0).vertices[0].x = -99.0f;
    deform(0, false, false);
    EXPECT_FLOAT_EQ(object(2, 0).vertices[0].x, -99.0f);
}

} // namespace
