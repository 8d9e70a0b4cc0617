// The posteffects state writer: its lines, and a state read back from them.
#include "core/modules.h"
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "posteffects/commands.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/pfx_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Tall enough for every reset value (KALEIDO's size 256 is held to the frame height).
constexpr int32_t writer_w = 320, writer_h = 256;

// Collects the lines pfx_write_state hands out, in the order it hands them out. The callback
// captures nothing, so the vector travels through the void pointer context and is cast back
// inside; that cast must keep naming the type of &lines. emplace_back builds a std::string from
// each line, so the text has to stay valid just for the length of one callback.
std::vector<std::string> lines_of(const pfx_state &state)
{
    std::vector<std::string> lines;
    pfx_write_state(
        state, [](void *context, const char *line) { static_cast<std::vector<std::string> *>(context)->emplace_back(line); },
        &lines);
    return lines;
}

// Compares whole lines, not prefixes: "strobo" is not found when the writer gave "strobo,on", and
// "zoom,1" is not found in "zoom,100". The absent lists below rely on this.
bool has_line(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The keywords of the 60 effects in table order.
const char *const effect_keywords[60] = {
    "rotate_90", "screenshot", "merge_in", "median", "feedback_out", "raster", "lens_twirl", "flip",
    "mirror", "mirror_smooth", "zoom2x", "zoom", "mosaic", "mosaic_8/16", "vectorize", "blur",
    "gausian", "gray", "emboss", "nega", "strobo", "merge_swap", "threshold", "posterize",
    "dither", "font", "modulo", "vertical3d", "luma_pixel", "luma_blur", "emboss_blur",
    "pixelate_interpol", "offset", "tile", "shift", "difference", "hue", "saturation", "levels",
    "3dsphere", "3dplane", "stretch", "countour", "histo_dist", "feedback_in", "gapper",
    "anaglyph", "gamma", "kaleido", "copper", "crt", "rgb_split", "block_swap", "pixel_sort",
    "merge_out", "fader_snap", "sharpen", "grad_map", "overlay", "hologram",
};

// Holds a running module and the reset state the tests start from. The constructor body empties
// the picture registry before the picture list is refilled from it. A derived fixture's members
// are built after this body has run, so pictures that such a fixture registers are not wiped by
// it.
class Writer : public testing::Test {
protected:
    Writer() : reset(quiet_state(writer_w, writer_h))
    {
        // quiet_state turns pos_gen off, which would be written as "pos_gen,off"; 12 gives the
        // "pos_gen,12" line that the reset list expects.
        reset.pos_gen = 12;
        imgcache_reset();
        pfx_picture_list_fill();
    }

    // Members are built in the order of declaration, so world has to stay above reset: the module
    // is then already started at 320 x 256 when quiet_state fills in defaults for the same size.
    pfx_world world{writer_w, writer_h};
    pfx_state reset;
};

// Checks the complete output for a state at its reset values, line by line and by position, so a
// changed order fails just as a changed text does. Two values are moved off zero to prove that the
// numbered tail is read from the right generator and the right pipeline entry.
TEST_F(Writer, ResetStateLines)
{
    // The fixed head of the output. "init" comes first because reading the lines back relies on it
    // to clear the receiving state before the other lines set their values. A new line from the
    // writer has to be added here at its exact place, or all the comparisons after it shift.
    const std::vector<std::string> want = {
        "init", "strobo_delay,0", "strobo_xfd,off",
        "zoom,1", "zoom_size,0", "zoom_aa,off", "zoom2x_mouse,1", "zoom2x_pos_x,160", "zoom2x_pos_y,128",
        "mosaic,1", "mosaic_type,sqr", "mosaic_size,0", "mosaic816_type,8",
        "vectorize_level,200", "vectorize_type,flat_luma",
        "blur_size,1", "pos_x,0", "pos_y,0", "pos_gen,12", "shift_x,0", "shift_y,0", "shift_delay,0",
        "trashhold_mix,luma", "trashhold_level,128", "high_color,255,255,255", "low_color,0,0,0",
        "posterize_level,64",
        "dither_type,0", "dither_level,0",
        "font_face,0", "font_mix,luma",
        "hue_level,0",
        "red_on", "green_on", "blue_on",
        "vertical3d_type,line_luma", "vertical3d_size,0",
        "3dsphere_type,light", "3dsphere_size,0",
        "emboss_type,normal", "emboss_level,127", "emboss_x,0", "emboss_y,0",
        "difference_type,normal",
        "luma_pixel_type,light_luma", "luma_pixel_size,0", "luma_blur_type,light_luma", "luma_blur_size,0",
        "emboss_blur_size,0", "pixelate_interpol_size,0",
        "offset_antialias,on", "offset_map,0", "offset_level,255",
        "gausian_size,32", "gausian_type,0",
        "modulo_type,0",
        "countour_type,cntr_luma", "countour_step,64",
        "feedback_fader,cross", "feedback_level,0", "feedback_level_dir,up",
        "merge_fader,cross", "merge_level,0", "merge_level_dir,up",
        "gamma_level,128",
        "gapper_frames,8", "gapper_xfd,on",
        "saturation_level,64",
        "3dplane_angle_x,256", "3dplane_angle_y,256", "3dplane_angle_z,256", "3dplane_scale,64",
        "3dplane_pos_x,0", "3dplane_pos_y,0",
        "raster_type,0",
        "stretch_type,hor", "stretch_level,128",
        "tile_size,0",
        "copper_type,left", "copper_level,0", "copper_shade,off",
        "kaleido_type,v1", "kaleido_size,256", "kaleido_rot,0", "kaleido_pos_x,0", "kaleido_pos_y,0",
        "histodistort_level,0",
        "anaglyph_level,0", "anaglyph_type,r-b",
        "median_type,hor", "median_level,0",
        "crt_type,0",
        "pixel_sort_type,rgb_asc",
        "rgb_split_level,127", "rgb_split_level_type,int",
        "rgb_split_rx,0", "rgb_split_ry,0", "rgb_split_r_wrap,0",
        "rgb_split_gx,0", "rgb_split_gy,0", "rgb_split_g_wrap,0",
        "rgb_split_bx,0", "rgb_split_by,0", "rgb_split_b_wrap,0",
        "grad_map_pic,0", "grad_map_inv,0", "grad_map_level,0", "grad_map_level_dir,up", "grad_map_fader,cross",
        "grad_high_color,255,255,255", "grad_low_color,0,0,0", "grad_interval,256", "grad_interval_pos,0",
        "grad_interval_type,saw",
        "overlay_pic,0", "overlay_fader,cross", "overlay_level,0", "overlay_level_dir,up", "overlay_pic_len,0",
        "overlay_pic_len_gen,off", "overlay_pos_x,0", "overlay_pos_y,0", "overlay_pos_gen,off",
        "block_swap_size,64", "block_swap_type,sqr", "block_swap_rand,0", "block_swap_rand_type,all",
        "block_swap_rand_seed,23",
        "gpf_on,0", "gpf_fill,0", "gpf_shader,0", "gpf_alfa,255", "gpf_pixel_start_dist,8", "gpf_pixel_dist,64",
        "gpf_pixel_similiar,1", "gpf_angle_start,0", "gpf_angle_start_rand,359", "gpf_arc_length,360",
        "gpf_dist_fade,100", "gpf_steps,100", "gpf_walk_steps,50",
    };
    pfx_state s = reset;
    // Index 1 here is generator 2 in the lines, which count from 1, so the expected text is
    // "gen,2,sin,7". Index 59 is the last keyword in effect_keywords, so its line becomes
    // "pipeline,hologram,353,12".
    s.gens[1].sin = 7;
    s.pipeline[59] = {353, 12};
    const std::vector<std::string> got = lines_of(s);
    // After the fixed head come 24 generator lines (6 generators with 4 properties each) and 60
    // pipeline lines. ASSERT ends the test on a wrong count, since the loops below index got
    // without checking its length.
    ASSERT_EQ(got.size(), want.size() + 24 + 60);
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "line " << i;
    size_t i = want.size();
    // Carries on at the index where the fixed head ended. The test on the first letter picks out
    // "sin", the one property of the four that starts with s, so 7 is expected for generator 2 and
    // 0 for the other 23 lines.
    for (int n = 1; n <= 6; ++n)
        for (const char *property : {"rand", "sin", "freq", "hold"})
            EXPECT_EQ(got[i++], "gen," + std::to_string(n) + "," + property + "," +
                                    (n == 2 && property[0] == 's' ? "7" : "0"));
    for (int e = 0; e < 60; ++e)
        EXPECT_EQ(got[i++], std::string("pipeline,") + effect_keywords[e] + (e == 59 ? ",353,12" : ",0,0"));
}

// Each case changes a few fields of the reset state and names lines that must appear and lines
// that must not. Position is left open here; the reset test covers order.
TEST_F(Writer, OnKeywordsLevelsAndSelectors)
{
    struct line_case {
        const char *name;
        // A plain function pointer, so the lambdas in the table may not capture anything; whatever
        // a case needs has to be a constant inside its own body.
        void (*set)(pfx_state &);
        std::vector<const char *> present;
        std::vector<const char *> absent;
    };
    // Colour levels 0, 63, 127 and 191 are written as off, 25%, 50% and 75% (quarters of 255
    // rounded down), and 200 or 254 as numbers. Selectors are written as the byte's number, so 'L'
    // gives 76, while 0 gives "off". The keyword vecetoriz_level_gen is expected with exactly this
    // spelling. A twirl mode set while the effect is off needs the pair "twirl,on" and
    // "twirl,off", which leaves the mode behind without the effect.
    const line_case cases[] = {
        {"levels", [](pfx_state &s) { s.red_level = 191; s.green_level = 200; s.blue_level = 0; },
         {"red_75%", "green_level,200", "blue_off"}, {"red_level,191"}},
        {"level steps", [](pfx_state &s) { s.red_level = 63; s.green_level = 127; s.blue_level = 254; },
         {"red_25%", "green_50%", "blue_level,254"}, {}},
        {"strobo reads back on", [](pfx_state &s) { s.strobo_on = 1; }, {"strobo,on"}, {"strobo"}},
        {"selectors off", [](pfx_state &s) { s.pos_gen = 0; s.overlay_pos_gen = 0; },
         {"pos_gen,off", "overlay_pos_gen,off", "overlay_pic_len_gen,off"}, {"pos_gen,0"}},
        {"selectors set", [](pfx_state &s) { s.zoom_size_gen = 'L'; s.red_level_gen = 34; s.vectorize_level_gen = 2; },
         {"zoom_size_gen,76", "red_level_gen,34", "vecetoriz_level_gen,2"}, {}},
        {"effects on", [](pfx_state &s) { s.nega_on = s.gray_on = s.merge_swap_on = s.sphere3d_on = 1; s.zoom2x_on = 1; },
         {"nega", "gray", "merge_swap", "3dsphere", "zoom2x"}, {}},
        {"allfx and plus chain", [](pfx_state &s) { s.allfx_on = 0; s.plusfx_on = 1; s.plusfx_pos = 2; },
         {"allfx_off", "plusfx_on", "plusfx_pos,2"}, {}},
        {"plus chain position while off", [](pfx_state &s) { s.plusfx_pos = 3; }, {"plusfx_pos,3"}, {"plusfx_on"}},
        {"twirl", [](pfx_state &s) { s.lens_twirl_on = 1; s.twirl_mode = 1; }, {"twirl", "twirl_level,20"},
         {"lens", "lens_level,30"}},
        {"lens", [](pfx_state &s) { s.lens_twirl_on = 1; }, {"lens", "lens_level,30"}, {"twirl", "twirl_level,20"}},
        {"twirl mode while off", [](pfx_state &s) { s.twirl_mode = 1; }, {"twirl,on", "twirl,off"},
         {"twirl_level,20", "lens_level,30"}},
        {"lens/twirl off", [](pfx_state &) {}, {}, {"twirl", "lens", "twirl,on", "twirl_level,20", "lens_level,30"}},
        {"3d plane control with a generator", [](pfx_state &s) { s.plane3d_angle_gen = 5; s.plane3d_angle_control = 1; },
         {"3dplane_angle_gen,5", "3dplane_angle_control,y"}, {}},
        {"3d plane control without", [](pfx_state &s) { s.plane3d_angle_control = 0; }, {"3dplane_angle_control,x"},
         {"3dplane_angle_gen,0"}},
        {"3d plane control at its reset value", [](pfx_state &) {}, {}, {"3dplane_angle_control,z"}},
        {"mosaic 8/16 by name", [](pfx_state &s) { s.mosaic816_type = 3; }, {"mosaic816_type,16"}, {}},
        {"on bytes as 0 or 1", [](pfx_state &s) { s.zoom_on = 100; s.mosaic_on = 0; s.gpf_on = 2; },
         {"zoom,1", "mosaic,0", "gpf_on,1"}, {"zoom,100"}},
    };
    // These two levels live outside pfx_state, so the cases cannot set them through their state
    // argument. They differ from each other so that a writer taking the wrong one for the current
    // mode shows up in the lines.
    twirl_level = 20;
    lens_level = 30;
    for (const line_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so the fields set by one case do not leak into the
        // next.
        pfx_state s = reset;
        c.set(s);
        const std::vector<std::string> lines = lines_of(s);
        for (const char *line : c.present)
            EXPECT_TRUE(has_line(lines, line)) << line;
        for (const char *line : c.absent)
            EXPECT_FALSE(has_line(lines, line)) << line;
    }
    // The levels outlive the test, so they go back to 64 here. This line is reached even when a
    // case fails, because the EXPECT checks above record a failure and carry on.
    twirl_level = lens_level = 64;
}

// Sends the write-state message for channel 3 and expects the same lines, in the same order, as a
// direct call of pfx_write_state on that channel's state.
TEST_F(Writer, MessageFiveHandsEachLineToTheWriter)
{
    // line_writer takes no context argument, so its lambda cannot capture a local vector; a static
    // one can be reached without capture. It keeps its contents between runs in the same process,
    // hence the clear that follows.
    static std::vector<std::string> written;
    written.clear();
    // Makes channel 3 differ from its start state, so the "nega" line at the end shows that the
    // lines came from the instance in the message.
    world.states[3].nega_on = 1;
    module_msg msg{};
    msg.row = 3;
    msg.instance = &world.states[3];
    msg.line_writer = [](const char *line) { written.emplace_back(line); };
    posteffects_proc(module_msg_write_state, &msg);
    EXPECT_EQ(written, lines_of(world.states[3]));
    EXPECT_TRUE(has_line(written, "nega"));
}

// ---- Names ------------------------------------------------------------------------------

const std::string long_picture = "dat\\pics\\" + std::string(150, 'x') + ".tga";
// The name has 146 characters, 22 for the folders, 120 for the b's and 4 for the ending, which
// makes 159 with "grad_map_pic," in front. The picture name above has 163, or 175 with
// "overlay_pic,". Both are meant to exceed what a line may hold, which forces the writer to fall
// back to the number.
const std::string long_map = "wendarolith\\fadermaps\\" + std::string(120, 'b') + ".tga";

// Registers six pictures (0 to 5) and four fader maps (0 to 3), chosen so that most names cannot
// be written as names. Picture 3 repeats the name of picture 0 and map 2 that of map 0, so a
// lookup by name would lead to the earlier entry.
class WriterNames : public Writer {
protected:
    pfx_named_pictures named{{"dat\\pics\\one.tga", long_picture, "Dat\\Pics\\Capital.tga", "dat\\pics\\one.tga",
                              "123", "with,comma.tga"},
                             {"wendarolith\\fadermaps\\a.tga", long_map, "wendarolith\\fadermaps\\a.tga", "missing-fader"}};
};

// For each pair of picture and map numbers, checks which form the writer picks, that no line
// reaches the length limit, and that reading the lines gives the same numbers again. A name is
// written just where it leads back to the same entry; otherwise the number stands in for it.
TEST_F(WriterNames, NamesThatReadBackAreWrittenOthersByNumberAndNoLineIsTooLong)
{
    struct name_case {
        int32_t overlay_pic, grad_map_pic;
        std::string overlay_line, grad_line;
    };
    // Picture 0 goes out by name, while picture 3 has the same name and so goes out as
    // "overlay_pic,3", since its name would read back as 0. Map 3 is written by name even though
    // it does not look like a path. Numbers outside the lists, such as 9 or -1, are written
    // unchanged.
    const name_case cases[] = {
        {0, 0, "overlay_pic,dat\\pics\\one.tga", "grad_map_pic,wendarolith\\fadermaps\\a.tga"},
        {1, 1, "overlay_pic,1", "grad_map_pic,1"},   // too long for a line
        {2, 2, "overlay_pic,2", "grad_map_pic,2"},   // capitals; the map's name is an earlier map's
        {3, 3, "overlay_pic,3", "grad_map_pic,missing-fader"}, // the picture's name is an earlier one's
        {4, 9, "overlay_pic,4", "grad_map_pic,9"},   // digits; no such map
        {5, -1, "overlay_pic,5", "grad_map_pic,-1"}, // a comma; no such map
        {9, 0, "overlay_pic,9", "grad_map_pic,wendarolith\\fadermaps\\a.tga"}, // no such picture
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(c.overlay_line);
        pfx_state s = reset;
        s.overlay_on = 1;
        s.grad_map_on = 1;
        s.overlay_pic = c.overlay_pic;
        s.grad_map_pic = c.grad_map_pic;
        const std::vector<std::string> lines = lines_of(s);
        EXPECT_TRUE(has_line(lines, c.overlay_line));
        EXPECT_TRUE(has_line(lines, c.grad_line));
        // Strictly less, so that a line together with its terminating zero takes at most
        // pfx_line_max bytes.
        for (const std::string &line : lines)
            EXPECT_LT(line.size(), static_cast<size_t>(pfx_line_max));

        // Reading back is compared for numbers that exist in both lists, pictures up to 5 and maps
        // 0 to 3. The first four cases go on; the last three each hold a number outside its list
        // and stop here.
        if (c.overlay_pic > 5 || c.grad_map_pic < 0 || c.grad_map_pic > 3)
            continue;
        // The lines go into a separate state, in the order they were written, so the numbers found
        // afterwards come from the text and not from s.
        pfx_state back = quiet_state(writer_w, writer_h);
        for (const std::string &line : lines)
            pfx_command_line(line.c_str(), &back, 0);
        EXPECT_EQ(back.overlay_pic, c.overlay_pic);
        EXPECT_EQ(back.grad_map_pic, c.grad_map_pic);
    }
}

// ---- Round trip -------------------------------------------------------------------------

using rng = std::mt19937;

// Both ends are included, so pick(g, 0, 255) can give 0 as well as 255. The engine's sequence is
// fixed by the C++ standard but the distribution's mapping is not, so the same seed may give other
// states with another standard library.
int32_t pick(rng &g, int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(g); }

// Draws one of 12 selector bytes, with 0 among them so that the "off" form is exercised too. The
// upper index 11 has to follow the length of the table when a selector is added or removed.
uint8_t pick_selector(rng &g)
{
    static const uint8_t selectors[] = {0, 1, 2, 3, 4, 5, 6, 12, 34, 56, 'L', 'M'};
    return selectors[pick(g, 0, 11)];
}

using writer_setter = void (*)(pfx_state &, rng &);
// Makes a setter that draws a value from lo to hi and casts it to the field's own type, so one
// macro serves byte fields and wider ones. The lambda captures nothing, as writer_setter is a
// plain function pointer; the bounds must therefore be constants.
#define R(f, lo, hi) [](pfx_state &s, rng &g) { s.f = static_cast<decltype(s.f)>(pick(g, lo, hi)); }
// For selector fields, where a plain range would also draw bytes that are not selectors.
#define SEL(f) [](pfx_state &s, rng &g) { s.f = pick_selector(g); }
// Draws 0 or 1, not other nonzero bytes: the writer reduces an on byte of 100 to 1, so such a
// value could not come back equal.
#define ON(f) R(f, 0, 1)

// List lengths that bound the drawn numbers. The RoundTrip fixture sets the font and offset map
// counts from the first two and has to register exactly as many pictures and maps as the last two
// say, or a drawn number could point past a list.
constexpr int32_t fonts = 4, offset_maps = 3, pictures = 3, maps = 3;

// Every field the lines carry, with the values the commands can give it at W x H (from the
// field list: ranges, selectors, list lengths).
const writer_setter fields[] = {
    ON(allfx_on), ON(plusfx_on), R(plusfx_pos, 0, 3),
    ON(nega_on), ON(strobo_on), R(strobo_delay, 0, 255), ON(strobo_xfd),
    ON(flip_hor), ON(flip_ver), ON(mirror_hor), ON(mirror_ver), ON(mirror_hor_cross), ON(mirror_ver_cross),
    ON(zoom_on), R(zoom_size, 0, 160), SEL(zoom_size_gen), ON(zoom_aa),
    ON(zoom2x_on), R(zoom2x_pos_x, 0, writer_w - 1), R(zoom2x_pos_y, 0, writer_h - 1), ON(zoom2x_mouse),
    ON(mosaic_on), R(mosaic_type, 0, 2), R(mosaic_size, 0, 255), SEL(mosaic_size_gen),
    ON(mosaic816_on), R(mosaic816_type, 0, 5),
    ON(vectorize_on), R(vectorize_level, 200, 1000), SEL(vectorize_level_gen), R(vectorize_type, 0, 1),
    ON(blur_on), R(blur_size, 1, 6),
    R(pos_x, 0, writer_w - 1), R(pos_y, 0, writer_h - 1), SEL(pos_gen), R(shift_x, -64, 64), R(shift_y, -64, 64),
    R(shift_delay, 0, 255),
    ON(gray_on), ON(trashhold_on), R(trashhold_mix, 0, 1), R(trashhold_level, 0, 255), SEL(trashhold_level_gen),
    R(high_color_r, 0, 255), R(low_color_r, 0, 255), R(high_color_g, 0, 255), R(low_color_g, 0, 255),
    R(high_color_b, 0, 255), R(low_color_b, 0, 255),
    ON(posterize_on), R(posterize_level, 0, 255), SEL(posterize_level_gen),
    ON(dither_on), R(dither_type, 0, 4), R(dither_level, 0, 127), SEL(dither_level_gen),
    ON(lens_twirl_on), ON(twirl_mode),
    ON(font_on), R(font_face, 0, fonts - 1), R(font_mix, 0, 1),
    R(red_level, 0, 255), SEL(red_level_gen), R(green_level, 0, 255), SEL(green_level_gen),
    R(blue_level, 0, 255), SEL(blue_level_gen),
    ON(hue_on), R(hue_level, 0, 383), SEL(hue_level_gen),
    ON(vertical3d_on), SEL(vertical3d_size_gen), R(vertical3d_type, 0, 4), R(vertical3d_size, 0, 255),
    ON(sphere3d_on), SEL(sphere3d_size_gen), R(sphere3d_type, 0, 1), R(sphere3d_size, 0, 255),
    ON(emboss_on), R(emboss_type, 0, 2), R(emboss_level, 0, 127), R(emboss_x, -32, 32), R(emboss_y, -32, 32),
    ON(difference_on), R(difference_type, 0, 2),
    ON(luma_pixel_on), R(luma_pixel_type, 0, 3), R(luma_pixel_size, 0, 255), SEL(luma_pixel_size_gen),
    ON(luma_blur_on), R(luma_blur_type, 0, 3), R(luma_blur_size, 0, 255), SEL(luma_blur_size_gen),
    ON(emboss_blur_on), R(emboss_blur_size, 0, 255), SEL(emboss_blur_size_gen),
    ON(pixelate_interpol_on), R(pixelate_interpol_size, 0, 255), SEL(pixelate_interpol_size_gen),
    ON(offset_on), ON(offset_antialias), R(offset_level, 0, 255), SEL(offset_level_gen),
    R(offset_map, 0, offset_maps - 1),
    ON(gausian_on), R(gausian_size, 0, 255), R(gausian_type, 0, 2), SEL(gausian_size_gen),
    ON(modulo_on), R(modulo_type, 0, 2),
    ON(countour_on), R(countour_step, 16, 255), SEL(countour_step_gen), R(countour_type, 0, 5),
    ON(feedback_on), R(feedback_level, 0, 255), SEL(feedback_level_gen), R(feedback_level_dir, 0, 1),
    R(feedback_fader, 0, 9),
    ON(gapper_on), ON(gapper_xfd), R(gapper_frames, 2, 64),
    ON(gamma_on), R(gamma_level, 0, 255), SEL(gamma_level_gen),
    ON(merge_on), R(merge_level, 0, 255), SEL(merge_level_gen), R(merge_level_dir, 0, 1), R(merge_fader, 0, 9),
    ON(merge_swap_on),
    ON(saturation_on), R(saturation_level, 0, 127), SEL(saturation_level_gen),
    ON(median_on), R(median_type, 0, 1), R(median_level, 0, 127), SEL(median_level_gen),
    ON(sharpen_on), ON(crt_on), R(crt_type, 0, 2), ON(pixel_sort_on), R(pixel_sort_type, 0, 3),
    ON(rgb_split_on), R(rgb_split_level, 0, 127), SEL(rgb_split_level_gen), R(rgb_split_level_type, 0, 2),
    R(rgb_split_rx, -9999, 9999), R(rgb_split_ry, -9999, 9999), R(rgb_split_gx, -9999, 9999),
    R(rgb_split_gy, -9999, 9999), R(rgb_split_bx, -9999, 9999), R(rgb_split_by, -9999, 9999),
    SEL(rgb_split_r_gen), SEL(rgb_split_g_gen), SEL(rgb_split_b_gen),
    R(rgb_split_r_wrap, 0, 1), R(rgb_split_g_wrap, 0, 1), R(rgb_split_b_wrap, 0, 1),
    R(grad_high_color_r, 0, 255), R(grad_low_color_r, 0, 255), R(grad_high_color_g, 0, 255),
    R(grad_low_color_g, 0, 255), R(grad_high_color_b, 0, 255), R(grad_low_color_b, 0, 255),
    ON(grad_map_on), R(grad_map_inv, 0, 1), R(grad_map_level, 0, 255), SEL(grad_map_level_gen),
    R(grad_map_level_dir, 0, 1), R(grad_map_fader, 0, 9), R(grad_map_pic, 0, maps - 1),
    R(grad_interval, 0, 256), SEL(grad_interval_gen), R(grad_interval_type, 0, 4), R(grad_interval_pos, 0, 255),
    SEL(grad_interval_pos_gen),
    ON(overlay_on), R(overlay_pic, 0, pictures - 1), R(overlay_pic_len, 0, 999), SEL(overlay_pic_len_gen),
    R(overlay_level, 0, 255), R(overlay_level_dir, 0, 1), R(overlay_fader, 0, 10),
    R(overlay_pos_x, -9999, 9999), R(overlay_pos_y, -9999, 9999), SEL(overlay_pos_gen),
    ON(block_swap_on), R(block_swap_size, 16, 512), R(block_swap_type, 0, 2), SEL(block_swap_size_gen),
    R(block_swap_rand, 0, 512), R(block_swap_rand_type, 0, 2), SEL(block_swap_rand_gen),
    R(block_swap_rand_seed, 0, 256),
    R(plane3d_angle_control, 0, 2),
    ON(histodistort_on), R(histodistort_level, 0, 320), SEL(histodistort_level_gen),
    ON(tile_on), R(tile_size, 0, 255), SEL(tile_size_gen),
    ON(kaleido_on), R(kaleido_size, 32, writer_h), SEL(kaleido_size_gen), R(kaleido_rot, -64, 64),
    R(kaleido_pos_x, -64, 64), R(kaleido_pos_y, -64, 64), R(kaleido_type, 0, 1),
    ON(anaglyph_on), R(anaglyph_level, 0, 320), SEL(anaglyph_level_gen), R(anaglyph_type, 0, 1),
    ON(plane3d_on), SEL(plane3d_angle_gen), R(plane3d_angle_x, 0, 511), R(plane3d_angle_y, 0, 511),
    R(plane3d_angle_z, 0, 511), R(plane3d_scale, 0, 255), R(plane3d_pos_x, -64, 64), R(plane3d_pos_y, -64, 64),
    ON(raster_on), R(raster_type, 0, 7),
    ON(stretch_on), R(stretch_level, 0, 255), SEL(stretch_level_gen), R(stretch_type, 0, 3),
    ON(copper_on), R(copper_level, 0, 255), SEL(copper_level_gen), R(copper_type, 0, 6), ON(copper_shade),
    ON(gpf_on), ON(gpf_fill), R(gpf_shader, 0, 4), R(gpf_alfa, 0, 255), R(gpf_pixel_start_dist, 0, 255),
    R(gpf_pixel_dist, 0, 255), R(gpf_pixel_similiar, 1, 128), R(gpf_angle_start, 0, 359),
    R(gpf_angle_start_rand, 0, 359), R(gpf_arc_length, 0, 360), R(gpf_dist_fade, 0, 100), R(gpf_steps, 0, 5000),
    R(gpf_walk_steps, 0, 500),
};

// Builds a state from the defaults and then draws a value for each entry of fields, in table
// order. All draws share one generator, so inserting an entry changes every later draw and with it
// the states that a given seed produces.
pfx_state random_state(rng &g)
{
    pfx_state s = quiet_state(writer_w, writer_h);
    for (writer_setter set : fields)
        set(s, g);
    for (param_gen &gen : s.gens) {
        gen.rand = pick(g, 0, 127);
        gen.sin = pick(g, 0, 127);
        gen.freq = pick(g, 0, 127);
        gen.hold = pick(g, 0, 127);
    }
    // The two draws in braces are evaluated from left to right, so the first always goes to the
    // first member and the sequence stays the same from one compiler to the next.
    for (pfx_pipeline_pos &p : s.pipeline)
        p = {pick(g, 0, 360), pick(g, 0, 360)};
    // Values no line carries, so that the read-back must not take them from anywhere.
    s.strobo_counter = 9;
    s.zoom_cache = 1234;
    s.screenshot_hold = 1;
    s.fader_snap = 1;
    s.hologram_on = 1;
    s.rotate_90_on = 1;
    s.combo_fade_level = 99;
    s.dither_fade_mode = 2;
    s.overlay_level_gen = 3;
    s.gens[0].out_a = 17;
    return s;
}

// What the lines do not carry: run-time fields, one-shot and operator-screen values, the
// cross-fade modes, the generators' phases and outputs and the effect order, taken from
// the original so that everything else is compared.
void take_unwritten(pfx_state &back, const pfx_state &original)
{
    back.strobo_counter = original.strobo_counter;
    back.strobo_phase = original.strobo_phase;
    back.strobo_fade_step = original.strobo_fade_step;
    back.zoom_cache = original.zoom_cache;
    back.zoom2x_target = original.zoom2x_target;
    back.zoom2x_fade = original.zoom2x_fade;
    back.screenshot_request = original.screenshot_request;
    back.screenshot_hold = original.screenshot_hold;
    back.fader_snap = original.fader_snap;
    back.emboss_cache_a = original.emboss_cache_a;
    back.emboss_cache_b = original.emboss_cache_b;
    back.emboss_cache_c = original.emboss_cache_c;
    back.offset_level_cache = original.offset_level_cache;
    back.offset_map_cache = original.offset_map_cache;
    back.gapper_pending = original.gapper_pending;
    back.gapper_counter = original.gapper_counter;
    back.gapper_filled = original.gapper_filled;
    back.overlay_level_gen = original.overlay_level_gen;
    back.hologram_on = original.hologram_on;
    back.rotate_90_on = original.rotate_90_on;
    back.rotate_90_dir = original.rotate_90_dir;
    back.rotate_90_scale = original.rotate_90_scale;
    back.combo_fade_level = original.combo_fade_level;
    // Copies nine neighbouring bytes in one go, from trashhold_fade_mode up to
    // mirror_ver_cross_fade_mode. This depends on the layout of pfx_state; the static_assert in
    // the round-trip test pins the last field at offset 8 from the first, so moving either one
    // breaks the build.
    std::memcpy(&back.trashhold_fade_mode, &original.trashhold_fade_mode, 9);
    // Leaves out rand, sin, freq and hold on purpose: the "gen" lines carry those four, so they
    // must come back through the text.
    for (int n = 0; n < 6; ++n) {
        back.gens[n].on = original.gens[n].on;
        back.gens[n].phase = original.gens[n].phase;
        back.gens[n].hold_elapsed = original.gens[n].hold_elapsed;
        back.gens[n].out_a = original.gens[n].out_a;
        back.gens[n].out_b = original.gens[n].out_b;
        back.gens[n].base = original.gens[n].base;
    }
    std::memcpy(back.effect_order, original.effect_order, sizeof back.effect_order);
}

// Adds what the drawn numbers refer to: 4 fonts, 3 offset maps, 3 pictures and 3 fader maps. Just
// the counts are set for fonts and offset maps, which is enough for commands that deal in numbers.
class RoundTrip : public Writer {
protected:
    RoundTrip()
    {
        pfx_font_count = fonts;
        pfx_offset_map_count = offset_maps;
    }
    // Does the cleanup here and not at the end of the test, because a failing ASSERT leaves the
    // test early. This body runs before the base class destroys world, so the module's release
    // already finds both counts at 0.
    ~RoundTrip() override
    {
        pfx_font_count = 0;
        pfx_offset_map_count = 0;
        twirl_level = lens_level = 64;
    }

    // Names written as names (0) and as numbers (1, too long; 2, capitals).
    pfx_named_pictures named{{"dat\\pics\\one.tga", long_picture, "Dat\\Pics\\Capital.tga"},
                             {"wendarolith\\fadermaps\\a.tga", long_map, "missing-fader"}};
};

// Writes 300 random states as lines, reads each one into another random state and compares the two
// byte by byte. A field that random_state varies has to be carried by a line or copied in
// take_unwritten; otherwise the bytes differ and the test fails.
TEST_F(RoundTrip, SeededRandomStatesComeBackFieldByField)
{
    static_assert(offsetof(pfx_state, mirror_ver_cross_fade_mode) - offsetof(pfx_state, trashhold_fade_mode) == 8);
    rng g(20240601);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const pfx_state original = random_state(g);
        // Drawn apart from the state because the two levels are not fields of pfx_state. They are
        // set before lines_of runs, since the writer takes them from the globals.
        const int32_t twirl = pick(g, 0, 255), lens = pick(g, 0, 255);
        twirl_level = twirl;
        lens_level = lens;
        const std::vector<std::string> lines = lines_of(original);

        pfx_state back = random_state(g); // "init" must clear whatever was there
        // Overwrites both levels after writing, so that the drawn value can be found again below
        // just because a line brought it back.
        twirl_level = lens_level = 7;
        for (const std::string &line : lines)
            pfx_command_line(line.c_str(), &back, 0);
        // Has to come after the lines are read, since "init" would clear the copied values, and
        // before the comparison, which covers all bytes of the struct.
        take_unwritten(back, original);

        const auto *a = reinterpret_cast<const unsigned char *>(&original);
        const auto *b = reinterpret_cast<const unsigned char *>(&back);
        // ASSERT stops at the first byte that differs. The index in the message can be matched to
        // a field through its offset in pfx_state.
        for (size_t i = 0; i < sizeof(pfx_state); ++i)
            ASSERT_EQ(a[i], b[i]) << "byte " << i << " of the state differs";
        // The level line is written while the effect is on, and for the current mode alone: with
        // twirl_mode 1 the twirl level must return, with 0 the lens level. The other level keeps
        // its 7 and is not checked.
        if (original.lens_twirl_on) {
            EXPECT_EQ(original.twirl_mode ? twirl_level : lens_level, original.twirl_mode ? twirl : lens);
        }
    }
}

// Lines written by older builds stay readable: a bare "strobo" and a selector "0" read as
// they always did.
TEST_F(Writer, OldLineFormsStillRead)
{
    pfx_state s = reset;
    for (const char *line : {"init", "strobo", "pos_gen,0", "overlay_pos_gen,0", "grad_interval,255", "mosaic816_type,8"})
        pfx_command_line(line, &s, 0);
    // A bare "strobo" leaves the effect off, which is why the writer uses "strobo,on". In the same
    // way "pos_gen,0" reads as selector 1, so a selector of 0 has to be written as "off".
    EXPECT_EQ(s.strobo_on, 0);
    EXPECT_EQ(s.pos_gen, 1);
    EXPECT_EQ(s.overlay_pos_gen, 1);
    // 255 must stay 255 and not be raised to the reset value 256. In the next check the type is
    // given by its name: "8" means type 0, as the reset lines also show.
    EXPECT_EQ(s.grad_interval, 255);
    EXPECT_EQ(s.mosaic816_type, 0);
}

} // namespace
