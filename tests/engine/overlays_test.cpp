/*
 * Draws the debug overlays into 640 by 480 frames in memory and checks the pixels. Expected text
 * is rendered with text_printf onto an empty frame and compared over the same rectangle, which
 * fixes position, font and wording without stored images. The overlays take their content from
 * globals such as the clock, the event list, the mixer and the input, so a test sets those, calls
 * a debug_overlay function and then inspects the frame. Panels go to the frame passed in, while
 * the focus icons and the volume meter go to work_frame.
 */
#include "core/decks.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/log.h"
#include "core/modules.h"
#include "core/shell.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/module_start.h"
#include "engine/overlays.h"
#include "gfx/text.h"
#include "mixer/mixer.h"
#include "records/records.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t white = 0x00FFFFFF;

class Overlays : public testing::Test {
protected:
    test_frame frame{640, 480};
    test_frame *icons = nullptr;
    // Read while the fixture is being built, before SetUp redirects work_frame, so it holds the
    // pointer that TearDown has to put back.
    uint32_t *saved_work = work_frame;
    void SetUp() override
    {
        // By default work_frame and the frame passed to the overlays are the same, so icons and
        // panels land together; tests that must tell them apart point work_frame elsewhere.
        work_frame = frame.data();
        engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
        engine_settings = {};
        overlay_state_clear();
        decks_reset();
        mixer_state = {};
        typed_line = {};
        input_state = {};
        focus_layer = 0;
        shell_state_reset();
        events_clear();
    }
    void TearDown() override
    {
        // The frame dies with the fixture, so the global must stop pointing into it first.
        work_frame = saved_work;
        events_clear();
        info_display = 0;
        cursor_display = 0;
        master_volume_percent = 0;
        control_off_flag = 0;
        engine_settings = {};
    }

    // Builds the event list: events at the given times, named "e<time>", with a value when
    // with_value is set.
    static void events(const std::vector<int32_t> &times, bool with_value)
    {
        events_clear();
        // Without a value the panel leaves out the third field: it prints e1000 rather than
        // e1000,v.
        for (int32_t t : times)
            event_insert(t, ("e" + std::to_string(t)).c_str(), with_value ? "v" : nullptr, 0);
    }

    // The pixels of a rectangle of a frame.
    static std::vector<uint32_t> region(const uint32_t *f, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        // Both corners are inclusive, and the row length is fixed at 640, so only frames of that
        // width can be read.
        std::vector<uint32_t> out;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                out.push_back(f[y * 640 + x]);
        return out;
    }
    // Counts pixels other than 0. Anything drawn in pure black looks like background here.
    static int ink(const uint32_t *f, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        int n = 0;
        for (uint32_t p : region(f, x0, y0, x1, y1))
            n += p != 0;
        return n;
    }
    // What text_printf draws for text alone, in the same rectangle.
    static std::vector<uint32_t> reference(int32_t x, int32_t y, uint8_t font, const std::string &text, int32_t x1,
                                           int32_t y1)
    {
        std::vector<uint32_t> ref(640 * 481, 0);
        // Passing the text through "%s" keeps a percent sign in it as it stands, which the midi
        // check at the end relies on.
        text_printf(ref.data(), x, y, font, "%s", text.c_str());
        return region(ref.data(), x, y, x1, y1);
    }
};

TEST_F(Overlays, RecordPanelShowsTheNewest32EventsUpToNow)
{
    std::vector<int32_t> times;
    for (int i = 0; i < 40; ++i)
        times.push_back(1000 * (i + 1));
    events(times, false);
    engine_clock.now_ms = 39000; // events 1000..39000 are due; 40000 is not
    debug_overlay_records(frame.data());
    // The newest due event is at y 400 and each older one 8 pixels higher. The 32nd is at 400 - 31
    // * 8 = 152 and shows event 39 - 31 = 8.
    EXPECT_EQ(region(frame.data(), 0, 400, 319, 407), reference(0, 400, 1, "00:00:39.000,e39000\r\n", 319, 407));
    EXPECT_EQ(region(frame.data(), 0, 152, 319, 159), reference(0, 152, 1, "00:00:08.000,e8000\r\n", 319, 159));
    // A 33rd event would be drawn above row 152, so ink there means the limit was passed.
    EXPECT_EQ(ink(frame.data(), 0, 0, 319, 151), 0);
    EXPECT_EQ(region(frame.data(), 0, 416, 100, 423), reference(0, 416, 0, "^^^ record", 100, 423));
}

TEST_F(Overlays, RecordPanelEdgesAndValues)
{
    events({1000, 2000}, true);
    engine_clock.now_ms = 1000; // an event at now is shown
    debug_overlay_records(frame.data());
    EXPECT_EQ(region(frame.data(), 0, 400, 319, 407), reference(0, 400, 1, "00:00:01.000,e1000,v\r\n", 319, 407));
    EXPECT_EQ(ink(frame.data(), 0, 0, 319, 399), 0);

    // Wipes the first panel, whose text would otherwise be counted as ink below.
    std::fill(frame.px.begin(), frame.px.end(), 0u);
    engine_clock.now_ms = 999; // one ms before the first: only the title
    debug_overlay_records(frame.data());
    EXPECT_EQ(ink(frame.data(), 0, 0, 319, 415), 0);
    EXPECT_GT(ink(frame.data(), 0, 416, 100, 423), 0);

    std::fill(frame.px.begin(), frame.px.end(), 0u);
    events({}, false); // an empty list
    debug_overlay_records(frame.data());
    EXPECT_EQ(ink(frame.data(), 0, 0, 319, 415), 0);
}

TEST_F(Overlays, LogPanelShowsTheNewestTexts)
{
    for (int i = 0; i < 40; ++i)
        log_printf("overlay line %d", i);
    debug_overlay_log(frame.data());
    // log_list_text counts back from the newest entry, so index 0 belongs on the bottom line and
    // index 31 on the top one at y 152.
    EXPECT_EQ(region(frame.data(), 320, 400, 639, 407), reference(320, 400, 1, log_list_text(0), 639, 407));
    EXPECT_EQ(region(frame.data(), 320, 152, 639, 159), reference(320, 152, 1, log_list_text(31), 639, 159));
    EXPECT_EQ(ink(frame.data(), 320, 0, 639, 151), 0);
    EXPECT_EQ(region(frame.data(), 320, 416, 400, 423), reference(320, 416, 0, "^^^ log", 400, 423));
}

TEST_F(Overlays, TimeTexts)
{
    char text[32];
    // 3723004 ms is 3600000 + 120000 + 3000 + 4, hence 01:02:03.004. Hours do not wrap at a day or
    // at two digits: 360000000 ms gives 100.
    const struct {
        int32_t ms;
        const char *shown;
    } cases[] = {{3723004, "01:02:03.004"}, {360000000, "100:00:00.000"}, {0, "00:00:00.000"}, {59999, "00:00:59.999"}};
    for (const auto &c : cases) {
        time_format(text, sizeof text, c.ms);
        EXPECT_STREQ(text, c.shown);
    }
    engine_clock.now_ms = 3723004;
    focus_layer = 3; // no focus icon over the corner
    debug_overlay_full(frame.data());
    EXPECT_EQ(region(frame.data(), 588, 473, 639, 479), reference(588, 473, 0, "01:02:03.004", 639, 479));
}

TEST_F(Overlays, TypedLineCursorBlinks)
{
    typed_line.open = 1;
    std::strcpy(typed_line.text, "abc");
    // The two times are one millisecond apart and lie on either side of a blink: 1249 still shows
    // the underscore, 1250 a space in its place.
    engine_clock.now_ms = 1249;
    debug_overlay_full(frame.data());
    EXPECT_EQ(region(frame.data(), 0, 432, 100, 439), reference(0, 432, 1, "> abc_", 100, 439));
    std::fill(frame.px.begin(), frame.px.end(), 0u);
    engine_clock.now_ms = 1250;
    debug_overlay_full(frame.data());
    EXPECT_EQ(region(frame.data(), 0, 432, 100, 439), reference(0, 432, 1, "> abc ", 100, 439));
}

TEST_F(Overlays, DeckSourcesAndNone)
{
    modules_reset();
    decks[0].module = 21; // picwave
    debug_overlay_full(frame.data());
    EXPECT_EQ(region(frame.data(), 7, 473, 120, 479), reference(7, 473, 0, "picwave", 120, 479));
    EXPECT_EQ(region(frame.data(), 7, 466, 120, 471), reference(7, 466, 0, "<none>", 120, 471));
}

TEST_F(Overlays, FrameRateHistory)
{
    // The rate is cut to a whole number and kept in one byte: 59.9 becomes 59, 300 becomes 300 -
    // 256 = 44, and 0.5 becomes 0.
    const struct {
        float fps;
        uint8_t kept;
    } cases[] = {{59.9f, 59}, {300.0f, 44}, {0.5f, 0}};
    for (const auto &c : cases) {
        engine_clock.fps_measured = c.fps;
        debug_overlay_full(frame.data());
        EXPECT_EQ(fps_history[127], c.kept) << c.fps;
    }
    // The newest sample goes in at 127 and the others move down one place, so after three draws
    // the first one, 59, is at 125.
    EXPECT_EQ(fps_history[125], 59);

    engine_clock.fps_measured = 60.0f;
    // More draws than the history has places, so the three samples above are pushed out.
    for (int i = 0; i < 130; ++i)
        debug_overlay_full(frame.data());
    for (uint8_t entry : fps_history)
        ASSERT_EQ(entry, 60);
    // Columns 256 to 383 show one sample each. At 60 a bar stands on row 127, reaches at least row
    // 69 and leaves row 67 empty.
    for (int32_t x : {256, 300, 383}) {
        EXPECT_EQ(frame.at(x, 69), white) << x;
        EXPECT_EQ(frame.at(x, 127), white) << x;
        EXPECT_EQ(frame.at(x, 67), 0u) << x;
    }
    EXPECT_EQ(frame.at(300, 78), 0x00800000u); // a grid line over the bars
}

TEST_F(Overlays, CrossFadeGauge)
{
    mixer_state.cross_fade = 255;
    debug_overlay_full(frame.data());
    // The rows fit a step of 16 per row: 255 / 16 = 15 fills up to 479 - 15 = 464, while 15 / 16 =
    // 0 fills just the bottom row 479.
    EXPECT_EQ(frame.at(1, 464), white);
    EXPECT_EQ(frame.at(2, 465), white);
    std::fill(frame.px.begin(), frame.px.end(), 0u);
    mixer_state.cross_fade = 15;
    debug_overlay_full(frame.data());
    EXPECT_EQ(frame.at(1, 479), white);
    EXPECT_EQ(frame.at(1, 478), 0u);
    // Columns 0 and 3 are white at row 470 although the fill ends far below it: they are the sides
    // of the gauge.
    EXPECT_EQ(frame.at(0, 470), white);
    EXPECT_EQ(frame.at(3, 470), white);
}

TEST_F(Overlays, FocusIconsOnlyForTheirValues)
{
    test_frame icon_frame(640, 480);
    std::vector<std::vector<uint32_t>> seen;
    for (int32_t focus : {0, 1, 2, 3, 4, 5, 6, 7, 8, 32}) {
        std::fill(icon_frame.px.begin(), icon_frame.px.end(), 0u);
        // Icons get a frame of their own, so the ink counted in the corner cannot come from the
        // time text, which goes to the other frame.
        work_frame = icon_frame.data();
        focus_layer = focus;
        debug_overlay_full(frame.data());
        const bool has_icon = focus == 0 || focus == 1 || focus == 2 || focus == 4 || focus == 5 || focus == 6;
        EXPECT_EQ(ink(icon_frame.data(), 632, 464, 639, 479) > 0, has_icon) << focus;
        if (has_icon)
            seen.push_back(region(icon_frame.data(), 632, 464, 639, 479));
    }
    // Each pair of icons must differ, or two focus values would look the same on screen.
    ASSERT_EQ(seen.size(), 6u);
    for (size_t a = 0; a < seen.size(); ++a)
        for (size_t b = a + 1; b < seen.size(); ++b)
            EXPECT_NE(seen[a], seen[b]) << a << " " << b;
}

TEST_F(Overlays, IconsGoToTheWorkFrame)
{
    test_frame other(640, 480);
    work_frame = other.data();
    focus_layer = 4;
    debug_overlay_full(frame.data());
    // The rectangle stops at row 472 because the time text begins at row 473 in this frame and
    // would be counted.
    EXPECT_EQ(ink(frame.data(), 632, 464, 639, 472), 0);
    EXPECT_GT(ink(other.data(), 632, 464, 639, 479), 0);
    EXPECT_EQ(ink(other.data(), 0, 0, 631, 479), 0);
}

TEST_F(Overlays, VolumeMeter)
{
    // Ten segments of ten percent each, rounded up: 1 and 10 light one, 11 lights two, and 91
    // already lights all ten.
    const struct {
        int32_t volume;
        int lit;
    } cases[] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {91, 10}, {100, 10}};
    for (const auto &c : cases) {
        std::fill(frame.px.begin(), frame.px.end(), 0u);
        master_volume_percent = c.volume;
        debug_overlay_meter();
        int lit = 0;
        for (int i = 0; i < 10; ++i) {
            // Segments are 9 pixels apart from x 546 and start at y 4, so this point is column 3,
            // row 2 of the 8 pixel wide icon, the same pixel that the lit icon is asked for below.
            const uint32_t inside = frame.at(546 + 9 * i + 3, 6);
            EXPECT_NE(inside, 0u);
            // Multiplying by 0x010101 repeats the icon's one value in all three colour bytes,
            // giving a grey: 0x80 would become 0x808080.
            lit += inside == overlay_icons[overlay_icon_meter_lit].pixels[2 * 8 + 3] * 0x010101u;
            EXPECT_EQ(frame.at(546 + 9 * i, 4), 0u); // the transparent value 1 is skipped
        }
        EXPECT_EQ(lit, c.lit) << c.volume;
    }
}

TEST_F(Overlays, ShowDrawsOnlyWhenSwitchedOn)
{
    debug_overlay_show(frame.data());
    EXPECT_EQ(ink(frame.data(), 0, 0, 639, 479), 0);

    cursor_display = 1;
    input_state.mouse_x = 100;
    input_state.mouse_y = 50;
    debug_overlay_show(frame.data());
    EXPECT_EQ(frame.at(100, 50), 0u); // the point itself is transparent
    EXPECT_EQ(frame.at(101, 50), white);
    EXPECT_EQ(frame.at(100, 45), white);
    // Twenty pixels agree with four arms of five around an open centre: (101, 50) begins one arm
    // and (100, 45) ends another.
    EXPECT_EQ(ink(frame.data(), 0, 0, 639, 479), 20);

    cursor_display = 0;
    std::fill(frame.px.begin(), frame.px.end(), 0u);
    // Either switch is enough by itself, so this one is cleared again before info_display is
    // tried.
    engine_settings.info_show = 1;
    debug_overlay_show(frame.data());
    EXPECT_GT(ink(frame.data(), 0, 416, 100, 423), 0);
    engine_settings.info_show = 0;
    std::fill(frame.px.begin(), frame.px.end(), 0u);
    info_display = 1;
    debug_overlay_show(frame.data());
    EXPECT_GT(ink(frame.data(), 0, 416, 100, 423), 0);
}

TEST_F(Overlays, ModifiersQuitPromptMidiAndKeyCodes)
{
    input_state.input_lalt = 1;
    input_state.input_ctrl = 1;
    shell_state.run_state = 1;
    control_off_flag = 1;
    // Codes are printed as four lower-case hex digits, so 0x0F appears as 000f.
    last_key_codes[0] = 0x09;
    last_key_codes[1] = 0x0F;
    debug_overlay_full(frame.data());
    // The fixture does not reset the key codes, so they are cleared here, before a failed check
    // could matter to other tests.
    last_key_codes[0] = 0;
    last_key_codes[1] = 0;
    EXPECT_EQ(region(frame.data(), 0, 0, 60, 5), reference(0, 0, 0, "aleft", 60, 5));
    EXPECT_EQ(region(frame.data(), 0, 48, 60, 53), reference(0, 48, 0, "control", 60, 53));
    // Only held modifiers are written, each on its own line, so the rows between aleft and control
    // stay empty.
    EXPECT_EQ(ink(frame.data(), 0, 8, 60, 45), 0);
    EXPECT_EQ(region(frame.data(), 0, 80, 200, 85), reference(0, 80, 0, "vk: 0009 - sc: 000f | 0000", 200, 85));
    EXPECT_EQ(region(frame.data(), 580, 32, 639, 37), reference(580, 32, 0, "no midi", 639, 37));
    EXPECT_GT(ink(frame.data(), 300, 473, 330, 479), 0);

    std::fill(frame.px.begin(), frame.px.end(), 0u);
    midi_in_active = 1;
    midi_monitor_lines.count = 2;
    // The %d has to reach the screen unchanged; a line used as a format would look for an argument
    // that was not passed.
    std::strcpy(midi_monitor_lines.lines[0], "cc %d 7");
    std::strcpy(midi_monitor_lines.lines[1], "note 60");
    debug_overlay_full(frame.data());
    midi_in_active = 0;
    midi_monitor_lines = {};
    // With midi active, the monitor lines start where "no midi" stood and follow 6 pixels apart.
    EXPECT_EQ(region(frame.data(), 580, 32, 639, 37), reference(580, 32, 0, "cc %d 7", 639, 37));
    EXPECT_EQ(region(frame.data(), 580, 38, 639, 43), reference(580, 38, 0, "note 60", 639, 43));
}

} // namespace
