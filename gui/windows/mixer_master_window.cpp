// MIXER MASTER: contrast, brightness, colorize and its colour, blur with its mode and
// sequence, the time distortion, the mouse and shared generators, and the key values.
#include "core/mixer_state.h"
#include "gfx/picture_load.h"
#include "gui/gui.h"
#include "gui/windows/mixer_switches.h"
#include "gui/windows/mixer_windows.h"
#include "mixer/mixer.h"

#include <algorithm>
#include <cstring>

// Binds the master window's widgets straight to fields of the shared mixer state: a bar and a
// number over the same field need no copying between them, while switches and option lists go
// through small getter and setter functions. The items are file-level variables because panel rows
// hold plain pointers to them. mixer_master_prepare sets the map limit and fills the two generator
// blocks, then mixer_master_add_items lists everything for the panel. Three bars paint themselves
// through callbacks, two of them from pictures that mixer_strips_load fetches.
picture colour_strip_picture;
picture key_colour_strip_picture;

namespace {

mixer_state_block &m = mixer_state;

// The field is a template argument because a switch takes plain function pointers, which cannot
// carry a field along. A non-zero state value reads as row 1, and the setter stores only 0 or 1.
template <int32_t mixer_state_block::*Field> int32_t flag_get() { return m.*Field != 0; }
template <int32_t mixer_state_block::*Field> void flag_set(int32_t i) { m.*Field = i != 0; }

int32_t blur_mode_get() { return blur_mode_find(m.blur_mode_name); }
void blur_mode_set(int32_t i)
{
    // Row i of blur_rows selects blur_modes[i], so the two tables must keep the same order. A row
    // outside blur_modes is ignored.
    if (i >= 0 && i < blur_mode_count)
        blur_mode_select(blur_modes[i].name, 1);
}
// The field holds 0 for off and 1 to 3 for the three td_rows, so type 2 gives row 1. Off, or a
// value outside that range, gives -1, which is no row.
int32_t td_type_get() { return m.time_distort_type >= 1 && m.time_distort_type <= 3 ? m.time_distort_type - 1 : -1; }
void td_type_set(int32_t i)
{
    if (i >= 0 && i <= 2)
        m.time_distort_type = i + 1;
}
int32_t td_on_get() { return m.time_distort_type != 0; }
// The switch and the type list share one field, so switching off forgets the type: from type 3,
// off stores 0 and on again stores 1.
void td_on_set(int32_t i) { m.time_distort_type = i ? 1 : 0; }

void colorize_bar_draw(fader_item *d);
void colour_strip_draw(fader_item *d);
void key_colour_strip_draw(fader_item *d);

// Without a draw function the flags are 0, with one they are 2. w and h count cells of 8 pixels,
// so the default size stands for a picture of 40 by 32.
fader_item value_bar(int32_t *field, int32_t max, void (*draw)(fader_item *) = nullptr, uint8_t w = 5,
                     uint8_t h = 4, const char *label = "")
{
    return fader_item{static_cast<uint8_t>(draw ? 2 : 0), label, w, h, 0, max, field, -1, "", 0, draw, {}, 0, 0, 0, 0, 0};
}
int_item value_int(const char *label, int32_t *field, int32_t max)
{
    return int_item{label, 0, max, field, -1, "", -1};
}

fader_item contrast_bar = value_bar(&m.contrast, 127);
int_item contrast_int = value_int("~169~~167~~167~~167~~167~~170~#08#CONTRAST", &m.contrast, 127);
cycle_item contrast_gen = switch_item(switch_gen, flag_get<&mixer_state_block::contrast_gen>,
                                      flag_set<&mixer_state_block::contrast_gen>);
fader_item brightness_bar = value_bar(&m.brightness, 127);
int_item brightness_int = value_int("~169~~167~~167~~170~#08#BRIGHTNESS", &m.brightness, 127);
cycle_item brightness_gen = switch_item(switch_gen, flag_get<&mixer_state_block::brightness_gen>,
                                        flag_set<&mixer_state_block::brightness_gen>);
fader_item colorize_bar = value_bar(&m.colorize, 127, colorize_bar_draw);
int_item colorize_int = value_int("~169~~167~~167~~167~~167~~170~#08#COLORIZE", &m.colorize, 127);
cycle_item colorize_gen = switch_item(switch_gen, flag_get<&mixer_state_block::colorize_gen>,
                                      flag_set<&mixer_state_block::colorize_gen>);
cycle_item gray = switch_item(switch_gray, flag_get<&mixer_state_block::gray>, flag_set<&mixer_state_block::gray>);
fader_item colour_bar = value_bar(&m.colorize_color, 255, colour_strip_draw);
int_item colour_int = value_int("~169~~167~~167~~170~#08#CLRZ COLOR", &m.colorize_color, 255);
cycle_item colour_gen = switch_item(switch_gen, flag_get<&mixer_state_block::colorize_color_gen>,
                                    flag_set<&mixer_state_block::colorize_color_gen>);
fader_item blur_bar = value_bar(&m.blur, 127);
int_item blur_int = value_int("~169~~167~~167~~167~~167~~167~~167~~167~~167~~170~#08#BLUR", &m.blur, 127);
const placed_text_row blur_rows[6] = {
    {0, 0, "mt", "motion blur"},     {4, 0, "ls", "luma satur motion blur"}, {8, 0, "lm", "luma motion blur"},
    {0, 1, "hr", "horizontal blur"}, {4, 1, "vr", "vertical blur"},          {8, 1, "gs", "gausian blur"},
};
option_rows_item blur_modes_list = {0, 6, -1, blur_mode_get, blur_mode_set, 0x01, 0x00, blur_rows};
const text_row blur_seq_rows[2] = {{mixer_switch_rows[switch_seq][0].text, "blur sequencing is turned off"},
                                   {mixer_switch_rows[switch_seq][1].text, "blur sequencing is turned on"}};
cycle_item blur_seq = switch_item(switch_seq, flag_get<&mixer_state_block::blur_seq_play>,
                                  flag_set<&mixer_state_block::blur_seq_play>, blur_seq_rows);
cycle_item blur_gen = switch_item(switch_gen, flag_get<&mixer_state_block::blur_gen>,
                                  flag_set<&mixer_state_block::blur_gen>);
fader_item td_bar = value_bar(&m.time_distort, 127);
int_item td_int = value_int("~169~~170~#08#TIME DISTORT", &m.time_distort, 127);
const placed_text_row td_rows[3] = {
    {0, 0, "aa", "antialiased TD with selected map"},
    {4, 0, "fs", "fast non-antialised TD with selected map"},
    {8, 0, "fm", "antialised TD using first image of frame buffer as map"},
};
option_rows_item td_type = {0, 3, -1, td_type_get, td_type_set, 0x01, 0x00, td_rows};
// The 127 is only a starting limit; mixer_master_prepare replaces it with the last map's index.
int_item td_map = value_int("#02#~169~map~167~", &m.time_distort_map, 127);
button_item td_map_mark = {"~164~", nullptr, ""};
const text_row td_on_rows[2] = {{mixer_switch_rows[switch_td][0].text, "time distort is turned off"},
                                {mixer_switch_rows[switch_td][1].text, "TD is ON"}};
cycle_item td_on = switch_item(switch_td, td_on_get, td_on_set, td_on_rows);
cycle_item td_gen = switch_item(switch_gen, flag_get<&mixer_state_block::time_distort_gen>,
                                flag_set<&mixer_state_block::time_distort_gen>);
generator_block mouse_block, shared_block;
fader_item key_down_bar = value_bar(&m.key_down, 255, nullptr, 2, 4, "#02#dw");
fader_item key_up_bar = value_bar(&m.key_up, 255, nullptr, 2, 4, "#02#up");
fader_item key_colour_bar = value_bar(&m.key_color, 255, key_colour_strip_draw, 2, 4, "#02#cl");
text_item key_title = {"KEY"};
int_item key_down_int = value_int("#02#~169~down", &m.key_down, 255);
int_item key_up_int = value_int("#02#~169~up", &m.key_up, 255);
int_item key_colour_int = value_int("#02#~169~color", &m.key_color, 255);
cycle_item key_clear = switch_item(switch_clear, flag_get<&mixer_state_block::key_level_clear>,
                                   flag_set<&mixer_state_block::key_level_clear>);

// ---- Custom bar drawings ---------------------------------------------------------------------

bool bar_ready(const fader_item *d)
{
    // The painters write four bytes per pixel, so a missing picture, another pixel type or a size
    // that differs from the bar's cells is refused before a byte is written.
    const picture &p = d->picture;
    return p.pixels && p.type == 2 && p.width == 8 * d->width && p.height == 8 * d->height;
}

// The bar picture as the strip shows it, every byte dimmed to a quarter except one row
// that marks the value. Pixels the strip picture lacks (missing, 8-bit or too small) are
// black: the drawing reads only inside the loaded picture.
void strip_draw(fader_item *d, const picture &strip, int32_t marked_row)
{
    picture &p = d->picture;
    const bool usable = strip.pixels && strip.type == 2;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            uint8_t *out = p.pixels + (static_cast<size_t>(y) * p.width + x) * 4;
            if (usable && x < strip.width && y < strip.height)
                std::memcpy(out, strip.pixels + (static_cast<size_t>(y) * strip.width + x) * 4, 4);
            else
                std::memset(out, 0, 4);
            if (y != marked_row)
                for (int32_t k = 0; k < 4; ++k)
                    out[k] >>= 2;
        }
}

// Row of the strip that marks the value: the bottom row for the minimum, the top for the
// maximum.
int32_t strip_row(const fader_item *d)
{
    // The + 1 in span keeps the result inside the picture. With 32 rows and a range of 0 to 255,
    // value 0 gives 32 - 0 - 1 = 31, 128 gives 15 and 255 gives 32 - 31 - 1 = 0. Dividing by 255
    // instead would give row -1 at the maximum.
    const int32_t h = 8 * d->height, span = d->max - d->min + 1;
    const int32_t v = std::clamp(*d->value, d->min, d->max);
    return span > 0 ? h - (v - d->min) * h / span - 1 : h - 1;
}

void colorize_bar_draw(fader_item *d)
{
    if (!bar_ready(d))
        return;
    picture &p = d->picture;
    const int32_t h = p.height;
    const int32_t v = std::clamp(*d->value, d->min, d->max);
    // The divisor lacks the + 1 of strip_row so that the maximum fills the whole bar: of 32 rows,
    // 127 fills 32, 64 fills 16 and 0 none. An empty range fills nothing, which avoids a division
    // by zero.
    const int32_t filled = d->max > d->min ? (v - d->min) * h / (d->max - d->min) : 0;
    const uint8_t *rgb = hue_palette[std::clamp(m.colorize_color, 0, 255)];
    const int32_t level = std::clamp(m.colorize, 0, 127);
    // Each component moves from 255 at level 0 to the palette value at level 127: a palette value
    // of 55 at level 64 gives 255 - 200 * 64 / 127 = 155. The palette's components are stored in
    // reverse order, followed by a zero byte.
    const uint8_t mixed[4] = {static_cast<uint8_t>(255 - (255 - rgb[2]) * level / 127),
                              static_cast<uint8_t>(255 - (255 - rgb[1]) * level / 127),
                              static_cast<uint8_t>(255 - (255 - rgb[0]) * level / 127), 0};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            uint8_t *out = p.pixels + (static_cast<size_t>(y) * p.width + x) * 4;
            if (y < h - filled)
                std::memset(out, 0x30, 4);
            else
                std::memcpy(out, mixed, 4);
        }
}

void colour_strip_draw(fader_item *d)
{
    if (!bar_ready(d))
        return;
    strip_draw(d, colour_strip_picture, strip_row(d));
    // The colorize bar is filled with the colour edited here, so it has to be repainted after this
    // strip or it would keep the old hue.
    colorize_bar.redraws_left = gui_state.redraw_count;
}

void key_colour_strip_draw(fader_item *d)
{
    if (bar_ready(d))
        strip_draw(d, key_colour_strip_picture, strip_row(d));
}

} // namespace

void mixer_master_prepare(int32_t last_map)
{
    // This must come before the items receive pictures: generator_block_init assigns whole items
    // and would reset a picture they already hold. last_map is an index, not a count.
    td_map.max = last_map;
    generator_block_init(mouse_block, m.mouse_gen, "#04#MOUSE~241~");
    generator_block_init(shared_block, m.shared_gen, "#04#GEN~241~");
}

void mixer_strips_load()
{
    // The load results are not used here; a strip that ends up without pixels makes strip_draw
    // paint its bar black.
    picture_load("wendarolith\\gui\\wmix_ccol.tga", &colour_strip_picture, -1, -1);
    picture_load("wendarolith\\gui\\wmix_keycl.tga", &key_colour_strip_picture, -1, -1);
}

void mixer_master_add_items(panel *p)
{
    std::vector<panel_item_row> t = {
        {item_fader, 1, 1, &contrast_bar},       {item_int, 2, 5, &contrast_int},
        {item_cycle, 7, 1, &contrast_gen},       {item_fader, 21, 1, &brightness_bar},
        {item_int, 22, 5, &brightness_int},      {item_cycle, 27, 1, &brightness_gen},
        {item_fader, 1, 7, &colorize_bar},       {item_int, 2, 11, &colorize_int},
        {item_cycle, 7, 7, &colorize_gen},       {item_cycle, 7, 9, &gray},
        {item_fader, 21, 7, &colour_bar},        {item_int, 22, 11, &colour_int},
        {item_cycle, 27, 7, &colour_gen},        {item_fader, 1, 13, &blur_bar},
        {item_int, 2, 17, &blur_int},            {item_option_rows, 7, 13, &blur_modes_list},
        {item_cycle, 7, 15, &blur_seq},          {item_cycle, 7, 16, &blur_gen},
        {item_fader, 21, 13, &td_bar},           {item_int, 22, 17, &td_int},
        {item_option_rows, 27, 13, &td_type},    {item_int, 27, 14, &td_map},
        {item_button, 35, 14, &td_map_mark},     {item_cycle, 27, 15, &td_on},
        {item_cycle, 32, 15, &td_gen},
    };
    generator_block_rows(t, mouse_block, 1, 27);
    generator_block_rows(t, shared_block, 1, 19);
    // The generator blocks append no end marker, so it comes with these last rows and nothing may
    // be pushed after them.
    const panel_item_row keys[] = {
        {item_fader, 21, 19, &key_down_bar},   {item_fader, 24, 19, &key_up_bar},
        {item_fader, 27, 19, &key_colour_bar}, {item_text, 30, 19, &key_title},
        {item_int, 30, 20, &key_down_int},     {item_int, 30, 21, &key_up_int},
        {item_int, 30, 22, &key_colour_int},   {item_cycle, 30, 23, &key_clear},
        {item_table_end, 0, 0, nullptr},
    };
    t.insert(t.end(), std::begin(keys), std::end(keys));
    panel_add_items(p, t.data());
}
