// Keys, mouse and MIDI relative controllers on a posteffects channel.
#include "core/input.h"
#include "core/modules.h"
#include "platform/platform.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/pfx_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The expected numbers in the tables below are worked out for this frame size: zoom_size stops at
// half the width, 32; pos_x 60 plus 5 wraps to 1; pos_y 0 minus 2 wraps to 46. A different size
// means working out those rows again.
constexpr int32_t W = 64, H = 48;

// Modifier keys held.
enum : int { RC = 1, LC = 2, SH = 4, LA = 8, RA = 16 };

// Builds an event from a combined modifier mask. The flag for one side and the joint input_ctrl or
// input_alt flag are set together, so RC gives both input_rctrl and input_ctrl. Everything not set
// here stays zero from the braces. The tests use kind 2 for a pressed key, 3 for the mouse and 4
// for MIDI.
input_block key_event(int key, int mods, int32_t kind = 2)
{
    input_block in{};
    in.kind = kind;
    in.input_key = static_cast<uint8_t>(key);
    in.input_rctrl = (mods & RC) != 0;
    in.input_lctrl = (mods & LC) != 0;
    in.input_ctrl = (mods & (RC | LC)) != 0;
    in.input_lalt = (mods & LA) != 0;
    in.input_ralt = (mods & RA) != 0;
    in.input_alt = (mods & (LA | RA)) != 0;
    in.input_shift = (mods & SH) != 0;
    return in;
}

using getter = int32_t (*)(const pfx_state &);
using input_setter = void (*)(pfx_state &, int32_t);
// Expands to two lambdas with a comma between them, so one FIELD fills two neighbouring
// initialisers, get and then set. Those members must therefore stay side by side, in that order,
// in key_row and midi_row. The lambdas capture nothing, which lets them convert to plain function
// pointers, and the casts let int32_t columns serve fields of different integer types.
#define FIELD(f) [](const pfx_state &s) { return static_cast<int32_t>(s.f); }, \
                 [](pfx_state &s, int32_t v) { s.f = static_cast<decltype(s.f)>(v); }

// Calls pfx_input directly, with the fixture's own state as the instance instead of one of the
// world's. Members are built in the order they are declared, so world exists before s is filled.
class Input : public testing::Test {
protected:
    Input() : s(quiet_state(W, H)) {}
    // The channel travels in msg.row, which picks both the MIDI bank and the pfx_channels record
    // the handler works on. The const_cast is there because msg.input points to a non-const block.
    void send(const input_block &in, int channel = 1)
    {
        module_msg msg{};
        msg.row = static_cast<uint8_t>(channel);
        msg.instance = &s;
        msg.input = const_cast<input_block *>(&in);
        pfx_input(&msg);
    }
    void press(int key, int mods) { send(key_event(key, mods)); }

    pfx_world world{W, H};
    pfx_state s;
};

struct key_row {
    int key, mods;
    getter get;
    input_setter set;
    // Equal values mean the press must leave the field alone, either because it is at the end of
    // its range or because the key does not act on it with those modifiers.
    int32_t before, after;
};

// Keys that appear twice mostly show the ends of a range. luma_blur_type and luma_pixel_type stop
// there (3 stays 3, 0 stays 0), while vertical3d_type goes round, from 0 back to 4 and from 4 on
// to 0, and feedback_fader goes from 9 to 0. Right Control and Space has two rows because one
// press sets both strobo_on and strobo_phase and a row checks a single field.
const key_row key_rows[] = {
    // Right Control.
    {'6', RC, FIELD(blur_size), 4, 1}, {'7', RC, FIELD(blur_size), 4, 3}, {'8', RC, FIELD(blur_size), 4, 5},
    {'B', RC, FIELD(blur_on), 0, 1}, {'C', RC, FIELD(vectorize_on), 1, 0}, {'F', RC, FIELD(font_on), 0, 1},
    {'G', RC, FIELD(gray_on), 0, 1}, {'H', RC, FIELD(flip_hor), 0, 1}, {'V', RC, FIELD(flip_ver), 0, 1},
    {'N', RC, FIELD(mirror_hor), 0, 1}, {'M', RC, FIELD(mirror_ver), 0, 1},
    {'K', RC, FIELD(mirror_hor_cross), 0, 1}, {'L', RC, FIELD(mirror_ver_cross), 0, 1},
    {'P', RC, FIELD(mosaic_on), 1, 0}, {'Z', RC, FIELD(zoom_on), 1, 0}, {'X', RC, FIELD(zoom2x_target), 0, 1},
    {'E', RC, FIELD(shift_x), 5, 0}, {'R', RC, FIELD(shift_y), -5, 0}, {'Q', RC, FIELD(pos_x), 7, 0},
    {'W', RC, FIELD(pos_y), 7, 0}, {'A', RC, FIELD(posterize_on), 0, 1}, {'D', RC, FIELD(dither_on), 0, 1},
    {'T', RC, FIELD(trashhold_on), 0, 1},
    // Right Control and Shift.
    {'1', RC | SH, FIELD(vertical3d_type), 0, 4}, {'1', RC | SH, FIELD(vertical3d_type), 3, 2},
    {'2', RC | SH, FIELD(vertical3d_type), 4, 0}, {'3', RC | SH, FIELD(vertical3d_on), 0, 1},
    {'6', RC | SH, FIELD(blur_size), 1, 2}, {'7', RC | SH, FIELD(blur_size), 1, 4},
    {'8', RC | SH, FIELD(blur_size), 1, 6}, {'D', RC | SH, FIELD(feedback_fader), 9, 0},
    {'D', RC | SH, FIELD(feedback_fader), 3, 4}, {'E', RC | SH, FIELD(luma_blur_type), 1, 2},
    {'E', RC | SH, FIELD(luma_blur_type), 3, 3}, {'W', RC | SH, FIELD(luma_blur_type), 2, 1},
    {'W', RC | SH, FIELD(luma_blur_type), 0, 0}, {'F', RC | SH, FIELD(feedback_on), 0, 1},
    {'G', RC | SH, FIELD(gausian_on), 0, 1}, {'H', RC | SH, FIELD(hue_on), 0, 1},
    {'O', RC | SH, FIELD(offset_on), 0, 1}, {'T', RC | SH, FIELD(offset_on), 1, 0},
    {'P', RC | SH, FIELD(mosaic_type), 2, 0}, {'Q', RC | SH, FIELD(luma_blur_on), 0, 1},
    {'R', RC | SH, FIELD(pixelate_interpol_on), 0, 1}, {'S', RC | SH, FIELD(saturation_on), 0, 1},
    {'V', RC | SH, FIELD(emboss_blur_on), 0, 1},
    // Right Control and Alt, with or without Shift.
    {'0', RC | LA, FIELD(anaglyph_on), 0, 1}, {'3', RC | RA, FIELD(plane3d_on), 0, 1},
    {'8', RC | LA | SH, FIELD(kaleido_on), 0, 1}, {'9', RC | LA, FIELD(kaleido_type), 1, 0},
    {'A', RC | LA, FIELD(gamma_on), 0, 1}, {'B', RC | LA, FIELD(copper_shade), 0, 1},
    {'C', RC | LA, FIELD(copper_on), 0, 1}, {'G', RC | LA, FIELD(gapper_on), 0, 1},
    {'H', RC | LA, FIELD(histodistort_on), 0, 1}, {'J', RC | LA, FIELD(luma_pixel_type), 2, 1},
    {'J', RC | LA, FIELD(luma_pixel_type), 0, 0}, {'K', RC | LA, FIELD(luma_pixel_type), 2, 3},
    {'K', RC | LA, FIELD(luma_pixel_type), 3, 3}, {'L', RC | LA, FIELD(luma_pixel_on), 0, 1},
    {'M', RC | LA, FIELD(merge_on), 0, 1}, {'N', RC | LA, FIELD(merge_fader), 9, 0},
    {'P', RC | LA, FIELD(countour_type), 5, 0}, {'Q', RC | LA, FIELD(stretch_on), 0, 1},
    {'R', RC | LA, FIELD(rotate_90_on), 0, 1}, {'T', RC | LA, FIELD(rotate_90_dir), 0, 1},
    {'Y', RC | LA, FIELD(rotate_90_scale), 0, 1}, {'S', RC | LA, FIELD(fader_snap), 0, 1},
    {'U', RC | LA, FIELD(modulo_on), 0, 1}, {'V', RC | LA, FIELD(copper_type), 6, 0},
    {'W', RC | LA | SH, FIELD(stretch_type), 3, 0}, {'X', RC | LA, FIELD(tile_on), 0, 1},
    // Space.
    {' ', LC, FIELD(nega_on), 0, 1}, {' ', RC, FIELD(strobo_on), 0, 1}, {' ', RC, FIELD(strobo_phase), 0, 1},
    {' ', RC | SH | LA, FIELD(strobo_on), 1, 0},
    // Keys that belong to another block, or to none.
    {'G', RC | SH, FIELD(gray_on), 0, 0}, {'G', LC, FIELD(gray_on), 0, 0}, {'G', RC | RA, FIELD(gray_on), 0, 0},
    {'G', 0, FIELD(gray_on), 0, 0}, {'X', RC | LA, FIELD(zoom2x_on), 0, 0}, {' ', 0, FIELD(nega_on), 0, 0},
    {'A', RC | SH, FIELD(posterize_on), 0, 0}, {'A', RC | LA, FIELD(posterize_on), 0, 0},
};

TEST_F(Input, KeysChangeTheirFields)
{
    for (const key_row &r : key_rows) {
        SCOPED_TRACE(testing::Message() << "key '" << char(r.key) << "' mods " << r.mods << " before " << r.before);
        // A fresh state for each row keeps the rows independent of their order: a switch left on
        // by one press cannot change the outcome of the next.
        s = quiet_state(W, H);
        r.set(s, r.before);
        press(r.key, r.mods);
        EXPECT_EQ(r.get(s), r.after);
    }
}

TEST_F(Input, ReleasedKeysAndOtherKindsChangeNothing)
{
    // Kind 4 is a MIDI event, but no relative_changed entry is set, so it has nothing to apply.
    // Both keys sent here do act when the kind is 2, and comparing the whole state byte by byte
    // also catches a change in a field that nobody thought to list.
    for (int32_t kind : {1, -1, 0, 4}) {
        const pfx_state before = s;
        send(key_event('G', RC, kind));
        send(key_event(' ', LC, kind));
        EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0) << kind;
    }
}

// The weights 1, 2 and 4 fold the three switches into one number, so a single comparison shows
// which one is on and that the others are off: 1 is posterize alone, 4 dither alone, 2 trashhold
// alone. The last press hits the switch that is already on and must give 0, bringing neither of
// the others back.
TEST_F(Input, ToneKeysExcludeEachOther)
{
    // Two switches start on together, so the first press has to clear both and not just one.
    s.trashhold_on = s.dither_on = 1;
    press('A', RC);
    EXPECT_EQ(s.posterize_on + s.trashhold_on * 2 + s.dither_on * 4, 1);
    press('D', RC);
    EXPECT_EQ(s.posterize_on + s.trashhold_on * 2 + s.dither_on * 4, 4);
    press('T', RC);
    EXPECT_EQ(s.posterize_on + s.trashhold_on * 2 + s.dither_on * 4, 2);
    press('T', RC);
    EXPECT_EQ(s.posterize_on + s.trashhold_on * 2 + s.dither_on * 4, 0);
}

// The digit picks the type directly, one less than the number on the key: 3 gives 2, 5 gives 4 and
// 1 gives 0. The first press comes while dither_on is still 0 and must be ignored.
TEST_F(Input, DitherTypeKeysOnlyWhileDitherIsOn)
{
    press('3', RC);
    EXPECT_EQ(s.dither_type, 0);
    s.dither_on = 1;
    press('3', RC);
    EXPECT_EQ(s.dither_type, 2);
    press('5', RC);
    EXPECT_EQ(s.dither_type, 4);
    press('1', RC);
    EXPECT_EQ(s.dither_type, 0);
}

// Both keys share one switch and differ in the mode they want, 0 for key 0 and 1 for J. Pressing
// the key of the running mode switches off but keeps twirl_mode; pressing the other key while on
// only changes the mode and leaves the switch on.
TEST_F(Input, LensAndTwirlKeys)
{
    // (key, then lens_twirl_on and twirl_mode)
    const struct {
        int key, on, mode;
    } steps[] = {
        {'0', 1, 0}, {'0', 0, 0}, {'J', 1, 1}, {'J', 0, 1}, {'0', 1, 0}, {'J', 1, 1}, {'0', 1, 0},
    };
    // The state is carried from one step to the next, so the steps have to stay in this order.
    for (const auto &step : steps) {
        press(step.key, RC);
        EXPECT_EQ(s.lens_twirl_on, step.on) << char(step.key);
        EXPECT_EQ(s.twirl_mode, step.mode) << char(step.key);
    }
}

TEST_F(Input, TypedSwitchesGoOnOffOrChangeType)
{
    struct typed {
        int key;
        // Pointers to members let one loop drive every switch and type pair, but they fit only
        // fields that are exactly uint8_t.
        uint8_t pfx_state::*on;
        uint8_t pfx_state::*type;
        uint8_t wanted;
    };
    const typed keys[] = {
        {'4', &pfx_state::sphere3d_on, &pfx_state::sphere3d_type, 0},
        {'5', &pfx_state::sphere3d_on, &pfx_state::sphere3d_type, 1},
        {'B', &pfx_state::emboss_on, &pfx_state::emboss_type, 0},
        {'N', &pfx_state::emboss_on, &pfx_state::emboss_type, 1},
        {'M', &pfx_state::emboss_on, &pfx_state::emboss_type, 2},
        {'J', &pfx_state::difference_on, &pfx_state::difference_type, 0},
        {'K', &pfx_state::difference_on, &pfx_state::difference_type, 1},
        {'L', &pfx_state::difference_on, &pfx_state::difference_type, 2},
    };
    for (const typed &k : keys) {
        SCOPED_TRACE(char(k.key));
        s = quiet_state(W, H);
        // Gives a type that differs from the wanted one for each key: 0 becomes 1, 1 becomes 2 and
        // 2 becomes 0. Without that, a key that never wrote the type could pass.
        s.*k.type = static_cast<uint8_t>((k.wanted + 1) % 3);
        press(k.key, RC | SH);
        EXPECT_EQ(s.*k.on, 1);
        EXPECT_EQ(s.*k.type, k.wanted);
        press(k.key, RC | SH);
        EXPECT_EQ(s.*k.on, 0);
        // Third case: the effect is on with another type, so the press must change the type and
        // leave the effect on.
        s.*k.on = 1;
        s.*k.type = static_cast<uint8_t>((k.wanted + 1) % 3);
        press(k.key, RC | SH);
        EXPECT_EQ(s.*k.on, 1);
        EXPECT_EQ(s.*k.type, k.wanted);
    }
}

// One press is handled twice here. O steps offset_map from 2 round to 0 and also toggles
// countour_on; F wraps feedback_fader from 9 to 0 and also toggles gapper_xfd.
TEST_F(Input, RightControlAltOAndFAlsoActInTheAltBlock)
{
    pfx_offset_map_count = 3;
    s.offset_map = 2;
    press('O', RC | LA);
    EXPECT_EQ(s.offset_map, 0);
    EXPECT_EQ(s.countour_on, 1);
    press('O', RC | LA | SH);
    EXPECT_EQ(s.offset_map, 0) << "with Shift only the Alt block acts";
    EXPECT_EQ(s.countour_on, 0);
    s.feedback_fader = 9;
    press('F', RC | RA);
    EXPECT_EQ(s.feedback_fader, 0);
    EXPECT_EQ(s.gapper_xfd, 0) << "toggled from its reset value 1";
    // The count is a global, and the font and offset map test asserts that it is 0 when it starts.
    pfx_offset_map_count = 0;
}

TEST_F(Input, FontAndOffsetMapStepsWrapAndDoNothingWithEmptyLists)
{
    ASSERT_EQ(pfx_font_count, 0);
    ASSERT_EQ(pfx_offset_map_count, 0);
    // With a count of 0 there is no index to step to, and a remainder by the count would divide by
    // zero, so these presses must leave both indexes at 0.
    for (int key : {'9'})
        press(key, RC);
    press('O', RC | LA);
    press('U', RC | SH);
    press('Y', RC | SH);
    EXPECT_EQ(s.font_face, 0);
    EXPECT_EQ(s.offset_map, 0);

    pfx_font_count = 3;
    pfx_offset_map_count = 3;
    const int font_faces[] = {1, 2, 0};
    for (int want : font_faces) {
        press('9', RC);
        EXPECT_EQ(s.font_face, want);
    }
    // Y steps down and U and O step up through three maps. From 0 the index runs 2, 1, 2, 0, 1,
    // which crosses the wrap once in each direction.
    const struct {
        int key, mods, map;
    } map_steps[] = {{'Y', RC | SH, 2}, {'Y', RC | SH, 1}, {'U', RC | SH, 2}, {'U', RC | SH, 0}, {'O', RC | RA, 1}};
    for (const auto &step : map_steps) {
        press(step.key, step.mods);
        EXPECT_EQ(s.offset_map, step.map) << char(step.key);
    }
    pfx_font_count = 0;
    pfx_offset_map_count = 0;
}

TEST_F(Input, ScreenshotResetAndRandomMirrorKeys)
{
    press('S', RC);
    EXPECT_EQ(s.screenshot_request, 1);
    // While a screenshot is held, the same key releases it and must not ask for a new one, so the
    // request is cleared first to make a second one visible.
    s.screenshot_hold = 1;
    s.screenshot_request = 0;
    press('S', RC);
    EXPECT_EQ(s.screenshot_hold, 0);
    EXPECT_EQ(s.screenshot_request, 0);

    s.mosaic_size = 40;
    s.nega_on = 1;
    // The reset reaches past the state into the channel's own record, and press sends channel 1,
    // so that record must return to 5.
    pfx_channels[1].fade_time = 9;
    press('I', RC);
    pfx_state reset;
    pfx_state_set_defaults(&reset, W, H);
    EXPECT_EQ(std::memcmp(&reset, &s, sizeof s), 0);
    EXPECT_EQ(pfx_channels[1].fade_time, 5);

    // Seeding twice with the same number replays the same draws. The key has to take the lowest
    // bit of four draws in the order flip_hor, flip_ver, mirror_hor_cross, mirror_ver_cross; an
    // extra draw before or between them would shift the values.
    sys_srand(77);
    int odd[4];
    for (int &o : odd)
        o = sys_rand() & 1;
    sys_srand(77);
    press('X', RC | SH);
    EXPECT_EQ(s.flip_hor, odd[0]);
    EXPECT_EQ(s.flip_ver, odd[1]);
    EXPECT_EQ(s.mirror_hor_cross, odd[2]);
    EXPECT_EQ(s.mirror_ver_cross, odd[3]);
}

// The position moves only when three things hold: the event is of kind 3, zoom2x_on is set and
// zoom2x_mouse is set. Each is missing once before the final send, which has them all.
TEST_F(Input, MouseMovesZoom2xWhileItFollowsTheMouse)
{
    input_block mouse = key_event(0, 0, 3);
    mouse.mouse_x = 11;
    mouse.mouse_y = 22;
    send(mouse);
    EXPECT_EQ(s.zoom2x_pos_x, W / 2) << "ZOOM2X off";
    s.zoom2x_on = 1;
    s.zoom2x_mouse = 0;
    send(mouse);
    EXPECT_EQ(s.zoom2x_pos_x, W / 2);
    s.zoom2x_mouse = 1;
    // This event has mouse coordinates of zero, so taking them by mistake would move the position
    // from 32 to 0.
    send(key_event(0, 0, 2));
    EXPECT_EQ(s.zoom2x_pos_x, W / 2) << "a key event carries no position";
    send(mouse);
    EXPECT_EQ(s.zoom2x_pos_x, 11);
    EXPECT_EQ(s.zoom2x_pos_y, 22);
}

// ---- MIDI -------------------------------------------------------------------------------

struct midi_row {
    // The controller's place within the channel's bank of eight, not its index in the whole
    // relative_delta array.
    int entry, mods;
    int8_t delta;
    getter get;
    input_setter set;
    int32_t before, after;
};

// One step is worth 1, 2, 4 or 16 depending on the field and modifiers: the colour parts move by
// 16 (100 + 2 x 16 = 132), blue_level by 4 (255 - 12 = 243), and Left Control makes the
// mosaic_size and position steps four times larger. Sizes and levels stop at their limits, so
// countour_step 64 - 60 gives 16 and not 4. Positions and hue_level wrap: hue 2 - 4 gives 382 and
// 380 + 8 gives 4, a cycle of 384. pos_y and shift_y run against the sign of the delta.
const midi_row midi_rows[] = {
    {7, RC | SH, 3, FIELD(countour_step), 64, 67},
    {7, RC | SH, 10, FIELD(countour_step), 250, 255},
    {7, RC | SH, -60, FIELD(countour_step), 64, 16},
    {7, LA, 2, FIELD(high_color_b), 100, 132},
    {7, LA | SH, 2, FIELD(low_color_b), 0, 32},
    {7, LA | SH, 2, FIELD(high_color_b), 100, 100},
    {7, SH, 5, FIELD(sphere3d_on), 0, 5},
    {7, SH, -9, FIELD(sphere3d_on), 5, 0},
    {7, RC, -3, FIELD(blue_level), 255, 243},
    {7, 0, 5, FIELD(zoom_size), 0, 5},
    {7, LC, 5, FIELD(zoom_size), 0, 5},
    {7, RA, 60, FIELD(zoom_size), 0, W / 2}, // never more than half the width
    {7, LA | RC, -9, FIELD(zoom_size), 3, 0},
    {6, RC | SH, 3, FIELD(luma_pixel_size), 10, 16},
    {6, RC | SH, 63, FIELD(luma_pixel_size), 10, 127},
    {6, LA, -1, FIELD(high_color_g), 10, 0},
    {6, LA | SH, 1, FIELD(low_color_g), 10, 26},
    {6, RC, 2, FIELD(green_level), 100, 108},
    {6, SH, 2, FIELD(vertical3d_size), 100, 102},
    {6, 0, 3, FIELD(mosaic_size), 10, 13},
    {6, LC, 3, FIELD(mosaic_size), 10, 22},
    {6, LC, -3, FIELD(mosaic_size), 10, 0},
    {5, RC | SH, 3, FIELD(pixelate_interpol_size), 10, 16},
    {5, SH, 3, FIELD(shift_y), 0, -3},
    {5, SH, -63, FIELD(shift_y), 10, 64},
    {5, LA, 1, FIELD(high_color_r), 0, 16},
    {5, LA | SH, 1, FIELD(low_color_r), 0, 16},
    {5, RC, 1, FIELD(red_level), 0, 4},
    {5, RC | LA, 1, FIELD(red_level), 0, 4},
    {5, 0, 2, FIELD(pos_y), 10, 8},
    {5, LC, 2, FIELD(pos_y), 10, 2},
    {5, 0, 2, FIELD(pos_y), 0, H - 2},
    {4, RC | SH, 5, FIELD(luma_blur_size), 125, 127},
    {4, RC, 5, FIELD(saturation_level), 64, 74},
    {4, RC | LA, 5, FIELD(saturation_level), 64, 74},
    {4, SH, 5, FIELD(shift_x), 0, 5},
    {4, SH | LC, 5, FIELD(shift_x), 0, 20},
    {4, SH | RC | LA, 5, FIELD(shift_x), 0, 5},
    {4, RA, 50, FIELD(gausian_size), 200, 239},
    {4, 0, 5, FIELD(pos_x), 60, 1},
    {4, LC, -1, FIELD(pos_x), 60, 56},
    {3, RC | SH, 7, FIELD(emboss_blur_size), 0, 7},
    {3, RC, -1, FIELD(hue_level), 2, 382},
    {3, RC, 2, FIELD(hue_level), 380, 4},
    {3, RC | LA, 1, FIELD(hue_level), 0, 4},
    {3, 0, 3, FIELD(feedback_level), 0, 6},
    {3, LA, 3, FIELD(feedback_level), 0, 6},
};

TEST_F(Input, MidiRelativeControllersOfTheChannelsBank)
{
    for (const midi_row &r : midi_rows) {
        SCOPED_TRACE(testing::Message() << "entry " << r.entry << " mods " << r.mods << " delta " << int(r.delta)
                                        << " before " << r.before);
        s = quiet_state(W, H);
        r.set(s, r.before);
        input_block in = key_event(0, r.mods, 4);
        // Banks are eight entries long and follow the channel number, so channel 1 starts at 8.
        // The delta counts only together with its relative_changed flag.
        in.relative_delta[8 + r.entry] = r.delta;
        in.relative_changed[8 + r.entry] = 1;
        send(in, 1);
        EXPECT_EQ(r.get(s), r.after);
    }
}

TEST_F(Input, MidiToneLevelsMoveOnlyForEffectsThatAreOn)
{
    input_block in = key_event(0, SH | LC, 4);
    // Entry 3 of channel 2's bank, index 19. One step is worth 4, so a delta of -1 takes each
    // level from 100 to 96.
    in.relative_delta[2 * 8 + 3] = -1;
    in.relative_changed[2 * 8 + 3] = 1;
    s.trashhold_level = s.posterize_level = s.dither_level = 100;
    send(in, 2);
    EXPECT_EQ(s.trashhold_level + s.posterize_level + s.dither_level, 300);
    s.trashhold_on = s.posterize_on = s.dither_on = 1;
    send(in, 2);
    EXPECT_EQ(s.trashhold_level, 96);
    EXPECT_EQ(s.posterize_level, 96);
    EXPECT_EQ(s.dither_level, 96);
    // 96 - 120 falls below zero; posterize_level stops at 2 and the other two at 0. The following
    // +240 starts from those limits, which is why it ends at 240 and 242.
    in.relative_delta[2 * 8 + 3] = -30;
    send(in, 2);
    EXPECT_EQ(s.trashhold_level, 0);
    EXPECT_EQ(s.posterize_level, 2);
    EXPECT_EQ(s.dither_level, 0);
    in.relative_delta[2 * 8 + 3] = 60;
    send(in, 2);
    EXPECT_EQ(s.trashhold_level, 240);
    EXPECT_EQ(s.posterize_level, 242);
    EXPECT_EQ(s.dither_level, 127) << "DITHER's level stays within its own range";
}

// Every delta is 5, so only the changed flags and the row decide what is applied. Channel 1 has
// just its entry 2 flagged and must not move; channel 0 then applies entries 3 to 7 in a single
// event.
TEST_F(Input, MidiReadsOnlyChangedEntriesOfItsOwnBank)
{
    input_block in = key_event(0, 0, 4);
    for (int k = 0; k < 32; ++k)
        in.relative_delta[k] = 5;
    for (int k = 0; k < 8; ++k)
        in.relative_changed[k] = 1; // channel 0's bank
    in.relative_changed[8 + 2] = 1;  // below entry 3
    const pfx_state before = s;
    send(in, 1);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
    send(in, 0);
    EXPECT_EQ(s.zoom_size, 5);
    EXPECT_EQ(s.mosaic_size, 5);
    EXPECT_EQ(s.pos_y, H - 5);
    EXPECT_EQ(s.pos_x, 5);
    EXPECT_EQ(s.feedback_level, 10);
    // Row 9 would put its bank at index 72, far beyond the four banks filled above. Nothing is
    // compared afterwards; the call just has to return.
    send(in, 9);
}

// Kept outside the test because the hooks below are lambdas without captures and can reach only
// variables that need none. A negative value makes the first hook report no change.
int32_t outline_value = -1;

TEST_F(Input, MidiOutlineControlSetsTheContourStep)
{
    pfx_midi_control_changed = [](const char *name) { return int(std::string(name) == "midi_posteffects_outline" && outline_value >= 0); };
    pfx_midi_control_value = [](const char *name) { return std::string(name) == "midi_posteffects_outline" ? outline_value : -1; };
    input_block in = key_event(0, 0, 4);
    send(in);
    EXPECT_EQ(s.countour_step, 64);
    outline_value = 5;
    send(key_event('G', 0, 2));
    EXPECT_EQ(s.countour_step, 64) << "MIDI events only";
    send(in);
    // The relative controller stops countour_step at 16, but a value from this hook is stored as
    // it comes.
    EXPECT_EQ(s.countour_step, 5) << "below the command's lower bound";
    // The hooks are globals, so they are removed before another test sends a MIDI event.
    pfx_midi_control_changed = nullptr;
    pfx_midi_control_value = nullptr;
}

// Covers the three incomplete messages in turn: neither state nor event, an event without a state,
// and a state without an event. The first two have no state to inspect, so they pass by returning.
TEST_F(Input, NoStateOrNoEventIsIgnored)
{
    module_msg msg{};
    pfx_input(&msg);
    input_block in = key_event('G', RC);
    msg.input = &in;
    pfx_input(&msg);
    msg.input = nullptr;
    msg.instance = &s;
    pfx_input(&msg);
    EXPECT_EQ(s.gray_on, 0);
}

} // namespace
