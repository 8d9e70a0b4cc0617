// The parameter pages' item shapes, page frames and special callbacks.
#include "core/frames.h"
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/map_previews.h"
#include "gui/text_grid.h"
#include "gui/windows/mixer_switches.h"
#include "gui/windows/mixer_windows.h"
#include "gui/windows/pfx_internal.h"
#include "gui/windows/pfx_page_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Turns short calls into the item tables of the three parameter pages and supplies the functions
// those items call. A writer starts a page with its frame, each shape method stores a descriptor
// and appends a row pointing to it, and finish adds the footer and the end row. Descriptors, texts
// and row lists go into stores that are never destroyed, because the rows hold bare pointers to
// them. The callbacks at the end mostly read and write the working state, so they act on whichever
// channel is loaded there. Preview callbacks remember what they last showed and ask for a redraw
// when that changes.
pfx_limit_items pfx_limits = {};

namespace {

constexpr const char *help = "^HELP^";
// Both tails print three glyphs, so a switch keeps its width when it changes state.
constexpr const char *off_tail = "~166~#05#~160~~161~";
constexpr const char *on_tail = "~166~#01#~162~~163~";

// Returns a row array that stays at its address: the outer deque never moves its vectors, and
// data() is taken only after the last push_back. Callers pass literals or texts from
// pfx_keep_text.
const text_row *keep_rows(std::initializer_list<const char *> texts)
{
    static std::deque<std::vector<text_row>> &store = *new std::deque<std::vector<text_row>>;
    std::vector<text_row> &rows = store.emplace_back();
    for (const char *t : texts)
        rows.push_back({t, help});
    return rows.data();
}

// ---- Page frames ------------------------------------------------------------------------------

// The dotted separators of a page: pixel row y + 8 x row + 3 across a band.
struct separator_band {
    int32_t x0, x1; // from the page's left
    std::initializer_list<int32_t> rows;
};
// One page's lines: horizontal separators grouped by the band of columns they cross, and free
// lines given by their end points.
struct page_lines {
    separator_band bands[4];
    std::initializer_list<int32_t> extra; // x0, y0, x1, y1 in fours
};
// Line ends in the extra lists meet separator rows: 51 is row 6 (8 x 6 + 3) and 371 is row 46. On
// the third page the line at x 256 pauses between 203 (row 25) and 259 (row 32). Moving a
// separator therefore means moving the ends that touch it.
const page_lines lines_of_page[3] = {
    {{{0, 375, {6, 10, 16, 28, 38, 46}}, {0, 127, {23, 33}}, {128, 255, {33, 42, 44}}, {256, 375, {34}}},
     {128, 51, 128, 371, 256, 1, 256, 371, 256, 19, 323, 19, 256, 35, 323, 35, 322, 1, 322, 35}},
    {{{0, 375, {46}}, {0, 127, {5, 10, 15, 20, 26, 31, 36, 41}}, {128, 255, {5, 10, 15, 20, 26, 31, 36, 41}},
      {256, 375, {8, 10, 14, 22, 35}}},
     {128, 1, 128, 371, 256, 1, 256, 371}},
    {{{0, 375, {46}}, {0, 127, {5, 10, 14, 34}}, {128, 255, {12, 25, 32, 34}}, {256, 375, {17, 19, 25, 32}}},
     {128, 1, 128, 275, 256, 1, 256, 203, 256, 259, 256, 371}},
};

// The page number is a template parameter because the draw callback receives only a position and
// its item; each page thus gets a plain function of its own.
template <int P>
void page_frame_draw(int32_t x, int32_t y, custom_item *)
{
    const uint8_t *colour = pfx_frame_colour();
    pfx_page_frame_draw(x, y);
    for (const separator_band &band : lines_of_page[P].bands)
        for (int32_t row : band.rows)
            gui_line(x + band.x0, y + 8 * row + 3, x + band.x1, y + 8 * row + 3, 2, colour);
    // The footer's dividers, the same on all three pages: they start at the row 46 separator, at
    // columns 20 and 40.
    gui_line(x + 160, y + 371, x + 160, y + 424, 2, colour);
    gui_line(x + 320, y + 371, x + 320, y + 419, 2, colour);
    gui_line(x + 320, y + 395, x + 375, y + 395, 2, colour);
    // Copied to a vector because an initializer_list can't be indexed. The loop condition ignores
    // an incomplete group of four at the end.
    const std::vector<int32_t> extra(lines_of_page[P].extra);
    for (size_t i = 0; i + 3 < extra.size(); i += 4)
        gui_line(x + extra[i], y + extra[i + 1], x + extra[i + 2], y + extra[i + 3], 2, colour);
    // Comes last, since the frame's black ground and lines were painted over the page area.
    // Dividing by 8 turns pixels back into cells.
    grid_redraw_texts(x / 8, y / 8, 47, 53);
}

// In page order: the writer's constructor picks its entry by page number.
void (*const page_frame_draws[3])(int32_t, int32_t, custom_item *) = {page_frame_draw<0>, page_frame_draw<1>,
                                                                       page_frame_draw<2>};

} // namespace

// ---- Storage --------------------------------------------------------------------------------------

const char *pfx_keep_text(const char *a, const char *b, const char *c)
{
    // The strings themselves must not move, as a short string may keep its characters inside the
    // object; a deque that only grows at its end leaves them in place, so c_str() stays valid.
    static std::deque<std::string> &store = *new std::deque<std::string>;
    return store.emplace_back(std::string(a) + b + c).c_str();
}

// ---- The writer ------------------------------------------------------------------------------------

pfx_page_writer::pfx_page_writer(int32_t page) : page_(page)
{
    // The page indexes the table unchecked, so it must be 0..2. The frame has to be the first row,
    // because it paints the ground on which the later items lie.
    add(item_custom, 0, 0, pfx_keep(custom_item{0, page_frame_draws[page], pfx_page_cells_clear, nullptr, 0}));
}

// Call it once, after the page's own items: it appends the end row to the writer's list and
// returns a copy, so rows added later would stand behind that end.
std::vector<panel_item_row> pfx_page_writer::finish()
{
    using namespace pfx_page_callbacks;
    glyph_switch(41, 47, PFX_FIELD(plusfx_on), "+");
    // The order of the texts is the stored value: plusfx_pos 0 to 2 show the numbers 1 to 3, and 3
    // shows the last text.
    cycle(41, 48, {"#09#~175~p~159~1~134~", "#09#~175~p~159~2~134~", "#09#~175~p~159~3~134~", "#09#~175~mpe~134~"},
          plusfx_pos_get, plusfx_pos_set);
    glyph_switch(41, 50, PFX_FIELD(allfx_on), "p");
    add(item_button, 41, 52, &pfx_reset_button);
    rows_.push_back({item_table_end, 0, 0, nullptr});
    return rows_;
}

// Keeps only the pointer, so the descriptor must outlive the table; the shape methods below pass
// ones from pfx_keep.
void pfx_page_writer::add(int32_t type, int32_t c, int32_t r, void *descriptor)
{
    rows_.push_back({type, c, r, descriptor});
}

toggle_item *pfx_page_writer::named_switch(int32_t c, int32_t r, const char *title, uint8_t *field)
{
    auto *d = pfx_keep(toggle_item{field, -1, pfx_keep_text("#0e#", title, off_tail), help,
                                   pfx_keep_text("#0e#", title, on_tail), help});
    add(item_toggle, c, r, d);
    return d;
}

// The prefix is placed ahead of the colour code, so "+" gives "+#0e#~159~" followed by the tail.
toggle_item *pfx_page_writer::glyph_switch(int32_t c, int32_t r, uint8_t *field, const char *prefix)
{
    auto *d = pfx_keep(toggle_item{field, -1, pfx_keep_text(prefix, "#0e#~159~", off_tail), help,
                                   pfx_keep_text(prefix, "#0e#~159~", on_tail), help});
    add(item_toggle, c, r, d);
    return d;
}

toggle_item *pfx_page_writer::small_switch(int32_t c, int32_t r, const char *tag, uint8_t *field)
{
    // Compares characters, not addresses, and exactly: a tag that is neither "inv" nor "wrap" gets
    // colour 03.
    const bool second = std::strcmp(tag, "inv") == 0 || std::strcmp(tag, "wrap") == 0;
    const char *colour = second ? "#02#" : "#03#";
    auto *d = pfx_keep(toggle_item{field, -1, pfx_keep_text(colour, tag, off_tail), help,
                                   pfx_keep_text(colour, tag, on_tail), help});
    add(item_toggle, c, r, d);
    return d;
}

// The tag must bring its own colour code, because the one added here comes after it and reaches
// only the tail.
toggle_item *pfx_page_writer::coloured_switch(int32_t c, int32_t r, const char *tag, uint8_t *field)
{
    auto *d = pfx_keep(toggle_item{field, -1, pfx_keep_text(tag, "#0e#", off_tail), help,
                                   pfx_keep_text(tag, "#0e#", on_tail), help});
    add(item_toggle, c, r, d);
    return d;
}

toggle_item *pfx_page_writer::mix_switch(int32_t c, int32_t r, uint8_t *field)
{
    auto *d = pfx_keep(toggle_item{field, -1, "#03#mix~166~#00#~136~~137~", help, "#03#mix~166~#00#~138~~139~", help});
    add(item_toggle, c, r, d);
    return d;
}

toggle_item *pfx_page_writer::dir_switch(int32_t c, int32_t r, uint8_t *field)
{
    auto *d = pfx_keep(toggle_item{field, -1, "#03#dir~166~#00#~24~", help, "#03#dir~166~#00#~25~", help});
    add(item_toggle, c, r, d);
    return d;
}

// Knob and integer edit the same field. They share the lower limit, but the integer runs to
// int_max, so a larger int_max lets typed values pass the knob's end. A null on pointer leaves out
// the switch.
void pfx_page_writer::knob_block(int32_t c, int32_t r, const char *title, int32_t *field, int32_t lo, int32_t hi,
                                 uint8_t *on, uint8_t *gen, int32_t home1, int32_t home2, int32_t int_max)
{
    knob(c, r, lo, hi, field);
    integer(c, r + 3, pfx_keep_text("~169~~170~#0e#", title), lo, int_max, field);
    if (on)
        glyph_switch(c + 3, r, on);
    generator(c + 8, r, gen, home1, home2);
}

// Both items bind one field with one range. The default label_dy of 4 equals the bar's default
// height, which puts the integer directly below it.
void pfx_page_writer::bar_block(int32_t c, int32_t r, int32_t *field, int32_t lo, int32_t hi, const char *label,
                                int32_t label_dy)
{
    bar(c, r, field, lo, hi);
    integer(c, r + label_dy, label, lo, hi, field);
}

fader_item *pfx_page_writer::bar(int32_t c, int32_t r, int32_t *field, int32_t lo, int32_t hi, const char *label,
                                 uint8_t w, uint8_t h, const char *bar_help)
{
    auto *d = pfx_keep(fader_item{0, label, w, h, lo, hi, field, -1, bar_help, 0, nullptr, {}, 0, 0, 0, 0, 0});
    add(item_fader, c, r, d);
    return d;
}

int_item *pfx_page_writer::integer(int32_t c, int32_t r, const char *label, int32_t lo, int32_t hi, int32_t *field)
{
    auto *d = pfx_keep(int_item{label, lo, hi, field, -1, help, -1});
    add(item_int, c, r, d);
    return d;
}

int_format_item *pfx_page_writer::formatted(int32_t c, int32_t r, const char *format, int32_t lo, int32_t hi,
                                            int32_t *field)
{
    auto *d = pfx_keep(int_format_item{format, lo, hi, 4, field, -1, help, -1});
    add(item_int_format, c, r, d);
    return d;
}

knob_item *pfx_page_writer::knob(int32_t c, int32_t r, int32_t lo, int32_t hi, int32_t *field)
{
    auto *d = pfx_keep(knob_item{"", lo, hi, field, -1, help, 0, {}});
    add(item_knob, c, r, d);
    return d;
}

generator_selector_item *pfx_page_writer::generator(int32_t c, int32_t r, uint8_t *target, int32_t home1,
                                                    int32_t home2)
{
    auto *d = pfx_keep(generator_selector_item{home1, home2, target, "", 0, 0, -1, -1});
    add(item_generator_selector, c, r, d);
    return d;
}

// The field receives the position of the chosen name, so reordering a list changes the meaning of
// values already stored.
choice_item *pfx_page_writer::choice(int32_t c, int32_t r, std::initializer_list<const char *> names, uint8_t *index)
{
    auto *d = pfx_keep(choice_item{static_cast<int32_t>(names.size()), index, -1, keep_rows(names)});
    add(item_choice, c, r, d);
    return d;
}

choice_item *pfx_page_writer::fader_choice(int32_t c, int32_t r, uint8_t *index, bool with_alfa)
{
    // ALF is appended at the end, so indices 0 to 9 mean the same in both lists.
    if (with_alfa)
        return choice(c, r, {"CRS", "LUM", "LSH", "COL", "ADD", "ADS", "DIF", "OFF", "LMC", "LCI", "ALF"}, index);
    return choice(c, r, {"CRS", "LUM", "LSH", "COL", "ADD", "ADS", "DIF", "OFF", "LMC", "LCI"}, index);
}

option_rows_item *pfx_page_writer::options(int32_t c, int32_t r, std::initializer_list<placed_text_row> rows,
                                           int32_t (*get)(), void (*set)(int32_t))
{
    // The rows are copied into a lasting store because the caller's list ends with the call. Each
    // copy gets the common help text before its address is handed out.
    static std::deque<std::vector<placed_text_row>> &store = *new std::deque<std::vector<placed_text_row>>;
    std::vector<placed_text_row> &kept = store.emplace_back(rows);
    for (placed_text_row &row : kept)
        row.help = help;
    auto *d = pfx_keep(option_rows_item{0, static_cast<int32_t>(kept.size()), -1, get, set, 0x01, 0x00, kept.data()});
    add(item_option_rows, c, r, d);
    return d;
}

cycle_item *pfx_page_writer::cycle(int32_t c, int32_t r, std::initializer_list<const char *> texts, int32_t (*get)(),
                                   void (*set)(int32_t))
{
    auto *d = pfx_keep(cycle_item{static_cast<int32_t>(texts.size()), -1, get, set, keep_rows(texts)});
    add(item_cycle, c, r, d);
    return d;
}

// For switches that need functions instead of a bare field. The off text is first, so get must
// return 0 for off and 1 for on.
cycle_item *pfx_page_writer::switch_cycle(int32_t c, int32_t r, const char *title, int32_t (*get)(),
                                          void (*set)(int32_t))
{
    return cycle(c, r, {pfx_keep_text("#0e#", title, off_tail), pfx_keep_text("#0e#", title, on_tail)}, get, set);
}

xy_pad_item *pfx_page_writer::pad(int32_t c, int32_t r, int32_t w, int32_t h, int32_t x_lo, int32_t x_hi,
                                  int32_t y_lo, int32_t y_hi, int32_t *x, int32_t *y, void (*draw)(xy_pad_item *))
{
    // A pad without a draw function gets one by its size: the cross for 33 x 33, the plus for 25 x
    // 25. Other sizes keep the null, and a function given by the caller wins.
    if (!draw && w == 33 && h == 33)
        draw = pfx_page_callbacks::pad_cross_draw;
    else if (!draw && w == 25 && h == 25)
        draw = pfx_page_callbacks::pad_plus_draw;
    auto *d = pfx_keep(xy_pad_item{w, h, x_lo, x_hi, y_lo, y_hi, 0, 0, x, y, -1, -1, help, draw, 0, {}});
    add(item_xy_pad, c, r, d);
    return d;
}

text_item *pfx_page_writer::text(int32_t c, int32_t r, const char *t)
{
    auto *d = pfx_keep(text_item{t});
    add(item_text, c, r, d);
    return d;
}

colour_picker_item *pfx_page_writer::colour(int32_t c, int32_t r, int32_t *red, int32_t *green, int32_t *blue)
{
    auto *d = pfx_keep(colour_picker_item{red, green, blue, -1, help, 0, {}, 0, 0});
    add(item_colour_picker, c, r, d);
    return d;
}

picture_item *pfx_page_writer::picture_view(int32_t c, int32_t r, picture *pic, void (*input)(picture_item *),
                                            void (*draw)(picture_item *))
{
    auto *d = pfx_keep(picture_item{pic, help, input, draw, 0});
    add(item_picture, c, r, d);
    return d;
}

// n counts from 1 and is used unchecked as n - 1 for both the generator and its title. The block
// appends its own rows to the list, beginning at row 47, where the footer also starts.
void pfx_page_writer::generator_block(int32_t gx, int32_t n)
{
    static const char *const titles[6] = {"#0e#GN~1~~241~", "#0e#GN~2~~241~", "#0e#GN~3~~241~",
                                          "#0e#GN~4~~241~", "#0e#GN~5~~241~", "#0e#GN~6~~241~"};
    // The leading :: is needed: inside the class the plain name means this method, not the type.
    auto *b = pfx_keep(::generator_block{});
    generator_block_init(*b, pfx_working_state.gens[n - 1], titles[n - 1]);
    b->scope.help = "";
    generator_block_rows(rows_, *b, gx, 47);
}

// ---- Callbacks -----------------------------------------------------------------------------------

namespace pfx_page_callbacks {

fader_item *lens_twirl_bar = nullptr;
int_item *lens_twirl_int = nullptr;
// Slots: 0 offset map, 1 gradient map, 2 vector gradient, 3 overlay picture. The two gradients
// choose from the same list but need separate slots, as their indices differ.
int32_t map_last_index[4] = {-1, -1, -1, -1};

namespace {

pfx_state &ws()
{
    return pfx_working_state;
}

// The remainder takes the sign of the index, so a negative one is lifted by count: with 10
// entries, -1 becomes 9 and 10 becomes 0. count must be above 0.
int32_t wrap_index(int64_t index, int32_t count)
{
    const int64_t r = index % count;
    return static_cast<int32_t>(r < 0 ? r + count : r);
}

// A map picture: the wheel over its 32 x 24 pixels steps the index through a list of count
// entries, wrapping; an empty list has nothing to step to.
void map_wheel(int32_t *index, int32_t count)
{
    // The empty list must leave here, since wrap_index divides by count. The sum below is made in
    // 64 bits, so a large index plus the wheel can't overflow.
    if (count <= 0 || gui_event.wheel == 0)
        return;
    if (gui_event.x < 0 || gui_event.x > 31 || gui_event.y < 0 || gui_event.y > 23)
        return;
    *index = wrap_index(static_cast<int64_t>(*index) + gui_event.wheel, count);
}

// Shows the thumbnail of the index (nothing for an index outside the list), drawn again
// when the index changed.
void map_show(picture_item *d, int32_t which, int32_t index, picture *thumb)
{
    // Stands in for a missing thumbnail, so that the item's picture pointer is never null.
    static picture nothing = {};
    d->picture = thumb ? thumb : &nothing;
    // The pointer above is renewed on every call; only the request to redraw depends on a changed
    // index.
    if (index == map_last_index[which])
        return;
    map_last_index[which] = index;
    d->redraws_left = gui_state.redraw_count;
}

picture *offset_thumb(int32_t i)
{
    return i >= 0 && i < pfx_offset_map_count ? &pfx_offset_maps[i].thumb : nullptr;
}
picture *fader_thumb(int32_t i)
{
    return i >= 0 && i < fader_map_count ? &fader_maps[i].thumbnail : nullptr;
}
picture *overlay_thumb(int32_t i)
{
    return i >= 0 && i < pfx_picture_count ? imgcache_thumb(pfx_picture_list[i]) : nullptr;
}

// Working-state gamma as the GAMMA text and curve read it: 1 + d, plus d once more above
// the middle.
float gamma_of(int32_t g, int32_t middle)
{
    // With middle 128, level 192 gives d = 0.5 and a gamma of 2.0, while level 64 gives d = -0.5
    // and 0.5. The doubling starts above 128 whichever middle is passed.
    const float d = static_cast<float>(g - middle) / 128.0f;
    return g > 128 ? 1.0f + d + d : 1.0f + d;
}

// Start values that no normal level or box corner equals, so the first draw paints the picture.
int32_t gamma_curve_shown = INT32_MIN;
int32_t zoom2x_cx = -1, zoom2x_cy = -1;

// Drops pixels outside the picture, which lets the drawing code below run past the edges without
// checks of its own.
void set_grey(picture &p, int32_t x, int32_t y, uint8_t v)
{
    if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.pixels[y * p.width + x] = v;
}

} // namespace

int32_t strobo_get() { return ws().strobo_on != 0; }
// The comparison is evaluated first, so both fields receive the same 0 or 1; zoom2x_set works
// alike.
void strobo_set(int32_t v) { ws().strobo_on = ws().strobo_phase = v != 0; }
int32_t zoom2x_get() { return ws().zoom2x_on != 0; }
void zoom2x_set(int32_t v) { ws().zoom2x_on = ws().zoom2x_target = v != 0; }
// Rows count from 0 and sizes from 1; a size of 0 reads as row -1.
int32_t blur_row_get() { return ws().blur_size - 1; }
void blur_row_set(int32_t row) { ws().blur_size = row + 1; }
// A stored type above 2 reads as -1, which is no row, and the setter ignores rows outside 0..2.
// The difference type follows the same rule.
int32_t emboss_type_get() { return ws().emboss_type <= 2 ? ws().emboss_type : -1; }
void emboss_type_set(int32_t row)
{
    if (row >= 0 && row <= 2)
        ws().emboss_type = static_cast<uint8_t>(row);
}
int32_t difference_type_get() { return ws().difference_type <= 2 ? ws().difference_type : -1; }
void difference_type_set(int32_t row)
{
    if (row >= 0 && row <= 2)
        ws().difference_type = static_cast<uint8_t>(row);
}
int32_t mosaic816_get() { return ws().mosaic816_type; }
void mosaic816_set(int32_t row) { ws().mosaic816_type = static_cast<uint8_t>(row); }

// Label 0 clears position and shift together, 1 to 4 clear one value each, and other labels do
// nothing.
void position_reset(int32_t label)
{
    pfx_state &s = ws();
    switch (label) {
    case 0: s.pos_x = s.pos_y = s.shift_x = s.shift_y = 0; break;
    case 1: s.pos_x = 0; break;
    case 2: s.pos_y = 0; break;
    case 3: s.shift_x = 0; break;
    case 4: s.shift_y = 0; break;
    default: break;
    }
}

void zoom2x_preview_draw(picture_item *d)
{
    picture &p = *d->picture;
    // Sizes of one pixel or less leave here, because w1 and h1 are divisors below.
    const int32_t w1 = render_size.width - 1, h1 = render_size.height - 1;
    if (!p.pixels || p.type != 1 || p.width != 32 || p.height != 24 || w1 <= 0 || h1 <= 0)
        return;
    const int64_t x = ws().zoom2x_pos_x, y = ws().zoom2x_pos_y;
    // The box is half the preview each way, so its corner moves over 0..16 and 0..12. In a 640 x
    // 480 frame, x = 639 gives 16 and the box ends at column 31; x = 320 gives 8.
    const int32_t cx = static_cast<int32_t>(x * 16 / w1), cy = static_cast<int32_t>(y * 12 / h1);
    if (cx == zoom2x_cx && cy == zoom2x_cy)
        return;
    zoom2x_cx = cx;
    zoom2x_cy = cy;
    std::memset(p.pixels, 64, 32 * 24);
    for (int32_t i = 0; i < 16; ++i) {
        set_grey(p, cx + i, cy, 128);
        set_grey(p, cx + i, cy + 11, 128);
    }
    for (int32_t j = 0; j < 12; ++j) {
        set_grey(p, cx, cy + j, 128);
        set_grey(p, cx + 15, cy + j, 128);
    }
    // The marker uses the full 31 x 23 range, so it reaches every edge: one centre pixel and four
    // dots two pixels away, clipped at the borders.
    const int32_t px = static_cast<int32_t>(x * 31 / w1), py = static_cast<int32_t>(y * 23 / h1);
    set_grey(p, px, py, 255);
    for (int32_t k : {-2, 2}) {
        set_grey(p, px + k, py, 255);
        set_grey(p, px, py + k, 255);
    }
    d->redraws_left = gui_state.redraw_count;
}

void zoom2x_preview_input(picture_item *)
{
    if (!gui_event.button1_held || ws().zoom2x_mouse || !gui_mouse_in(0, 0, 31, 23))
        return;
    // Scales so that the last preview pixel gives the last frame pixel: at a width of 640, x = 31
    // gives 639 and x = 16 gives 329.
    ws().zoom2x_pos_x = (render_size.width - 1) * gui_event.x / 31;
    ws().zoom2x_pos_y = (render_size.height - 1) * gui_event.y / 23;
}

void offset_map_draw(picture_item *d) { map_show(d, 0, ws().offset_map, offset_thumb(ws().offset_map)); }
void offset_map_input(picture_item *) { map_wheel(&ws().offset_map, pfx_offset_map_count); }
void grad_map_draw(picture_item *d) { map_show(d, 1, ws().grad_map_pic, fader_thumb(ws().grad_map_pic)); }
void grad_map_input(picture_item *) { map_wheel(&ws().grad_map_pic, fader_map_count); }
void vector_grad_draw(picture_item *d) { map_show(d, 2, ws().vector_grad_pic, fader_thumb(ws().vector_grad_pic)); }
void vector_grad_input(picture_item *) { map_wheel(&ws().vector_grad_pic, fader_map_count); }
void overlay_draw(picture_item *d) { map_show(d, 3, ws().overlay_pic, overlay_thumb(ws().overlay_pic)); }
void overlay_input(picture_item *) { map_wheel(&ws().overlay_pic, pfx_picture_count); }

const char *font_name(int32_t index)
{
    static char built[128] = "";
    // Starts with a text that differs from the empty name, so even an index without a font builds
    // its text on the first call.
    static char built_from[sizeof(pfx_font::name) + 1] = "\x01"; // no name yet
    const char *name = index >= 0 && index < pfx_font_count ? pfx_fonts[index].name : "";
    if (std::strcmp(name, built_from) == 0)
        return built;
    std::snprintf(built_from, sizeof built_from, "%s", name);
    const int32_t n = static_cast<int32_t>(std::strlen(built_from));
    // Centres short names in 8 cells: 5 characters get 1 filler before and 2 after. Names of 8 or
    // more get none.
    const int32_t before = n < 8 ? (8 - n) / 2 : 0;
    std::string text = "#0a#";
    for (int32_t i = 0; i < before; ++i)
        text += i % 2 == 0 ? "~183~" : "~182~";
    text += "#00#";
    text += built_from;
    text += "#0a#";
    // Counts on from the cell after the name, so the two filler glyphs alternate by cell position
    // on both sides.
    for (int32_t i = before + n; i < 8; ++i)
        text += i % 2 == 0 ? "~183~" : "~182~";
    std::snprintf(built, sizeof built, "%s", text.c_str());
    return built;
}

void snap_fmap_click()
{
    ws().fader_snap = 1;
    fader_map_previews_renew();
    // The mixer previews compare map indices, which can stay the same when a map's picture
    // changes; -1 forces the copy.
    for (int32_t &shown : mixer_windows.map_preview_shown)
        shown = -1;
}

int32_t screenshot_get() { return ws().screenshot_hold != 0; }
// Switching on only places a request, while the getter reads screenshot_hold, so the switch shows
// on once the hold is set elsewhere. Switching off clears the hold directly.
void screenshot_set(int32_t v)
{
    if (v)
        ws().screenshot_request = 1;
    else
        ws().screenshot_hold = 0;
}

// Reading the mode also points the bar and the integer at the level that belongs to it, so they
// follow the switch without a rebuild. Both pointers may still be null before the page is built.
int32_t lens_twirl_get()
{
    const int32_t mode = ws().twirl_mode != 0;
    int32_t *level = mode ? &twirl_level : &lens_level;
    if (lens_twirl_bar)
        lens_twirl_bar->value = level;
    if (lens_twirl_int)
        lens_twirl_int->value = level;
    return mode;
}
void lens_twirl_set(int32_t v) { ws().twirl_mode = v != 0; }

// Getter and setter both go through this choice, so they address the same angle; control values
// other than 1 and 2 mean x.
int32_t *plane3d_angle()
{
    switch (ws().plane3d_angle_control) {
    case 1: return &ws().plane3d_angle_y;
    case 2: return &ws().plane3d_angle_z;
    default: return &ws().plane3d_angle_x;
    }
}
int32_t plane3d_angle_get() { return *plane3d_angle(); }
void plane3d_angle_set(int32_t v) { *plane3d_angle() = v; }

const char *gamma_text(int32_t, uint8_t *)
{
    static char text[64];
    std::snprintf(text, sizeof text, "#02#~231~=#00#%.03f", static_cast<double>(gamma_of(ws().gamma_level, 128)));
    return text;
}

void gamma_curve_draw(picture_item *d)
{
    picture &p = *d->picture;
    const int32_t g = ws().gamma_level;
    if (!p.pixels || p.type != 1 || p.width != 24 || p.height != 24 || g == gamma_curve_shown)
        return;
    gamma_curve_shown = g;
    std::memset(p.pixels, 64, 24 * 24);
    // The grey reference diagonal, from the bottom left (0, 23) to the top right (23, 0).
    for (int32_t k = 0; k < 12; ++k) {
        set_grey(p, 2 * k, 23 - 2 * k, 128);
        set_grey(p, 2 * k + 1, 22 - 2 * k, 128);
    }
    const float gamma = gamma_of(g, 129);
    int32_t previous = 0;
    for (int32_t x = 0; x < 24; ++x) {
        // At level 193 gamma is 2 and the exponent 0.5: x = 6 gives 11.7, cut to 11, so the pixel
        // is in row 12.
        const float v = 23.0f * std::pow(static_cast<float>(x) / 23.0f, 1.0f / gamma);
        const float yf = 23.0f - std::trunc(v);
        // Negative (or no number, for a gamma of 0): the bottom row.
        const int32_t y = yf >= 0.0f && yf <= 23.0f ? static_cast<int32_t>(yf) : 23;
        // Where the curve climbs more than one row, the column is filled from the new row down to
        // just above the previous one, leaving no gap. At level 193, x = 1 lands on row 19 after
        // row 23 and fills 19 to 22.
        if (x == 0 || previous - y <= 1)
            set_grey(p, x, y, 255);
        else
            for (int32_t r = y; r < previous; ++r)
                set_grey(p, x, r, 255);
        previous = y;
    }
    d->redraws_left = gui_state.redraw_count;
}

int32_t gapper_get() { return ws().gapper_on != 0; }
// Switching on restarts the counter and the fill from 0; switching off leaves both as they are.
void gapper_set(int32_t v)
{
    ws().gapper_on = v != 0;
    if (v)
        ws().gapper_counter = ws().gapper_filled = 0;
}
int32_t sphere3d_type_get() { return ws().sphere3d_type; }
void sphere3d_type_set(int32_t v) { ws().sphere3d_type = static_cast<uint8_t>(v); }
// The mask keeps the value within the four texts of the footer's cycle: 5 reads as 1.
int32_t plusfx_pos_get() { return ws().plusfx_pos & 3; }
void plusfx_pos_set(int32_t v) { ws().plusfx_pos = static_cast<uint8_t>(v & 3); }

// Lowers the block size until it divides the frame: type 1 tests only the width, type 2 only the
// height, others both. In a 640 x 480 frame, 50 becomes 48 for type 2 and 40 for type 0. The
// search stops at 16 even if that doesn't divide, and smaller sizes stay unchanged.
void block_size_fit()
{
    const int32_t w = render_size.width, h = render_size.height;
    const uint8_t type = ws().block_swap_type;
    int32_t s = ws().block_swap_size;
    // s > 16 is tested first, so that no size of 0 or below is ever divided by.
    while (s > 16 && ((type != 2 && w % s != 0) || (type != 1 && h % s != 0)))
        --s;
    ws().block_swap_size = s;
}

void pad_cross_draw(xy_pad_item *d)
{
    gui_picture_crosshair(&d->picture, 33);
}

void pad_plus_draw(xy_pad_item *d)
{
    picture &p = d->picture;
    // In a 25 x 25 picture the centre is 12 and the arms cover 10 to 14.
    const int32_t cx = p.width / 2, cy = p.height / 2;
    for (int32_t k = -2; k <= 2; ++k) {
        set_grey(p, cx + k, cy, 128);
        set_grey(p, cx, cy + k, 128);
    }
}

void emboss_pad_draw(xy_pad_item *d)
{
    pad_plus_draw(d);
    picture &p = d->picture;
    const int32_t cx = p.width / 2, cy = p.height / 2;
    // A circle of radius 12 is about 75 pixels around, so 96 steps leave no gaps. Around centre 12
    // it spans 0 to 24, which just fits a 25-pixel pad.
    for (int32_t a = 0; a < 96; ++a) {
        const double t = a * (2.0 * 3.14159265358979 / 96.0);
        set_grey(p, cx + static_cast<int32_t>(std::lround(12.0 * std::cos(t))),
                 cy + static_cast<int32_t>(std::lround(12.0 * std::sin(t))), 128);
    }
}

} // namespace pfx_page_callbacks
