#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/frames.h"
#include "core/input.h"
#include "faders/maps.h"
#include "faders/protocol.h"
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"
#include "tests/mixer/frame_fixture.h"
#include "tests/support/module_fakes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Deck colours far apart in every byte, so that each cross-fade shows.
constexpr uint32_t colours[4] = {0xFF0000C8u, 0xFF00C800u, 0xFFC80000u, 0xFF404040u};

// What the cross type makes of two pixels at position p: each byte
// d + floor((s - d) p / 256). Alpha is left out (the output keeps the alpha it had).
uint32_t crossed(uint32_t a, uint32_t b, int p)
{
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const int d = (a >> (8 * k)) & 255, s = (b >> (8 * k)) & 255;
        const int diff = (s - d) * p;
        out |= uint32_t(d + (diff >= 0 ? diff / 256 : -((-diff + 255) / 256))) << (8 * k);
    }
    return out;
}

template <int N>
void deck_painter(uint32_t code, module_msg *msg)
{
    fakes::proc<N>(code, msg);
    if (code == module_msg_render)
        for (int i = 0; i < W * H; ++i)
            (*msg->frame)[i] = colours[msg->row];
}

// A stand-in fader type that records what it is given and what the fader settings are while
// it runs, and calls its inputs as a mixing type would (at 0 only A, at 255 only B), unless
// told to leave input A alone.
struct spy_call {
    int32_t position;
    std::string param;
    uint8_t slot;
    int32_t map, map_3rd, outline, rotate_pos, key_level;
    uint8_t outline_rgb[3];
    int32_t mouse_x;
};
std::vector<spy_call> spy_calls;
bool spy_skips_a = false;
std::vector<int> spy_edits; // the spy row of each edit message

template <int Row>
void spy_type(uint8_t message, fader_msg *msg)
{
    if (message == fader_edit)
        spy_edits.push_back(Row);
    if (message != fader_render)
        return;
    const mixer_state_block &s = mixer_state;
    spy_calls.push_back({msg->position, msg->param, msg->slot, s.fader_map, s.fader_map_3rd, s.fader.outline,
                         s.fader.rotate_pos, s.fader_key_level,
                         {s.outline_rgb[0][0], s.outline_rgb[0][1], s.outline_rgb[0][2]}, input_current().mouse_x});
    if (msg->position >= 255) {
        fader_inputs.b();
        return;
    }
    uint32_t *a = spy_skips_a ? work_frame : fader_inputs.a();
    if (msg->position > 0) {
        const uint32_t *b = fader_inputs.b();
        for (int i = 0; i < W * H; ++i)
            a[i] = crossed(a[i], b[i], msg->position) | 0xFF000000u;
    }
}

// Rows of the type table (stripe, fatstripe, shift1) borrowed for the spies.
constexpr int spy_rows[3] = {2, 3, 4};
const char *spy_name(int n) { return fader_types[spy_rows[n]].name; }

class FaderStage : public MixerFrame {
protected:
    std::array<fader_fn, 3> saved_rows{};

    void SetUp() override
    {
        MixerFrame::SetUp();
        for (int k = 0; k < 4; ++k)
            decks[k].module = k;
        module_registry[0].proc = deck_painter<0>;
        module_registry[1].proc = deck_painter<1>;
        module_registry[2].proc = deck_painter<2>;
        module_registry[3].proc = deck_painter<3>;
        fader_type_procs({spy_type<0>, spy_type<1>, spy_type<2>});
        spy_calls.clear();
        spy_edits.clear();
        spy_skips_a = false;
        mixer_mode = 0;
    }
    void TearDown() override
    {
        for (int n = 0; n < 3; ++n)
            fader_types[spy_rows[n]].proc = saved_rows[n];
        mixer_mode = 0;
        MixerFrame::TearDown();
    }
    void fader_type_procs(std::array<fader_fn, 3> procs)
    {
        for (int n = 0; n < 3; ++n) {
            saved_rows[n] = fader_types[spy_rows[n]].proc;
            fader_types[spy_rows[n]].proc = procs[n];
        }
    }

    static void set_mix(int32_t x1, int32_t x2, int32_t x3)
    {
        mixer_state.cross_fade_mix = x1;
        mixer_state.cross_fade2_mix = x2;
        mixer_state.cross_fade3_mix = x3;
    }
    // What the core thread leaves with render workers: deck 0 in the work frame, decks 1..3
    // in their deck images, all four marked rendered.
    static void decks_rendered_by_workers()
    {
        fill(work_frame, colours[0]);
        for (int k = 1; k < 4; ++k)
            fill(deck_image_buffers[k], colours[k]);
        std::memset(mixer_state.deck_rendered, 1, 4);
    }
    // Renders of deck k's source in this frame.
    static int renders_of(int k)
    {
        int n = 0;
        for (const fakes::call &c : fakes::calls)
            n += c.module == k && c.code == module_msg_render;
        return n;
    }
    static bool colours_all(const uint32_t *frame, uint32_t colour)
    {
        for (int i = 0; i < W * H; ++i)
            if ((frame[i] & 0xFFFFFFu) != (colour & 0xFFFFFFu))
                return false;
        return true;
    }
};

TEST_F(FaderStage, GeneratorsModulateTheMixSlotsOnly)
{
    const struct {
        int32_t set, offset, on;
        int32_t mixed;
    } cases[] = {{250, 10, 1, 255}, {250, -300, 1, 0}, {100, 20, 1, 120}, {100, 20, 0, 100}, {100, 0, 1, 100}};
    for (const auto &c : cases) {
        mixer_state.cross_fade2 = c.set;
        mixer_state.cross_fade2_gen = {};
        mixer_state.cross_fade2_gen.on = c.on;
        mixer_state.cross_fade2_gen.base = c.offset;
        mixer_state.frame_ms = 40;
        mixer_generators_step();
        // Until the swap the set slot holds the modulated value, which render scheduling reads.
        EXPECT_EQ(mixer_state.cross_fade2, c.mixed);
        EXPECT_EQ(mixer_state.cross_fade2_mix, c.set);
        mixer_crossfade_swap();
        EXPECT_EQ(mixer_state.cross_fade2, c.set) << c.set << " " << c.offset;
        EXPECT_EQ(mixer_state.cross_fade2_mix, c.mixed) << c.set << " " << c.offset;
    }
}

TEST_F(FaderStage, GeneratorsStepWithTheirTimeAndScale)
{
    mixer_state.shared_gen.freq = 9;
    mixer_state.cross_fade_gen.freq = 9;
    mixer_state.frame_ms = 39; // the cross-fade generators see 39 / 20 = 1 ms
    mixer_generators_step();
    // The phase moves by (scale x freq + 1) / 1000 x time.
    EXPECT_NEAR(mixer_state.shared_gen.phase, 10.0 / 1000 * 39, 1e-5);
    EXPECT_NEAR(mixer_state.cross_fade_gen.phase, 19.0 / 1000 * 1, 1e-6);
}

TEST_F(FaderStage, ChainOfTheThreeFaders)
{
    const uint32_t d0 = colours[0], d1 = colours[1], d2 = colours[2], d3 = colours[3];
    const struct {
        int32_t x1, x2, x3;
        uint8_t mode;
        uint8_t master_last;
        std::array<int, 4> renders; // without render workers
        uint32_t output;
    } cases[] = {
        {0, 0, 0, 0, 0, {1, 0, 0, 0}, d0},
        {128, 0, 0, 0, 0, {1, 1, 0, 0}, crossed(d0, d1, 128)},
        {255, 0, 0, 0, 0, {0, 1, 0, 0}, d1},
        {0, 255, 0, 0, 0, {0, 0, 1, 0}, d2},
        {0, 128, 0, 0, 0, {1, 0, 1, 0}, crossed(d0, d2, 128)},
        {64, 192, 0, 0, 0, {1, 1, 1, 0}, crossed(crossed(d0, d1, 64), d2, 192)},
        {0, 0, 255, 0, 0, {1, 0, 0, 1}, d3},
        {0, 128, 255, 0, 0, {1, 0, 0, 1}, d3},
        {0, 0, 100, 0, 0, {1, 0, 0, 1}, crossed(d0, d3, 100)},
        {0, 128, 100, 0, 0, {1, 0, 1, 1}, crossed(crossed(d0, d2, 128), d3, 100)},
        {0, 255, 255, 0, 0, {0, 0, 0, 1}, d3},
        // The first fader's own view runs it even when the second fader covers it.
        {0, 255, 0, 5, 0, {1, 0, 1, 0}, d2},
        // The previews render the deck that the view shows, once.
        {0, 0, 0, 1, 0, {1, 0, 0, 0}, d0},
        {0, 0, 0, 2, 0, {1, 1, 0, 0}, d0},
        {0, 0, 0, 7, 0, {1, 1, 1, 0}, d0},
        {128, 0, 0, 7, 0, {1, 1, 1, 0}, crossed(d0, d1, 128)},
        {0, 0, 0, 4, 0, {1, 0, 0, 1}, d0},
        {0, 0, 100, 4, 0, {1, 0, 0, 1}, crossed(d0, d3, 100)},
        // The third fader after the mixer stages, over the output frame.
        {0, 0, 100, 0, 1, {1, 0, 0, 1}, crossed(d0, d3, 100)},
        {0, 0, 255, 0, 1, {1, 0, 0, 1}, d3},
    };
    for (const auto &c : cases) {
        for (int workers : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.x1 << "/" << c.x2 << "/" << c.x3 << " mode " << int(c.mode)
                                            << " master_last " << int(c.master_last) << " workers " << workers);
            str_format(mixer_state.fader_type_name, "%s", "cross");
            str_format(mixer_state.fader2_type_name, "%s", "cross");
            str_format(mixer_state.fader3_type_name, "%s", "cross");
            engine_settings.render_cores = workers ? 4 : 0;
            engine_settings.master_last = c.master_last;
            mixer_mode = c.mode;
            std::memset(mixer_state.deck_rendered, 0, 4);
            for (int k = 0; k < 4; ++k)
                fill(deck_image_buffers[k], 0);
            fill(work_frame, 0xFF777777u);
            if (workers)
                decks_rendered_by_workers();
            set_mix(c.x1, c.x2, c.x3);
            uint32_t *const before[6] = {work_frame,           output_frame,         deck_image_buffers[0],
                                         deck_image_buffers[1], deck_image_buffers[2], deck_image_buffers[3]};
            fakes::calls.clear();

            mixer_frame(20);

            EXPECT_TRUE(colours_all(output_frame, c.output)) << std::hex << output_frame[0] << " " << c.output;
            if (!workers) {
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(renders_of(k), c.renders[k]) << "deck " << k;
            }
            // Every exchange of frame pointers is undone within the frame.
            uint32_t *const after[6] = {work_frame,           output_frame,         deck_image_buffers[0],
                                        deck_image_buffers[1], deck_image_buffers[2], deck_image_buffers[3]};
            for (int f = 0; f < 6; ++f)
                EXPECT_EQ(after[f], before[f]) << "frame " << f;
            // The deck the view shows is in its deck image.
            if (!workers && c.mode >= 1 && c.mode <= 4) {
                EXPECT_TRUE(colours_all(deck_image_buffers[c.mode - 1], colours[c.mode - 1]));
            }
            if (c.x3 == 255 && !c.master_last) {
                EXPECT_TRUE(colours_all(work_frame, d3)); // and in the output frame
            }
            EXPECT_TRUE(spare_rows_untouched());
        }
    }
}

TEST_F(FaderStage, WithRenderWorkersADeckIsNotRenderedAgain)
{
    engine_settings.render_cores = 4;
    decks_rendered_by_workers();
    set_mix(64, 64, 64);
    mixer_mode = 7;
    mixer_frame(20);
    EXPECT_TRUE(fakes::with_code(module_msg_render).size() == 1u); // only the master posteffects
    // A deck 0 the workers did not render is rendered for its view straight into its image.
    std::memset(mixer_state.deck_rendered, 0, 4);
    mixer_mode = 1;
    fakes::calls.clear();
    mixer_frame(20);
    EXPECT_EQ(renders_of(0), 1);
    EXPECT_TRUE(colours_all(deck_image_buffers[0], colours[0]));
}

TEST_F(FaderStage, SecondFaderThatNeverTakesInputALeavesTheFirstMixUnderDeckImageZero)
{
    engine_settings.render_cores = 0;
    str_format(mixer_state.fader2_type_name, "%s", spy_name(1));
    spy_skips_a = true;
    set_mix(0, 128, 0);
    uint32_t *const work = work_frame, *const deck0 = deck_image_buffers[0];
    mixer_frame(20);
    EXPECT_EQ(work_frame, deck0);
    EXPECT_EQ(deck_image_buffers[0], work);
    EXPECT_TRUE(colours_all(deck_image_buffers[0], colours[0])); // the first fader's mix
}

TEST_F(FaderStage, AFaderTypeTheTableLacksRunsNothing)
{
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        engine_settings.render_cores = 0;
        mixer_state_reset();
        char *names[3] = {mixer_state.fader_type_name, mixer_state.fader2_type_name, mixer_state.fader3_type_name};
        str_format(names[n], mixer_text_size, "%s", "no such type");
        set_mix(0, n == 1 ? 128 : 0, n == 2 ? 128 : 0);
        std::memset(mixer_state.deck_rendered, 0, 4);
        fill(work_frame, 0xFF777777u);
        uint32_t *const work = work_frame;
        fakes::calls.clear();
        mixer_frame(20);
        EXPECT_EQ(work_frame, work);
        // The mix so far stays; no deck is rendered for the missing fader.
        const uint32_t expected = n == 0 ? 0xFF777777u : colours[0];
        EXPECT_TRUE(colours_all(output_frame, expected)) << std::hex << output_frame[0];
        EXPECT_EQ(renders_of(n + 1), 0);
    }
}

TEST_F(FaderStage, EachFaderRunsWithItsOwnSettingsWhichAreRestoredAfterwards)
{
    mixer_state_block &s = mixer_state;
    str_format(s.fader_type_name, "%s", spy_name(0));
    str_format(s.fader2_type_name, "%s", spy_name(1));
    str_format(s.fader3_type_name, "%s", spy_name(2));
    str_format(s.fader_param, "%s", "one");
    str_format(s.fader2_param, "%s", "two");
    str_format(s.fader3_param, "%s", "three");
    s.fader_map = 3, s.fader2_map = 5, s.fader3_map = 7;
    s.fader_map_3rd = 1;
    s.fader.outline = 0, s.fader2.outline = 1, s.fader3.outline = 1;
    s.fader_key_level = 10, s.fader2_key_level = 20, s.fader3_key_level = 30;
    s.fader.rotate_angle = 11.5f, s.fader2.rotate_angle = 22.5f, s.fader3.rotate_angle = 33.5f;
    s.fader_outline_r = 200, s.fader2_outline_g = 100, s.fader3_outline_b = 50;
    s.fader3.outline_fade = 1;
    mouse_layers[1].x = 101, mouse_layers[2].x = 102, mouse_layers[6].x = 106;
    set_mix(64, 128, 102);
    mixer_frame(20);

    ASSERT_EQ(spy_calls.size(), 3u);
    const struct {
        int32_t position;
        const char *param;
        uint8_t slot;
        int32_t map, map_3rd, outline, rotate_pos, key_level;
        uint8_t rgb[3];
        int32_t mouse_x;
    } expected[3] = {
        {64, "one", 1, 3, 1, 0, 11, 10, {200, 0, 0}, 101},
        {128, "two", 1, 5, 0, 1, 22, 20, {0, 100, 0}, 102},
        {102, "three", 2, 7, 0, 1, 33, 30, {0, 0, 20}, 106}, // 50 x 102 / 255
    };
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const spy_call &c = spy_calls[n];
        EXPECT_EQ(c.position, expected[n].position);
        EXPECT_EQ(c.param, expected[n].param);
        EXPECT_EQ(c.slot, expected[n].slot);
        EXPECT_EQ(c.map, expected[n].map);
        EXPECT_EQ(c.map_3rd, expected[n].map_3rd);
        EXPECT_EQ(c.outline, expected[n].outline);
        EXPECT_EQ(c.rotate_pos, expected[n].rotate_pos);
        EXPECT_EQ(c.key_level, expected[n].key_level);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c.outline_rgb[k], expected[n].rgb[k]) << k;
        EXPECT_EQ(c.mouse_x, expected[n].mouse_x);
    }
    // The first fader's settings are back; its outline colour slot keeps the last fader's.
    EXPECT_EQ(s.fader_map, 3);
    EXPECT_EQ(s.fader_map_3rd, 1);
    EXPECT_EQ(s.fader.outline, 0);
    EXPECT_EQ(s.fader.rotate_pos, 11);
    EXPECT_EQ(s.fader_key_level, 10);
    EXPECT_EQ(s.outline_rgb[0][2], 20);
}

TEST_F(FaderStage, OutlineColoursFollowTheCrossFadeWhenAsked)
{
    mixer_state_block &s = mixer_state;
    s.fader_outline_r = 200, s.fader_outline_g = 255, s.fader_outline_b = 300; // 300: its low byte
    s.fader2_outline_r = 200;
    s.fader2.outline_fade = 1;
    s.fader2.outline_fade_dir = -1; // fades the same way
    set_mix(0, 128, 0);
    fader_outline_colours();
    EXPECT_EQ(s.outline_rgb[0][0], 200);
    EXPECT_EQ(s.outline_rgb[0][1], 255);
    EXPECT_EQ(s.outline_rgb[0][2], 44);
    EXPECT_EQ(s.outline_rgb[1][0], 100); // 200 x 128 / 255
}

TEST_F(FaderStage, Rotation)
{
    const struct {
        int fader;
        int32_t rotate, add, dir, frame_ms;
        float from, to;
        int32_t pos;
    } cases[] = {
        {0, 1, 32, 1, 20, 0.0f, 2.5f, 2},
        {1, 1, 32, 1, 20, 10.0f, 12.5f, 12},
        {0, 1, 32, -1, 20, 1.0f, 253.5f, 253},
        {0, 1, 32, 1, 20, 254.0f, 1.5f, 1},
        {0, 1, 0, 1, 20, 255.0f, 255.0f, 255},
        {0, 0, 32, 1, 20, 100.7f, 100.7f, 100},
        // A direction of 0 turns as the default direction.
        {0, 1, 32, 0, 20, 0.0f, 2.5f, 2},
        // The third fader has no 1/256: 640 a frame is more than two turns of 255.
        {2, 1, 32, 1, 20, 0.0f, 130.0f, 130},
        {2, 1, 1, 1, 20, 250.0f, 15.0f, 15},
        {2, 1, 32, -1, 20, 0.0f, 125.0f, 125},
        // A clock set back turns the other way.
        {0, 1, 32, 1, -20, 1.0f, 253.5f, 253},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "fader " << c.fader << " from " << c.from << " dir " << c.dir);
        mixer_state_reset();
        fader_block *blocks[3] = {&mixer_state.fader, &mixer_state.fader2, &mixer_state.fader3};
        fader_block &b = *blocks[c.fader];
        b.rotate = c.rotate;
        b.rotate_add = c.add;
        b.rotate_dir = c.dir;
        b.rotate_angle = c.from;
        fader_rotation_step(c.frame_ms);
        EXPECT_FLOAT_EQ(b.rotate_angle, c.to);
        EXPECT_EQ(b.rotate_pos, c.pos);
    }
    // Over many frames the third fader's angle stays within one turn.
    mixer_state_reset();
    mixer_state.fader3.rotate = 1;
    mixer_state.fader3.rotate_add = 127;
    for (int i = 0; i < 10000; ++i) {
        fader_rotation_step(1000);
        ASSERT_GE(mixer_state.fader3.rotate_angle, 0.0f);
        ASSERT_LE(mixer_state.fader3.rotate_angle, 255.0f);
    }
}

TEST_F(FaderStage, SequencesStepThroughTheirTypesAndParameters)
{
    // The sequence of the first fader: every step the first spy type, parameters "s0".."s7".
    const struct {
        int32_t delay;
        float from;
        std::vector<std::string> params; // of consecutive frames
    } cases[] = {
        {0, 0.0f, {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s1", "s2"}},
        {127, 3.0f, {"s3", "s3", "s3"}},
        {64, 0.0f, {"s0", "s0", "s0", "s1", "s1", "s2", "s2"}},
        // Positions written from outside are held to the eight steps.
        {0, -5.0f, {"s0"}},
        {0, 99.0f, {"s7"}},
        // A delay beyond its range is held to it.
        {500, 2.0f, {"s2", "s2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.delay);
        mixer_state_reset();
        fader_block &b = mixer_state.fader;
        for (int i = 0; i < 8; ++i) {
            str_format(b.seq_type[i], "%s", spy_name(0));
            str_format(b.seq_param[i], "s%d", i);
        }
        b.seq_play = 1;
        b.seq_delay = c.delay;
        b.seq_pos = c.from;
        spy_calls.clear();
        for (size_t f = 0; f < c.params.size(); ++f)
            mixer_frame(20);
        ASSERT_EQ(spy_calls.size(), c.params.size());
        for (size_t f = 0; f < c.params.size(); ++f)
            EXPECT_EQ(spy_calls[f].param, c.params[f]) << f;
    }
    // A delay of 64 never reaches step 7 (the position never lands on 7.0 exactly).
    mixer_state.fader.seq_delay = 64;
    mixer_state.fader.seq_pos = 0.0f;
    spy_calls.clear();
    for (int f = 0; f < 200; ++f)
        mixer_frame(20);
    for (const spy_call &call : spy_calls)
        ASSERT_NE(call.param, "s7");

    // Switched off, the fader's own type runs and the position stays.
    mixer_state.fader.seq_play = 0;
    mixer_state.fader.seq_pos = 4.5f;
    str_format(mixer_state.fader_type_name, "%s", spy_name(0));
    str_format(mixer_state.fader_param, "%s", "own");
    spy_calls.clear();
    mixer_frame(20);
    ASSERT_EQ(spy_calls.size(), 1u);
    EXPECT_EQ(spy_calls[0].param, "own");
    EXPECT_EQ(mixer_state.fader.seq_pos, 4.5f);
}

TEST_F(FaderStage, MapInversion)
{
    // Two loaded rows: a 5 x 3 map (the inversion covers whole groups of four bytes: 12 of
    // 15) and a row without a thumbnail.
    std::array<fader_map_row, 2> saved{fader_maps[0], fader_maps[1]};
    const int32_t saved_count = fader_map_count;
    std::vector<uint8_t> map0(15), thumb0(768), map1(15);
    for (size_t i = 0; i < 15; ++i)
        map0[i] = map1[i] = static_cast<uint8_t>(i * 10);
    for (size_t i = 0; i < 768; ++i)
        thumb0[i] = static_cast<uint8_t>(i);
    fader_maps[0] = {'a', {1, 5, 3, map0.data(), nullptr, nullptr, 0}, {1, 32, 24, thumb0.data(), nullptr, nullptr, 0},
                     nullptr};
    fader_maps[1] = {'q', {1, 5, 3, map1.data(), nullptr, nullptr, 0}, {}, nullptr};
    fader_map_count = 2;

    mixer_state.fader.invert = 1;
    mixer_state.fader_map = 0;
    fader_maps_invert();
    EXPECT_EQ(mixer_state.fader.invert, 0);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(map0[i], i < 12 ? 255 - i * 10 : i * 10) << i;
    EXPECT_EQ(thumb0[0], 255);
    EXPECT_EQ(thumb0[767], 255 - 767 % 256);
    // Twice restores the map.
    mixer_state.fader.invert = 1;
    fader_maps_invert();
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(map0[i], i * 10) << i;

    // The second fader's request, with an index past the loaded rows: the last row.
    mixer_state.fader2.invert = 1;
    mixer_state.fader2_map = 200;
    fader_maps_invert();
    EXPECT_EQ(mixer_state.fader2.invert, 0);
    EXPECT_EQ(map1[1], 245);
    EXPECT_EQ(map0[1], 10);

    // The third fader's request is not acted on.
    mixer_state.fader3.invert = 1;
    mixer_state.fader3_map = 0;
    fader_maps_invert();
    EXPECT_EQ(mixer_state.fader3.invert, 1);
    EXPECT_EQ(map0[1], 10);

    // Without loaded maps a request is dropped.
    fader_map_count = 0;
    mixer_state.fader.invert = 1;
    fader_maps_invert();
    EXPECT_EQ(mixer_state.fader.invert, 0);
    EXPECT_EQ(map0[1], 10);

    fader_maps[0] = saved[0];
    fader_maps[1] = saved[1];
    fader_map_count = saved_count;
}

TEST_F(FaderStage, ParameterEditGoesToTheFaderOfTheMouseLayer)
{
    str_format(mixer_state.fader_type_name, "%s", spy_name(0));
    str_format(mixer_state.fader2_type_name, "%s", spy_name(1));
    str_format(mixer_state.fader3_type_name, "%s", spy_name(2));
    for (int32_t layer : {0, 1, 2, 3, 7, -1})
        fader_param_edit_by_layer(layer);
    EXPECT_EQ(spy_edits, (std::vector<int>{2, 0, 1}));
}

// With map_3rd the soft map wipes bring deck 2 up to date from inside the first fader and
// wipe by its brightness: deck 2's colour (R 200) has the map value floor(76 * 200 / 256) =
// 59, which "mapalfa" at 128 weighs 59 and "mapalfarot" 2 * 59.
TEST_F(FaderStage, MapWipesRenderDeckTwoFromInsideTheFirstFader)
{
    const uint32_t d0 = colours[0], d1 = colours[1], d2 = colours[2];
    const struct {
        const char *type;
        int workers;
        int32_t x2;
        int deck2_renders;
        uint32_t output;
    } cases[] = {
        {"mapalfa", 0, 0, 1, crossed(d0, d1, 59)},
        // The second fader's deck 2 getter finds deck 2 rendered.
        {"mapalfa", 0, 128, 1, crossed(crossed(d0, d1, 59), d2, 128)},
        {"mapalfarot", 0, 0, 1, crossed(d0, d1, 118)},
        // With render workers "mapalfa" still renders deck 2; "mapalfarot" takes the image.
        {"mapalfa", 4, 0, 1, crossed(d0, d1, 59)},
        {"mapalfarot", 4, 0, 0, crossed(d0, d1, 118)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " workers " << c.workers << " second fader " << c.x2);
        mixer_state_reset();
        str_format(mixer_state.fader_type_name, "%s", c.type);
        mixer_state.fader_map_3rd = 1;
        engine_settings.render_cores = c.workers;
        std::memset(mixer_state.deck_rendered, 0, 4);
        if (c.workers)
            decks_rendered_by_workers();
        set_mix(128, c.x2, 0);
        uint32_t *const work = work_frame, *const deck2 = deck_image_buffers[2];
        fakes::calls.clear();
        mixer_frame(20);
        EXPECT_EQ(renders_of(2), c.deck2_renders);
        EXPECT_EQ(mixer_state.deck_rendered[2], 1);
        EXPECT_TRUE(colours_all(output_frame, c.output)) << std::hex << output_frame[0] << " " << c.output;
        EXPECT_EQ(work_frame, work);
        EXPECT_EQ(deck_image_buffers[2], deck2);
        EXPECT_TRUE(colours_all(deck_image_buffers[2], d2));
    }
}

TEST_F(FaderStage, ColourKeyPickingShowsTheMouseMarker)
{
    str_format(mixer_state.fader_type_name, "%s", "colorkey");
    cursor_display = 0;
    for (const auto &[key, marker] : {std::pair{'X', 1}, std::pair{'Z', 0}, std::pair{'X', 1}}) {
        input_state = {};
        input_state.kind = 2;
        input_state.input_key = static_cast<uint8_t>(key);
        fader1_param_edit();
        EXPECT_EQ(cursor_display, marker) << key;
    }
    fader1_set_type("cross"); // leaving the type ends picking
    EXPECT_EQ(cursor_display, 0);
    input_state = {};
}

} // namespace
