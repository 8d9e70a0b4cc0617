/*
 * Runs whole mixer frames on small buffers and checks which stage wrote which pixels. A test sets
 * global state (mixer and engine settings, deck rows, input, fade and overlay rows, the fake clock
 * upcalls::now_ms), fills the work frame as the mix and the output frame as the picture shown
 * last, then calls mixer_frame and reads back pixels, state and recorded calls. Some stages
 * exchange frame pointers instead of copying, so a test that follows a buffer saves its pointer
 * before the call. The colour stage takes colour from the work frame but keeps the alpha already
 * in the output frame, which is why the output is often refilled between cases.
 */
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "faders/scene_fx.h"
#include "mixer/mixer.h"
#include "tests/mixer/frame_fixture.h"
#include "tests/mixer/upcall_fakes.h"
#include "tests/support/module_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The order is test card, about screen, lowest-numbered changed deck, then the mix. Each case
// leaves lower-ranking requests switched on where it can: the first has the card, the about screen
// and decks 0 and 2 all asking at once, and only the card may appear.
TEST_F(MixerFrame, SpecialOutputsTakePrecedenceInTheirOrder)
{
    // A colour that no deck, card or mix in this test produces, so finding it in the output
    // afterwards proves that nothing was drawn there.
    const uint32_t shown_last = 0xFF445566u;
    const struct {
        uint8_t monoscope, about;
        std::vector<uint32_t> changed;
        const char *expected; // "card", "about", "deck <k>" or "mix"
    } cases[] = {
        {1, 1, {0, 2}, "card"},
        {0, 1, {2}, "about"},
        {0, 0, {3, 2}, "deck 2"},
        {0, 0, {0}, "deck 0"},
        {0, 0, {}, "mix"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        for (uint32_t k = 0; k < 4; ++k) {
            put_deck(k);
            decks[k].changed = 0;
        }
        // Decks 3 and 2 are both marked in one case to show that the deck number decides and not
        // the order of marking.
        for (uint32_t k : c.changed)
            decks[k].changed = 1;
        monoscope_on = c.monoscope;
        about_screen_on = c.about;
        fill(output_frame, shown_last);
        fill(work_frame, 0xFF000001u);
        fakes::calls.clear();
        upcalls::about_calls.clear();
        // The number of render sources equals the number already seen, so a mixing frame stores a
        // single slot and the index goes from 4 to 5. Unequal counts would refill all eight slots.
        render_instance_count = 1;
        frame_store_users_seen = 1;
        frame_store_index = 4;
        // A pending request for fade type 1, which captures nothing. A mixing frame starts it and
        // moves active from 1 to 2; under a special output it has to stay at 1.
        fx_scene_fade_state = {1, 1, 0, 1000, 0, 0};
        upcalls::now_ms = 100;

        mixer_frame(300);

        const std::string expected = c.expected;
        // The about upcall is a recorder that draws nothing, so its two messages are the only
        // trace of the about screen and the output keeps the colour shown last.
        EXPECT_EQ(upcalls::about_calls.size(), expected == "about" ? 2u : 0u);
        if (expected == "about") {
            EXPECT_TRUE(all(output_frame, shown_last));
        }
        if (expected == "card") {
            EXPECT_FALSE(all(output_frame, shown_last)); // the card took the output's buffer
            EXPECT_TRUE(all(work_frame, 0xFF000001u));
        }
        // True for names that begin with "deck "; the character at index 5 is then the deck
        // number.
        if (expected.rfind("deck ", 0) == 0) {
            const uint32_t k = static_cast<uint32_t>(expected[5] - '0');
            EXPECT_TRUE(all(output_frame, deck_colour(k)));
            EXPECT_TRUE(all(work_frame, 0xFF000001u)); // the work frame's buffer is back in place
        }
        const bool mixing = expected == "mix";
        // Only a mixing frame feeds the store, runs the master posteffects and starts the fade.
        EXPECT_EQ(frame_store_index, mixing ? 5 : 4);
        EXPECT_EQ(fx_scene_fade_state.active, mixing ? 2 : 1);
        bool master_fx = false;
        // Posteffects of a single deck also go through the pfx module, so the row is needed as
        // well: row 3 marks the master posteffects.
        for (const fakes::call &call : fakes::calls)
            master_fx = master_fx || (call.module == fakes::pfx && call.row == 3);
        EXPECT_EQ(master_fx, mixing);
    }
    EXPECT_TRUE(spare_rows_untouched());
}

// The time message has to come before the render message, and both carry the same frame time, row
// and frame.
TEST_F(MixerFrame, AboutScreenAdvancesAndDrawsIntoTheOutputFrame)
{
    about_screen_on = 1;
    mixer_frame(300);
    ASSERT_EQ(upcalls::about_calls.size(), 2u);
    EXPECT_EQ(upcalls::about_calls[0].code, module_msg_time);
    EXPECT_EQ(upcalls::about_calls[1].code, module_msg_render);
    for (const upcalls::about_call &c : upcalls::about_calls) {
        // A frame time of 300 reaches the about screen as 44, the value left after taking off 256.
        EXPECT_EQ(c.time, 300 - 256);
        EXPECT_EQ(c.row, 0);
        // Compares with the address of the output_frame variable, not with the buffer it points
        // to: the message carries a pointer to the frame pointer.
        EXPECT_EQ(c.frame, &output_frame);
    }
}

// A changed deck is shown alone, yet the master level still applies to it. The level works per
// byte and rounds down: 0x11 is 17, and 17 x 128 / 256 gives 8.
TEST_F(MixerFrame, SingleDeckRendersWithItsPosteffectsAndGetsTheOutputFinish)
{
    put_deck(1);
    decks[1].changed = 1;
    mixer_state.master_levels = 128;
    mixer_frame(20);
    // 0xFF112131 scaled by 128/256, alpha 0.
    EXPECT_TRUE(all(output_frame, 0x00081018u));
    // Exact equality also rules out a third render: the deck's own posteffects run once and the
    // master posteffects do not follow.
    const std::vector<std::pair<int, uint32_t>> expected = {{1, module_msg_render}, {fakes::pfx, module_msg_render}};
    EXPECT_EQ(fakes::sequence(), expected);
}

// The work frame already stands for the rendered deck 0 and the faders are at their defaults, so
// no deck source is rendered. The one render left to count is that of the master posteffects, and
// master_with_fx removes it.
TEST_F(MixerFrame, MasterPosteffectsRunOnTheWorkFrameUnlessDeck3HasItsOwn)
{
    for (uint8_t with_fx : {0, 1}) {
        engine_settings.master_with_fx = with_fx;
        fakes::calls.clear();
        mixer_frame(20);
        const auto renders = fakes::with_code(module_msg_render);
        if (with_fx) {
            EXPECT_TRUE(renders.empty());
            continue;
        }
        ASSERT_EQ(renders.size(), 1u);
        EXPECT_EQ(renders[0].module, fakes::pfx);
        EXPECT_EQ(renders[0].row, 3);
        EXPECT_EQ(renders[0].frame, &work_frame);
        EXPECT_EQ(renders[0].extra_pfx_row, -1);
    }
}

// The pixel values y * 100 + x are all different, so a pixel taken from a wrong column or row
// cannot pass unnoticed.
TEST_F(MixerFrame, OutputShiftMovesThePictureRightAndUpWithWrapAround)
{
    engine_settings.output_shift_x = 10;
    engine_settings.output_shift_y = 1;
    // The mix reaches the output frame through the colour tables, unchanged at their defaults.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            work_frame[y * W + x] = static_cast<uint32_t>(y * 100 + x);
    // The pattern has alpha 0, so the output must start with alpha 0 too for the pixels to compare
    // equal as whole words.
    fill(output_frame, 0);
    // Both pointers are saved before the frame because the shift writes into the first channel
    // work frame and then exchanges it with the output frame.
    uint32_t *scratch = channel_work_frames[0];
    uint32_t *shown = output_frame;
    mixer_frame(20);
    EXPECT_EQ(output_frame, scratch); // the two frames exchanged roles
    EXPECT_EQ(channel_work_frames[0], shown);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            // Maps an output position back to its source. Adding W keeps the left operand of %
            // from going negative: x = 0 gives 6, and y = 5 wraps to row 0.
            const int32_t sx = (x - 10 + W) % W, sy = (y + 1) % H;
            ASSERT_EQ(output_frame[y * W + x], static_cast<uint32_t>(sy * 100 + sx)) << x << "," << y;
        }
    // Column 0 shows what column 6 showed: the 10 rightmost columns reappear at the left.
    EXPECT_EQ(output_frame[0], static_cast<uint32_t>(100 + 6));
}

// The shader picture multiplies every byte, alpha included, and divides by 256: 0x80 x 0xFF gives
// 0x7F and 0x40 x 0x40 gives 0x10. A master level below 255 then scales the colours and clears
// alpha, so 0x7F at level 128 becomes 0x3F. Level 255 leaves the pixel exactly as it was, where a
// plain x 255 / 256 would turn 0xFF into 0xFE.
TEST_F(MixerFrame, OutputShaderAndMasterLevel)
{
    const struct {
        uint32_t shader; // 0: no shader picture
        int32_t level;
        uint32_t pixel, expected;
    } cases[] = {
        {0, 255, 0xFF804020u, 0xFF804020u},
        {0, 0, 0xFF804020u, 0x00000000u},
        {0, 128, 0xFF804020u, 0x00402010u},
        {0x80FF4000u, 255, 0xFF804020u, 0x7F7F1000u},
        {0x80FF4000u, 128, 0xFF804020u, 0x003F0800u},
    };
    std::vector<uint32_t> shader_pixels(size_t{W} * H);
    for (const auto &c : cases) {
        fill(work_frame, c.pixel);
        fill(output_frame, c.pixel & 0xFF000000u); // the colour stage keeps the output's alpha
        output_shader = {};
        if (c.shader) {
            shader_pixels.assign(shader_pixels.size(), c.shader);
            // The picture only points into shader_pixels, so that vector is declared outside the
            // loop and outlives every frame that reads it.
            output_shader = {2, W, H, reinterpret_cast<uint8_t *>(shader_pixels.data()), nullptr, nullptr, 0};
        }
        mixer_state.master_levels = c.level;
        mixer_frame(20);
        EXPECT_TRUE(all(output_frame, c.expected)) << std::hex << c.shader << " " << std::dec << c.level;
    }
}

// The top count blanks from row 0 down and the bottom count from the last row up. A count beyond
// the height blanks the whole picture, and a negative one counts as zero: -4 and 2 blank only rows
// 4 and 5.
TEST_F(MixerFrame, ScanlineBlankingStaysInsideTheFrame)
{
    const struct {
        int32_t top, bottom;
        std::vector<int32_t> blank_rows;
    } cases[] = {
        {2, 1, {0, 1, 5}},
        {0, 0, {}},
        {1, 300, {0, 1, 2, 3, 4, 5}},
        {255, 0, {0, 1, 2, 3, 4, 5}},
        {-4, 2, {4, 5}},
    };
    fill(work_frame, 0xFF777777u);
    for (const auto &c : cases) {
        // Blanked rows end with alpha 0 as well, and the colour stage would carry that into the
        // next case, so opaque alpha is set again here.
        fill(output_frame, 0xFF000000u);
        mixer_state.scanline_blank = 1;
        mixer_state.scanline_blank_top = c.top;
        mixer_state.scanline_blank_bottom = c.bottom;
        mixer_frame(20);
        for (int32_t y = 0; y < H; ++y) {
            const bool blank = std::find(c.blank_rows.begin(), c.blank_rows.end(), y) != c.blank_rows.end();
            for (int32_t x = 0; x < W; ++x)
                ASSERT_EQ(output_frame[y * W + x], blank ? 0u : 0xFF777777u) << c.top << "/" << c.bottom << " row " << y;
        }
        // The marked row just below the picture shows whether counts such as 300 or 255 wrote past
        // the last row.
        EXPECT_TRUE(spare_rows_untouched());
    }
    // Switched off, the counts do nothing.
    fill(output_frame, 0xFF777777u);
    mixer_state.scanline_blank = 0;
    mixer_frame(20);
    EXPECT_TRUE(all(output_frame, 0xFF777777u));
}

// The generator adds its offset to both coordinates and clamps each one to the frame: 13 + 10
// becomes 15 and 2 + 10 becomes 5. The moved position is sent out as one event and one focus
// delivery.
TEST_F(MixerFrame, MouseGeneratorMovesTheMouseWithinTheFrameForOneFrame)
{
    const struct {
        int32_t x, y, offset;
        int32_t moved_x, moved_y;
    } cases[] = {
        {5, 5, -10, 0, 0},
        {W - 3, 2, 10, W - 1, H - 1},
        {4, 2, 1, 5, 3},
        {0, 0, -1, 0, 0},
    };
    upcalls::now_ms = 777;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        upcalls::events.clear();
        upcalls::focus_deliveries.clear();
        mixer_state.mouse_gen = {};
        mixer_state.mouse_gen.base = c.offset; // both outputs, every step
        input_state.mouse_x = c.x;
        input_state.mouse_y = c.y;
        // A start value of -1 makes the frame's change to 3 visible. Unlike the position, the kind
        // is not put back after the frame.
        input_state.kind = -1;
        mixer_frame(20);
        const std::string text = std::to_string(c.moved_x) + "," + std::to_string(c.moved_y);
        EXPECT_EQ(upcalls::events, (std::vector<upcalls::event>{{777, "mouse_position", text, 1}}));
        EXPECT_EQ(upcalls::focus_deliveries, (std::vector<std::pair<int32_t, int32_t>>{{c.moved_x, c.moved_y}}));
        EXPECT_EQ(input_state.kind, 3);
        // The offsets never add up: the frame puts the mouse back where it found it.
        EXPECT_EQ(input_state.mouse_x, c.x);
        EXPECT_EQ(input_state.mouse_y, c.y);
    }
}

// The generator keeps its default state here, so even an input that is due for delivery stays as
// it was: no event, no focus delivery, no new kind.
TEST_F(MixerFrame, MouseGeneratorWithoutOutputsDoesNothing)
{
    input_state.mouse_x = 3;
    input_state.kind = -1;
    mixer_frame(20);
    EXPECT_TRUE(upcalls::events.empty());
    EXPECT_TRUE(upcalls::focus_deliveries.empty());
    EXPECT_EQ(input_state.kind, -1);
}

// The two frames hold different colours so that a stored slot tells which one it came from. The
// index moves first and the slot it then names is written, so from index 0 the first slot at stake
// is slot 1.
TEST_F(MixerFrame, StoreFeed)
{
    fill(work_frame, 0xFF000011u);
    fill(output_frame, 0xFF000022u);
    for (uint32_t *slot : frame_store)
        fill(slot, 0);

    // Nobody reads the store: no feed.
    mixer_frame(20);
    EXPECT_EQ(frame_store_index, 0);
    EXPECT_TRUE(all(frame_store[1], 0));

    // A render source appeared: all eight slots hold the mix.
    render_instance_count = 1;
    // One source against none seen so far makes the frame fill every slot, so the new source finds
    // no stale picture. The index still moves by just one.
    mixer_frame(20);
    EXPECT_EQ(frame_store_index, 1);
    for (const uint32_t *slot : frame_store)
        EXPECT_TRUE(all(slot, 0xFF000011u));
    EXPECT_EQ(frame_store_users_seen, 1);

    // Then one slot a frame, the next one.
    fill(work_frame, 0xFF000033u);
    mixer_frame(20);
    EXPECT_EQ(frame_store_index, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(all(frame_store[i], i == 2 ? 0xFF000033u : 0xFF000011u)) << i;

    // At the output point the output frame is stored: the mix after the colour stage, with
    // the output's alpha. The index wraps from 7 to 0.
    render_store_point = 1;
    frame_store_index = 7;
    // The mix has alpha 0 while the output still has 0xFF, so the stored alpha proves that the
    // slot was filled from the output frame.
    fill(work_frame, 0x00000044u);
    mixer_frame(20);
    EXPECT_EQ(frame_store_index, 0);
    EXPECT_TRUE(all(frame_store[0], 0xFF000044u));

    // A second source: all eight again.
    render_instance_count = 2;
    mixer_frame(20);
    for (const uint32_t *slot : frame_store)
        EXPECT_TRUE(all(slot, 0xFF000044u));
    EXPECT_TRUE(spare_rows_untouched());
}

// The start time is taken from the clock in the first frame and then stays. Elapsed time is
// measured from it, and the fade is over once it reaches the duration: 999 of 1000 is still drawn,
// 1000 is not.
TEST_F(MixerFrame, SceneFadeRunsForItsDuration)
{
    const uint32_t shown_last = 0xFF010203u;
    fill(output_frame, shown_last);
    fx_scene_fade_state = {1, 0, 7, 1000, 0, 0};
    const struct {
        int32_t clock;
        bool drawn;
        int32_t elapsed;
    } frames[] = {{5000, true, 0}, {5400, true, 400}, {5999, true, 999}, {6000, false, 0}, {6100, false, 0}};
    for (const auto &f : frames) {
        SCOPED_TRACE(f.clock);
        upcalls::now_ms = f.clock;
        fade_calls.clear();
        // Saved before the frame, since a drawn fade exchanges the scratch and output buffers each
        // time.
        uint32_t *scratch = scene_fade_frame;
        uint32_t *output = output_frame;
        mixer_frame(20);
        // The frame that finds the fade over clears active and leaves the frame pointers alone,
        // and the later frame finds nothing to do.
        if (!f.drawn) {
            EXPECT_TRUE(fade_calls.empty());
            EXPECT_EQ(fx_scene_fade_state.active, 0);
            EXPECT_EQ(output_frame, output);
            continue;
        }
        const bool first = f.clock == 5000;
        ASSERT_EQ(fade_calls.size(), first ? 2u : 1u);
        if (first) {
            EXPECT_EQ(fade_calls[0].what, "prepare");
            EXPECT_EQ(fade_calls[0].frame, scene_fade_start_frame);
            EXPECT_TRUE(all(scene_fade_start_frame, shown_last)); // captured at the frame's start
        }
        const fade_call &effect = fade_calls.back();
        EXPECT_EQ(effect.what, "effect");
        EXPECT_EQ(effect.frame, scratch);
        EXPECT_EQ(effect.elapsed, f.elapsed);
        EXPECT_EQ(effect.duration, 1000);
        EXPECT_EQ(effect.parameter, 7);
        EXPECT_EQ(fx_scene_fade_state.start_time, 5000);
        // The blend became the output frame; the scratch role went to the old output buffer.
        EXPECT_EQ(output_frame, scratch);
        EXPECT_EQ(scene_fade_frame, output);
        EXPECT_TRUE(all(output_frame, fade_colour));
    }
}

// Capturing depends on the fade type for request value 1 and 3 alike: type 0 captures and type 1
// does not. It comes before the duration is looked at, so a fade of 0 ms still captures although
// it never draws. A type beyond the table is dropped without either.
TEST_F(MixerFrame, SceneFadeRequestsAndCaptures)
{
    const uint32_t shown_last = 0xFF010203u;
    const struct {
        const char *name;
        fx_scene_fade_block request;
        bool captured;
        bool drawn;
        uint8_t active_after;
    } cases[] = {
        {"a fade of 0 ms ends without drawing", {1, 0, 0, 0, 0, 0}, true, false, 0},
        {"a negative duration ends too", {1, 0, 0, -5, 0, 0}, true, false, 0},
        {"a type that does not capture", {1, 1, 0, 100, 0, 0}, false, true, 2},
        {"the launch pad's request without capture", {3, 1, 0, 100, 0, 0}, false, true, 2},
        {"the launch pad's request with capture", {3, 0, 0, 100, 0, 0}, true, true, 2},
        {"a type past the table", {1, 9, 0, 100, 0, 0}, false, false, 0},
        {"idle", {0, 0, 0, 100, 0, 0}, false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fill(output_frame, shown_last);
        // Cleared so that finding the shown colour here can only come from a capture in this
        // frame.
        fill(scene_fade_start_frame, 0);
        fx_scene_fade_state = c.request;
        fade_calls.clear();
        mixer_frame(20);
        EXPECT_EQ(all(scene_fade_start_frame, shown_last), c.captured);
        bool drawn = false;
        // Only an effect call counts as drawing; a prepare call may be recorded as well and says
        // nothing about it.
        for (const fade_call &call : fade_calls)
            drawn = drawn || call.what == "effect";
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(fx_scene_fade_state.active, c.active_after);
    }
}

// Capturing again in each waiting frame means that the fade, once it can start, begins from the
// latest picture and not from the one shown when it was requested.
TEST_F(MixerFrame, ARequestWaitsWhileASpecialOutputIsShownAndCapturesEachFrame)
{
    about_screen_on = 1;
    fx_scene_fade_state = {1, 0, 0, 100, 0, 0};
    for (uint32_t colour : {0xFF000001u, 0xFF000002u}) {
        fill(output_frame, colour);
        mixer_frame(20);
        EXPECT_EQ(fx_scene_fade_state.active, 1);
        EXPECT_TRUE(all(scene_fade_start_frame, colour));
    }
    EXPECT_TRUE(fade_calls.empty());
}

// Percentages become levels of 0 to 2047, rounded down: 80 gives 1637. The fade-in runs from the
// start level to the peak, and the fade-out runs back to the start level, not to zero. Falling
// from 100 to 50, the level goes 2047, 1535, 1023 and, halfway through the fade-out, up to 1535
// again.
TEST_F(MixerFrame, OverlayLevelsFadeInHoldAndFadeOut)
{
    const struct {
        const char *name;
        int32_t fade_in, hold, fade_out, start_level, peak_level;
        std::vector<std::pair<int32_t, int32_t>> elapsed_level; // level -1: ended
    } cases[] = {
        {"1000-2000-1000 from 0 to 100", 1000, 2000, 1000, 0, 100,
         {{0, 0}, {500, 1023}, {999, 2044}, {1000, 2047}, {2999, 2047}, {3000, 2047}, {3500, 1024}, {3999, 3},
          {4000, -1}}},
        {"0-500-0 from 20 to 80", 0, 500, 0, 20, 80, {{0, 1637}, {499, 1637}, {500, -1}}},
        {"falling from 100 to 50", 100, 0, 100, 100, 50, {{0, 2047}, {50, 1535}, {100, 1023}, {150, 1535}}},
        // Products beyond 32 bits: 5,000,000 x 2047 / 9,999,999.
        {"the longest fade-in", 9'999'999, 0, 0, 0, 100, {{5'000'000, 1023}, {9'999'998, 2046}}},
        {"the longest fade-out", 0, 0, 9'999'999, 0, 100, {{1, 2047}, {9'000'000, 205}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fx_overlay_row &o = overlays[0];
        o.enabled = 1;
        o.shown = 1;
        o.start_time = 1000;
        o.fade_in = c.fade_in;
        o.hold = c.hold;
        o.fade_out = c.fade_out;
        // The end is stored in the row beside its three parts, so it has to be kept equal to their
        // sum; reaching it ends the overlay.
        o.end = c.fade_in + c.hold + c.fade_out;
        o.start_level = c.start_level;
        o.peak_level = c.peak_level;
        o.parameter = 42;
        fx_scene_fade_state.overlay_count = 1;
        for (const auto &[elapsed, level] : c.elapsed_level) {
            draw_calls.clear();
            upcalls::now_ms = 1000 + elapsed;
            mixer_frame(20);
            // A row that already has a start time must keep it, or its level would never advance.
            EXPECT_EQ(o.start_time, 1000) << elapsed;
            if (level < 0) {
                EXPECT_TRUE(draw_calls.empty()) << elapsed;
                EXPECT_EQ(o.enabled, 0) << elapsed;
                EXPECT_EQ(fx_scene_fade_state.overlay_count, 0) << elapsed;
                break;
            }
            ASSERT_EQ(draw_calls.size(), 1u) << elapsed;
            EXPECT_EQ(draw_calls[0].level, level) << elapsed;
            EXPECT_EQ(draw_calls[0].parameter, 42);
        }
        o.enabled = 0;
    }
}

// The overlay count gates the whole stage: at 0, enabled rows are not even looked at. A hidden row
// still runs out with the others, and each row that ends lowers the count by one.
TEST_F(MixerFrame, OverlaysOnlyRunWhileCountedAndDrawOnlyWhileShown)
{
    for (fx_overlay_row *o : {&overlays[0], &overlays[1]}) {
        o->enabled = 1;
        o->start_time = 0;
        o->hold = 1000;
        o->end = 1000;
        o->start_level = o->peak_level = 100;
    }
    overlays[0].shown = 1;
    overlays[1].shown = 0; // keeps its timing, draws nothing
    upcalls::now_ms = 10;

    fx_scene_fade_state.overlay_count = 0;
    mixer_frame(20);
    EXPECT_TRUE(draw_calls.empty());

    fx_scene_fade_state.overlay_count = 2;
    mixer_frame(20);
    ASSERT_EQ(draw_calls.size(), 1u);
    EXPECT_EQ(draw_calls[0].row, 0);

    upcalls::now_ms = 1000;
    mixer_frame(20);
    EXPECT_EQ(overlays[0].enabled + overlays[1].enabled, 0);
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 0);

    // A clock set back below an overlay's start gives level 0, not a negative level.
    overlays[0] = {"first", 0, overlay_draw<0>, nullptr, 1, 0, 1, nullptr, 0, 5000, 3000, 1000, 1000, 1000, 0, 100};
    fx_scene_fade_state.overlay_count = 1;
    draw_calls.clear();
    // The clock is now 5000 ms before the start, so the elapsed time is negative and the fade-in
    // has to hold at its start level.
    upcalls::now_ms = 0;
    mixer_frame(20);
    ASSERT_EQ(draw_calls.size(), 1u);
    EXPECT_EQ(draw_calls[0].level, 0);
}

// A start time of -1 means not yet started. The first frame stamps the clock into it, sets shown
// and draws at once.
TEST_F(MixerFrame, OverlaysStartInTheirFirstFrameWithACopyOfTheFrameShownLast)
{
    std::vector<uint32_t> buffer(frame_pixels, 0);
    fx_overlay_row &o = overlays[1];
    o.enabled = 1;
    o.buffer_wanted = 1;
    o.buffer = buffer.data();
    o.start_time = -1;
    o.hold = o.end = 100;
    o.start_level = o.peak_level = 100;
    fx_scene_fade_state.overlay_count = 1;
    fill(output_frame, 0xFF0000AAu);
    upcalls::now_ms = 250;
    mixer_frame(20);
    // The buffer has the colour from before the call, so the copy was made before the new mix went
    // into the output frame.
    EXPECT_TRUE(all(buffer.data(), 0xFF0000AAu));
    EXPECT_EQ(o.start_time, 250);
    EXPECT_EQ(o.shown, 1);
    ASSERT_EQ(draw_calls.size(), 1u);
    EXPECT_EQ(draw_calls[0].row, 1);
    fill(output_frame, 0xFF0000BBu);
    mixer_frame(20); // started: no further copy
    EXPECT_TRUE(all(buffer.data(), 0xFF0000AAu));
}

// No render source is active, so this frame would not use the store at all, yet one absent slot is
// enough to stop it. With a master level of 0, any frame that ran on would have turned the output
// black.
TEST_F(MixerFrame, MissingFramesStopTheFrame)
{
    fill(output_frame, 0xFF123456u);
    mixer_state.master_levels = 0;
    uint32_t *store = frame_store[5];
    frame_store[5] = nullptr;
    mixer_frame(20);
    // Put back before the check, so that the frame table is whole again by the time the fixture is
    // torn down.
    frame_store[5] = store;
    EXPECT_TRUE(all(output_frame, 0xFF123456u));
}

} // namespace
