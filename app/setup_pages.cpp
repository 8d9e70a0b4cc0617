// The settings pages: page switching, the tab bar, the page frame with its layout boxes and
// the report box that rises on the check's page.
#include "app/setup_launcher.h"

#include "engine/clock.h"
#include "gui/gui.h"

#include <cstring>
#include <string_view>

// Switches between five settings pages and draws the frame around them. A page change closes the
// other panels, opens the chosen one and asks for redraws of one shared frame item. That item's
// pixel callback first blanks the interior, then on a later call draws the borders and layout
// boxes, while its cell callback draws the report on page 4 and blanks that area elsewhere. Page 4
// runs the configuration check before it becomes current.
panel setup_page_panels[5] = {};
picture setup_tab_picture = {};
picture_areas_table<5> setup_tab_bar = {};
custom_item setup_frame_item = {};
setup_box setup_boxes[5][32] = {};
int32_t setup_box_counts[5] = {};

const uint8_t setup_page_colours[5][3] = {
    {0xFF, 0xF1, 0x53}, {0xFF, 0xCE, 0x8F}, {0xBE, 0xEB, 0xFF}, {0xB2, 0xFB, 0xFF}, {0xFF, 0xA5, 0x85}};
const int32_t setup_page_patterns[5] = {11, 12, 13, 14, 15};

namespace {

// The report box is open: its area was emptied once since page 4 was opened.
uint8_t box_open = 0;

constexpr int32_t frame_width = 958, frame_height = 574;
constexpr int32_t box_cols = 120, box_rows = 72;

// Callers must pass a page from 0 to 4, since it indexes the panels unchecked.
void page_change(int32_t page)
{
    setup_state_block &s = setup_state;
    if (page == 4)
        setup_config_check();
    s.current_page = static_cast<uint8_t>(page);
    for (int32_t i = 0; i < 5; ++i)
        if (i != page)
            panel_close(&setup_page_panels[i]);
    panel_open(&setup_page_panels[page]);
    // Makes the next frame draw erase the old page's boxes before the new ones appear.
    s.frame_redraw = 1;
    setup_frame_item.pixel_redraws = gui_state.redraw_count;
}

void tab_bar_show(int32_t page)
{
    setup_tab_bar.head.selected = page;
    setup_tab_bar.head.redraws_left = gui_state.redraw_count;
}

bool valid_page(int32_t page)
{
    return page >= 0 && page <= 4;
}

} // namespace

void setup_pages_reset()
{
    setup_tab_picture = {};
    // The tabs report clicks to setup_page_select, while key presses go through setup_page_key.
    setup_tab_bar = {{5, 0, 0, &setup_tab_picture, 8, 0, setup_page_select, 0},
                     {{0, 0, 45, 7, ""}, {50, 0, 105, 7, ""}, {110, 0, 179, 7, ""}, {184, 0, 244, 7, ""},
                      {261, 0, 310, 7, ""}}};
    setup_frame_item = {0, setup_frame_draw, setup_report_box_draw, nullptr, 0};
    // Layout boxes have to be filled in after the reset, because it discards them all.
    std::memset(setup_boxes, 0, sizeof setup_boxes);
    std::memset(setup_box_counts, 0, sizeof setup_box_counts);
    box_open = 0;
}

namespace {
struct pages_at_start {
    pages_at_start() { setup_pages_reset(); }
} at_start;
} // namespace

// Choosing the page already shown does nothing, so the check is not repeated on page 4.
void setup_page_select(int32_t page)
{
    if (!valid_page(page) || page == setup_state.current_page)
        return;
    page_change(page);
}

// Unlike a click on the tab bar, a key leaves the bar's selection behind, so it is moved here,
// even when the page stays the same.
void setup_page_key(int32_t page)
{
    if (!valid_page(page))
        return;
    if (page != setup_state.current_page)
        page_change(page);
    tab_bar_show(page);
}

void setup_frame_draw(int32_t x, int32_t y, custom_item *)
{
    setup_state_block &s = setup_state;
    const int32_t page = s.current_page;
    if (s.frame_redraw) {
        static const uint8_t black[3] = {0, 0, 0};
        gui_fill_rect(x + 4, y + 4, 952, 568, black);
        s.frame_redraw = 0;
        // This call only erases; the frame and boxes come with the next one, now that the flag is
        // down.
        return;
    }
    const int32_t tile = setup_page_patterns[page];
    const uint8_t *colour = setup_page_colours[page];
    gui_frame_pattern(x, y, frame_width, frame_height, tile); // strips four pixels thick
    if (page == 4)
        return;
    if (page < 2) {
        gui_fill_pattern(x + 478, y, 4, frame_height, tile);
    } else {
        gui_fill_pattern(x + 358, y, 4, frame_height, tile);
        gui_fill_pattern(x + 718, y, 4, frame_height, tile);
    }
    // The limits of 32 boxes and 8 lines match the arrays, so an excessive count cannot read past
    // them.
    for (int32_t b = 0; b < setup_box_counts[page] && b < 32; ++b) {
        const setup_box &box = setup_boxes[page][b];
        const int32_t bx = x + box.x, by = y + box.y;
        if (box.grey)
            gui_blit_grey(bx, by - 6, -1, -1, box.grey, 0, 0);
        gui_rect_outline_dotted(bx, by, box.width, box.height, 2, colour);
        // line_y is measured from the top of the frame, like box.y, and not from the top of the
        // box.
        for (int32_t l = 0; l < box.line_count && l < 8; ++l)
            gui_line(bx, y + box.line_y[l], bx + box.width - 1, y + box.line_y[l], 2, colour);
    }
}

void setup_report_box_draw(int32_t col, int32_t row, custom_item *d)
{
    setup_state_block &s = setup_state;
    if (s.current_page != 4) {
        grid_fill(col, row, box_cols, box_rows, ' ', 0);
        box_open = 0;
        return;
    }
    // Old cells are blanked once on entry; later calls draw over the box as it grows.
    if (!box_open) {
        grid_fill(col, row, box_cols, box_rows, ' ', 0);
        box_open = 1;
    }

    // The box rises by one row every 40 ms to 70 rows.
    const int32_t elapsed = engine_clock.now_ms - s.report_time;
    if (elapsed < 2800) {
        // At 100 ms this gives 3 rows, and at 2799 ms 70. Each call in this span requests another
        // redraw, which keeps the box rising.
        s.report_lines = static_cast<uint8_t>(elapsed / 40 + 1);
        d->cell_redraws = gui_state.redraw_count;
    }
    const int32_t n = s.report_lines;

    // The bottom stays at row 70 while the top climbs: n = 3 covers rows 68 to 70.
    for (int32_t r = 71 - n; r <= 70; ++r) {
        grid_print_text(col + 1, row + r, "#F7# ~147~| ");
        grid_print_text(col + 115, row + r, "#F7# |~147~ ");
    }
    // setup_midi_row_text writes the same colour slot, so the value is set again on each draw.
    gui_fg_colour_set(13, 0xB02010);
    grid_fill(col + 5, row + 71 - n, 110, n, ' ', 0xF7);

    // The report's lines, every second row while the errors are few.
    const int32_t spacing = s.error_count < 25 ? 2 : 1;
    // Zero or negative for the first three rows, so no text appears until the box has room.
    int32_t most = n - 3 < 70 ? n - 3 : 70;
    std::string_view rest = s.report;
    for (int32_t k = 0; k < most && !rest.empty(); ++k) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Text starts two rows below the top edge and rises with it. At n = 70 and spacing 2,
        // lines fall on rows 3, 5, 7 and on to 69, which shows 34 of them.
        const int32_t r = 73 - n + spacing * k;
        if (r >= 71)
            break;
        if (line.size() > 150)
            line = line.substr(0, 150);
        grid_print(col + 4, row + r, "#F7# %.*s", static_cast<int>(line.size()), line.data());
    }
}
