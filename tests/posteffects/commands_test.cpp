// The posteffects command lines: every keyword with its value form and range.
#include "core/fields.h"
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "posteffects/commands.h"
#include "posteffects/posteffects.h"
#include "posteffects/effects/geometric.h"
#include "tests/posteffects/pfx_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The frame size that the size-dependent ranges are built from: zoom_size ends at 64 / 2 = 32,
// pos_x at 63 and kaleido_size at the height 48. Literal values further down assume it too, such
// as the kaleido size 40, which has to stay within 32..48 to be stored unclamped.
constexpr int32_t command_w = 64, command_h = 48;

using getter = int32_t (*)(const pfx_state &);
// Makes a getter from a lambda without captures, which converts to a plain function pointer. The
// tables can thus name a field without being tied to one state, and the cast lets fields of
// different integer types share one signature.
#define FIELD(f) [](const pfx_state &s) { return static_cast<int32_t>(s.f); }

// Fixture for the command tests: each test gets a newly built world and state, sends command lines
// through run() and then reads the fields. Module-wide variables such as twirl_level or
// pfx_font_count lie outside s, so a test that changes them puts them back itself. The world is
// declared before the state, so it is constructed first and destroyed last.
class Commands : public testing::Test {
protected:
    Commands() : s(quiet_state(command_w, command_h)) {}
    // The channel only matters to keywords that touch data kept per channel, which here are init
    // and the zoom_size table, so most tests leave it at 0.
    void run(const std::string &line, int channel = 0) { pfx_command_line(line.c_str(), &s, channel); }

    pfx_world world{command_w, command_h};
    pfx_state s;
};

// ---- Numbers ----------------------------------------------------------------------------

struct number_row {
    // The keyword as typed in a command line. It can differ from the field name: 3dsphere_size is
    // stored in sphere3d_size, because a C++ identifier cannot start with a digit.
    const char *keyword;
    getter get;
    // Both ends are inclusive and must be reachable, since the test expects exactly lo and hi for
    // values far outside the range.
    int32_t lo, hi;
};

// The ranges at 64 x 48 with no font and no offset map loaded.
const number_row numbers[] = {
    {"plusfx_pos", FIELD(plusfx_pos), 0, 3},
    {"strobo_delay", FIELD(strobo_delay), 0, 255},
    {"zoom_size", FIELD(zoom_size), 0, command_w / 2},
    {"zoom2x_pos_x", FIELD(zoom2x_pos_x), 0, command_w - 1},
    {"zoom2x_pos_y", FIELD(zoom2x_pos_y), 0, command_h - 1},
    {"mosaic_size", FIELD(mosaic_size), 0, 255},
    {"vectorize_level", FIELD(vectorize_level), 200, 1000},
    {"blur_size", FIELD(blur_size), 1, 6},
    {"pos_x", FIELD(pos_x), 0, command_w - 1},
    {"pos_y", FIELD(pos_y), 0, command_h - 1},
    {"shift_x", FIELD(shift_x), -64, 64},
    {"shift_y", FIELD(shift_y), -64, 64},
    {"shift_delay", FIELD(shift_delay), 0, 255},
    {"trashhold_level", FIELD(trashhold_level), 0, 255},
    {"posterize_level", FIELD(posterize_level), 0, 255},
    {"dither_type", FIELD(dither_type), 0, 4},
    {"dither_level", FIELD(dither_level), 0, 127},
    {"font_face", FIELD(font_face), 0, 0},
    {"hue_level", FIELD(hue_level), 0, 383},
    {"red_level", FIELD(red_level), 0, 255},
    {"green_level", FIELD(green_level), 0, 255},
    {"blue_level", FIELD(blue_level), 0, 255},
    {"vertical3d_size", FIELD(vertical3d_size), 0, 255},
    {"3dsphere_size", FIELD(sphere3d_size), 0, 255},
    {"emboss_level", FIELD(emboss_level), 0, 127},
    {"emboss_x", FIELD(emboss_x), -32, 32},
    {"emboss_y", FIELD(emboss_y), -32, 32},
    {"luma_pixel_size", FIELD(luma_pixel_size), 0, 255},
    {"luma_blur_size", FIELD(luma_blur_size), 0, 255},
    {"emboss_blur_size", FIELD(emboss_blur_size), 0, 255},
    {"pixelate_interpol_size", FIELD(pixelate_interpol_size), 0, 255},
    {"offset_map", FIELD(offset_map), 0, 0},
    {"offset_level", FIELD(offset_level), 0, 255},
    {"gausian_size", FIELD(gausian_size), 0, 255},
    {"gausian_type", FIELD(gausian_type), 0, 2},
    {"modulo_type", FIELD(modulo_type), 0, 2},
    {"countour_step", FIELD(countour_step), 16, 255},
    {"feedback_level", FIELD(feedback_level), 0, 255},
    {"merge_level", FIELD(merge_level), 0, 255},
    {"gamma_level", FIELD(gamma_level), 0, 255},
    {"gapper_frames", FIELD(gapper_frames), 2, 64},
    {"saturation_level", FIELD(saturation_level), 0, 127},
    {"3dplane_angle_x", FIELD(plane3d_angle_x), 0, 511},
    {"3dplane_angle_y", FIELD(plane3d_angle_y), 0, 511},
    {"3dplane_angle_z", FIELD(plane3d_angle_z), 0, 511},
    {"3dplane_scale", FIELD(plane3d_scale), 0, 255},
    {"3dplane_pos_x", FIELD(plane3d_pos_x), -64, 64},
    {"3dplane_pos_y", FIELD(plane3d_pos_y), -64, 64},
    {"raster_type", FIELD(raster_type), 0, 7},
    {"stretch_level", FIELD(stretch_level), 0, 255},
    {"tile_size", FIELD(tile_size), 0, 255},
    {"copper_level", FIELD(copper_level), 0, 255},
    {"kaleido_size", FIELD(kaleido_size), 32, command_h},
    {"kaleido_rot", FIELD(kaleido_rot), -64, 64},
    {"kaleido_pos_x", FIELD(kaleido_pos_x), -64, 64},
    {"kaleido_pos_y", FIELD(kaleido_pos_y), -64, 64},
    {"histodistort_level", FIELD(histodistort_level), 0, 320},
    {"anaglyph_level", FIELD(anaglyph_level), 0, 320},
    {"median_level", FIELD(median_level), 0, 127},
    {"overlay_level", FIELD(overlay_level), 0, 255},
    {"overlay_pic_len", FIELD(overlay_pic_len), 0, 999},
    {"overlay_pos_x", FIELD(overlay_pos_x), -9999, 9999},
    {"overlay_pos_y", FIELD(overlay_pos_y), -9999, 9999},
    {"rgb_split_level", FIELD(rgb_split_level), 0, 127},
    {"rgb_split_rx", FIELD(rgb_split_rx), -9999, 9999},
    {"rgb_split_ry", FIELD(rgb_split_ry), -9999, 9999},
    {"rgb_split_gx", FIELD(rgb_split_gx), -9999, 9999},
    {"rgb_split_gy", FIELD(rgb_split_gy), -9999, 9999},
    {"rgb_split_bx", FIELD(rgb_split_bx), -9999, 9999},
    {"rgb_split_by", FIELD(rgb_split_by), -9999, 9999},
    {"rgb_split_r_wrap", FIELD(rgb_split_r_wrap), 0, 1},
    {"rgb_split_g_wrap", FIELD(rgb_split_g_wrap), 0, 1},
    {"rgb_split_b_wrap", FIELD(rgb_split_b_wrap), 0, 1},
    {"grad_map_inv", FIELD(grad_map_inv), 0, 1},
    {"grad_map_level", FIELD(grad_map_level), 0, 255},
    {"grad_interval", FIELD(grad_interval), 0, 256}, // the reset value 256 included
    {"grad_interval_pos", FIELD(grad_interval_pos), 0, 255},
    {"block_swap_size", FIELD(block_swap_size), 16, 512},
    {"block_swap_rand", FIELD(block_swap_rand), 0, 512},
    {"block_swap_rand_seed", FIELD(block_swap_rand_seed), 0, 256},
    {"gpf_shader", FIELD(gpf_shader), 0, 4},
    {"gpf_alfa", FIELD(gpf_alfa), 0, 255},
    {"gpf_pixel_start_dist", FIELD(gpf_pixel_start_dist), 0, 255},
    {"gpf_pixel_dist", FIELD(gpf_pixel_dist), 0, 255},
    {"gpf_pixel_similiar", FIELD(gpf_pixel_similiar), 1, 128},
    {"gpf_angle_start", FIELD(gpf_angle_start), 0, 359},
    {"gpf_angle_start_rand", FIELD(gpf_angle_start_rand), 0, 359},
    {"gpf_arc_length", FIELD(gpf_arc_length), 0, 360}, // the reset value 360 included
    {"gpf_dist_fade", FIELD(gpf_dist_fade), 0, 100},
    {"gpf_steps", FIELD(gpf_steps), 0, 5000},
    {"gpf_walk_steps", FIELD(gpf_walk_steps), 0, 500},
};

// Sends four lines per row, each overwriting the result of the one before: far below the range,
// far above it, its middle, and text that is no number.
TEST_F(Commands, NumbersAreClampedIntoTheirRanges)
{
    for (const number_row &r : numbers) {
        SCOPED_TRACE(r.keyword);
        // The widest ranges in the table are -9999..9999, so -100000 and 100000 lie outside every
        // one and must be clamped, not refused.
        run(std::string(r.keyword) + ",-100000");
        EXPECT_EQ(r.get(s), r.lo);
        run(std::string(r.keyword) + ",100000");
        EXPECT_EQ(r.get(s), r.hi);
        // The middle is lo plus half the width: 200 + 800 / 2 = 600 for vectorize_level, -64 + 128
        // / 2 = 0 for shift_x. The blanks around the number check that fields are trimmed.
        run(std::string(r.keyword) + ",  " + std::to_string(r.lo + (r.hi - r.lo) / 2) + "  ");
        EXPECT_EQ(r.get(s), r.lo + (r.hi - r.lo) / 2);
        run(std::string(r.keyword) + ",many");
        // The 0 read from the text still goes through the clamp, so blur_size ends at 1 and
        // vectorize_level at 200, while shift_x stays at 0.
        EXPECT_EQ(r.get(s), std::clamp(0, r.lo, r.hi)) << "text that is no number reads as 0";
    }
}

// twirl_level and lens_level are module-wide variables, so their keywords must change those and
// leave the state passed in as it was.
TEST_F(Commands, LevelsOfTheTwoModuleWideMapsAreNotInTheState)
{
    const pfx_state before = s;
    run("twirl_level,300");
    run("lens_level,-4");
    EXPECT_EQ(twirl_level, 255);
    EXPECT_EQ(lens_level, 0);
    run("lens_level,77");
    EXPECT_EQ(lens_level, 77);
    // Comparing the whole object catches a write to any field, not only to the ones a reader would
    // think of.
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
    // The variables outlive the fixture, and the twirl and lens test further down expects
    // lens_level to be 64 before any level is set. The checks above are EXPECTs, so this line runs
    // even when one fails.
    twirl_level = lens_level = 64;
}

// The upper limit of these two keywords is the loaded count minus one, looked up when the line
// runs: the same line "font_face,9" gives 2 with three fonts and 0 with none.
TEST_F(Commands, IndexRangesFollowTheLoadedFontsAndOffsetMaps)
{
    // Saved because the counts are module-wide. The number table expects font_face and offset_map
    // to have the range 0..0, which holds only while both lists are empty.
    const int32_t fonts = pfx_font_count, maps = pfx_offset_map_count;
    pfx_font_count = 3;
    pfx_offset_map_count = 5;
    run("font_face,9");
    run("offset_map,9");
    EXPECT_EQ(s.font_face, 2);
    EXPECT_EQ(s.offset_map, 4);
    // With a count of 0 the last index would be -1. Both fields hold 2 and 4 at this point, so the
    // 0 expected below has to come from a real store.
    pfx_font_count = 0;
    pfx_offset_map_count = 0;
    run("font_face,9");
    run("offset_map,9");
    EXPECT_EQ(s.font_face, 0) << "an empty list stores 0, never an index below it";
    EXPECT_EQ(s.offset_map, 0);
    pfx_font_count = fonts;
    pfx_offset_map_count = maps;
}

// ---- Selectors --------------------------------------------------------------------------

const std::pair<const char *, getter> selectors[] = {
    {"zoom_size_gen", FIELD(zoom_size_gen)},
    {"mosaic_size_gen", FIELD(mosaic_size_gen)},
    {"vecetoriz_level_gen", FIELD(vectorize_level_gen)},
    {"pos_gen", FIELD(pos_gen)},
    {"trashhold_level_gen", FIELD(trashhold_level_gen)},
    {"posterize_level_gen", FIELD(posterize_level_gen)},
    {"dither_level_gen", FIELD(dither_level_gen)},
    {"hue_level_gen", FIELD(hue_level_gen)},
    {"red_level_gen", FIELD(red_level_gen)},
    {"green_level_gen", FIELD(green_level_gen)},
    {"blue_level_gen", FIELD(blue_level_gen)},
    {"vertical3d_size_gen", FIELD(vertical3d_size_gen)},
    {"3dsphere_size_gen", FIELD(sphere3d_size_gen)},
    {"luma_pixel_size_gen", FIELD(luma_pixel_size_gen)},
    {"luma_blur_size_gen", FIELD(luma_blur_size_gen)},
    {"emboss_blur_size_gen", FIELD(emboss_blur_size_gen)},
    {"pixelate_interpol_size_gen", FIELD(pixelate_interpol_size_gen)},
    {"offset_level_gen", FIELD(offset_level_gen)},
    {"gausian_size_gen", FIELD(gausian_size_gen)},
    {"countour_step_gen", FIELD(countour_step_gen)},
    {"feedback_level_gen", FIELD(feedback_level_gen)},
    {"merge_level_gen", FIELD(merge_level_gen)},
    {"gamma_level_gen", FIELD(gamma_level_gen)},
    {"saturation_level_gen", FIELD(saturation_level_gen)},
    {"3dplane_angle_gen", FIELD(plane3d_angle_gen)},
    {"stretch_level_gen", FIELD(stretch_level_gen)},
    {"tile_size_gen", FIELD(tile_size_gen)},
    {"copper_level_gen", FIELD(copper_level_gen)},
    {"kaleido_size_gen", FIELD(kaleido_size_gen)},
    {"histodistort_level_gen", FIELD(histodistort_level_gen)},
    {"anaglyph_level_gen", FIELD(anaglyph_level_gen)},
    {"median_level_gen", FIELD(median_level_gen)},
    {"overlay_pic_len_gen", FIELD(overlay_pic_len_gen)},
    {"overlay_pos_gen", FIELD(overlay_pos_gen)},
    {"rgb_split_level_gen", FIELD(rgb_split_level_gen)},
    {"rgb_split_r_gen", FIELD(rgb_split_r_gen)},
    {"rgb_split_g_gen", FIELD(rgb_split_g_gen)},
    {"rgb_split_b_gen", FIELD(rgb_split_b_gen)},
    {"grad_map_level_gen", FIELD(grad_map_level_gen)},
    {"grad_interval_gen", FIELD(grad_interval_gen)},
    {"grad_interval_pos_gen", FIELD(grad_interval_pos_gen)},
    {"block_swap_size_gen", FIELD(block_swap_size_gen)},
    {"block_swap_rand_gen", FIELD(block_swap_rand_gen)},
};

// Runs each selector keyword through the same list of values, as they share one reading rule
// whatever effect they belong to.
TEST_F(Commands, SelectorsReadOffSingleGeneratorsPairsAndTheTouchpad)
{
    // "off" gives 0 in either letter case. The codes 12, 34, 56, 76 and 77 are stored as they are,
    // 'L' and 'M' being the ASCII codes 76 and 77. Other numbers are held to 1..6, so 9 and 78
    // both give 6 and -2 gives 1. Text reads as 0 and therefore also ends at 1, not at off.
    const std::pair<const char *, int32_t> values[] = {
        {"off", 0}, {"0", 1}, {"3", 3}, {"9", 6}, {"-2", 1}, {"x", 1}, {"12", 12},
        {"34", 34}, {"56", 56}, {"76", 'L'}, {"77", 'M'}, {"78", 6}, {"OFF", 0},
    };
    for (const auto &[keyword, get] : selectors) {
        SCOPED_TRACE(keyword);
        for (const auto &[text, want] : values) {
            run(std::string(keyword) + "," + text);
            EXPECT_EQ(get(s), want) << text;
        }
    }
}

// ---- Switches -------------------------------------------------------------------------

enum value_form { switch_form, bool_form, tristate_form, tristate_empty_on_form };

// One on/off keyword, the field it writes and the rule by which it reads its value.
struct switch_row {
    const char *keyword;
    getter get;
    // Used as an index into want[] in the test, so the order of the value_form enumerators must
    // match the order of the results there.
    value_form form;
};

// strobo_nega and strobo are two keywords for the same field, strobo_on. The tristate_empty_on
// rows differ from the plain tristate rows only when the line has no value.
const switch_row switches[] = {
    {"nega", FIELD(nega_on), tristate_empty_on_form},
    {"strobo_nega", FIELD(strobo_on), tristate_form},
    {"strobo", FIELD(strobo_on), tristate_form},
    {"strobo_xfd", FIELD(strobo_xfd), bool_form},
    {"flip_hor", FIELD(flip_hor), tristate_empty_on_form},
    {"flip_ver", FIELD(flip_ver), tristate_empty_on_form},
    {"mirror_hor", FIELD(mirror_hor), tristate_empty_on_form},
    {"mirror_ver", FIELD(mirror_ver), tristate_empty_on_form},
    {"mirror_hor_cross", FIELD(mirror_hor_cross), tristate_empty_on_form},
    {"mirror_ver_cross", FIELD(mirror_ver_cross), tristate_empty_on_form},
    {"zoom_aa", FIELD(zoom_aa), switch_form},
    {"zoom2x", FIELD(zoom2x_on), switch_form},
    {"zoom2x_mouse", FIELD(zoom2x_mouse), bool_form},
    {"gray", FIELD(gray_on), switch_form},
    {"offset_antialias", FIELD(offset_antialias), bool_form},
    {"merge_swap", FIELD(merge_swap_on), switch_form},
    {"gapper_xfd", FIELD(gapper_xfd), bool_form},
    {"3dplane", FIELD(plane3d_on), switch_form},
    {"copper_shade", FIELD(copper_shade), tristate_form},
    {"crt", FIELD(crt_on), switch_form},
    {"sharpen", FIELD(sharpen_on), switch_form},
    {"rgb_split", FIELD(rgb_split_on), switch_form},
    {"gpf_on", FIELD(gpf_on), tristate_form},
    {"gpf_fill", FIELD(gpf_fill), tristate_form},
};

// Tries every value on every keyword from both starting positions. A single start could not tell
// "unchanged" from a fixed result that happens to equal it.
TEST_F(Commands, SwitchesBoolsAndTristatesReadTheirValues)
{
    // value, then the result of each form from 0 and from 1; -1 = unchanged.
    struct value_case {
        // Appended straight to the keyword, so it brings its own comma. The empty string stands
        // for the bare keyword with no comma at all.
        const char *value;
        // Results for switch, bool, tristate and tristate_empty_on. A switch goes on for anything
        // but off or 0, even ",xyz". A bool reads text as 0 and any non-zero number as 1. A
        // tristate changes only on a value it knows, so ",2" leaves it alone.
        int sw, bo, tri, tri_on;
    };
    const value_case cases[] = {
        {"", 1, 0, -1, 1},   {",on", 1, 1, 1, 1},  {",off", 0, 0, 0, 0},  {",1", 1, 1, 1, 1},
        {",0", 0, 0, 0, 0},  {",2", 1, 1, -1, -1}, {",xyz", 1, 0, -1, -1}, {", ON ", 1, 1, 1, 1},
    };
    for (const switch_row &r : switches) {
        for (const value_case &c : cases) {
            for (int start : {0, 1}) {
                SCOPED_TRACE(std::string(r.keyword) + c.value + " from " + std::to_string(start));
                // Same order as value_form. For "strobo,2" from 1 the tristate entry is -1, so the
                // expected result is the start value 1; for "strobo_xfd,2" the bool entry is 1
                // from either start.
                const int want[] = {c.sw, c.bo, c.tri, c.tri_on};
                const int expected = want[r.form] < 0 ? start : want[r.form];
                run(std::string(r.keyword) + (start ? ",1" : ",0"));
                // An ASSERT, because without the right start an "unchanged" result would prove
                // nothing.
                ASSERT_EQ(r.get(s), start);
                run(std::string(r.keyword) + c.value);
                EXPECT_EQ(r.get(s), expected);
            }
        }
    }
}

// Both keywords write two fields from one value. A line that leaves the first field alone must
// leave the second alone as well.
TEST_F(Commands, StroboAndZoom2xSetTheirSecondByteWithTheFirst)
{
    run("strobo,on");
    EXPECT_EQ(s.strobo_on, 1);
    EXPECT_EQ(s.strobo_phase, 1);
    // Cleared by hand so that the two fields differ. If the bare keyword copied strobo_on again,
    // strobo_phase would return to 1.
    s.strobo_phase = 0;
    run("strobo");
    EXPECT_EQ(s.strobo_on, 1) << "an empty value changes nothing";
    EXPECT_EQ(s.strobo_phase, 0);
    run("strobo_nega,0");
    EXPECT_EQ(s.strobo_on, 0);
    EXPECT_EQ(s.strobo_phase, 0);

    // Unlike strobo, zoom2x has the switch form, so the bare keyword turns it on and sets the
    // target with it.
    run("zoom2x");
    EXPECT_EQ(s.zoom2x_on, 1);
    EXPECT_EQ(s.zoom2x_target, 1);
    run("zoom2x,off");
    EXPECT_EQ(s.zoom2x_target, 0);
}

// ---- Lists and names ----------------------------------------------------------------------

struct choice_row {
    const char *keyword;
    getter get;
    bool by_number; // a list: items by number too; names: only the exact names
    // The position in this list is the number the field must hold after the name is given, so the
    // order is part of what is tested.
    std::vector<const char *> items;
};

// The order gives the stored fader number, "cross" being 0 and "lumacutinv" 9. The effect table
// relies on it when it expects "dif" to store 6.
const char *const fader_names[] = {"cross", "lumakey", "lumashade", "colorize", "add",
                                   "addsatur", "dif", "offset", "lumacut", "lumacutinv"};
// Defined ahead of choices, whose initialiser copies it. Objects in one source file are
// initialised in order of definition, so moving it below the table would leave the fader rows with
// an empty list.
const std::vector<const char *> faders(std::begin(fader_names), std::end(fader_names));
const std::vector<const char *> luma_types = {"light_luma", "dark_luma", "light_rgb", "dark_rgb"};

// Returns a copy of the common fader list with "alfa" added as item 10. Only overlay_fader uses
// it, and faders itself must not grow, or the other fader keywords would be expected to accept the
// name.
std::vector<const char *> with_alfa()
{
    std::vector<const char *> items = faders;
    items.push_back("alfa");
    return items;
}

// Some item names look like numbers. For mosaic816_type "8" must be matched as a name and give 0,
// and "16" must give 3; read as list positions, both would be past the end.
const choice_row choices[] = {
    {"mosaic_type", FIELD(mosaic_type), true, {"sqr", "hor", "ver"}},
    {"mosaic816_type", FIELD(mosaic816_type), true, {"8", "8_interpol", "8_smooth", "16", "16_interpol", "16_smooth"}},
    {"vectorize_type", FIELD(vectorize_type), false, {"wire_luma", "flat_luma"}},
    {"trashhold_mix", FIELD(trashhold_mix), false, {"luma", "rgb"}},
    {"font_mix", FIELD(font_mix), false, {"luma", "rgb"}},
    {"vertical3d_type", FIELD(vertical3d_type), true, {"line_luma", "line_rgb", "wire_luma", "wire_rgb", "alfa_luma"}},
    {"3dsphere_type", FIELD(sphere3d_type), false, {"light", "dark"}},
    {"emboss_type", FIELD(emboss_type), false, {"normal", "light", "shadow"}},
    {"difference_type", FIELD(difference_type), false, {"normal", "light", "shadow"}},
    {"luma_pixel_type", FIELD(luma_pixel_type), false, luma_types},
    {"luma_blur_type", FIELD(luma_blur_type), false, luma_types},
    {"countour_type", FIELD(countour_type), false,
     {"cntr_luma", "light_luma", "dark_luma", "cntr_rgb", "light_rgb", "dark_rgb"}},
    {"feedback_fader", FIELD(feedback_fader), true, faders},
    {"feedback_level_dir", FIELD(feedback_level_dir), false, {"up", "down"}},
    {"merge_fader", FIELD(merge_fader), true, faders},
    {"merge_level_dir", FIELD(merge_level_dir), false, {"up", "down"}},
    {"3dplane_angle_control", FIELD(plane3d_angle_control), false, {"x", "y", "z"}},
    {"stretch_type", FIELD(stretch_type), false, {"hor", "ver", "skew_hor", "skew_ver"}},
    {"copper_type", FIELD(copper_type), false, {"left", "right", "top", "bottom", "all", "left_right", "top_bottom"}},
    {"kaleido_type", FIELD(kaleido_type), false, {"v1", "v2"}},
    {"anaglyph_type", FIELD(anaglyph_type), false, {"r-b", "r-g"}},
    {"median_type", FIELD(median_type), true, {"hor", "ver"}},
    {"crt_type", FIELD(crt_type), true, {"v1", "v2", "v3"}},
    {"overlay_fader", FIELD(overlay_fader), true, with_alfa()},
    {"overlay_level_dir", FIELD(overlay_level_dir), false, {"up", "down"}},
    {"rgb_split_level_type", FIELD(rgb_split_level_type), true, {"int", "rot", "int+rot"}},
    {"grad_map_level_dir", FIELD(grad_map_level_dir), false, {"up", "down"}},
    {"grad_map_fader", FIELD(grad_map_fader), true, faders},
    {"grad_interval_type", FIELD(grad_interval_type), true, {"saw", "trg", "sin", "sqr", "rnd"}},
    {"block_swap_type", FIELD(block_swap_type), true, {"sqr", "hor", "ver"}},
    {"block_swap_rand_type", FIELD(block_swap_rand_type), true, {"all", "hor", "ver"}},
    {"pixel_sort_type", FIELD(pixel_sort_type), true, {"rgb_asc", "rgb_dsc", "gray_asc", "gray_dsc"}},
};

// Checks every item by name, then a padded name, a number, an unknown name and a number past the
// end. The steps share one state, so each expectation builds on the value stored before it.
TEST_F(Commands, ListsTakeItemsByNameOrNumberAndNamesOnlyByName)
{
    for (const choice_row &r : choices) {
        SCOPED_TRACE(r.keyword);
        const int32_t n = static_cast<int32_t>(r.items.size());
        // Counting down leaves the field at 0, so the padded last name sent next has to make a
        // visible change to n - 1.
        for (int32_t i = n - 1; i >= 0; --i) {
            run(std::string(r.keyword) + "," + r.items[i]);
            EXPECT_EQ(r.get(s), i) << r.items[i];
        }
        run(std::string(r.keyword) + ", " + r.items[n - 1] + " ");
        EXPECT_EQ(r.get(s), n - 1) << "fields are trimmed";
        // A list takes the number and moves to item 1. A name-only keyword ignores it and keeps
        // the last item, so copper_type with its seven names stays at 6.
        run(std::string(r.keyword) + ",1");
        EXPECT_EQ(r.get(s), r.by_number ? 1 : n - 1);
        run(std::string(r.keyword) + ",no_such_item");
        EXPECT_EQ(r.get(s), r.by_number ? 1 : n - 1);
        // List positions are not clamped as plain numbers are: 77 is ignored and does not select
        // the last item.
        run(std::string(r.keyword) + ",77");
        EXPECT_EQ(r.get(s), r.by_number ? 1 : n - 1) << "a number past the list changes nothing";
    }
}

// ---- Effect form ----------------------------------------------------------------------

struct effect_row {
    const char *keyword;
    // The field that says whether the effect is on. twirl and lens share lens_twirl_on and are
    // told apart by twirl_mode, which has its own test.
    getter on;
    getter value;             // the main parameter (null: none)
    const char *value_text;   // a value naming the main parameter
    // The value after the parameter's own range is applied, so it can differ from the text: "999"
    // for zoom gives 32, "5" for vectorize gives 200 and "99" for gapper gives 64.
    int32_t value_want;
    bool even_empty;          // an empty value sets the main parameter to 0
    getter third;             // the second parameter (null: none)
    // Sent as the third field of the line, after the keyword and the main value.
    const char *third_text;
    int32_t third_want;
};

// The main parameter is not always a level: for mosaic816, emboss, difference and pixel_sort it is
// a type given by name, and for block_swap it is block_swap_rand. The font row expects 0 for "4"
// because no font is loaded.
const effect_row effects[] = {
    {"zoom", FIELD(zoom_on), FIELD(zoom_size), "999", command_w / 2, false, nullptr, nullptr, 0},
    {"mosaic", FIELD(mosaic_on), FIELD(mosaic_size), "12", 12, false, nullptr, nullptr, 0},
    {"mosaic816", FIELD(mosaic816_on), FIELD(mosaic816_type), "16_smooth", 5, false, nullptr, nullptr, 0},
    {"vectorize", FIELD(vectorize_on), FIELD(vectorize_level), "5", 200, false, nullptr, nullptr, 0},
    {"blur", FIELD(blur_on), FIELD(blur_size), "4", 4, false, nullptr, nullptr, 0},
    {"trashhold", FIELD(trashhold_on), FIELD(trashhold_level), "77", 77, false, FIELD(trashhold_mix), "rgb", 1},
    {"posterize", FIELD(posterize_on), FIELD(posterize_level), "9", 9, true, nullptr, nullptr, 0},
    {"dither", FIELD(dither_on), FIELD(dither_level), "200", 127, true, FIELD(dither_type), "3", 3},
    {"font", FIELD(font_on), FIELD(font_face), "4", 0, true, FIELD(font_mix), "rgb", 1},
    {"hue", FIELD(hue_on), FIELD(hue_level), "300", 300, true, nullptr, nullptr, 0},
    {"vertical3d", FIELD(vertical3d_on), FIELD(vertical3d_size), "40", 40, false, FIELD(vertical3d_type), "wire_rgb", 3},
    {"3dsphere", FIELD(sphere3d_on), FIELD(sphere3d_size), "41", 41, false, FIELD(sphere3d_type), "dark", 1},
    {"emboss", FIELD(emboss_on), FIELD(emboss_type), "shadow", 2, false, nullptr, nullptr, 0},
    {"difference", FIELD(difference_on), FIELD(difference_type), "light", 1, false, nullptr, nullptr, 0},
    {"luma_pixel", FIELD(luma_pixel_on), FIELD(luma_pixel_size), "42", 42, false, FIELD(luma_pixel_type), "dark_rgb", 3},
    {"luma_blur", FIELD(luma_blur_on), FIELD(luma_blur_size), "43", 43, false, FIELD(luma_blur_type), "light_rgb", 2},
    {"emboss_blur", FIELD(emboss_blur_on), FIELD(emboss_blur_size), "44", 44, false, nullptr, nullptr, 0},
    {"pixelate_interpol", FIELD(pixelate_interpol_on), FIELD(pixelate_interpol_size), "45", 45, false, nullptr, nullptr, 0},
    {"offset", FIELD(offset_on), FIELD(offset_level), "46", 46, false, nullptr, nullptr, 0},
    {"gausian", FIELD(gausian_on), FIELD(gausian_size), "47", 47, false, nullptr, nullptr, 0},
    {"modulo", FIELD(modulo_on), FIELD(modulo_type), "2", 2, false, nullptr, nullptr, 0},
    {"countour", FIELD(countour_on), FIELD(countour_step), "3", 16, false, FIELD(countour_type), "dark_rgb", 5},
    {"feedback", FIELD(feedback_on), FIELD(feedback_level), "48", 48, false, FIELD(feedback_fader), "dif", 6},
    {"merge", FIELD(merge_on), FIELD(merge_level), "49", 49, false, FIELD(merge_fader), "9", 9},
    {"gamma", FIELD(gamma_on), FIELD(gamma_level), "50", 50, false, nullptr, nullptr, 0},
    {"gapper", FIELD(gapper_on), FIELD(gapper_frames), "99", 64, false, nullptr, nullptr, 0},
    {"saturation", FIELD(saturation_on), FIELD(saturation_level), "51", 51, false, nullptr, nullptr, 0},
    {"raster", FIELD(raster_on), FIELD(raster_type), "6", 6, false, nullptr, nullptr, 0},
    {"stretch", FIELD(stretch_on), FIELD(stretch_level), "52", 52, false, FIELD(stretch_type), "skew_ver", 3},
    {"tile", FIELD(tile_on), FIELD(tile_size), "53", 53, false, nullptr, nullptr, 0},
    {"copper", FIELD(copper_on), FIELD(copper_level), "54", 54, false, FIELD(copper_type), "top_bottom", 6},
    {"kaleido", FIELD(kaleido_on), FIELD(kaleido_size), "40", 40, false, FIELD(kaleido_type), "v2", 1},
    {"histodistort", FIELD(histodistort_on), FIELD(histodistort_level), "400", 320, false, nullptr, nullptr, 0},
    {"anaglyph", FIELD(anaglyph_on), FIELD(anaglyph_level), "55", 55, false, FIELD(anaglyph_type), "r-g", 1},
    {"median", FIELD(median_on), FIELD(median_level), "56", 56, true, FIELD(median_type), "ver", 1},
    {"overlay", FIELD(overlay_on), FIELD(overlay_level), "57", 57, false, FIELD(overlay_fader), "alfa", 10},
    {"grad_map", FIELD(grad_map_on), FIELD(grad_map_level), "58", 58, false, nullptr, nullptr, 0},
    {"block_swap", FIELD(block_swap_on), FIELD(block_swap_rand), "100", 100, false, nullptr, nullptr, 0},
    {"pixel_sort", FIELD(pixel_sort_on), FIELD(pixel_sort_type), "gray_dsc", 3, false, nullptr, nullptr, 0},
    {"twirl", FIELD(lens_twirl_on), nullptr, nullptr, 0, false, nullptr, nullptr, 0},
    {"lens", FIELD(lens_twirl_on), nullptr, nullptr, 0, false, nullptr, nullptr, 0},
};

// Takes each effect through on and off, then a value, then a value with a third field, and last
// the bare keyword. This order lets the early checks compare with the untouched parameters.
TEST_F(Commands, EffectKeywordsSwitchTheEffectAndSetItsParameters)
{
    for (const effect_row &r : effects) {
        SCOPED_TRACE(r.keyword);
        const std::string k = r.keyword;
        // Read before the first line is sent, as the on and off steps must leave these values
        // alone.
        const int32_t start_value = r.value ? r.value(s) : 0;
        const int32_t start_third = r.third ? r.third(s) : 0;

        for (const char *on : {",on", ",1"}) {
            run(k + ",0");
            EXPECT_EQ(r.on(s), 0);
            // In second place "on" and "1" are the switch, never a parameter value, and the "2"
            // behind them must not be stored either. The start_third check below would show it if
            // it were.
            run(k + on + ",2");
            EXPECT_EQ(r.on(s), 1) << on;
        }
        run(k + ",off");
        EXPECT_EQ(r.on(s), 0);
        if (r.value) {
            EXPECT_EQ(r.value(s), start_value) << "on and off leave the parameters";
        }
        if (r.third) {
            EXPECT_EQ(r.third(s), start_third);
        }
        // twirl and lens keep their levels outside the state, so these rows have no main parameter
        // and only the switching is checked here.
        if (!r.value)
            continue;

        // The effect was switched off just above, so this also shows that giving a value turns it
        // on.
        run(k + "," + r.value_text);
        EXPECT_EQ(r.on(s), 1);
        EXPECT_EQ(r.value(s), r.value_want);
        if (r.third) {
            EXPECT_EQ(r.third(s), start_third) << "an empty third field sets nothing";
            run(k + "," + r.value_text + "," + r.third_text);
            EXPECT_EQ(r.third(s), r.third_want);
        }

        // Switching off first makes the bare keyword prove that it turns the effect on. The 0
        // means off and leaves the parameter alone, so mosaic still holds 12 afterwards, while
        // posterize drops to 0 because of the bare keyword.
        run(k + ",0");
        run(k);
        EXPECT_EQ(r.on(s), 1);
        EXPECT_EQ(r.value(s), r.even_empty ? 0 : r.value_want)
            << "an empty value sets the parameter only where it reads as 0";
    }
}

// The two keywords share one switch, and twirl_mode records which was used last to turn it on: 1
// for twirl, 0 for lens. Each keyword sets only its own level.
TEST_F(Commands, TwirlAndLensSetTheModeAndTheModuleWideLevels)
{
    run("twirl,90");
    EXPECT_EQ(s.lens_twirl_on, 1);
    EXPECT_EQ(s.twirl_mode, 1);
    EXPECT_EQ(twirl_level, 90);
    run("lens,on");
    EXPECT_EQ(s.twirl_mode, 0);
    // Relies on the module-wide level being 64 on entry, which is why the tests that change it put
    // 64 back.
    EXPECT_EQ(lens_level, 64) << "on alone sets no level";
    run("lens");
    EXPECT_EQ(lens_level, 0) << "an empty value sets the level to 0";
    // The mode is still 0 from the lens lines, although the keyword is twirl: switching off
    // changes neither the mode nor the level.
    run("twirl,off");
    EXPECT_EQ(s.lens_twirl_on, 0);
    EXPECT_EQ(s.twirl_mode, 0) << "off keeps the mode";
    EXPECT_EQ(twirl_level, 90);
    twirl_level = lens_level = 64;
}

// Any line that turns the gapper on or sets its frames must also reload gapper_pending, or the two
// would no longer agree.
TEST_F(Commands, GapperKeepsItsPendingCountWithTheFrames)
{
    // A value that no later step expects, so the 8 after "on" shows that the count was reloaded
    // and not just left alone.
    s.gapper_pending = 3;
    run("gapper,on");
    EXPECT_EQ(s.gapper_on, 1);
    EXPECT_EQ(s.gapper_pending, 8);
    run("gapper,12");
    EXPECT_EQ(s.gapper_frames, 12);
    EXPECT_EQ(s.gapper_pending, 12);
    // 1 is raised to the minimum of 2 before it is stored, and the pending count gets the raised
    // value, not the 1 from the line.
    run("gapper_frames,1");
    EXPECT_EQ(s.gapper_frames, 2);
    EXPECT_EQ(s.gapper_pending, 2);
}

// ---- The spec's own examples and the special keywords ----------------------------------

TEST_F(Commands, WorkedExamples)
{
    run("mosaic,12");
    EXPECT_EQ(s.mosaic_on, 1);
    EXPECT_EQ(s.mosaic_size, 12);
    // 0 as the value means off, so the size stays 12. Only mosaic_size can set the size to 0.
    run("mosaic,0");
    EXPECT_EQ(s.mosaic_on, 0);
    EXPECT_EQ(s.mosaic_size, 12);
    run("mosaic,on");
    EXPECT_EQ(s.mosaic_on, 1);
    EXPECT_EQ(s.mosaic_size, 12);
    run("mosaic");
    EXPECT_EQ(s.mosaic_size, 12);

    run("posterize");
    EXPECT_EQ(s.posterize_on, 1);
    EXPECT_EQ(s.posterize_level, 0);

    run("red_50%");
    EXPECT_EQ(s.red_level, 127);

    // Generators are numbered from 1 in the command line, so 3 is gens[2]. "delay" writes the same
    // field as "hold", and 200 is held to 127.
    run("gen,3,delay,200");
    EXPECT_EQ(s.gens[2].hold, 127);
    // None of the next three lines may store anything: 7 and 0 are outside the generators 1..6,
    // and "speed" is no known property.
    run("gen,7,hold,5");
    run("gen,3,speed,5");
    run("gen,0,hold,5");
    for (const param_gen &g : s.gens)
        EXPECT_EQ(g.hold, &g == &s.gens[2] ? 127 : 0);

    // Keyword and effect name match in any letter case. The position is clamped, 400 to 360 and -3
    // to 0, and merge_in is entry 2.
    run("PIPELINE,MERGE_IN,400,-3");
    EXPECT_EQ(s.pipeline[2].x, 360);
    EXPECT_EQ(s.pipeline[2].y, 0);
    run("pipeline,no_effect,5,5");
    // Skips the entry set above. A stray write of 5,5 for the unknown name would show up as a sum
    // of 10.
    for (int e = 0; e < pfx_effect_count; ++e)
        if (e != 2) {
            EXPECT_EQ(s.pipeline[e].x + s.pipeline[e].y, 0) << e;
        }

    // The value goes to block_swap_rand, not to block_swap_size, which keeps its 64.
    run("block_swap,100");
    EXPECT_EQ(s.block_swap_on, 1);
    EXPECT_EQ(s.block_swap_rand, 100);
    EXPECT_EQ(s.block_swap_size, 64);
}

TEST_F(Commands, ConstantsColoursAndGenerators)
{
    // Percentages of 255 rounded down: 191.25 gives 191, 127.5 gives 127 and 63.75 gives 63.
    const std::pair<const char *, int32_t> steps[] = {
        {"on", 255}, {"75%", 191}, {"50%", 127}, {"25%", 63}, {"off", 0}};
    for (const char *colour : {"red", "green", "blue"}) {
        for (const auto &[step, level] : steps) {
            // The step is part of the keyword, so the 17 behind it must be ignored.
            run(std::string(colour) + "_" + step + ",17");
            const int32_t got = colour[0] == 'r' ? s.red_level : colour[0] == 'g' ? s.green_level : s.blue_level;
            EXPECT_EQ(got, level) << colour << "_" << step;
        }
    }
    // The loop ended with all three levels at 0. As 255 is the highest value of each, the sum 765
    // is reached only when all three were set and clamped.
    run("rgb_level,300");
    EXPECT_EQ(s.red_level + s.green_level + s.blue_level, 3 * 255);

    // The keyword alone decides the result: the value 1 does not turn allfx_off into on.
    run("allfx_off,1");
    EXPECT_EQ(s.allfx_on, 0);
    run("allfx_on");
    EXPECT_EQ(s.allfx_on, 1);
    run("plusfx_on");
    EXPECT_EQ(s.plusfx_on, 1);
    run("plusfx_off");
    EXPECT_EQ(s.plusfx_on, 0);

    // Each component is clamped on its own, so 300 becomes 255 and -5 becomes 0. In the next line
    // the missing components read as 0, giving 7, 0, 0.
    run("high_color,1,300,-5");
    run("low_color,7");
    run("grad_high_color,4,5,6");
    run("grad_low_color,9,8,7");
    EXPECT_EQ(std::vector<int32_t>({s.high_color_r, s.high_color_g, s.high_color_b}), std::vector<int32_t>({1, 255, 0}));
    EXPECT_EQ(std::vector<int32_t>({s.low_color_r, s.low_color_g, s.low_color_b}), std::vector<int32_t>({7, 0, 0}));
    EXPECT_EQ(std::vector<int32_t>({s.grad_high_color_r, s.grad_high_color_g, s.grad_high_color_b}),
              std::vector<int32_t>({4, 5, 6}));
    EXPECT_EQ(std::vector<int32_t>({s.grad_low_color_r, s.grad_low_color_g, s.grad_low_color_b}),
              std::vector<int32_t>({9, 8, 7}));

    // The first letter's character code is the value sent, 114 for 'r', as to_string promotes the
    // char to int. The four codes differ and lie below 128, so a property stored in the wrong
    // field would be noticed.
    for (const char *property : {"rand", "sin", "freq", "hold"})
        run(std::string("gen,6,") + property + "," + std::to_string(property[0]));
    EXPECT_EQ(s.gens[5].rand, 'r');
    EXPECT_EQ(s.gens[5].sin, 's');
    EXPECT_EQ(s.gens[5].freq, 'f');
    EXPECT_EQ(s.gens[5].hold, 'h');
    run("gen,1,rand,-5");
    EXPECT_EQ(s.gens[0].rand, 0);
}

// A keyword must match in full. A near spelling, a longer word or a blank in place of the
// underscore leaves the whole state as it was.
TEST_F(Commands, UnknownKeywordsAndEmptyLinesChangeNothing)
{
    const pfx_state before = s;
    // Some of these look like the proper spelling of a real keyword, but the accepted forms are
    // trashhold, countour, gausian, vecetoriz_level_gen and gpf_pixel_similiar, so correcting one
    // in the tables above would break this list.
    for (const char *line : {"", ",", "threshold,1", "contour,1", "gaussian,1", "similar,3", "vectorize_level_gen,3",
                             "zoom size,5", "mosaic_sizes,4", "gpf_pixel_similar,9"})
        run(line);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
    // A null line or a null state has to be tolerated. There is nothing to compare, so returning
    // without a crash is the whole check.
    pfx_command_line(nullptr, &s, 0);
    pfx_command_line("nega", nullptr, 0);
}

// Fills the state, the working state, two channel records and a feedback frame with values that
// are not defaults, so that every reset, and the one record that must be spared, can be seen.
TEST_F(Commands, InitResetsTheStateTheChannelRecordAndItsBuffers)
{
    pfx_channels[2].fade_time = 9;
    pfx_channels[2].autochange_on = 1;
    pfx_channels[1].fade_time = 9;
    pfx_feedback_frames[2][5] = 0x123456;
    pfx_working_state.nega_on = 1;
    s.nega_on = 1;
    s.mosaic_size = 40;
    run("init", 2);
    pfx_state want;
    // The expected state comes from the defaults function at the same frame size, so the test
    // needs no change when a default does. The comparison covers every byte of the object.
    pfx_state_set_defaults(&want, command_w, command_h);
    EXPECT_EQ(std::memcmp(&want, &s, sizeof s), 0);
    EXPECT_EQ(pfx_working_state.nega_on, 0);
    EXPECT_EQ(pfx_channels[2].fade_time, 5);
    EXPECT_EQ(pfx_channels[2].autochange_on, 0);
    EXPECT_EQ(pfx_channels[1].fade_time, 9) << "only the line's channel";
    EXPECT_EQ(pfx_feedback_frames[2][5], 0u);

    s.nega_on = 1;
    // reset clears the state as init does. Channel 9 has no record, so it must not be used as an
    // index into the per-channel arrays.
    run("reset", 9);
    EXPECT_EQ(s.nega_on, 0) << "a channel outside 0..3 resets the state only";
}

// ---- Pictures and maps -----------------------------------------------------------------

class PictureCommands : public Commands {
protected:
    // The first list holds the names for overlay_pic and the second those for grad_map_pic. Each
    // has three entries, so 2 is the highest index in the tests below.
    pfx_named_pictures named{{"dat\\pics\\one.tga", "dat\\pics\\two.tga", "three"},
                             {"wendarolith\\fadermaps\\a.tga", "wendarolith\\fadermaps\\b.tga", "missing-fader"}};
};

// A number is clamped to the list, so 7 gives 2 and -1 gives 0. A name must be registered, and an
// unknown one keeps the current index.
TEST_F(PictureCommands, OverlayPictureByNumberOrRegisteredName)
{
    log_capture log;
    run("overlay_pic,7");
    EXPECT_EQ(s.overlay_pic, 2);
    run("overlay_pic,-1");
    EXPECT_EQ(s.overlay_pic, 0);
    run("overlay_pic,dat\\pics\\two.tga");
    EXPECT_EQ(s.overlay_pic, 1);
    run("overlay_pic,nothing.tga");
    EXPECT_EQ(s.overlay_pic, 1);
    EXPECT_TRUE(log.lines().empty()) << "quiet while OVERLAY is off";
    s.overlay_on = 1;
    // Sent with a capital N but logged in lower case, which shows that the text is lowered before
    // it is looked up and reported.
    run("overlay_pic,Nothing.tga");
    EXPECT_EQ(s.overlay_pic, 1);
    EXPECT_TRUE(log.has("Posteffects overlay map: image nothing.tga not found"));
    run("overlay_pic,");
    EXPECT_EQ(s.overlay_pic, 0) << "an empty value is the number 0";
}

// Follows the same rules as overlay_pic with the fader map names. The upper-case path shows that
// names match in any letter case.
TEST_F(PictureCommands, GradMapPictureByNumberOrMapName)
{
    log_capture log;
    run("grad_map_pic,1");
    EXPECT_EQ(s.grad_map_pic, 1);
    run("grad_map_pic,99");
    EXPECT_EQ(s.grad_map_pic, 2);
    run("grad_map_pic,WENDAROLITH\\FADERMAPS\\A.TGA");
    EXPECT_EQ(s.grad_map_pic, 0);
    run("grad_map_pic,other.tga");
    EXPECT_EQ(s.grad_map_pic, 0);
    // Unlike the overlay message, this one is expected without the test first switching its effect
    // on.
    EXPECT_TRUE(log.has("Posteffects grad map: offset map image other.tga not found"));
}

// With both lists empty there is no valid last index, so any number must store 0 and a name that
// was registered before must no longer be found.
TEST_F(PictureCommands, EmptyListsStoreIndexZero)
{
    // The cache has to be emptied before the picture list is filled again, as the new list is
    // meant to come out empty.
    imgcache_reset();
    pfx_picture_list_fill();
    fader_map_count = 0;
    // 5 is neither the expected 0 nor the 3 sent below, so both lines have to store something to
    // pass.
    s.overlay_pic = 5;
    s.grad_map_pic = 5;
    run("overlay_pic,3");
    run("grad_map_pic,3");
    EXPECT_EQ(s.overlay_pic, 0);
    EXPECT_EQ(s.grad_map_pic, 0);
    run("overlay_pic,dat\\pics\\one.tga");
    run("grad_map_pic,missing-fader");
    EXPECT_EQ(s.overlay_pic, 0);
    EXPECT_EQ(s.grad_map_pic, 0);
}

// ---- Zoom -------------------------------------------------------------------------------

TEST(ZoomTable, WindowOfTheMargin)
{
    // 640 x 480, margin 100: the window is 440 x 330 from (100, 75); steps 45056 and 45056.
    const int32_t w = 640, h = 480;
    // The builder takes only the table and the margin, so the frame size has to be set around the
    // calls. The table needs one entry per pixel of that size.
    render_size_scope size(w, h);
    std::vector<int32_t> table(static_cast<size_t>(w) * h);
    pfx_zoom_table_build(table.data(), 100);
    auto at = [&](int32_t x, int32_t y) { return table[static_cast<size_t>(y) * w + x]; };
    // An entry is the byte offset of the source pixel at 4 bytes each: the window's corner (100,
    // 75) is pixel 75 * 640 + 100 = 48100, so the entry is 192400.
    EXPECT_EQ(at(0, 0), 4 * (75 * w + 100));
    // Steps are in 1/65536 of a pixel, 440 * 65536 / 640 = 45056. One step is about 0.69 and is
    // cut to 0, so the second pixel repeats the first; two steps are 1.375 and move on by one.
    EXPECT_EQ(at(1, 0), 4 * (75 * w + 100)); // 100 + 45056 / 65536
    EXPECT_EQ(at(2, 0), 4 * (75 * w + 101)); // 100 + 90112 / 65536
    EXPECT_EQ(at(w - 1, h - 1), 4 * ((75 + 479 * 45056 / 65536) * w + 100 + 639 * 45056 / 65536));
    EXPECT_EQ(at(w - 1, h - 1), 4 * (404 * w + 539));

    // Margin 0 is the identity; a margin past half the width is held there.
    pfx_zoom_table_build(table.data(), 0);
    EXPECT_EQ(at(17, 33), 4 * (33 * w + 17));
    // 640 is held to 320, which leaves a window of no width or height, so every entry points at
    // the centre (320, 240).
    pfx_zoom_table_build(table.data(), 640);
    for (int32_t v : table)
        ASSERT_EQ(v, 4 * (240 * w + 320));
}

// Of the two keywords that set the size, only zoom_size rebuilds the table, and only for the
// channel the line came from.
TEST_F(Commands, ZoomSizeIsHeldToHalfTheWidthAndRebuildsTheLinesChannelTable)
{
    run("zoom_size,640", 1);
    EXPECT_EQ(s.zoom_size, command_w / 2);
    const int32_t *table = pfx_zoom_tables[1];
    // The loop below reads through this pointer, so a missing table has to end the test here.
    ASSERT_NE(table, nullptr);
    for (int32_t i = 0; i < command_w * command_h; ++i)
        ASSERT_EQ(table[i], 4 * (command_h / 2 * command_w + command_w / 2)) << i;
    for (int32_t i = 0; i < command_w * command_h; ++i)
        ASSERT_EQ(pfx_zoom_tables[0][i], 0) << "other channels keep theirs";

    run("zoom,8", 1);
    // The state now holds 8 while the table still belongs to margin 32. It catches up only with
    // the next zoom_size line, even though that sends the same 8.
    EXPECT_EQ(s.zoom_size, 8);
    EXPECT_EQ(table[0], 4 * (command_h / 2 * command_w + command_w / 2))
        << "the effect keyword does not rebuild the table";
    run("zoom_size,8", 1);
    // The vertical margin follows the frame's shape, 8 * 48 / 64 = 6, so the first entry is pixel
    // (8, 6). The pointer taken earlier is still used, so the rebuild must write into the same
    // table.
    EXPECT_EQ(table[0], 4 * (6 * command_w + 8));
    // Channel 7 has no table. The line must return without using 7 as an index, and nothing is
    // compared after it.
    run("zoom_size,8", 7);
}

} // namespace
