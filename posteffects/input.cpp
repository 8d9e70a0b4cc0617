// Message 3: keyboard shortcuts with the right Control key, the mouse for ZOOM2X and the
// MIDI relative controllers change a channel's state.
#include "core/frames.h"
#include "core/input.h"
#include "core/modules.h"
#include "platform/platform.h"
#include "posteffects/commands.h"
#include "posteffects/module_data.h"
#include "posteffects/posteffects.h"

#include <algorithm>
#include <cstring>

// Turns one input event into changes of the channel state that the message carries. Key presses
// are sorted by modifier into three key handlers, mouse events set the ZOOM2X position, and MIDI
// events go through the channel's controller bank to one field per entry and modifier combination.
// Apart from the "init" command and the redraw hook, the handlers only write fields of that state.
// The three hooks here start null and are tested before each call.
int (*pfx_midi_control_changed)(const char *name) = nullptr;
int32_t (*pfx_midi_control_value)(const char *name) = nullptr;
void (*pfx_gui_fader_snap_redraw)() = nullptr;

namespace {

enum : int32_t { kind_key_pressed = 2, kind_mouse = 3, kind_midi = 4 };

// Any non-zero value counts as on and becomes 0, which matters for sphere3d_on, since a controller
// can move it as high as 255.
void toggle(uint8_t &on) { on = on ? 0 : 1; }

// An effect switched by one key per type: off goes on with the type, on with the same type
// goes off, on with another type takes this one.
void switch_typed(uint8_t &on, uint8_t &type, uint8_t wanted)
{
    // Example with EMBOSS off: N turns it on with type 1, M then changes it to type 2 and leaves
    // it on, and a second M turns it off.
    if (!on) {
        on = 1;
        type = wanted;
    } else if (type == wanted) {
        on = 0;
    } else {
        type = wanted;
    }
}

// The last value wraps to 0: with count 10, 9 becomes 0. A value beyond the range is brought back
// into it by the same step.
void step_mod(uint8_t &value, int count) { value = static_cast<uint8_t>((value + 1) % count); }

// Right Control without Shift or Alt.
void keys_plain(pfx_state &s, int key, int channel)
{
    switch (key) {
    case '0':
        // LENS and TWIRL share one switch, with twirl_mode choosing between them. This key stands
        // for LENS: coming from TWIRL it changes the mode and makes sure the effect is on; already
        // in LENS it just toggles.
        if (s.twirl_mode) {
            s.twirl_mode = 0;
            s.lens_twirl_on = 1;
        } else {
            toggle(s.lens_twirl_on);
        }
        break;
    case 'J':
        // The mirror image of key 0, for TWIRL. The old mode has to be tested before twirl_mode is
        // set below, or the key would always toggle.
        if (s.twirl_mode)
            toggle(s.lens_twirl_on);
        else
            s.lens_twirl_on = 1;
        s.twirl_mode = 1;
        break;
    case '1': case '2': case '3': case '4': case '5':
        // The digits pick types 0 to 4, and do nothing while DITHER is off.
        if (s.dither_on)
            s.dither_type = static_cast<uint8_t>(key - '1');
        break;
    // Sizes 1, 3 and 5 are here; the same keys with Shift give 2, 4 and 6.
    case '6': s.blur_size = 1; break;
    case '7': s.blur_size = 3; break;
    case '8': s.blur_size = 5; break;
    case '9':
        // The test keeps the modulo from dividing by zero when no font is loaded.
        if (pfx_font_count > 0)
            s.font_face = static_cast<uint8_t>((s.font_face + 1) % pfx_font_count);
        break;
    case 'A':
        toggle(s.posterize_on);
        // Posterize, threshold and dither exclude one another on the keyboard: each key clears the
        // other two, even when it switches its own effect off.
        s.trashhold_on = s.dither_on = 0;
        break;
    case 'D':
        toggle(s.dither_on);
        s.posterize_on = s.trashhold_on = 0;
        break;
    case 'T':
        toggle(s.trashhold_on);
        s.posterize_on = s.dither_on = 0;
        break;
    case 'B': toggle(s.blur_on); break;
    case 'C': toggle(s.vectorize_on); break;
    case 'F': toggle(s.font_on); break;
    case 'G': toggle(s.gray_on); break;
    case 'H': toggle(s.flip_hor); break;
    case 'V': toggle(s.flip_ver); break;
    case 'N': toggle(s.mirror_hor); break;
    case 'M': toggle(s.mirror_ver); break;
    case 'K': toggle(s.mirror_hor_cross); break;
    case 'L': toggle(s.mirror_ver_cross); break;
    case 'P': toggle(s.mosaic_on); break;
    case 'Z': toggle(s.zoom_on); break;
    case 'X':
        toggle(s.zoom2x_on);
        s.zoom2x_target = s.zoom2x_on;
        break;
    case 'E': s.shift_x = 0; break;
    case 'R': s.shift_y = 0; break;
    case 'Q': s.pos_x = 0; break;
    case 'W': s.pos_y = 0; break;
    case 'S':
        // While a screenshot is held, the key lets it go; otherwise it asks for a new one. Two
        // presses are therefore needed to replace a held picture.
        if (s.screenshot_hold)
            s.screenshot_hold = 0;
        else
            s.screenshot_request = 1;
        break;
    // Reset goes through the command interpreter, so the key and the "init" command share one
    // path.
    case 'I': pfx_command_line("init", &s, channel); break;
    default: break;
    }
}

void step_offset_map(pfx_state &s, int by)
{
    if (pfx_offset_map_count <= 0)
        return;
    const int32_t n = pfx_offset_map_count;
    // The stored index may lie outside the loaded maps, so it is brought into range before
    // stepping.
    const int32_t current = std::clamp(s.offset_map, 0, n - 1);
    // Adding n keeps a backward step from going negative: with 5 maps, index 0 and step -1 give (0
    // - 1 + 5) % 5 = 4.
    s.offset_map = (current + by + n) % n;
}

// Right Control and Shift without Alt.
void keys_shift(pfx_state &s, int key)
{
    switch (key) {
    // Adding 4 modulo 5 is one step back: 3 becomes 2, and 0 becomes 4.
    case '1': s.vertical3d_type = static_cast<uint8_t>((s.vertical3d_type + 4) % 5); break;
    case '2': step_mod(s.vertical3d_type, 5); break;
    case '3': toggle(s.vertical3d_on); break;
    case '4': switch_typed(s.sphere3d_on, s.sphere3d_type, 0); break;
    case '5': switch_typed(s.sphere3d_on, s.sphere3d_type, 1); break;
    case '6': s.blur_size = 2; break;
    case '7': s.blur_size = 4; break;
    case '8': s.blur_size = 6; break;
    case 'B': switch_typed(s.emboss_on, s.emboss_type, 0); break;
    case 'N': switch_typed(s.emboss_on, s.emboss_type, 1); break;
    case 'M': switch_typed(s.emboss_on, s.emboss_type, 2); break;
    case 'J': switch_typed(s.difference_on, s.difference_type, 0); break;
    case 'K': switch_typed(s.difference_on, s.difference_type, 1); break;
    case 'L': switch_typed(s.difference_on, s.difference_type, 2); break;
    case 'D': step_mod(s.feedback_fader, 10); break;
    case 'E':
        // Unlike the types stepped with step_mod, this one stops at its ends, 0 and 3, instead of
        // wrapping.
        if (s.luma_blur_type < 3)
            ++s.luma_blur_type;
        break;
    case 'W':
        if (s.luma_blur_type > 0)
            --s.luma_blur_type;
        break;
    case 'F': toggle(s.feedback_on); break;
    case 'G': toggle(s.gausian_on); break;
    case 'H': toggle(s.hue_on); break;
    case 'O': case 'T': toggle(s.offset_on); break;
    case 'P': step_mod(s.mosaic_type, 3); break;
    case 'Q': toggle(s.luma_blur_on); break;
    case 'R': toggle(s.pixelate_interpol_on); break;
    case 'S': toggle(s.saturation_on); break;
    case 'V': toggle(s.emboss_blur_on); break;
    case 'U': step_offset_map(s, 1); break;
    case 'Y': step_offset_map(s, -1); break;
    case 'X':
        // Each of the four switches gets its own coin toss, so one press may change none of them,
        // some or all.
        for (uint8_t *on : {&s.flip_hor, &s.flip_ver, &s.mirror_hor_cross, &s.mirror_ver_cross})
            if (sys_rand() & 1)
                toggle(*on);
        break;
    default: break;
    }
}

// Right Control and Alt, Shift either way.
void keys_alt(pfx_state &s, int key)
{
    switch (key) {
    case '0': toggle(s.anaglyph_on); break;
    case '3': toggle(s.plane3d_on); break;
    case '8': toggle(s.kaleido_on); break;
    case '9': step_mod(s.kaleido_type, 2); break;
    case 'A': toggle(s.gamma_on); break;
    case 'B': toggle(s.copper_shade); break;
    case 'C': toggle(s.copper_on); break;
    case 'F': toggle(s.gapper_xfd); break;
    case 'G': toggle(s.gapper_on); break;
    case 'H': toggle(s.histodistort_on); break;
    case 'J':
        // J and K move the type within 0 to 3 and stop at either end.
        if (s.luma_pixel_type > 0)
            --s.luma_pixel_type;
        break;
    case 'K':
        if (s.luma_pixel_type < 3)
            ++s.luma_pixel_type;
        break;
    case 'L': toggle(s.luma_pixel_on); break;
    case 'M': toggle(s.merge_on); break;
    case 'N': step_mod(s.merge_fader, 10); break;
    case 'O': toggle(s.countour_on); break;
    case 'P': step_mod(s.countour_type, 6); break;
    case 'Q': toggle(s.stretch_on); break;
    case 'R': toggle(s.rotate_90_on); break;
    case 'T': toggle(s.rotate_90_dir); break;
    case 'Y': toggle(s.rotate_90_scale); break;
    case 'S':
        // This is set, not toggled, so repeated presses leave it at 1; the redraw hook is called
        // on each press if present.
        s.fader_snap = 1;
        if (pfx_gui_fader_snap_redraw)
            pfx_gui_fader_snap_redraw();
        break;
    case 'U': toggle(s.modulo_on); break;
    case 'V': step_mod(s.copper_type, 7); break;
    case 'W': step_mod(s.stretch_type, 4); break;
    case 'X': toggle(s.tile_on); break;
    default: break;
    }
}

void add_clamped(int32_t &value, int32_t delta, int32_t lo, int32_t hi)
{
    // The sum is formed in 64 bits so that it cannot overflow before the clamp. Example: 250 + 16
    // within 0 to 255 gives 255.
    value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + delta, lo, hi));
}

// A scroll position moved by a controller stays inside the frame, wrapping around it.
void add_wrapped(int32_t &value, int32_t delta, int32_t size)
{
    if (size <= 0)
        return;
    // C++ remainders keep the sign of the dividend, so size is added and the remainder taken
    // again. With size 640, 10 - 30 = -20 becomes 620, while 10 + 30 = 40 becomes 680 and then 40
    // again.
    value = static_cast<int32_t>(((int64_t{value} + delta) % size + size) % size);
}

// The zoom margin a controller may reach: 320, never more than half the frame width.
int32_t zoom_controller_high() { return std::max(0, std::min(320, render_size.width / 2)); }

// One changed relative controller: entry 3..7 of the channel's bank with its step d.
void midi_entry(pfx_state &s, const input_block &in, int entry, int32_t d)
{
    const bool rc = in.input_rctrl, sh = in.input_shift, alt = in.input_alt, ctrl = in.input_ctrl;
    const bool la = in.input_lalt, ra = in.input_ralt;
    const int32_t d4 = in.input_lctrl ? 4 * d : d; // the changes marked x4
    // In each entry the first matching modifier test wins, so the order of the branches is part of
    // the key layout. The last else takes every combination not claimed above it.
    switch (entry) {
    case 7:
        if (rc && sh && !alt)
            add_clamped(s.countour_step, d, 16, 255);
        else if (la && !ctrl)
            add_clamped(sh ? s.low_color_b : s.high_color_b, 16 * d, 0, 255);
        else if (sh && !ctrl && !alt)
            s.sphere3d_on = static_cast<uint8_t>(std::clamp<int32_t>(s.sphere3d_on + d, 0, 255));
        else if (rc && !sh && !alt)
            add_clamped(s.blue_level, 4 * d, 0, 255);
        else
            add_clamped(s.zoom_size, d, 0, zoom_controller_high());
        break;
    case 6:
        if (rc && sh && !alt)
            add_clamped(s.luma_pixel_size, 2 * d, 0, 127);
        else if (la && !ctrl)
            add_clamped(sh ? s.low_color_g : s.high_color_g, 16 * d, 0, 255);
        else if (rc && !sh && !alt)
            add_clamped(s.green_level, 4 * d, 0, 255);
        else if (sh && !ctrl && !alt)
            add_clamped(s.vertical3d_size, d, 0, 255);
        else
            add_clamped(s.mosaic_size, d4, 0, 255);
        break;
    // Vertical moves are negated here: a positive step lowers shift_y and pos_y. The shift stops
    // at -64 and 64, while the position wraps round the frame height.
    case 5:
        if (rc && sh && !alt)
            add_clamped(s.pixelate_interpol_size, 2 * d, 0, 255);
        else if (sh && !ctrl && !alt)
            add_clamped(s.shift_y, -d, -64, 64);
        else if (la && !ctrl)
            add_clamped(sh ? s.low_color_r : s.high_color_r, 16 * d, 0, 255);
        else if (rc)
            add_clamped(s.red_level, 4 * d, 0, 255);
        else
            add_wrapped(s.pos_y, -d4, render_size.height);
        break;
    // The horizontal counterpart of entry 5, with the step's sign kept; the shift and the scroll
    // position also take the x4 step.
    case 4:
        if (rc && sh && !alt)
            add_clamped(s.luma_blur_size, d, 0, 127);
        else if (rc && !sh)
            add_clamped(s.saturation_level, 2 * d, 0, 127);
        else if (sh)
            add_clamped(s.shift_x, d4, -64, 64);
        else if (ra)
            add_clamped(s.gausian_size, d, 0, 239);
        else
            add_wrapped(s.pos_x, d4, render_size.width);
        break;
    case 3:
        if (rc && sh && !alt) {
            add_clamped(s.emboss_blur_size, d, 0, 255);
        } else if (rc) {
            // Hue is cyclic over 384 steps, so it wraps instead of stopping: 380 with d = 3 gives
            // 392 and then 8, and 4 with d = -2 gives -4 and then 380.
            s.hue_level = ((s.hue_level + 4 * d) % 384 + 384) % 384;
        } else if (sh) {
            // One controller serves three levels, and moves the level of each effect that is
            // switched on. Posterize stops at 2, not 0.
            if (s.trashhold_on)
                add_clamped(s.trashhold_level, d4, 0, 255);
            if (s.posterize_on)
                add_clamped(s.posterize_level, d4, 2, 255);
            // The level's own range: DITHER reads at most 127.
            if (s.dither_on)
                add_clamped(s.dither_level, d4, 0, 127);
        } else {
            add_clamped(s.feedback_level, 2 * d, 0, 255);
        }
        break;
    default: break;
    }
}

void midi_input(pfx_state &s, const input_block &in, int channel)
{
    // The bank index below depends on a valid channel, so other rows skip the relative
    // controllers; the outline control after it is still read for them.
    if (channel >= 0 && channel < pfx_channel_count) {
        for (int entry = 7; entry >= 3; --entry) {
            // Banks are 8 entries apart: channel 2, entry 5 is index 21. Entries 0 to 2 of a bank
            // are not used here.
            const int k = channel * 8 + entry;
            if (in.relative_changed[k])
                midi_entry(s, in, entry, in.relative_delta[k]);
        }
    }
    const char *outline = "midi_posteffects_outline";
    if (pfx_midi_control_changed && pfx_midi_control_value && pfx_midi_control_changed(outline)) {
        const int32_t v = pfx_midi_control_value(outline);
        // This control is absolute: its value replaces countour_step instead of being added to it,
        // and a value outside 0 to 127 leaves the step as it was.
        if (v >= 0 && v <= 127)
            s.countour_step = v;
    }
}

} // namespace

void pfx_input(module_msg *msg)
{
    auto *state = static_cast<pfx_state *>(msg->instance);
    const auto *in = static_cast<const input_block *>(msg->input);
    if (!state || !in)
        return;
    pfx_state &s = *state;
    const int channel = msg->row;
    const int key = in->input_key;
    const bool pressed = in->kind == kind_key_pressed;
    const bool rc = in->input_rctrl, sh = in->input_shift, alt = in->input_alt;

    // The modifier tests of the three key handlers exclude one another, so a press reaches at most
    // one of them.
    if (pressed && rc && !sh && !alt)
        keys_plain(s, key, channel);
    if (pressed && rc && sh && !alt)
        keys_shift(s, key);
    // These two act in addition to keys_alt, which also receives the press below: O steps the
    // offset map and toggles COUNTOUR, F steps the feedback fader and toggles gapper_xfd.
    if (pressed && rc && alt && !sh) {
        if (key == 'O' && pfx_offset_map_count > 0)
            step_offset_map(s, 1);
        else if (key == 'F')
            step_mod(s.feedback_fader, 10);
    }
    // The position follows the mouse only while ZOOM2X is on and its mouse control is enabled;
    // otherwise the last position stays.
    if (in->kind == kind_mouse && s.zoom2x_on && s.zoom2x_mouse) {
        s.zoom2x_pos_x = in->mouse_x;
        s.zoom2x_pos_y = in->mouse_y;
    }
    if (pressed && alt && rc)
        keys_alt(s, key);
    // Space ignores Shift and Alt. With both Control keys held, one press toggles both effects.
    if (pressed && key == ' ') {
        if (in->input_lctrl)
            toggle(s.nega_on);
        if (rc) {
            toggle(s.strobo_on);
            // The phase copies the new switch, so switching on starts at phase 1 and switching off
            // leaves 0.
            s.strobo_phase = s.strobo_on;
        }
    }
    if (in->kind == kind_midi)
        midi_input(s, *in, channel);
}
