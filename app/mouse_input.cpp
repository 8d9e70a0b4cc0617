// The per-frame mouse: GUI mouse events and the routing of the mouse to the mouse layers of
// the faders and decks, through the GUI's deck previews and its main view.
//
// The GUI's screen: a column of four deck previews of 160 x 120 pixels at x 0..159, y
// 0..479 (decks 3, 2, 1, 0 from the top), and a main view of 640 x 480 pixels whose left
// edge is 160 x the GUI's main-view column. A frame of the render size's shape shows in
// them letterboxed: picture_height rows of 640 starting at picture_top.
#include "app/shell.h"
#include "app/shell_links.h"

#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "engine/clock.h"
#include "gui/gui.h"

namespace {

struct mouse_routing {
    bool started;
    int32_t picture_height, picture_top;
    int32_t prev_x, prev_y, prev_left, prev_right, prev_middle;
    int32_t capture; // the preview id (13..16) or layer the mouse acts on, -1 none
};
mouse_routing routing = {false, 0, 0, -1, -1, -1, -1, -1, -1};

// The mouse layer of a mixer mode: modes 0..8 give 0, 3, 4, 5, 6, 1, 2, -1 (the four
// quadrants), 7; higher modes give 1.
int32_t mode_layer(uint8_t mode)
{
    static const int32_t layers[9] = {0, 3, 4, 5, 6, 1, 2, -1, 7};
    return mode <= 8 ? layers[mode] : 1;
}

int32_t clamp_to(int32_t v, int32_t lo, int32_t hi)
{
    if (v > hi)
        v = hi;
    return v < lo ? lo : v;
}

// Loads a saved mouse layer into the input state's mouse fields.
void input_from_layer(int32_t layer)
{
    const mouse_layer &l = mouse_layers[layer];
    input_block &in = input_state;
    in.mouse_x = l.x;
    in.mouse_y = l.y;
    in.wheel = l.wheel;
    in.button1 = l.button1;
    in.button2 = l.button2;
    in.wheel_button = l.wheel_button;
}

void store_wheel_and_buttons(int32_t layer, const mouse_state_block &m)
{
    mouse_layer &l = mouse_layers[layer];
    if (m.wheel != 0)
        l.wheel = m.wheel;
    l.button1 = static_cast<uint8_t>(m.left);
    l.button2 = static_cast<uint8_t>(m.right);
    l.wheel_button = static_cast<uint8_t>(m.middle);
}

void deliver(int32_t layer, int32_t input_layer)
{
    input_state.kind = 3;
    input_from_layer(input_layer);
    if (shell_links.deck_mouse_input)
        shell_links.deck_mouse_input(layer);
}

void route_preview(int32_t gx, int32_t gy, const mouse_state_block &m, bool active)
{
    gui_state.mouse_area = 2;
    gui_state.mouse_slot = 16 - gy / 120; // 10 + the preview's layer (6..3 from the top)
    if (!active)
        return;
    int32_t row = gy / 120;
    int32_t rows = routing.picture_height / 4;
    int32_t start = row * 120 + routing.picture_top / 4;
    if (rows <= 0 || gy < start || gy >= start + rows)
        return;
    int32_t id = 16 - row;
    int32_t layer = 6 - row; // rows 0..3 show decks 3..0, layers 6..3
    if (routing.capture != -1 && routing.capture != id)
        return;
    routing.capture = id;
    mouse_layers[layer].x = gx * render_size.width / 160;
    mouse_layers[layer].y = (gy - start) * render_size.height / rows;
    store_wheel_and_buttons(layer, m);
    // The four-quadrant view has no layer of its own: the preview's layer serves.
    int32_t shown = mode_layer(mixer_mode);
    deliver(layer, shown == -1 ? layer : shown);
    mouse_layers[layer].wheel = 0;
}

void route_main_view(int32_t gx, int32_t gy, const mouse_state_block &m, bool active)
{
    gui_state.mouse_area = 1;
    gui_state.mouse_slot = 0;
    int32_t target = mode_layer(mixer_mode);
    if (routing.capture != -1 && routing.capture != target)
        return;
    routing.capture = target;
    const bool quadrants = target == -1;
    if (quadrants) {
        if (gx <= 319 && gy <= 239)
            target = 4;
        else if (gx >= 320 && gy <= 239)
            target = 5;
        else if (gx <= 319)
            target = 3;
        else
            target = input_state.input_rctrl ? 2 : input_state.input_ralt ? 1 : 0;
    }

    const int32_t w = render_size.width, h = render_size.height;
    bool outside = false;
    if (engine_settings.gui_shown && !active) {
        // keep the layer's stored position
    } else {
        int32_t top = quadrants ? routing.picture_top / 2 : routing.picture_top;
        int32_t height = quadrants ? routing.picture_height / 2 : routing.picture_height;
        int32_t px = quadrants ? gx % 320 : gx;
        int32_t py = quadrants ? gy % 240 : gy;
        if (height <= 0 || py < top || py > top + height) {
            outside = true;
        } else {
            mouse_layers[target].x = px * w / (quadrants ? 320 : 640);
            // The picture's bottom edge is its last row, not one past it.
            mouse_layers[target].y = clamp_to((py - top) * h / height, 0, h - 1);
        }
    }
    store_wheel_and_buttons(target, m);
    if (m.middle != routing.prev_middle && shell_links.event_insert)
        shell_links.event_insert(engine_clock.now_ms, "mouse_wheel_button", m.middle ? "1" : "0", 1);
    if (!outside) {
        deliver(target, target);
        if (shell_links.fader_param_edit_by_layer)
            shell_links.fader_param_edit_by_layer(target);
    }
    mouse_layers[target].wheel = 0;
}

} // namespace

void frame_input_reset()
{
    routing = {false, 0, 0, -1, -1, -1, -1, -1, -1};
}

void mouse_frame_update()
{
    if (!routing.started) {
        float ratio = static_cast<float>(render_size.width) / static_cast<float>(render_size.height);
        routing.picture_height = static_cast<int32_t>(640.0f / ratio);
        routing.picture_top = (480 - routing.picture_height) >> 1;
        routing.started = true;
    }
    const mouse_state_block m = mouse_state;
    const bool buttons_changed = m.left != routing.prev_left || m.right != routing.prev_right ||
                                 m.middle != routing.prev_middle;
    const bool changed = m.x != routing.prev_x || m.y != routing.prev_y || m.wheel != 0 ||
                         buttons_changed;

    int32_t gx = m.x < 0 ? m.x + gui_state.width : m.x;
    int32_t gy = m.y < 0 ? m.y + gui_state.height : m.y;
    gx = clamp_to(gx, 0, gui_state.width - 4);
    gy = clamp_to(gy, 0, gui_state.height - 5);

    if (changed) {
        if (engine_settings.gui_shown) {
            if (shell_links.gui_mouse_set)
                shell_links.gui_mouse_set(gx, gy);
            gui_event.x = gx;
            gui_event.y = gy;
            gui_event.button1_held = static_cast<uint8_t>(m.left);
            gui_event.button2_held = static_cast<uint8_t>(m.right);
            gui_event.wheel = m.wheel;
            gui_event.button3 = static_cast<uint8_t>(m.middle);
            gui_event.button1_pressed = m.left && routing.prev_left != 1;
            gui_event.button2_pressed = m.right && routing.prev_right != 1;
            gui_event.kind = 0;
            if (shell_links.gui_input)
                shell_links.gui_input();
            gui_event.button1_pressed = 0;
            gui_event.button2_pressed = 0;
            gui_event.wheel = 0;
            gui_event.button3 = 0;
        }

        const bool active = m.left || m.right || m.middle || buttons_changed;
        const int32_t left_edge = 160 * gui_state.main_view_column;
        if (engine_settings.frame_loop && gx < 160 && gy < 480) {
            route_preview(gx, gy, m, active);
        } else if (gx >= left_edge && gx < left_edge + 640 && gy < 480 &&
                   !gui_state.overlay_panels[0] && !gui_state.overlay_panels[1]) {
            route_main_view(gx - left_edge, gy, m, active);
        } else {
            gui_state.mouse_area = 0;
            gui_state.mouse_slot = 0;
        }
    }

    if (routing.capture != -1 && !m.left && !m.right && !m.middle)
        routing.capture = -1;
    routing.prev_left = m.left;
    routing.prev_right = m.right;
    routing.prev_middle = m.middle;
    routing.prev_x = m.x;
    routing.prev_y = m.y;
    mouse_state.wheel = 0;
}
