// The PIPELINE page: the effect labels in chain order, top to bottom, joined by dotted
// lines from the entry to the exit; a label dragged to another height moves its effect in
// the chain.
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/windows/pfx_internal.h"
#include "posteffects/effect_table.h"
#include "posteffects/module_data.h"
#include "posteffects/posteffects.h"

#include <algorithm>

namespace {

// Keeps a canvas of effect labels whose positions live in the shared working state. canvas_draw
// reads the positions and the chain order from it; canvas_input turns mouse events into a drag and
// hands each step to pfx_pipeline_move, which clamps the target, tests it for collisions, stores
// it, sorts the chain again and asks for a redraw. pfx_pipeline_table has to run before dragging
// works, because it installs canvas_input.
constexpr int32_t canvas_w = 360, lowest_row = 353;
constexpr uint8_t line_grey[3] = {200, 200, 200};
constexpr uint8_t active_ink[3] = {255, 160, 0};

// The label being dragged (-1 none) and where it was grabbed.
int32_t drag_effect = -1;
int32_t grab_x = 0, grab_y = 0;

// Guards the label and position arrays against out-of-range numbers, both from effect_order slots
// and from callers of pfx_pipeline_move.
bool is_effect(int32_t i)
{
    return i >= 0 && i < pfx_effect_count;
}

int32_t label_w(int32_t effect)
{
    return pfx_label_image[effect].width;
}

void dotted(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    gui_line(x0, y0, x1, y1, 2, line_grey);
}

void canvas_draw(int32_t x, int32_t y, custom_item *)
{
    static const uint8_t black[3] = {0, 0, 0};
    pfx_state &s = pfx_working_state;
    gui_fill_rect(x + 8, y + 23, canvas_w, 378, black);

    const int32_t *order = s.effect_order;
    auto pos = [&s](int32_t e) { return s.pipeline[e]; };
    if (is_effect(order[0]))
        dotted(x + 186, y + 23, x + 8 + pos(order[0]).x + label_w(order[0]) / 2, y + 30 + pos(order[0]).y);
    const int32_t last = order[pfx_effect_count - 1];
    if (is_effect(last))
        dotted(x + 8 + pos(last).x + label_w(last) / 2, y + 40 + pos(last).y, x + 186, y + 401);
    for (int32_t n = 0; n + 1 < pfx_effect_count; ++n) {
        const int32_t j = order[n], k = order[n + 1];
        if (!is_effect(j) || !is_effect(k))
            continue;
        const pfx_pipeline_pos pj = pos(j), pk = pos(k);
        const int32_t wj = label_w(j), wk = label_w(k);
        // Labels clear of each other sideways are joined edge to edge at mid height: x 10 and
        // width 40 against x 100 gives a line from 50 to 100. If their columns meet, the line runs
        // from just below j to just above k, which relies on j being the higher one.
        if (pj.x + wj < pk.x)
            dotted(x + 8 + pj.x + wj, y + 35 + pj.y, x + 8 + pk.x, y + 35 + pk.y);
        else if (pk.x + wk < pj.x)
            dotted(x + 8 + pk.x + wk, y + 35 + pk.y, x + 8 + pj.x, y + 35 + pj.y);
        else
            dotted(x + 8 + pj.x + wj / 2, y + 40 + pj.y, x + 8 + pk.x + wk / 2, y + 30 + pk.y);
    }
    // Drawn after the lines, so the labels cover any line that passes behind them.
    for (int32_t e = 0; e < pfx_effect_count; ++e) {
        const pfx_label_picture &label = pfx_label_image[e];
        const int32_t lx = x + 8 + s.pipeline[e].x, ly = y + 31 + s.pipeline[e].y;
        if (pfx_effect_table[e].enabled(&s))
            gui_blit_grey_ramp(lx, ly, -1, -1, &label.inverse, 0, 0, active_ink);
        else
            gui_blit_grey(lx, ly, -1, -1, &label.framed, 0, 0);
    }
}

custom_item canvas = {0, canvas_draw, nullptr, nullptr, 0};

void canvas_input(int32_t, int32_t, custom_item *)
{
    // Undoes the 8 and 31 that canvas_draw adds, giving label coordinates. A click at (112, 85)
    // becomes (104, 54); on a label at (100, 50) the grab offset is (4, 4), so a later mouse
    // position of (122, 95) asks for (110, 60).
    const int32_t mx = gui_event.x - 8, my = gui_event.y - 31;
    const pfx_state &s = pfx_working_state;
    if (drag_effect < 0) {
        if (!gui_event.button1_pressed || !gui_mouse_in(8, 31, 368, 392))
            return;
        for (int32_t e = 0; e < pfx_effect_count; ++e) {
            const pfx_pipeline_pos p = s.pipeline[e];
            if (p.x <= mx && mx < p.x + label_w(e) && p.y <= my && my < p.y + 9) {
                drag_effect = e;
                grab_x = mx - p.x;
                grab_y = my - p.y;
                gui_state.capture_active = 1;
                return;
            }
        }
        return;
    }
    // The first call that finds the button up ends the drag and releases the capture taken at the
    // grab; the label stays at its last accepted place.
    if (!gui_event.button1_held) {
        drag_effect = -1;
        gui_state.capture_active = 0;
        return;
    }
    // A refused move leaves the label where it was; the drag goes on.
    pfx_pipeline_move(drag_effect, mx - grab_x, my - grab_y);
}

void layout_watch(int32_t)
{
    if (!pfx_layout_changed)
        return;
    // Requests one canvas redraw per raised flag; without the reset below, each call would request
    // another.
    canvas.pixel_redraws = gui_state.redraw_count;
    pfx_layout_changed = 0;
}

void frame_draw(int32_t x, int32_t y, custom_item *)
{
    pfx_page_frame_draw(x, y);
    gui_blit(x + 166, y + 2, -1, -1, &pfx_pictures.pipe_in, 0, 0);
    gui_blit(x + 166, y + 401, -1, -1, &pfx_pictures.pipe_out, 0, 0);
    gui_blit(x + 334, y + 7, -1, -1, &pfx_pictures.pipe_order, 0, 0);
    grid_redraw_texts(x / 8, y / 8, 47, 53);
}

mode_callback_item watch = {2, layout_watch};
custom_item frame = {0, frame_draw, pfx_page_cells_clear, nullptr, 0};

const panel_item_row pipeline_rows[] = {
    {item_mode_callback, 0, 0, &watch},
    {item_custom, 0, 0, &frame},
    {item_custom, 0, 0, &canvas},
    {item_button, 41, 52, &pfx_reset_button},
    {item_table_end, 0, 0, nullptr},
};

// True when the label of effect (w wide) at (x, y) shares a row with another label or
// touches it: a corner of either lies inside the other widened by one pixel.
bool collides(int32_t effect, int32_t x, int32_t y, int32_t w)
{
    const pfx_state &s = pfx_working_state;
    for (int32_t j = 0; j < pfx_effect_count; ++j) {
        if (j == effect)
            continue;
        const int32_t xj = s.pipeline[j].x, yj = s.pipeline[j].y, wj = label_w(j);
        // Refused whatever the x, so a move never leaves two labels at one height and the chain
        // order stays unambiguous.
        if (yj == y)
            return true;
        const bool left_in = xj - 1 <= x && x < xj + wj + 1;
        const bool right_in = xj <= x + w && x + w < xj + wj + 2;
        // Tests the top and bottom rows of the 9-pixel label. With yj = 20, y = 11 collides
        // because its bottom row is 19, while y = 10 passes.
        for (int32_t row : {y, y + 8})
            if ((left_in || right_in) && yj - 1 <= row && row < yj + 10)
                return true;
        // Catches a label that reaches past the other's edge with neither corner inside: x 40, w
        // 60 over xj 50, wj 30. The height tests below refuse a distance under 10 rows either way.
        const bool across = (x < xj && xj <= x + w) || (x <= xj + wj && xj + wj < x + w);
        if (across && y < yj && yj < y + 10)
            return true;
        if (across && y - 9 <= yj && yj < y)
            return true;
    }
    return false;
}

} // namespace

const panel_item_row *pfx_pipeline_table()
{
    canvas.input = canvas_input;
    return pipeline_rows;
}

bool pfx_pipeline_move(int32_t effect, int32_t x, int32_t y)
{
    if (!is_effect(effect))
        return false;
    const int32_t w = label_w(effect);
    // Clamping comes before the collision test so that the tested spot is the stored one. The
    // inner max keeps the upper bound from dropping below 0, which std::clamp does not allow.
    x = std::clamp(x, 0, std::max(canvas_w - w, 0));
    y = std::clamp(y, 0, lowest_row);
    if (collides(effect, x, y, w))
        return false;
    // The position must be stored before the sort, which works on the state passed to it.
    pfx_working_state.pipeline[effect] = {x, y};
    pfx_order_sort(&pfx_working_state);
    canvas.pixel_redraws = gui_state.redraw_count;
    return true;
}
