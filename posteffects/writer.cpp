// Message 5: a posteffects state written out as command lines.
#include "core/fields.h"
#include "core/frames.h"
#include "core/modules.h"
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "posteffects/commands.h"
#include "posteffects/effect_table.h"
#include "posteffects/module_data.h"

#include <cstdarg>
#include <cstring>

namespace {

// Turns a posteffects state into text command lines and hands them one by one to a caller's sink.
// The public function builds a short-lived writer and runs it over a fixed script of rows; the
// kind of a row picks how its keyword is printed, and the keyword's command table row says which
// field of the state supplies the value. Row order is line order, so "init" comes first and the
// rest builds on the reset state. Values that are left out rely on that reset, which is why the
// writer keeps a default state to compare with.
enum item_kind : uint8_t {
    w_head,            // "init", "allfx_off", the plus chain
    w_bare_if_on,      // the keyword alone when the field is not 0
    w_on_if_on,        // "keyword,on" when the field is not 0
    w_number,          // "keyword,%d"
    w_flag,            // "keyword,%d" with the field as 0 or 1
    w_selector_if_set, // "keyword,%d" when the selector is not 0
    w_selector,        // "keyword,%d", or "keyword,off" for 0
    w_on_off,          // "keyword,on" or "keyword,off"
    w_item,            // "keyword,item" of the row's list or names
    w_lens_twirl,      // LENS/TWIRL and the active mode's level
    w_level,           // a colour level by its named steps or number
    w_colour,          // "keyword,%d,%d,%d"
    w_plane_control,   // 3D PLANE's generator and angle control
    w_grad_map_pic,    // GRAP MAP's fader map by name, else number
    w_overlay_pic,     // OVERLAY's picture by registered name, else number
    w_gens,            // the four generator values of each generator
    w_pipelines,       // the pipeline positions of every effect
};

// One row of the script. The keyword is null for the kinds that print several keywords of their
// own (head, lens and twirl, plane control, generators, pipelines); their code never reads it.
// Other kinds look the keyword up, so it must be spelled exactly as in the command table, odd
// spellings included.
struct item {
    item_kind kind;
    const char *keyword;
};

// The lines in order. Where a reset state would read a written line back differently
// (STROBO's bare keyword changes nothing, a selector of 0 reads as generator 1), the line
// carries the value in a form that reads back.
constexpr item script[] = {
    {w_head, nullptr},
    {w_bare_if_on, "nega"}, {w_on_if_on, "strobo"}, {w_number, "strobo_delay"}, {w_on_off, "strobo_xfd"},
    {w_bare_if_on, "flip_hor"}, {w_bare_if_on, "flip_ver"}, {w_bare_if_on, "mirror_hor"},
    {w_bare_if_on, "mirror_ver"}, {w_bare_if_on, "mirror_hor_cross"}, {w_bare_if_on, "mirror_ver_cross"},
    {w_flag, "zoom"}, {w_number, "zoom_size"}, {w_on_off, "zoom_aa"}, {w_selector_if_set, "zoom_size_gen"},
    {w_bare_if_on, "zoom2x"}, {w_number, "zoom2x_mouse"}, {w_number, "zoom2x_pos_x"}, {w_number, "zoom2x_pos_y"},
    {w_flag, "mosaic"}, {w_item, "mosaic_type"}, {w_number, "mosaic_size"}, {w_selector_if_set, "mosaic_size_gen"},
    {w_bare_if_on, "mosaic816"}, {w_item, "mosaic816_type"},
    {w_bare_if_on, "vectorize"}, {w_number, "vectorize_level"}, {w_selector_if_set, "vecetoriz_level_gen"},
    {w_item, "vectorize_type"},
    {w_bare_if_on, "blur"}, {w_number, "blur_size"}, {w_number, "pos_x"}, {w_number, "pos_y"},
    {w_selector, "pos_gen"}, {w_number, "shift_x"}, {w_number, "shift_y"}, {w_number, "shift_delay"},
    {w_bare_if_on, "gray"}, {w_bare_if_on, "trashhold"}, {w_item, "trashhold_mix"}, {w_number, "trashhold_level"},
    {w_selector_if_set, "trashhold_level_gen"}, {w_colour, "high_color"}, {w_colour, "low_color"},
    {w_bare_if_on, "posterize"}, {w_number, "posterize_level"}, {w_selector_if_set, "posterize_level_gen"},
    {w_bare_if_on, "dither"}, {w_number, "dither_type"}, {w_number, "dither_level"},
    {w_selector_if_set, "dither_level_gen"},
    {w_lens_twirl, nullptr},
    {w_bare_if_on, "font"}, {w_number, "font_face"}, {w_item, "font_mix"},
    {w_bare_if_on, "hue"}, {w_number, "hue_level"}, {w_selector_if_set, "hue_level_gen"},
    {w_level, "red_level"}, {w_selector_if_set, "red_level_gen"},
    {w_level, "green_level"}, {w_selector_if_set, "green_level_gen"},
    {w_level, "blue_level"}, {w_selector_if_set, "blue_level_gen"},
    {w_bare_if_on, "vertical3d"}, {w_item, "vertical3d_type"}, {w_number, "vertical3d_size"},
    {w_selector_if_set, "vertical3d_size_gen"},
    {w_bare_if_on, "3dsphere"}, {w_item, "3dsphere_type"}, {w_number, "3dsphere_size"},
    {w_selector_if_set, "3dsphere_size_gen"},
    {w_bare_if_on, "emboss"}, {w_item, "emboss_type"}, {w_number, "emboss_level"}, {w_number, "emboss_x"},
    {w_number, "emboss_y"},
    {w_bare_if_on, "difference"}, {w_item, "difference_type"},
    {w_bare_if_on, "luma_pixel"}, {w_item, "luma_pixel_type"}, {w_number, "luma_pixel_size"},
    {w_selector_if_set, "luma_pixel_size_gen"},
    {w_bare_if_on, "luma_blur"}, {w_item, "luma_blur_type"}, {w_number, "luma_blur_size"},
    {w_selector_if_set, "luma_blur_size_gen"},
    {w_bare_if_on, "emboss_blur"}, {w_number, "emboss_blur_size"}, {w_selector_if_set, "emboss_blur_size_gen"},
    {w_bare_if_on, "pixelate_interpol"}, {w_number, "pixelate_interpol_size"},
    {w_selector_if_set, "pixelate_interpol_size_gen"},
    {w_bare_if_on, "offset"}, {w_on_off, "offset_antialias"}, {w_number, "offset_map"}, {w_number, "offset_level"},
    {w_selector_if_set, "offset_level_gen"},
    {w_bare_if_on, "gausian"}, {w_number, "gausian_size"}, {w_number, "gausian_type"},
    {w_selector_if_set, "gausian_size_gen"},
    {w_bare_if_on, "modulo"}, {w_number, "modulo_type"},
    {w_bare_if_on, "countour"}, {w_item, "countour_type"}, {w_number, "countour_step"},
    {w_selector_if_set, "countour_step_gen"},
    {w_bare_if_on, "feedback"}, {w_item, "feedback_fader"}, {w_number, "feedback_level"},
    {w_item, "feedback_level_dir"}, {w_selector_if_set, "feedback_level_gen"},
    {w_bare_if_on, "merge"}, {w_item, "merge_fader"}, {w_number, "merge_level"}, {w_item, "merge_level_dir"},
    {w_selector_if_set, "merge_level_gen"}, {w_bare_if_on, "merge_swap"},
    {w_bare_if_on, "gamma"}, {w_number, "gamma_level"}, {w_selector_if_set, "gamma_level_gen"},
    {w_bare_if_on, "gapper"}, {w_number, "gapper_frames"}, {w_on_off, "gapper_xfd"},
    {w_bare_if_on, "saturation"}, {w_number, "saturation_level"}, {w_selector_if_set, "saturation_level_gen"},
    {w_bare_if_on, "3dplane"}, {w_number, "3dplane_angle_x"}, {w_number, "3dplane_angle_y"},
    {w_number, "3dplane_angle_z"}, {w_plane_control, nullptr}, {w_number, "3dplane_scale"},
    {w_number, "3dplane_pos_x"}, {w_number, "3dplane_pos_y"},
    {w_bare_if_on, "raster"}, {w_number, "raster_type"},
    {w_bare_if_on, "stretch"}, {w_item, "stretch_type"}, {w_number, "stretch_level"},
    {w_selector_if_set, "stretch_level_gen"},
    {w_bare_if_on, "tile"}, {w_number, "tile_size"}, {w_selector_if_set, "tile_size_gen"},
    {w_bare_if_on, "copper"}, {w_item, "copper_type"}, {w_number, "copper_level"},
    {w_selector_if_set, "copper_level_gen"}, {w_on_off, "copper_shade"},
    {w_bare_if_on, "kaleido"}, {w_item, "kaleido_type"}, {w_number, "kaleido_size"},
    {w_selector_if_set, "kaleido_size_gen"}, {w_number, "kaleido_rot"}, {w_number, "kaleido_pos_x"},
    {w_number, "kaleido_pos_y"},
    {w_bare_if_on, "histodistort"}, {w_number, "histodistort_level"}, {w_selector_if_set, "histodistort_level_gen"},
    {w_bare_if_on, "anaglyph"}, {w_number, "anaglyph_level"}, {w_selector_if_set, "anaglyph_level_gen"},
    {w_item, "anaglyph_type"},
    {w_bare_if_on, "median"}, {w_item, "median_type"}, {w_number, "median_level"},
    {w_selector_if_set, "median_level_gen"},
    {w_bare_if_on, "crt"}, {w_number, "crt_type"}, {w_bare_if_on, "sharpen"},
    {w_bare_if_on, "pixel_sort"}, {w_item, "pixel_sort_type"},
    {w_bare_if_on, "rgb_split"}, {w_number, "rgb_split_level"}, {w_item, "rgb_split_level_type"},
    {w_selector_if_set, "rgb_split_level_gen"},
    {w_number, "rgb_split_rx"}, {w_number, "rgb_split_ry"}, {w_selector_if_set, "rgb_split_r_gen"},
    {w_number, "rgb_split_r_wrap"},
    {w_number, "rgb_split_gx"}, {w_number, "rgb_split_gy"}, {w_selector_if_set, "rgb_split_g_gen"},
    {w_number, "rgb_split_g_wrap"},
    {w_number, "rgb_split_bx"}, {w_number, "rgb_split_by"}, {w_selector_if_set, "rgb_split_b_gen"},
    {w_number, "rgb_split_b_wrap"},
    {w_bare_if_on, "grad_map"}, {w_grad_map_pic, "grad_map_pic"}, {w_number, "grad_map_inv"},
    {w_number, "grad_map_level"}, {w_item, "grad_map_level_dir"}, {w_selector_if_set, "grad_map_level_gen"},
    {w_item, "grad_map_fader"}, {w_colour, "grad_high_color"}, {w_colour, "grad_low_color"},
    {w_number, "grad_interval"}, {w_number, "grad_interval_pos"}, {w_item, "grad_interval_type"},
    {w_selector_if_set, "grad_interval_gen"}, {w_selector_if_set, "grad_interval_pos_gen"},
    {w_bare_if_on, "overlay"}, {w_overlay_pic, "overlay_pic"}, {w_item, "overlay_fader"},
    {w_number, "overlay_level"}, {w_item, "overlay_level_dir"}, {w_number, "overlay_pic_len"},
    {w_selector, "overlay_pic_len_gen"}, {w_number, "overlay_pos_x"}, {w_number, "overlay_pos_y"},
    {w_selector, "overlay_pos_gen"},
    {w_bare_if_on, "block_swap"}, {w_number, "block_swap_size"}, {w_selector_if_set, "block_swap_size_gen"},
    {w_item, "block_swap_type"}, {w_number, "block_swap_rand"}, {w_selector_if_set, "block_swap_rand_gen"},
    {w_item, "block_swap_rand_type"}, {w_number, "block_swap_rand_seed"},
    {w_flag, "gpf_on"}, {w_flag, "gpf_fill"}, {w_number, "gpf_shader"}, {w_number, "gpf_alfa"},
    {w_number, "gpf_pixel_start_dist"}, {w_number, "gpf_pixel_dist"}, {w_number, "gpf_pixel_similiar"},
    {w_number, "gpf_angle_start"}, {w_number, "gpf_angle_start_rand"}, {w_number, "gpf_arc_length"},
    {w_number, "gpf_dist_fade"}, {w_number, "gpf_steps"}, {w_number, "gpf_walk_steps"},
    {w_gens, nullptr},
    {w_pipelines, nullptr},
};

// Lives for one run over the script. It keeps a reference to the state, not a copy, so the state
// must outlive it and should not change while lines are being written.
class writer {
public:
    // Takes the defaults once, for the current render size, so every comparison with the reset
    // state in this run uses the same values.
    writer(const pfx_state &state, pfx_line_sink sink, void *context)
        : state_(state), sink_(sink), context_(context)
    {
        pfx_state_set_defaults(&reset_, render_size.width, render_size.height);
    }

    // Prints one script row, which may give no line, one line or many.
    void write(const item &it);

private:
    // The format is argument 2 because the implicit this pointer counts as argument 1. With the
    // attribute the compiler checks the values against the format string at each call.
    void line(const char *format, ...) __attribute__((format(printf, 2, 3)));
    int32_t value(const char *keyword) const;
    void head();
    void item_line(const char *keyword);
    void lens_twirl();
    void level(const char *keyword);
    void colour(const char *keyword);
    void plane_control();
    // The caller passes a null name to force the number form.
    void named(const char *keyword, const char *name, int32_t index);

    const pfx_state &state_;
    pfx_line_sink sink_;
    void *context_;
    // Only the plus chain position, the twirl mode and the plane's angle control are compared with
    // it.
    pfx_state reset_;
};

// All lines except those of item_line pass through here. A line that str_vformat reports with a
// negative length is dropped as a whole, so the sink doesn't see it.
void writer::line(const char *format, ...)
{
    // The text lives on the stack, so a sink that wants to keep a line has to copy it before
    // returning.
    char text[pfx_line_max];
    va_list args;
    va_start(args, format);
    const int length = str_vformat(text, sizeof text, format, args);
    va_end(args);
    if (length >= 0)
        sink_(context_, text);
}

// The field of a keyword; every keyword of the script has a row.
int32_t writer::value(const char *keyword) const
{
    // A keyword without a row reads as 0, so a kind that prints only when set stays silent, while
    // w_number would print "keyword,0".
    const pfx_command_row *row = pfx_command_find(keyword);
    return row ? pfx_field_get(state_, *row) : 0;
}

// "init" has to be the first line, as the lines after it state differences from the reset state.
// All effects being on gets no line of its own. With the plus chain off, a position of 3 against a
// reset position of 0 would still give "plusfx_pos,3", but no "plusfx_on".
void writer::head()
{
    line("init");
    if (!state_.allfx_on)
        line("allfx_off");
    if (state_.plusfx_on)
        line("plusfx_on");
    // The position also when the plus chain is off, where it is not the reset value.
    if (state_.plusfx_on || state_.plusfx_pos != reset_.plusfx_pos)
        line("plusfx_pos,%d", state_.plusfx_pos);
}

// Writes a choice by its item text instead of its index. A keyword with no row, or a row with no
// item list, gives no line.
void writer::item_line(const char *keyword)
{
    const pfx_command_row *row = pfx_command_find(keyword);
    if (!row || !row->items)
        return;
    char text[pfx_line_max];
    // The field is narrowed to 8 bits before the lookup, so an index of 256 would be looked up as
    // 0. A negative result means no text was made and the line is skipped. The finished text goes
    // straight to the sink, so a percent sign in an item is not taken as a format.
    if (option_list_item(text, keyword, static_cast<uint8_t>(pfx_field_get(state_, *row)), row->items) >= 0)
        sink_(context_, text);
}

// LENS and TWIRL share one on switch, and the mode decides which of the two is written. When the
// switch is off and the mode equals the reset mode, nothing is written.
void writer::lens_twirl()
{
    if (state_.lens_twirl_on) {
        // The levels printed below are not members of the state. They are module-wide values read
        // at the time of writing, so two states written in a row show the same level.
        if (state_.twirl_mode) {
            line("twirl");
            line("twirl_level,%d", twirl_level);
        } else {
            line("lens");
            line("lens_level,%d", lens_level);
        }
    } else if (state_.twirl_mode != reset_.twirl_mode) {
        // Twirl mode kept while off: switching TWIRL on and off again sets the mode
        // without touching the module-wide levels.
        line("twirl,on");
        // Follows the "twirl,on" line, so that the effect ends up off as it is in the state while
        // the mode stays at twirl.
        line("twirl,off");
    }
}

// The five named steps are exact matches only: 63 for red_level becomes "red_25%", but 64 becomes
// "red_level,64".
void writer::level(const char *keyword)
{
    // The length of the keyword without its "_level" ending, which the named form replaces. For
    // "red_level" that is 9 - 6 = 3, leaving "red". The keyword must end in "_level", since a
    // shorter one would wrap the unsigned subtraction.
    const size_t prefix = std::strlen(keyword) - std::strlen("_level");
    const int32_t v = value(keyword);
    const char *step = v == 0     ? "off"
                       : v == 63  ? "25%"
                       : v == 127 ? "50%"
                       : v == 191 ? "75%"
                       : v == 255 ? "on"
                                  : nullptr;
    // The step text is passed as an argument and not as part of the format, so the percent sign in
    // "25%" is printed as it is.
    if (step)
        line("%.*s_%s", static_cast<int>(prefix), keyword, step);
    else
        line("%s,%d", keyword, v);
}

// A colour takes three fields, so value() is not enough. The keyword's row is turned into one row
// per part, and the parts are printed in the order 0, 1, 2.
void writer::colour(const char *keyword)
{
    const pfx_command_row *row = pfx_command_find(keyword);
    if (!row)
        return;
    line("%s,%d,%d,%d", keyword, pfx_field_get(state_, pfx_colour_part(*row, 0)),
         pfx_field_get(state_, pfx_colour_part(*row, 1)), pfx_field_get(state_, pfx_colour_part(*row, 2)));
}

// Generator 0 gives no generator line. The control is written by its item name, after the
// generator when both are present.
void writer::plane_control()
{
    if (state_.plane3d_angle_gen)
        line("3dplane_angle_gen,%d", state_.plane3d_angle_gen);
    // The angle control also without a generator, where it is not the reset value.
    if (state_.plane3d_angle_gen || state_.plane3d_angle_control != reset_.plane3d_angle_control)
        item_line("3dplane_angle_control");
}

// A picture or map by name when the command finds it again by that name (a name that does
// not fit the line, holds a comma, capitals or edge blanks, or reads as a number would not
// be found); otherwise by its number, which the command reads as well.
void writer::named(const char *keyword, const char *name, int32_t index)
{
    // The null test comes first because the later tests read the name. The length test leaves room
    // for the comma and the terminating zero: with the 12 characters of "grad_map_pic" the longest
    // name that passes has pfx_line_max - 14 characters. It also bounds the copy made below.
    bool by_name = name && name[0] != '\0' && !str_is_int(name) && !std::strchr(name, ',') &&
                   std::strlen(keyword) + 1 + std::strlen(name) < pfx_line_max;
    if (by_name) {
        char normal[pfx_line_max];
        std::strcpy(normal, name);
        str_trim_lower(normal);
        // Trims and lowers a copy and compares it with the original. A name such as "Fire" becomes
        // "fire", no longer matches and is written by number.
        by_name = std::strcmp(normal, name) == 0;
    }
    if (by_name)
        line("%s,%s", keyword, name);
    else
        line("%s,%d", keyword, index);
}

// Picks the output form for a row. Most kinds need only the keyword and its value; the rest go to
// a helper or are worked out in place.
void writer::write(const item &it)
{
    // Each kind has its own case and there is no default, so a compiler that warns about unhandled
    // enumerators can point out a newly added kind.
    switch (it.kind) {
    case w_head: head(); break;
    case w_bare_if_on:
        if (value(it.keyword))
            line("%s", it.keyword);
        break;
    case w_on_if_on:
        if (value(it.keyword))
            line("%s,on", it.keyword);
        break;
    // Written whatever the value is, even when it equals the default.
    case w_number: line("%s,%d", it.keyword, value(it.keyword)); break;
    // Any value other than 0 is written as 1, so a field holding 5 gives "keyword,1".
    case w_flag: line("%s,%d", it.keyword, value(it.keyword) ? 1 : 0); break;
    case w_selector_if_set:
        if (value(it.keyword))
            line("%s,%d", it.keyword, value(it.keyword));
        break;
    // Unlike w_selector_if_set, this kind has a line for 0 too, spelled "off" and not as a digit.
    case w_selector:
        if (value(it.keyword))
            line("%s,%d", it.keyword, value(it.keyword));
        else
            line("%s,off", it.keyword);
        break;
    case w_on_off: line("%s,%s", it.keyword, value(it.keyword) ? "on" : "off"); break;
    case w_item: item_line(it.keyword); break;
    case w_lens_twirl: lens_twirl(); break;
    case w_level: level(it.keyword); break;
    case w_colour: colour(it.keyword); break;
    case w_plane_control: plane_control(); break;
    case w_grad_map_pic: {
        const int32_t i = state_.grad_map_pic;
        const char *name = nullptr;
        // An index outside the map table leaves the name null, so named() writes the plain number.
        if (i >= 0 && i < fader_map_count) {
            // An entry may have no name, which also ends in the number form. If maps 2 and 5 share
            // a name, 2 is written by that name and 5 as "grad_map_pic,5". Clearing the name ends
            // the search, because the loop condition tests it.
            name = fader_maps[i].name;
            // A name shared with an earlier map would find that one.
            for (int32_t k = 0; name && k < i; ++k)
                if (fader_maps[k].name && std::strcmp(fader_maps[k].name, name) == 0)
                    name = nullptr;
        }
        named(it.keyword, name, i);
        break;
    }
    case w_overlay_pic: {
        // Two index spaces meet here. The state holds a position in pfx_picture_list, and the
        // entry at that position is an index into the image cache.
        const int32_t i = state_.overlay_pic;
        const char *name = nullptr;
        // The name stays null when the position is out of range, when the cache returns no picture
        // or when the picture has no name. The search for duplicates then runs over cache indexes
        // below this picture's own, not over list positions, so it also covers cached pictures
        // that are not in the list.
        if (i >= 0 && i < pfx_picture_count)
            if (const picture *pic = imgcache_get(pfx_picture_list[i]))
                name = imgcache_name_of(pic);
        // A name an earlier registered picture holds too would find that one.
        for (int32_t k = 0; name && i >= 0 && i < pfx_picture_count && k < pfx_picture_list[i]; ++k)
            if (std::strcmp(imgcache_name_of(imgcache_get(k)), name) == 0)
                name = nullptr;
        // The fallback number is the list position held in the state, not the cache index.
        named(it.keyword, name, i);
        break;
    }
    case w_gens:
        // Generators are numbered from 1 in the lines and from 0 in the array, so "gen,1,..."
        // comes from gens[0]. Six generators with four values each always give 24 lines.
        for (int n = 1; n <= 6; ++n) {
            const param_gen &gen = state_.gens[n - 1];
            line("gen,%d,rand,%d", n, gen.rand);
            line("gen,%d,sin,%d", n, gen.sin);
            line("gen,%d,freq,%d", n, gen.freq);
            line("gen,%d,hold,%d", n, gen.hold);
        }
        break;
    case w_pipelines:
        // The effect table and the pipeline array are read with the same index, so both must list
        // the effects in the same order. Every effect gets a line, whether it is on or off.
        for (int e = 0; e < pfx_effect_count; ++e)
            line("pipeline,%s,%d,%d", pfx_effect_table[e].keyword, state_.pipeline[e].x, state_.pipeline[e].y);
        break;
    }
}

// Adapts a module's line writer, which takes only the text, to the sink signature. The context
// must point to a module_line_writer that is still alive.
void to_module_writer(void *context, const char *text)
{
    (*static_cast<module_line_writer *>(context))(text);
}

} // namespace

// Calls the sink synchronously, in script order, and passes the context through untouched. Without
// a sink it returns before any defaults are set up.
void pfx_write_state(const pfx_state &state, pfx_line_sink sink, void *context)
{
    if (!sink)
        return;
    writer w(state, sink, context);
    for (const item &it : script)
        w.write(it);
}

// The module message form: the message supplies both the state, as its instance, and the line
// writer. If either is null, nothing is written.
void pfx_write_state(module_msg *msg)
{
    const auto *state = static_cast<const pfx_state *>(msg->instance);
    // A local copy, because its address is passed as the context. That is long enough, as the last
    // line is written before this function returns.
    module_line_writer out = msg->line_writer;
    if (state && out)
        pfx_write_state(*state, to_module_writer, &out);
}
