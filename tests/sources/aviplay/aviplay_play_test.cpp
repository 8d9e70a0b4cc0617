// aviplay's playback: positions from the anchor, the ends of the loop range, chains and
// groups, keys, wheel, MIDI and the touch pad, and the two tools.
#include "tests/sources/aviplay/aviplay_support.h"

#include "core/decks.h"
#include "gfx/tga.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class AviplayPlay : public AviplayTest {
protected:
    AviplayPlay()
    {
        tree.put("aviplay\\hundred.avi", plain_clip(100, 8, 6, 24, 25, 1));
        tree.put("aviplay\\ten.avi", plain_clip(10));
        tree.put("aviplay\\bad.avi", "not an avi file");
    }
    ~AviplayPlay() override { release(a); }
    void start(const std::string &list)
    {
        tree.put("aviplay\\list.txt", list);
        ASSERT_TRUE(a.load("aviplay"));
        a.reset();
    }
    aviplay_state &sa() { return a.instance_as<aviplay_state>(); }
    void open(const std::string &name) { a.read_line("file," + name); }
    // A time step at the engine time ms.
    void step_at(int32_t ms, uint8_t elapsed = 20)
    {
        env.set_clock(ms);
        a.time_step(elapsed);
    }
    // Anchors the slot at frame f now, then steps once without moving the clock.
    void step_from(int32_t f)
    {
        sa().anchor_frame = f;
        sa().anchor_time = env.clock();
        a.time_step(20);
    }
    // A controller event (kind 4) with the last controller and value the MIDI input saw.
    void controller(uint8_t number, uint8_t value)
    {
        midi_controls.last_controller = number;
        midi_controls.last_value = value;
        input_relative_reset(input_state);
        input_state.kind = 4;
        a.send(module_msg_input);
    }

    source_deck a{env, aviplay_proc, 0};
};

// 100 frames at 25 per second: the position follows the clock at the speed in force.
TEST_F(AviplayPlay, ThePositionFollowsTheClockAtTheSpeed)
{
    start("1 q hundred.avi\n");
    env.set_clock(1000);
    open("hundred");
    step_at(3000);
    EXPECT_EQ(sa().frame, 50);
    EXPECT_FLOAT_EQ(sa().frame_exact, 50.0f);
    step_at(3500);
    EXPECT_EQ(sa().frame, 62); // 62.5 truncated

    struct speed_case {
        int32_t scale;
        int32_t after_2s;
    } cases[] = {{128, 0}, {-128, 0}, {-64, 25}, {64, 75}};
    for (const speed_case &c : cases) {
        SCOPED_TRACE(c.scale);
        env.set_clock(10000);
        open("hundred");
        sa().fps_scale = sa().fps_scale_applied = c.scale;
        step_at(12000);
        // 128: 100 frames, wrapped to 0 at the loop's end; -128: standing.
        EXPECT_EQ(sa().frame, c.after_2s);
    }

    // A new speed applies at the second step that sees it, from a new anchor.
    env.set_clock(20000);
    open("hundred");
    sa().fps_scale = sa().fps_scale_applied = 0;
    a.read_line("fps_scale,128");
    step_at(20400);
    EXPECT_EQ(sa().frame, 10);
    EXPECT_EQ(sa().fps_scale_pending, 128);
    step_at(20800); // anchored at the frame of the step before
    EXPECT_EQ(sa().fps_scale_applied, 128);
    EXPECT_EQ(sa().anchor_frame, 10);
    EXPECT_EQ(sa().frame, 10);
    step_at(21200);
    EXPECT_EQ(sa().frame, 30);
    // Changed again before it applied: the wait starts over.
    a.read_line("fps_scale,0");
    step_at(21300);
    a.read_line("fps_scale,-64");
    step_at(21400);
    EXPECT_EQ(sa().fps_scale_applied, 128);
    step_at(21500);
    EXPECT_EQ(sa().fps_scale_applied, -64);
}

// The ends of the loop range 0..99: wrap, ping-pong, backward wrap, and a range that state
// lines crossed, which stands at its start.
TEST_F(AviplayPlay, TheEndsOfTheLoopRange)
{
    start("1 q hundred.avi\n1 w ten.avi pingpong\n");
    env.set_clock(500);
    open("hundred");
    step_from(101);
    EXPECT_EQ(sa().frame, 1);
    EXPECT_EQ(sa().anchor_frame, 0);
    EXPECT_EQ(sa().fade_start, 500);
    step_from(199); // a multiple of the length past the end: S - 1 for this step
    EXPECT_EQ(sa().frame, -1);
    sa().backward = 1;
    step_from(-1);
    EXPECT_EQ(sa().frame, 99);
    EXPECT_EQ(sa().anchor_frame, 99);
    EXPECT_EQ(sa().backward, 1);

    open("ten");
    step_from(10);
    EXPECT_EQ(sa().frame, 9);
    EXPECT_EQ(sa().backward, 1);
    step_from(-1);
    EXPECT_EQ(sa().frame, 1);
    EXPECT_EQ(sa().backward, 0);

    open("hundred");
    a.read_lines({"frame_start,50", "frame_end,20"});
    step_from(70);
    EXPECT_EQ(sa().frame, 50);
    sa().backward = 1;
    step_from(10);
    EXPECT_EQ(sa().frame, 50);
}

// Ranges that the clip list's start and end values leave empty or negative are refused at
// opening, so the time steps run over the whole clip.
TEST_F(AviplayPlay, RefusedRangesPlayTheWholeClip)
{
    start("1 q ten.avi start_frame=10\n1 w ten.avi start_frame=-3 end_frame=-5\n1 e ten.avi end_time=00:00:00.000 "
          "start_time=00:00:01.000\n");
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        log_capture log;
        env.set_clock(0);
        aviplay_clip_open(sa(), n);
        EXPECT_TRUE(log.has("aviplay: illegal start/end frame/time"));
        EXPECT_EQ(sa().range_count, 10);
        step_from(10);
        EXPECT_EQ(sa().frame, 0);
        step_from(-1);
        EXPECT_EQ(sa().frame, 9);
    }
}

// Past the end: next by name or path, a stop without loop, a group clip after a stop; past
// the start: prev from its end, backward.
TEST_F(AviplayPlay, ChainsStopsAndGroups)
{
    start("1 q hundred.avi next=ten\n1 w ten.avi prev=dat\\aviplay\\hundred.avi noloop\n"
          "1 e ten.avi next=nothing\n1 r ten.avi noloop group=g\n1 t hundred.avi group=g\n");
    open("hundred");
    step_from(100);
    EXPECT_EQ(sa().clip, 1); // the first clip named ten

    sa().backward = 1;
    step_from(-1);
    EXPECT_EQ(sa().clip, 0);
    EXPECT_EQ(sa().frame, 99);
    EXPECT_EQ(sa().backward, 1);

    aviplay_clip_open(sa(), 2);
    for (int k = 0; k < 2; ++k) {
        log_capture log;
        step_from(10);
        EXPECT_TRUE(log.has("AVIPLAY: next file nothing not found"));
        EXPECT_EQ(sa().clip, 2);
    }

    aviplay_clip_open(sa(), 1);
    step_from(10);
    EXPECT_EQ(sa().clip, -1); // no loop: the slot is empty
    EXPECT_EQ(aviplay_clips[1].use_count, 0);

    aviplay_clip_open(sa(), 3);
    a.key_down('G', source_deck::lctrl); // cycling through the clip's group
    EXPECT_EQ(sa().group_countdown, 10000);
    EXPECT_STREQ(sa().group, "g");
    sa().group_period = 7000;
    step_from(10);
    ASSERT_TRUE(sa().clip == 3 || sa().clip == 4);
    EXPECT_EQ(sa().group_countdown, 7000);
    // The countdown runs out: another pick.
    sa().group_countdown = 15;
    step_at(env.clock(), 20);
    ASSERT_TRUE(sa().clip == 3 || sa().clip == 4);
    EXPECT_EQ(sa().group_countdown, 7000);
    // A key switches the cycling off.
    a.key_down('1');
    a.key_down('Q');
    EXPECT_EQ(sa().group_countdown, 0);
    EXPECT_EQ(sa().clip, 0);
}

// The bank keys with each modifier group, minus and plus (also from an out-of-range bank),
// clips on a key, and keys that need a clip.
TEST_F(AviplayPlay, KeysChooseBanksAndClips)
{
    start("1 q ten.avi\n1 q hundred.avi\n2 w ten.avi\n1 r bad.avi\n");
    struct bank_case {
        uint8_t key, modifiers;
        int32_t bank;
    } cases[] = {
        {'7', 0, 7},
        {'7', source_deck::lctrl, 17},
        {'7', source_deck::lalt, 27},
        {'7', source_deck::lalt | source_deck::lctrl, 37},
        {'7', source_deck::shift, 47},
        {'7', source_deck::shift | source_deck::lctrl | source_deck::lalt, 57},
        {'7', source_deck::rctrl, 57},                        // right Ctrl alone: no bank
        {'7', source_deck::shift | source_deck::lctrl, 57},   // Shift with one of them: none
        {'-', 0, 56},
        {0xBB, 0, 57},
    };
    for (const bank_case &c : cases) {
        a.key_down(c.key, c.modifiers);
        EXPECT_EQ(sa().bank, c.bank) << c.key << " " << int(c.modifiers);
    }
    a.read_line("bank,0");
    a.key_down('-');
    EXPECT_EQ(sa().bank, 99);
    a.key_down('+');
    EXPECT_EQ(sa().bank, 0);
    a.read_line("bank,250"); // held to 99
    a.key_down('+');
    EXPECT_EQ(sa().bank, 0);
    a.read_line("bank,-3"); // held to 0
    a.key_down('-');
    EXPECT_EQ(sa().bank, 99);

    // Clip keys need no clip; the LCtrl letters do.
    a.key_down('A', source_deck::lctrl);
    EXPECT_EQ(sa().fade_on_switch, 1);
    a.key_down('1');
    a.key_down('Q');
    EXPECT_EQ(sa().clip, 1); // both opened in turn: the second stays
    EXPECT_EQ(aviplay_clips[0].use_count, 0);
    a.key_down('R'); // opens the bad clip: it fails and the slot empties
    EXPECT_EQ(aviplay_clips[3].unplayable, 1);
    a.key_down('Q');
    a.key_down('R'); // now unplayable: the playing clip stays
    EXPECT_EQ(sa().clip, 1);
    a.key_down('W');
    EXPECT_EQ(sa().clip, 1); // bank 1 has no W
}

// The LCtrl letters on an open clip, and their releases.
TEST_F(AviplayPlay, TheLctrlLetters)
{
    start("1 q hundred.avi group=g\n");
    open("hundred");
    const aviplay_clip &clip = aviplay_clips[0];
    const uint8_t lc = source_deck::lctrl;
    a.key_down('A', lc);
    EXPECT_EQ(sa().fade_on_switch, 0);
    a.key_down('E', lc);
    EXPECT_EQ(sa().keep_position, 1);
    a.key_down('W', lc);
    a.key_down('Q', lc);
    a.key_down('T', lc);
    a.key_down('X', lc);
    EXPECT_EQ(sa().rewind_forward, 250);
    EXPECT_EQ(sa().rewind_backward, 500);
    EXPECT_EQ(sa().rand_frame, 1);
    EXPECT_EQ(sa().mouse_pos, 1);
    a.key_up('W', lc);
    a.key_up('Q', lc);
    a.key_up('T', lc);
    {
        log_capture log;
        a.key_up('X', lc);
        EXPECT_TRUE(log.has("aviplay: fix me"));
    }
    a.key_up('W'); // without LCtrl a release does nothing
    EXPECT_EQ(sa().rewind_forward, 0);
    EXPECT_EQ(sa().rewind_backward, 0);
    EXPECT_EQ(sa().rand_frame, 0);
    EXPECT_EQ(sa().mouse_pos, 1);
    a.key_down('P', lc);
    a.key_down('L', lc);
    a.key_down('F', lc);
    EXPECT_EQ(clip.pingpong, 1);
    EXPECT_EQ(clip.loop, 0);
    EXPECT_EQ(clip.field_select, 1);
    a.key_down('D', lc); // deinterlaced: a field buffer for the clip
    EXPECT_EQ(clip.deinterlace, 1);
    EXPECT_NE(clip.field_buffer, nullptr);
    a.key_down('D', lc);
    EXPECT_EQ(clip.field_buffer, nullptr);

    // In and out points stay more than a frame apart.
    a.read_line("frame_end,50");
    sa().frame = 49;
    a.key_down('I', lc);
    EXPECT_EQ(sa().frame_start, 0);
    sa().frame = 20;
    a.key_down('I', lc);
    EXPECT_EQ(sa().frame_start, 20);
    sa().frame = 21;
    a.key_down('O', lc);
    EXPECT_EQ(sa().frame_end, 50);
    sa().frame = 30;
    a.key_down('O', lc);
    EXPECT_EQ(sa().frame_end, 30);
    a.key_down('Y', lc);
    a.key_down('U', lc);
    EXPECT_EQ(sa().frame_start, 0);
    EXPECT_EQ(sa().frame_end, 99);

    // Random seeks stay in the loop range; a range of one frame gives that frame.
    a.read_lines({"frame_start,10", "frame_end,20"});
    for (int k = 0; k < 50; ++k) {
        a.key_down('R', lc);
        EXPECT_GE(sa().frame, 10);
        EXPECT_LE(sa().frame, 20);
        EXPECT_EQ(sa().anchor_frame, sa().frame);
    }
    a.read_lines({"frame_start,15", "frame_end,15"});
    a.key_down('R', lc);
    EXPECT_EQ(sa().frame, 15);

    // Space turns the direction, Alt and space the wheel scrubbing.
    env.set_clock(300);
    sa().frame = 12;
    a.key_down(' ');
    EXPECT_EQ(sa().backward, 1);
    EXPECT_EQ(sa().anchor_time, 300);
    EXPECT_EQ(sa().anchor_frame, 12);
    a.key_down(' ', source_deck::lalt);
    EXPECT_EQ(sa().wheel_scrub, 1);
    EXPECT_EQ(sa().scrub_base, 12);

    // G twice: on, then off.
    a.key_down('G', lc);
    a.key_down('G', lc);
    EXPECT_EQ(sa().group_countdown, 0);
}

// The wheel while scrubbing, with its multipliers; the third button switches scrubbing.
TEST_F(AviplayPlay, TheWheelScrubs)
{
    start("1 q hundred.avi\n");
    open("hundred");
    sa().frame = 30;
    mouse_layers[deck_mouse_layer(0)].wheel_button = 1;
    input_state.kind = 3;
    a.send(module_msg_input);
    EXPECT_EQ(sa().wheel_scrub, 1);
    EXPECT_EQ(sa().scrub_base, 30);
    struct wheel_case {
        uint8_t lctrl, shift;
        int32_t wheel, steps;
    } cases[] = {{0, 0, 2, 2}, {1, 0, -2, -8}, {0, 1, 1, 25}, {1, 1, 1, 100}};
    for (const wheel_case &c : cases) {
        a.mouse(0, 0, 0, 0, c.wheel);
        input_state.input_lctrl = c.lctrl;
        input_state.input_shift = c.shift;
        input_state.kind = 3;
        a.send(module_msg_input);
        EXPECT_EQ(sa().wheel_steps, c.steps);
    }
    sa().wheel_steps = 5;
    sa().frame_offset = 2;
    step_at(1000);
    EXPECT_EQ(sa().frame, 37);
    EXPECT_EQ(sa().wheel_steps, 0);
    step_at(2000); // the clock does not move a scrubbed position
    EXPECT_EQ(sa().frame, 37);
}

// MIDI: a controller at 127 opens the first clip it calls up; the row's relative knobs set
// the speed and the group period; the touch pad sets rewinds and the offset.
TEST_F(AviplayPlay, MidiControllersKnobsAndTheTouchPad)
{
    start("1 q ten.avi midi=20\n1 w hundred.avi midi=20\n");
    controller(20, 126);
    EXPECT_EQ(sa().clip, -1);
    controller(20, 127);
    EXPECT_EQ(sa().clip, 0);
    midi_controls.last_value = 0; // the knobs below are other controllers

    a.knob(0, 100 - 128); // -28
    EXPECT_EQ(sa().fps_scale, -28);
    a.knob(0, -64);
    a.knob(0, -64);
    EXPECT_EQ(sa().fps_scale, -128);
    sa().group_countdown = 9000;
    a.knob(2, -3);
    EXPECT_EQ(sa().group_period, 9700);
    a.knob(2, -20, source_deck::lctrl);
    EXPECT_EQ(sa().group_period, 100);
    EXPECT_EQ(sa().group_countdown, 100);

    source_deck::touchpad(1, 0, -1, 64, 64);
    struct pad_case {
        const char *control;
        uint8_t value;
        int32_t rewind_forward, rewind_backward, offset;
    } cases[] = {
        {"midi_touchpad_x", 0, 0, 180, 0},   {"midi_touchpad_x", 59, 0, 3, 0},   {"midi_touchpad_x", 60, 0, 0, 0},
        {"midi_touchpad_x", 67, 0, 0, 0},    {"midi_touchpad_x", 68, 3, 0, 0},   {"midi_touchpad_x", 127, 180, 0, 0},
        {"midi_touchpad_y", 48, 180, 0, 1},  {"midi_touchpad_y", 60, 180, 0, 0}, {"midi_touchpad_y", 80, 180, 0, 1},
        {"midi_touchpad_y", 0, 180, 0, -47},
    };
    for (const pad_case &c : cases) {
        a.control(c.control, c.value);
        EXPECT_EQ(sa().rewind_forward, c.rewind_forward) << c.control << " " << int(c.value);
        EXPECT_EQ(sa().rewind_backward, c.rewind_backward) << c.control << " " << int(c.value);
        EXPECT_EQ(sa().frame_offset, c.offset) << c.control << " " << int(c.value);
    }
    source_deck::touchpad(1, 2, -1, 64, 64); // another row's page
    a.control("midi_touchpad_y", 60);
    EXPECT_EQ(sa().frame_offset, -47);
}

// Rewinds move the anchor back each step, the other way while playing backward.
TEST_F(AviplayPlay, RewindsRunThePositionAhead)
{
    start("1 q hundred.avi\n");
    env.set_clock(1000);
    open("hundred");
    sa().rewind_forward = 250;
    step_at(1000);
    EXPECT_EQ(sa().anchor_time, 750);
    EXPECT_EQ(sa().frame, 6); // 250 ms at 25 frames a second
    sa().rewind_forward = 0;
    sa().rewind_backward = 100;
    step_at(1000);
    EXPECT_EQ(sa().anchor_time, 850);
    sa().backward = 1;
    sa().anchor_frame = 50;
    step_at(1000);
    EXPECT_EQ(sa().anchor_time, 750);
}

// LCtrl S appends the clip to avi_list.txt in the current folder, creating it first.
TEST_F(AviplayPlay, TheClipListAppend)
{
    start("1 q ten.avi\n1 w hundred.avi\n");
    open("ten");
    a.key_down('S', source_deck::lctrl);
    open("hundred");
    a.key_down('S', source_deck::lctrl);
    std::ifstream file(tree.path() / "avi_list.txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "_ _ dat\\aviplay\\ten.avi\n_ _ dat\\aviplay\\hundred.avi\n");
}

// The thumbnail remake takes the frame the slot shows: its stream index counts the range's
// start and the fields of a deinterlaced clip.
TEST_F(AviplayPlay, TheThumbnailRemakeTakesTheShownFrame)
{
    // Frame k: the top half colour k, the bottom half black, so the thumbnail shows which
    // frame it came from and which way up.
    tree.put("aviplay\\steps.avi", coded_clip(8, 36, 28, [](int32_t, int32_t y, int k) {
        return y < 14 ? frame_colour(k) : 0u;
    }));
    start("1 q steps.avi start_frame=2\n1 w steps.avi deinterlace\n1 e bad.avi\n");
    const uint8_t all = source_deck::shift | source_deck::lctrl | source_deck::lalt;
    struct remake_case {
        int clip;
        int32_t frame;
        int shown;
    } cases[] = {{0, 0, 2}, {0, 3, 5}, {1, 6, 3}, {1, 7, 3}};
    for (const remake_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip << " " << c.frame);
        std::filesystem::remove(tree.path() / "dat/aviplay/steps.tga");
        aviplay_clip_open(sa(), c.clip);
        sa().frame = c.frame;
        log_capture log;
        a.key_down('T', all);
        EXPECT_TRUE(log.has("recreated thumb"));
        const picture &thumb = aviplay_clips[c.clip].thumb;
        ASSERT_NE(thumb.pixels, nullptr);
        const auto *pixels = reinterpret_cast<const uint32_t *>(thumb.pixels);
        EXPECT_TRUE(near_colour(pixels[36 * 2 + 18], frame_colour(c.shown), 2));
        EXPECT_TRUE(near_colour(pixels[36 * 25 + 18], 0, 2));
        picture saved{};
        ASSERT_EQ(tga_load("dat\\aviplay\\steps.tga", 0, &saved), 0);
        EXPECT_EQ(saved.width, 36);
        EXPECT_EQ(saved.height, 27);
        EXPECT_TRUE(near_colour(reinterpret_cast<const uint32_t *>(saved.pixels)[36 * 2 + 18], frame_colour(c.shown), 2));
        std::free(saved.pixels);
    }
    // A clip that no longer opens loses its thumbnail.
    aviplay_clip_open(sa(), 0);
    tree.put("aviplay\\steps.avi", "gone");
    log_capture log;
    a.key_down('T', all);
    EXPECT_TRUE(log.has("AVI dat\\aviplay\\steps.avi CORRUPTED ? can't create thumbnail.."));
    EXPECT_EQ(aviplay_clips[0].thumb.pixels, nullptr);
    a.send(module_msg_close);
}

// Headers whose scale or rate is 0 give a finite rate (0 when the stream has none): the
// position then stands or runs, never becomes infinite.
TEST_F(AviplayPlay, ZeroRatesAndScalesGiveFiniteRates)
{
    tree.put("aviplay\\noscale.avi", plain_clip(10, 8, 6, 24, 25, 0));
    tree.put("aviplay\\norate.avi", plain_clip(10, 8, 6, 24, 0, 1));
    start("1 q noscale.avi\n1 w norate.avi\n");
    for (const char *name : {"noscale", "norate"}) {
        SCOPED_TRACE(name);
        env.set_clock(0);
        open(name);
        if (sa().clip < 0)
            continue; // refused by the decoder: nothing to play
        const double rate = aviplay_clips[sa().clip].rate;
        EXPECT_TRUE(std::isfinite(rate)) << rate;
        EXPECT_GE(rate, 0.0);
        step_at(200);
        EXPECT_TRUE(std::isfinite(sa().frame_exact));
        EXPECT_GE(sa().frame, 0);
        EXPECT_LE(sa().frame, 9);
        // A rate of 0, as the reader gives for a scale of 0: the position stands.
        aviplay_clips[sa().clip].rate = 0.0;
        sa().anchor_frame = 2;
        sa().frame_offset = 3;
        step_at(5000);
        EXPECT_EQ(sa().frame, 5);
        EXPECT_FLOAT_EQ(sa().frame_exact, 5.0f);
    }
}

} // namespace
