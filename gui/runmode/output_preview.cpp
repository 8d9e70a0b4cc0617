// The output preview's window: mode bar, border, keys, mouse-layer markers and their watcher.
#include "gui/runmode/output_preview.h"

#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "gfx/picture_load.h"
#include "gui/gui.h"
#include "gui/windows/overlay_windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Puts a panel around the output picture and lets the user choose the mixer mode by button or by
// key. Both ways take the mode from preview_mode_table, set preview_border_pending and re-arm the
// border item, so that preview_border_draw repaints it for the new mode. Separately, the watcher
// and the input callback keep re-arming the markers item, whose drawing scales the mouse layers
// from render size to the preview through a cached geometry.
panel output_preview_panel = {};
picture preview_modebar_picture = {};
picture preview_strip_picture = {};
picture preview_marker_picture = {};
int32_t preview_border_pending = 0;
uint8_t preview_key_toggle = 0;

// Indexed by button, not by mode: index 4, the fifth button, gives mode 1.
const uint8_t preview_mode_table[9] = {0, 7, 5, 6, 1, 2, 3, 4, 8};

custom_item preview_border_item = {0, preview_border_draw, nullptr, nullptr, 0};
// The corners are inclusive: the last area ends at column 518 of a picture 519 pixels wide. A
// chosen area reaches preview_mode_select with its index.
picture_areas_table<9> preview_modebar_item = {
    {9, 3, 3, &preview_modebar_picture, 9, 0, preview_mode_select, 0},
    {{0, 0, 51, 8, "^HELP^"},
     {56, 0, 108, 8, "^HELP^"},
     {113, 0, 159, 8, "^HELP^"},
     {164, 0, 210, 8, "^HELP^"},
     {215, 0, 279, 8, "^HELP^"},
     {284, 0, 348, 8, "^HELP^"},
     {353, 0, 417, 8, "^HELP^"},
     {422, 0, 475, 8, "^HELP^"},
     {480, 0, 518, 8, "^HELP^"}},
};
key_item preview_keys_item = {preview_keys, 0};
custom_item preview_markers_item = {0, preview_markers_draw, nullptr, preview_markers_input, 0};
mode_callback_item preview_watch_item = {2, preview_markers_watch};

namespace {

constexpr uint8_t mode_none = 7;

// The border's colour for each mixer mode 0..8 (mode 7 is dashed and takes none of these).
constexpr uint8_t border_colours[9][3] = {
    {255, 255, 255}, {192, 0, 0}, {0, 128, 0}, {0, 0, 192}, {255, 255, 255},
    {192, 128, 0},   {128, 128, 128}, {0, 0, 0}, {255, 168, 0},
};
constexpr uint8_t black[3] = {0, 0, 0};
constexpr uint8_t green[3] = {0, 128, 0};
constexpr uint8_t red[3] = {192, 0, 0};
constexpr uint8_t blue[3] = {0, 0, 192};
constexpr uint8_t white[3] = {255, 255, 255};

// The offsets of the six half-size quadrant views of mode "none", per mouse layer 0..5.
constexpr int32_t quadrant_offsets[6][2] = {{320, 240}, {320, 240}, {320, 240}, {0, 240}, {0, 0}, {320, 0}};

preview_geometry geometry = {};
// The cached geometry does not follow render_size by itself; after a change of that size
// preview_geometry_reset has to clear this flag.
bool geometry_measured = false;

int32_t strip_left()
{
    return 160 * gui_state.main_view_column;
}

// A layer's render position scaled by num / den in 64 bits (a layer may hold any value that a
// script gave it), held to the 32-bit range.
int32_t scaled(int32_t v, int64_t num, int64_t den)
{
    // A render size of zero puts the marker at 0 instead of dividing by zero.
    if (den == 0)
        return 0;
    // For example a layer at 960 of a render width of 1920 lands at 320 of 640.
    const int64_t r = static_cast<int64_t>(v) * num / den;
    // Stopping at half the 32-bit range leaves room for the offsets that callers add to the
    // result.
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN / 2, INT32_MAX / 2));
}

void marker_draw(int32_t layer, int32_t x, int32_t y)
{
    // Cells lie side by side, so layer 3 starts at picture column 33. Callers subtract 5 from the
    // position to centre the 11-pixel cell on it.
    gui_blit_keyed(x, y, 11, -1, &preview_marker_picture, 11 * layer, 0, 0);
}

void clip_set(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The corners are inclusive. This rectangle is shared by the GUI's drawing, so whoever narrows
    // it must widen it again.
    gui_state.clip_x0 = x0;
    gui_state.clip_y0 = y0;
    gui_state.clip_x1 = x1;
    gui_state.clip_y1 = y1;
}

} // namespace

preview_geometry preview_geometry_get()
{
    if (!geometry_measured) {
        const float ratio = static_cast<float>(render_size.width) / static_cast<float>(render_size.height);
        const float height = 640.0f / ratio;
        // A zero render width makes the height infinite, and converting that to an integer would
        // be undefined; it becomes 0 instead.
        geometry.height = std::isfinite(height) && height < 1e6f ? static_cast<int32_t>(height) : 0;
        // A render size of 1280 x 640 gives height 320 and top 80. One narrower than 4:3 gives a
        // negative top: 640 x 640 yields -80.
        geometry.top = (480 - geometry.height) >> 1;
        geometry_measured = true;
    }
    return geometry;
}

void preview_geometry_reset()
{
    geometry_measured = false;
}

void output_preview_build()
{
    // The name doubles as the mark that the panel is built, so later calls load and register
    // nothing again.
    if (output_preview_panel.name)
        return;
    picture_load("wendarolith\\gui\\wpreview_modes.tga", &preview_modebar_picture, -1, -1);
    picture_load("wendarolith\\gui\\wpreview_strip.tga", &preview_strip_picture, -1, -1);
    picture_load("wendarolith\\gui\\wpreview_markers.tga", &preview_marker_picture, -1, -1);
    // Panel positions are in cells of 8 pixels: 20 cells are the 160 pixels of one strip column.
    const int32_t column = 20 * gui_state.main_view_column;
    const panel_item_row table[] = {
        {item_custom, column, 0, &preview_border_item},
        {item_picture_areas, column, 60, &preview_modebar_item},
        {item_key, 0, 0, &preview_keys_item},
        {item_custom, 0, 0, &preview_markers_item},
        {item_mode_callback, 0, 0, &preview_watch_item},
        {item_table_end, 0, 0, nullptr},
    };
    // 81 columns are 648 pixels, enough for the border lines at 641 and 642; 62 rows reach pixel
    // 496, where the strip drawn at 488 ends.
    panel_create(&output_preview_panel, "OUTPUT PREVIEW", 0, 0, 81 + column, 62);
    panel_add_items(&output_preview_panel, table);
    panel_register(&output_preview_panel);
    panel_open(&output_preview_panel);
}

void preview_mode_select(int32_t i)
{
    if (i < 0 || i > 8)
        return;
    mixer_mode = preview_mode_table[i];
    preview_border_pending = 1;
    preview_border_item.pixel_redraws = gui_state.redraw_count;
}

void preview_keys()
{
    if (gui_event.kind != 1 || !gui_event.shift)
        return;
    const int32_t scan = gui_event.scan;
    if (scan == 0x58) {
        const uint8_t was = preview_key_toggle;
        preview_key_toggle ^= 1;
        // Only switching the toggle off asks for the rebuild; switching it on changes nothing on
        // screen here.
        if (was == 1)
            gui_state.full_redraw_countdown = gui_state.redraw_count;
        return;
    }
    if (scan < 0x3B || scan > 0x42)
        return;
    // Scan 0x3D gives 2 and so mode 5. The ninth button, index 8, has no key.
    const int32_t k = scan - 0x3B;
    picture_areas_item &bar = preview_modebar_item.head;
    // Pressing the key of the button already selected causes no redraw.
    if (k == bar.selected)
        return;
    // A key does not pass through the mode bar's own handling, so the selection and the bar's
    // redraw are set here by hand.
    bar.selected = k;
    mixer_mode = preview_mode_table[k];
    preview_border_pending = 1;
    preview_border_item.pixel_redraws = gui_state.redraw_count;
    bar.redraws_left = gui_state.redraw_count;
}

void preview_border_draw(int32_t x, int32_t y, custom_item *)
{
    if (preview_border_pending == 0)
        gui_blit(0, y + 488, -1, -1, &preview_strip_picture, 0, 0);
    if (mixer_mode != mode_none) {
        // A mode above 8 gets black instead of reading past the colour table.
        const uint8_t *c = mixer_mode < 9 ? border_colours[mixer_mode] : black;
        gui_draw_line(x + 641, y, x + 641, y + 481, c);
        gui_draw_line(x + 642, y, x + 642, y + 481, c);
        gui_draw_line(x, y + 481, x + 640, y + 481, c);
        gui_draw_line(x, y + 482, x + 642, y + 482, c);
    } else {
        // Each of the four lines is drawn in two passes, the second starting one pixel further on
        // in another colour, so that the dashes interleave.
        gui_line(x + 641, y, x + 641, y + 481, 2, green);
        gui_line(x + 641, y + 1, x + 641, y + 481, 2, red);
        gui_line(x + 642, y, x + 642, y + 481, 2, blue);
        gui_line(x + 642, y + 1, x + 642, y + 481, 2, white);
        gui_line(x, y + 481, x + 640, y + 481, 2, green);
        gui_line(x + 1, y + 481, x + 640, y + 481, 2, blue);
        gui_line(x, y + 482, x + 642, y + 482, 2, red);
        gui_line(x + 1, y + 482, x + 642, y + 482, 2, white);
    }
    // Cleared after each drawing, so the next one, if no mode change comes between, draws the
    // strip too.
    preview_border_pending = 0;
}

void preview_markers_draw(int32_t, int32_t, custom_item *d)
{
    const preview_geometry g = preview_geometry_get();
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t s = strip_left();
    const int32_t area = gui_state.mouse_area, slot = gui_state.mouse_slot;

    // The quarter-size views of decks 0..3 stacked in the left strip from the bottom.
    if ((area == 2 || slot >= 10) && engine_settings.frame_loop)
        for (int32_t i = 3; i <= 6; ++i) {
            const mouse_layer &l = mouse_layers[i];
            // The 355 is 360 - 5: layer 3 has its view's top at 360, and each further layer lies
            // 120 higher, up to 0 for layer 6.
            marker_draw(i, scaled(l.x, 160, w) - 5,
                        (g.top >> 2) + scaled(l.y, g.height >> 2, h) + 355 - 120 * (i - 3));
        }

    const int32_t layer = mixer_mode_layer();
    // Goes on for mouse area 1, or for area 2 when the slot is that of the layer now filling the
    // preview, layer + 10.
    if (!(area == 1 || (area == 2 && slot == layer + 10)))
        return;
    // The preview, held to the surface when the GUI is smaller than the preview area.
    clip_set(std::max(s, 0), 0, std::min(s + 639, gui_state.width - 1), std::min(479, gui_state.height - 1));
    if (layer == -1) {
        for (int32_t i = 0; i < 6; ++i) {
            const mouse_layer &l = mouse_layers[i];
            // Half-size views: at render width 1280 a layer 3 at x 640 scales to 320, halves to
            // 160 and is drawn from s + 155.
            marker_draw(i, s + quadrant_offsets[i][0] + scaled(l.x, 640, w) / 2 - 5,
                        (g.top >> 1) + quadrant_offsets[i][1] + scaled(l.y, g.height, h) / 2 - 5);
        }
    } else if (layer >= 0 && layer < 8) {
        const mouse_layer &l = mouse_layers[layer];
        marker_draw(layer, s + scaled(l.x, 640, w) - 5, g.top + scaled(l.y, g.height, h) - 5);
    }
    // Opens the clip to the whole GUI again, whatever it was before, so that later drawing is not
    // cut to the preview.
    clip_set(0, 0, gui_state.width - 1, gui_state.height - 1);
    // The item re-arms itself while the mouse stays on the preview; the early return above lets
    // the count run out.
    d->pixel_redraws = gui_state.redraw_count;
}

void preview_markers_input(int32_t, int32_t, custom_item *d)
{
    const int32_t s = strip_left();
    // MENU, STRUCTURE and ABOUT lie over the preview, so while one is shown the mouse there does
    // not count as over the preview.
    if (gui_mouse_in(s, 0, s + 639, 479) && !menu_shown && !structure_shown && !about_shown) {
        d->pixel_redraws = gui_state.redraw_count;
        gui_state.capture_active = gui_event.button1_pressed || gui_event.button2_pressed ? 1 : 0;
    } else if (gui_state.capture_active && !gui_event.button1_held && !gui_event.button2_held) {
        gui_state.capture_active = 0;
    }
}

void preview_markers_watch(int32_t)
{
    // Starts the markers again after their drawing has stopped re-arming itself, also for the
    // views in the left strip.
    if (gui_state.mouse_area != 0)
        preview_markers_item.pixel_redraws = gui_state.redraw_count;
}
