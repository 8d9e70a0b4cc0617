// The picblur controls and state: keys, mouse and MIDI, the state lines, the time step, the
// browse folders and the panels with their preview.
#include "core/decks.h"
#include "gui/gui.h"
#include "platform/platform.h"
#include "tests/sources/picblur/picblur_support.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/line_ranges.h"
#include "tests/support/panel_expect.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives picblur decks through their input paths (keys, knobs, touchpad, state lines, messages and
// panel callbacks) and checks the picblur_state each one leaves, plus the pixels where a picture
// must change. The fixture writes list files and flat pictures into the data tree, loads them and
// renders once. Entry selection is guarded by a changed flag: a key or knob step that picks an
// entry sets it, and further steps are dropped until a render clears it. Many checks therefore
// depend on exactly where render() stands. The entries, work frames, previews and working state
// are globals outside the deck, so several tests look at them directly.
class PicblurControls : public PicblurTest {
protected:
    // Bank 0: "a" (key A), "3" (key 3), "c"; bank 3: x, x2; bank 13: y; bank 33: z.
    void banks()
    {
        // The folder key and all files must be in place before start(), which loads the lists.
        folder("t");
        // Banks 3, 13 and 33 share their last digit, so one key 3 can reach each of them through
        // different modifiers. Bank 0 also has an entry on key 3, which makes left Ctrl + 3
        // ambiguous on purpose.
        tree.put("pictures\\t\\list.txt", "a a.tga\n3 t.tga\nc c.tga\nbank,3,b3\nbank,13,b13\nbank,33,b33\n");
        tree.put("pictures\\t\\b3\\list.txt", "x x.tga\nx x2.tga\n");
        tree.put("pictures\\t\\b13\\list.txt", "y y.tga\n");
        tree.put("pictures\\t\\b33\\list.txt", "z z.tga\n");
        for (const char *name : {"a", "t", "c"})
            tree.put(std::string("pictures\\t\\") + name + ".tga", picblur_flat_tga(64, 48, 0x111111));
        for (const char *name : {"b3\\x", "b3\\x2", "b13\\y", "b33\\z"})
            tree.put(std::string("pictures\\t\\") + name + ".tga", picblur_flat_tga(64, 48, 0x222222));
        start();
        deck.render(); // clears the changed flag of the reset
    }
    // Resolves the instance's index in the shared entry table. The name carries no bank folder:
    // the picture b3\x.tga is found as "x.tga".
    std::string current() { return entry(inst().index).name; }
};

TEST_F(PicblurControls, DigitsPickBanksAndLeftCtrlPicksByKey)
{
    banks();
    // Rows run in order, each starting from the picture and bank the previous one left. Left Ctrl
    // adds 10 to the digit and left Ctrl with left Alt adds 30, so key 3 means bank 3, 13 or 33.
    struct {
        uint8_t key, modifiers;
        const char *picture;
        int bank;
    } const steps[] = {
        {'3', 0, "x.tga", 3},
        {'3', source_deck::lctrl | source_deck::lalt, "z.tga", 33},
        {'0', 0, "a.tga", 0},
        {'3', source_deck::lctrl, "t.tga", 13}, // key "3" of bank 0 wins; the bank still moves
        {'5', 0, "t.tga", 13},                  // no entry in bank 5: nothing changes
        {'C', source_deck::lctrl, "t.tga", 13}, // no "C" in bank 13
        {'1', source_deck::lctrl, "y.tga", 13}, // bank 11 is empty: unchanged
        {'3', source_deck::rctrl, "y.tga", 13},
        {'0', source_deck::ralt, "y.tga", 13},
        {'0', 0, "a.tga", 0},
        {'C', source_deck::lctrl, "c.tga", 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(1, static_cast<char>(s.key)) + " with " + std::to_string(s.modifiers));
        // The rows before leave t.tga of bank 0 on show with the bank at 13. This row needs
        // picture and bank both in bank 13, so the state is set up by hand.
        if (s.key == '1') {
            deck.read_line("pic,y.tga"); // a state line selects whatever the changed flag
            inst().bank = 13;
            // Clears the changed flag. With it still set, the key would be ignored for that reason
            // and the row would not prove that the empty bank 11 is refused.
            deck.render();
        }
        deck.key_down(s.key, s.modifiers);
        EXPECT_EQ(current(), s.picture);
        EXPECT_EQ(inst().bank, s.bank);
        // Without this render the next row's key would be dropped, as the flag of this change
        // would still be set.
        deck.render();
    }
}

TEST_F(PicblurControls, StepsStayInTheBankAndOneChangeTakesEffectPerFrame)
{
    banks();
    deck.key_down('3');
    deck.render();
    deck.key_down('Q'); // the first of bank 3: nothing before it
    EXPECT_EQ(current(), "x.tga");
    deck.key_down('W');
    deck.key_down('W'); // before the next render: dropped
    EXPECT_EQ(current(), "x2.tga");
    // Clears the flag, so that the next W is stopped by the end of the bank and not by the pending
    // change.
    deck.render();
    // A refused step leaves the flag clear, which is why the knob below works without another
    // render.
    deck.key_down('W'); // the last of bank 3: no wrap
    EXPECT_EQ(current(), "x2.tga");
    // A knob step of 5 back tries five steps; the first sets the flag, so one change.
    deck.knob(0, -5);
    EXPECT_EQ(current(), "x.tga");
}

TEST_F(PicblurControls, LetterKeysChangeTheInstance)
{
    banks();
    picblur_state &st = inst();
    // Fifteen steps of 4 from the default 64 give 124. Letter keys that change values need no
    // render between presses, unlike entry steps.
    for (int i = 0; i < 15; ++i)
        deck.key_down('X');
    EXPECT_EQ(st.blur, 124);
    // 124 + 4 would pass 127, so the step is refused whole instead of being cut to 127. From 122
    // the same key still reaches 126.
    deck.key_down('X');
    EXPECT_EQ(st.blur, 124);
    st.blur = 122;
    deck.key_down('X');
    EXPECT_EQ(st.blur, 126);
    st.blur = 64;
    // Fifteen presses bring 64 down to 4. The other five do nothing, because the next step would
    // reach 0.
    for (int i = 0; i < 20; ++i)
        deck.key_down('Z');
    EXPECT_EQ(st.blur, 4);
    // The step is 2, so an odd value jumps over 0: 1, -1, -3.
    st.rand_size = 1;
    deck.key_down('A');
    deck.key_down('A');
    EXPECT_EQ(st.rand_size, -3); // only 0 stops it
    deck.key_down('S');
    EXPECT_EQ(st.rand_size, -1);
    // Each group of three nets one step, which is 2 for rot_size and 1 for shift_size.
    for (uint8_t k : {'F', 'F', 'D', 'H', 'H', 'G'})
        deck.key_down(k);
    EXPECT_EQ(st.rot_size, 2);
    EXPECT_EQ(st.shift_size, 1);
    // Seven presses take the default 7 to 0 and the last two are held there. The M presses below
    // mirror this at the top.
    for (int i = 0; i < 9; ++i)
        deck.key_down('N');
    EXPECT_EQ(st.color_cut, 0);
    for (int i = 0; i < 9; ++i)
        deck.key_down('M');
    EXPECT_EQ(st.color_cut, 7);
    // The type cycles through 0, 1 and 2, so four presses go 1, 2, 0, 1.
    for (int i = 0; i < 4; ++i)
        deck.key_down('B');
    EXPECT_EQ(st.color_cut_type, 1);
    // The three colour switches start at 1 and the other flags at 0, so one press of each turns
    // colours off and effects on.
    for (uint8_t k : {'C', 'E', 'J', 'K', 'L', 'R', 'V'})
        deck.key_down(k);
    EXPECT_EQ(st.blur_flash, 1);
    EXPECT_EQ(st.fire, 1);
    EXPECT_EQ(st.red_on, 0);
    EXPECT_EQ(st.green_on, 0);
    EXPECT_EQ(st.blue_on, 0);
    EXPECT_EQ(st.flash, 1);
    EXPECT_EQ(st.color_cut_rand, 1);
    deck.key_down('K', source_deck::lalt); // letters wait for no Alt
    EXPECT_EQ(st.green_on, 0);
    // Shift does not block a letter as Alt does, so green comes back on.
    deck.key_down('K', source_deck::shift);
    EXPECT_EQ(st.green_on, 1);

    sys_srand(1); // draws 41 and 18467: 41 / 320 + 0.1 and 35 / 320 + 0.1
    deck.key_down('Y');
    // The first draw goes to x and the second to y; 18467 is reduced to 35 before the division.
    // Seeding directly before the key keeps earlier draws from shifting the pair.
    EXPECT_FLOAT_EQ(st.pos_x, 0.228125f);
    EXPECT_FLOAT_EQ(st.pos_y, 0.209375f);
    deck.key_down('T');
    EXPECT_EQ(st.rand_size, 0);
    EXPECT_EQ(st.rot_size, 0);
    EXPECT_EQ(st.shift_size, 0);
    EXPECT_EQ(st.pos_x, 0.5f);
    EXPECT_EQ(st.pos_y, 0.5f);

    deck.mouse(16, 36); // no button: nothing
    EXPECT_EQ(st.pos_x, 0.5f);
    // The position is the mouse point over the 64 x 48 frame: 16 / 64 = 0.25 and 36 / 48 = 0.75.
    deck.mouse(16, 36, 1);
    EXPECT_EQ(st.pos_x, 0.25f);
    EXPECT_EQ(st.pos_y, 0.75f);
}

TEST_F(PicblurControls, MidiScalesAndTheTouchpadPlaces)
{
    banks();
    picblur_state &st = inst();
    st.scale = 100;
    // With left Ctrl each knob step counts 16, so -3 takes off 48: 100, 52, 4, then held at 0
    // instead of going negative.
    deck.knob(2, -3, source_deck::lctrl);
    EXPECT_EQ(st.scale, 52);
    deck.knob(2, -3, source_deck::lctrl);
    EXPECT_EQ(st.scale, 4);
    deck.knob(2, -3, source_deck::lctrl);
    EXPECT_EQ(st.scale, 0);
    deck.knob(2, 70);
    EXPECT_EQ(st.scale, 255);
    deck.knob_in_bank(1, 2, -5); // another row's bank
    EXPECT_EQ(st.scale, 255);

    source_deck::touchpad(1, 0, -1, 0, 0);
    // The y axis is flipped: controller value 0 gives 1.0 and 127 gives 0.0. The x axis runs
    // straight.
    deck.control("midi_touchpad_y", 0);
    EXPECT_EQ(st.pos_y, 1.0f);
    deck.control("midi_touchpad_y", 127);
    EXPECT_EQ(st.pos_y, 0.0f);
    deck.control("midi_touchpad_x", 127);
    EXPECT_EQ(st.pos_x, 1.0f);
    source_deck::touchpad(1, 2, -1, 0, 0); // another row's page
    deck.control("midi_touchpad_x", 0);
    EXPECT_EQ(st.pos_x, 1.0f);
}

TEST_F(PicblurControls, StateLinesRoundTripAndClamp)
{
    banks();
    // The vector is compared whole, so its order must be the order in which write_state emits the
    // lines. It holds 17 lines with values and 7 bare flags; the flags are written only when they
    // differ from the defaults, hence the 17 below.
    const std::vector<std::string> lines = {
        "pic,y.tga",        "pos_x,0.250000",   "pos_y,0.750000",   "scale,100",       "scale_wid,64",
        "scale_hei,48",     "scale_anim,1",     "scale_anim_time,500", "scale_anim_min,20", "shift_size,3",
        "rand_size,4",      "rot_size,6",       "rot_pos,1.500000", "rot_speed,300",   "blur,50",
        "blur_flash",       "fire",             "flash",            "color_cut,3",     "color_cut_type,2",
        "color_cut_rand",   "red_off",          "green_off",        "blue_off",
    };
    deck.reset();
    deck.read_lines(lines);
    EXPECT_EQ(deck.write_state(), lines);
    deck.reset();
    EXPECT_EQ(deck.write_state()[0], "pic,a.tga");
    EXPECT_EQ(deck.write_state().size(), 17u); // the flags of the defaults write nothing

    // Fields are given as byte offsets so that one loop can check them all; each must be an
    // int32_t.
    struct {
        const char *line;
        size_t field;
        int32_t value;
    } const clamps[] = {
        {"rot_speed,5000", offsetof(picblur_state, rot_speed), 999},
        {"scale,-3", offsetof(picblur_state, scale), 0},
        {"scale_anim_time,1", offsetof(picblur_state, scale_anim_time), 2},
        {"scale_anim_min,300", offsetof(picblur_state, scale_anim_min), 255},
        {"blur,500", offsetof(picblur_state, blur), 127},
        {"shift_size,-99999", offsetof(picblur_state, shift_size), -99},
        {"rand_size,-4", offsetof(picblur_state, rand_size), 0},
        {"color_cut_type,7", offsetof(picblur_state, color_cut_type), 2},
        {"color_cut,8", offsetof(picblur_state, color_cut), 7}, // refused: levels are 0..7
        {"color_cut,-1", offsetof(picblur_state, color_cut), 7},
        {"color_cut,0", offsetof(picblur_state, color_cut), 0},
    };
    for (const auto &c : clamps) {
        // Starting from the defaults makes a refused line visible. "color_cut,-1" leaves the
        // default 7, where clamping would have given 0.
        deck.reset();
        deck.read_line(c.line);
        int32_t v;
        std::memcpy(&v, deck.instance().data() + c.field, sizeof v);
        EXPECT_EQ(v, c.value) << c.line;
    }
    deck.reset();
    deck.read_line("blur_flash,0"); // the value is not read
    EXPECT_EQ(inst().blur_flash, 1);

    // The capture must exist before the line that logs is read.
    log_capture log;
    deck.read_line("pic,nothing.tga");
    EXPECT_TRUE(log.has("Picblur: image nothing.tga not found"));
    EXPECT_EQ(inst().index, 0);
}

TEST_F(PicblurControls, EveryNumberLineIsHeldToItsPanelRangeAndRendersSafely)
{
    folder("t");
    tree.put("pictures\\t\\list.txt", "w w.tga\n");
    // Larger than the 64 x 48 frame, so shift, orbit and jitter have 96 columns and 72 rows in
    // which to move the window.
    tree.put("pictures\\t\\w.tga", picblur_flat_tga(160, 120, 0x336699));
    start();
    // The range for scale_anim_time is wider than its panel fader, which ends at 10000.
    const line_range ranges[] = {
        {"shift_size", -99, 99}, {"rand_size", 0, 999},        {"rot_size", 0, 999},
        {"blur", 0, 127},        {"color_cut_type", 0, 2},     {"rot_speed", 0, 999},
        {"scale_anim_time", 2, 99999}, {"scale_anim_min", 0, 255},
    };
    deck.read_lines({"scale,200", "scale_anim,1", "blur_flash", "fire", "flash"});
    expect_lines_clamped(env, deck, ranges);
}

TEST_F(PicblurControls, TheTimeStepTurnsAndSwings)
{
    banks();
    picblur_state &st = inst();
    // A step of 20 turns by 0.01 at the default rot_speed, or 0.0005 per unit of time.
    deck.time_step(20);
    EXPECT_NEAR(st.rot_pos, 0.01f, 1e-6);
    st.rot_pos = 0;
    st.rot_speed = 0;
    deck.time_step(200);
    EXPECT_EQ(st.rot_pos, 0.0f);

    // The swing starts at 255, reaches 1 after half a period and is back at 255 after a full one.
    // A period of 2 leaves only the two extremes.
    struct {
        int32_t period;
        std::vector<std::pair<int32_t, int32_t>> at; // clock, anim_scale
    } const swings[] = {
        {1000, {{5000, 255}, {5250, 128}, {5500, 1}, {5750, 129}, {6000, 255}}},
        {2, {{7000, 255}, {7001, 1}, {7002, 255}, {7003, 1}}},
    };
    for (const auto &s : swings) {
        deck.reset();
        inst().scale_anim = 1;
        inst().scale_anim_time = s.period;
        for (auto [clock, value] : s.at) {
            // The swing reads the clock, not the length of the step: the step is 1 throughout
            // while the clock jumps by up to 250.
            env.set_clock(clock);
            deck.time_step(1);
            EXPECT_EQ(inst().anim_scale, value) << s.period << " at " << clock;
        }
    }
    inst().scale_anim = 0;
    deck.time_step(1);
    EXPECT_EQ(inst().anim_running, 0);
}

// Message 10: the two rows exchange their work frames, row buffers and last source sizes,
// and the deck rebuilds its picture.
TEST_F(PicblurControls, SwappedDecksTakeTheirRowsThingsAlong)
{
    banks();
    // Four different numbers, so that mixing up rows, or width with height, cannot pass unnoticed.
    picblur_last_width[0] = 11;
    picblur_last_height[0] = 12;
    picblur_last_width[1] = 21;
    picblur_last_height[1] = 22;
    uint32_t *const w0 = channel_work_frames[0], *const w1 = channel_work_frames[1];
    const uint8_t *const b0 = picblur_row_buffers[0].pixels, *const b1 = picblur_row_buffers[1].pixels;
    // If both rows shared one buffer, the exchange could not be observed.
    ASSERT_NE(b0, b1);
    module_msg m{};
    m.rows[0] = 0;
    m.rows[1] = 1;
    deck.send(module_msg_swapped, m);
    EXPECT_EQ(inst().changed, 1);
    EXPECT_EQ(channel_work_frames[0], w1);
    EXPECT_EQ(channel_work_frames[1], w0);
    EXPECT_EQ(picblur_row_buffers[0].pixels, b1);
    EXPECT_EQ(picblur_row_buffers[1].pixels, b0);
    EXPECT_EQ(picblur_last_width[0], 21);
    EXPECT_EQ(picblur_last_height[1], 12);
    // The exchange undoes itself, so a second message gives each row its own things back.
    deck.send(module_msg_swapped, m);
    EXPECT_EQ(channel_work_frames[0], w0);
}

// A browse folder: left Alt + W and Q step through its JPEGs; every deck showing the entry
// takes the new picture at its next render, and the first picture stays in the registry.
TEST_F(PicblurControls, BrowseStepsReachEveryDeckShowingTheFolder)
{
    folder("t");
    tree.put("pictures\\t\\list.txt", "b <browse> shots\n");
    // The levels lie 80 apart, far beyond the tolerance of 2 that allows for JPEG loss.
    const uint8_t levels[3] = {40, 120, 200};
    for (int i = 0; i < 3; ++i)
        tree.put("pictures\\t\\shots\\" + std::string(1, static_cast<char>('a' + i)) + ".jpg",
                 jpeg_encode(64, 48, JCS_GRAYSCALE, std::vector<uint8_t>(64 * 48, levels[i])));
    source_deck other(env, picblur_proc, 1);
    start({&deck, &other});
    // The whole folder counts as one entry, whatever number of JPEGs it holds.
    ASSERT_EQ(count(), 1);
    EXPECT_STREQ(entry(0).path, "pictures\\t\\shots\\a.jpg");
    const picture *first = imgcache_find("pictures\\t\\shots\\a.jpg");
    ASSERT_NE(first, nullptr);
    // Blur 0 copies the source into the trail, so one render shows the new picture without a
    // remainder of the old one.
    for (source_deck *d : {&deck, &other})
        d->read_line("blur,0");
    auto grey = [](source_deck &d) { return static_cast<int>(d.pixel(5, 5) & 0xFF); };
    deck.render();
    other.render();
    EXPECT_NEAR(grey(deck), 40, 2);

    deck.key_down('W', source_deck::lalt);
    EXPECT_STREQ(entry(0).path, "pictures\\t\\shots\\b.jpg");
    EXPECT_NE(first->pixels, nullptr);
    // The key went to the first deck, yet the other one renders first: it learns of the new file
    // through the shared entry.
    other.render();
    EXPECT_NEAR(grey(other), 120, 2);
    deck.render();
    EXPECT_NEAR(grey(deck), 120, 2);
    EXPECT_EQ(entry(0).ref_count.load(), 2);

    // Both presses count although no render lies between them, unlike steps from entry to entry.
    // They go from b to a, then wrap to c.
    deck.key_down('Q', source_deck::lalt);
    deck.key_down('Q', source_deck::lalt); // before the first: the last
    EXPECT_STREQ(entry(0).path, "pictures\\t\\shots\\c.jpg");
    // Only this deck renders c, so it alone takes a reference to it.
    deck.render();
    EXPECT_NEAR(grey(deck), 200, 2);
    // The other deck's reference went with the old file: closing it takes none away.
    other.send(module_msg_close);
    EXPECT_EQ(entry(0).ref_count.load(), 1);
}

TEST_F(PicblurControls, PanelsBindTheWorkingStateAndStepItsBank)
{
    banks();
    const auto slots = deck.build_panels();
    ASSERT_NE(slots[0], nullptr);
    ASSERT_NE(slots[1], nullptr);
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_STREQ(slots[0]->name, "PICBLUR");
    using S = picblur_state;
    // The order matters beyond this table: the tests fetch the mode callback, the picture and the
    // prev/next labels by their positions 1, 2 and 3.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_mode_callback, 0, 0},
        {item_picture, 1, 0},
        {item_label_list, 12, 1, "~175~prev~134~ ~175~next~134~"},
        {item_int, 15, 3, "~169~~167~~167~~170~blur", offsetof(S, blur), 0, 0, 127},
        {item_toggle, 15, 5, "fire", offsetof(S, fire)},
        {item_toggle, 15, 6, "flash", offsetof(S, flash)},
        {item_toggle, 15, 8, "red", offsetof(S, red_on)},
        {item_toggle, 15, 9, "green", offsetof(S, green_on)},
        {item_toggle, 15, 10, "blue", offsetof(S, blue_on)},
        {item_int, 15, 12, "~169~~167~~167~~170~rand size", offsetof(S, rand_size), 0, 0, 999},
        {item_int, 15, 14, "~169~~167~~167~~170~rot size", offsetof(S, rot_size), 0, 0, 999},
        {item_int, 15, 15, "~169~~167~~167~~170~rot speed", offsetof(S, rot_speed), 0, 0, 999},
        {item_int, 15, 17, "~169~~167~~167~~170~shift", offsetof(S, shift_size), 0, -99, 99},
        {item_int, 15, 19, "~169~~167~~167~~170~color cut", offsetof(S, color_cut), 0, 0, 7},
        {item_int, 15, 20, "~169~~167~~167~~170~cut type", offsetof(S, color_cut_type), 0, 0, 2},
        {item_toggle, 15, 21, "cut rand", offsetof(S, color_cut_rand)},
        {item_fader, 30, 1, "SCL", offsetof(S, scale), 3, 0, 255, 4},
        {item_fader, 34, 1, "scT", offsetof(S, scale_anim_time), 3, 2, 10000, 4},
        {item_fader, 38, 1, "scM", offsetof(S, scale_anim_min), 3, 0, 255, 4},
        {item_fader, 42, 1, "gif", offsetof(S, gif_speed), 3, 0, 255, 4},
        {item_toggle, 34, 7, "sc anim", offsetof(S, scale_anim)},
        {item_fader, 1, 10, "rot", offsetof(S, rot_speed), 3, 0, 512, 4},
    };
    // Both panels bind to the same working state, so the offsets are checked against one base
    // address.
    expect_panel_items(slots[0], rows, &picblur_working);
    expect_panel_items(slots[1], rows, &picblur_working);
    EXPECT_EQ(deck.build_panels(), slots); // built once
    for (const picture &p : picblur_previews) {
        EXPECT_EQ(p.width, 80);
        EXPECT_EQ(p.height, 60);
        EXPECT_NE(p.pixels, nullptr);
    }

    // prev/next on the working state, at most once while its changed flag is set.
    deck.load_working();
    // A flag carried over from the instance would make the first click a no-op.
    picblur_working.changed = 0;
    const auto *labels = static_cast<const label_list_item *>(panel_item_at(slots[0], 3)->descriptor);
    // The argument is the label's position: 1 is next, 0 is prev.
    labels->on_click(1);
    EXPECT_EQ(picblur_working.index, 1);
    labels->on_click(1);
    EXPECT_EQ(picblur_working.index, 1);
    picblur_working.changed = 0;
    labels->on_click(0);
    EXPECT_EQ(picblur_working.index, 0);
    picblur_working.changed = 0;
    picblur_wheel_steps(5); // up to five steps, one change
    EXPECT_EQ(picblur_working.index, 1);
    // Panel edits stay in the working state until this copies them back to the deck's instance.
    deck.store_working();
    EXPECT_EQ(inst().index, 1);
}

// The preview renders the deck its panel edits into a frame of its own: the channel work
// frame of deck row 0, where other sources keep pictures between renders, stays untouched.
TEST_F(PicblurControls, ThePreviewRendersIntoItsOwnFrame)
{
    banks();
    const auto slots = deck.build_panels();
    // The registry, the deck row and the panel rows are globals that other tests use too, so they
    // are saved here and put back at the end.
    const module_entry saved_row = module_registry[0];
    const ::deck saved_deck = decks[0];
    const int32_t saved_sides[2] = {gui_source_panel_rows[0], gui_source_panel_rows[1]};
    module_registry[0].proc = picblur_proc;
    decks[0].module = 0;
    // Deck row 0 now points at this deck's instance, so the preview shows what the lines below
    // select.
    decks[0].state = deck.instance().data();
    // Side 1 edits deck row 0. The differing numbers show that previews are indexed by deck row,
    // as picblur_previews[0] is expected from slots[1].
    gui_source_panel_rows[1] = 0;
    deck.read_lines({"blur,0", "pic,x.tga"});
    uint32_t *work = env.work_frame(0);
    const size_t n = 64 * 48;
    // A marker value no render here would produce; any write into the work frame shows up as a
    // difference.
    std::fill(work, work + n, 0xCAFEBABEu);

    const panel_item *item = panel_item_at(slots[1], 2);
    // When the panel item has a copy of its descriptor, that copy is the one to draw and inspect.
    auto *d = static_cast<picture_item *>(item->descriptor_copy ? item->descriptor_copy : item->descriptor);
    static_cast<const mode_callback_item *>(panel_item_at(slots[1], 1)->descriptor)->callback(2);
    d->draw(d);
    EXPECT_EQ(d->picture, &picblur_previews[0]);
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(picblur_previews[0].pixels)[0] & 0xFFFFFFu, 0x222222u);
    EXPECT_EQ(picblur_preview_dirty[0], 1);
    // Samples 32 of the 3072 pixels. As 97 is no multiple of the width 64, the samples spread over
    // different columns.
    for (size_t i = 0; i < n; i += 97)
        ASSERT_EQ(work[i], 0xCAFEBABEu) << i;

    module_registry[0] = saved_row;
    decks[0] = saved_deck;
    gui_source_panel_rows[0] = saved_sides[0];
    gui_source_panel_rows[1] = saved_sides[1];
}

} // namespace
