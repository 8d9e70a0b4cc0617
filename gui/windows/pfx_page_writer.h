// pfx_page_writer.h: the recurring item shapes of the posteffects parameter pages, and the
// callbacks of their special items (internal to the posteffects windows).
//
// A writer appends window-table rows with (column, row) inside the page; every descriptor
// it makes stays at its address until the program ends. Items bind fields of
// pfx_working_state, which the GUI loads from the channel shown around every pass.
#pragma once

#include "gui/panel.h"
#include "posteffects/module_data.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// Fields of the working state, for the page tables.
#define PFX_FIELD(name) (&pfx_working_state.name)

class pfx_page_writer {
public:
    // The page frame of page 0..2 (SET 1..3) first.
    explicit pfx_page_writer(int32_t page);
    // The footer (plus and all-effects switches, plus position, RST) and the end row.
    std::vector<panel_item_row> finish();

    void add(int32_t type, int32_t c, int32_t r, void *descriptor);

    // Type 16 switches: "#0e#TITLE" with the slide glyphs; the glyph-only switch; a small
    // one ("#03#tag", or "#02#tag" for "inv" and "wrap"); mix (luma / rgb); direction.
    toggle_item *named_switch(int32_t c, int32_t r, const char *title, uint8_t *field);
    toggle_item *glyph_switch(int32_t c, int32_t r, uint8_t *field, const char *prefix = "");
    toggle_item *small_switch(int32_t c, int32_t r, const char *tag, uint8_t *field);
    toggle_item *mix_switch(int32_t c, int32_t r, uint8_t *field);
    toggle_item *dir_switch(int32_t c, int32_t r, uint8_t *field);
    toggle_item *coloured_switch(int32_t c, int32_t r, const char *tag, uint8_t *field);

    // Knob at (c, r), its integer "~169~~170~#0e#TITLE" at (c, r + 3) (up to int_max), the
    // glyph switch at (c + 3, r) and the generator selector at (c + 8, r).
    void knob_block(int32_t c, int32_t r, const char *title, int32_t *field, int32_t lo, int32_t hi,
                    uint8_t *on, uint8_t *gen, int32_t home1, int32_t home2, int32_t int_max);
    void knob_block(int32_t c, int32_t r, const char *title, int32_t *field, int32_t lo, int32_t hi,
                    uint8_t *on, uint8_t *gen, int32_t home1, int32_t home2)
    {
        knob_block(c, r, title, field, lo, hi, on, gen, home1, home2, hi);
    }
    // A vertical 3 x 4 bar at (c, r) and its integer at (c, r + label_dy).
    void bar_block(int32_t c, int32_t r, int32_t *field, int32_t lo, int32_t hi,
                   const char *label = "#02#~169~level", int32_t label_dy = 4);

    fader_item *bar(int32_t c, int32_t r, int32_t *field, int32_t lo, int32_t hi, const char *label = "",
                    uint8_t w = 3, uint8_t h = 4, const char *help = "^HELP");
    int_item *integer(int32_t c, int32_t r, const char *label, int32_t lo, int32_t hi, int32_t *field);
    int_format_item *formatted(int32_t c, int32_t r, const char *format, int32_t lo, int32_t hi, int32_t *field);
    knob_item *knob(int32_t c, int32_t r, int32_t lo, int32_t hi, int32_t *field);
    generator_selector_item *generator(int32_t c, int32_t r, uint8_t *target, int32_t home1, int32_t home2);
    choice_item *choice(int32_t c, int32_t r, std::initializer_list<const char *> names, uint8_t *index);
    choice_item *fader_choice(int32_t c, int32_t r, uint8_t *index, bool with_alfa = false);
    option_rows_item *options(int32_t c, int32_t r, std::initializer_list<placed_text_row> rows, int32_t (*get)(),
                              void (*set)(int32_t));
    cycle_item *cycle(int32_t c, int32_t r, std::initializer_list<const char *> texts, int32_t (*get)(),
                      void (*set)(int32_t));
    // Off and on texts of a named switch as a text cycle.
    cycle_item *switch_cycle(int32_t c, int32_t r, const char *title, int32_t (*get)(), void (*set)(int32_t));
    xy_pad_item *pad(int32_t c, int32_t r, int32_t w, int32_t h, int32_t x_lo, int32_t x_hi, int32_t y_lo,
                     int32_t y_hi, int32_t *x, int32_t *y, void (*draw)(xy_pad_item *) = nullptr);
    text_item *text(int32_t c, int32_t r, const char *t);
    colour_picker_item *colour(int32_t c, int32_t r, int32_t *red, int32_t *green, int32_t *blue);
    picture_item *picture_view(int32_t c, int32_t r, picture *pic, void (*input)(picture_item *),
                               void (*draw)(picture_item *));
    // The four bars, title, four numbers and scope of generator n (1..6) at (gx, 47).
    void generator_block(int32_t gx, int32_t n);

private:
    int32_t page_;
    std::vector<panel_item_row> rows_;
};

// The page tables' callbacks (working state; W, H the engine frame size).
namespace pfx_page_callbacks {
int32_t strobo_get();
void strobo_set(int32_t v);
int32_t zoom2x_get();
void zoom2x_set(int32_t v);
int32_t blur_row_get();
void blur_row_set(int32_t row);
int32_t emboss_type_get();
void emboss_type_set(int32_t row);
int32_t difference_type_get();
void difference_type_set(int32_t row);
int32_t mosaic816_get();
void mosaic816_set(int32_t row);
void position_reset(int32_t label);
void zoom2x_preview_draw(picture_item *d);
void zoom2x_preview_input(picture_item *d);
void offset_map_draw(picture_item *d);
void offset_map_input(picture_item *d);
void grad_map_draw(picture_item *d);
void grad_map_input(picture_item *d);
void vector_grad_draw(picture_item *d);
void vector_grad_input(picture_item *d);
void overlay_draw(picture_item *d);
void overlay_input(picture_item *d);
const char *font_name(int32_t index);
void snap_fmap_click();
int32_t screenshot_get();
void screenshot_set(int32_t v);
int32_t lens_twirl_get();
void lens_twirl_set(int32_t v);
int32_t plane3d_angle_get();
void plane3d_angle_set(int32_t v);
const char *gamma_text(int32_t arg, uint8_t *force);
void gamma_curve_draw(picture_item *d);
int32_t gapper_get();
void gapper_set(int32_t v);
int32_t sphere3d_type_get();
void sphere3d_type_set(int32_t v);
int32_t plusfx_pos_get();
void plusfx_pos_set(int32_t v);
void block_size_fit();
void pad_cross_draw(xy_pad_item *d);
void pad_plus_draw(xy_pad_item *d);
void emboss_pad_draw(xy_pad_item *d);

// The LENS/TWIRL bar and integer, rebound to lens_level or twirl_level by each read.
extern fader_item *lens_twirl_bar;
extern int_item *lens_twirl_int;

// Each map picture's last index, -1 before the first draw (tests reset them).
extern int32_t map_last_index[4];
} // namespace pfx_page_callbacks
