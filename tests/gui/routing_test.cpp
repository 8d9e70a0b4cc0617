// Input routing and the GUI frame: pointer events to the items of the panels under the mouse,
// drag capture, key and character events, the posteffects channel around each event, the
// setup start, the frame entry and the copy of the dirty rectangles.
#include "gui/items/items.h"
#include "tests/support/gui_screen.h"

#include "core/decks.h"
#include "core/input.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// One input call as an item saw it: which item, its origin, the panel size, the event.
using seen = std::tuple<std::string, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;

std::vector<seen> routed_calls;
std::vector<std::string> order; // callbacks and item calls, in the order they ran
custom_item item_a{}, item_b{}, item_c{}, item_d{}, item_k{};
void *drags = nullptr;      // the item whose input call starts a drag
void *releases = nullptr;   // the item whose input call ends the drag
void (*on_call)() = nullptr; // extra work of every input call

std::string name_of(void *descriptor)
{
    if (descriptor == &item_a)
        return "a";
    if (descriptor == &item_b)
        return "b";
    if (descriptor == &item_c)
        return "c";
    if (descriptor == &item_d)
        return "d";
    if (descriptor == &item_k)
        return "k";
    return "?";
}

void record_call(uint8_t mode, void *descriptor)
{
    if (mode != item_mode_input)
        return;
    routed_calls.emplace_back(name_of(descriptor), gui_state.origin_col, gui_state.origin_row, gui_state.panel_cols,
                       gui_state.panel_rows, gui_event.x, gui_event.y);
    const int32_t value = static_cast<custom_item *>(descriptor)->cell_redraws;
    order.push_back("item " + name_of(descriptor) + " " + std::to_string(value));
    if (descriptor == drags)
        gui_state.capture_active = 1;
    if (descriptor == releases)
        gui_state.capture_active = 0;
    if (on_call)
        on_call();
}

class routing_test : public ::testing::Test {
protected:
    gui_screen screen{320, 240};

    void SetUp() override
    {
        routed_calls.clear();
        order.clear();
        drags = releases = nullptr;
        on_call = nullptr;
        item_a = item_b = item_c = item_d = item_k = {};
        for (int32_t t = 0; t < item_type_count; ++t)
            if (t != item_nested_panel)
                item_handlers[t] = record_call;
        gui_event = {};
    }
    void TearDown() override
    {
        item_handlers_reset();
        gui_state.key_capture = 0;
        gui_state.capture_panel = nullptr;
    }

    // A shown, registered panel.
    static void shown(gui_test_panel &t, const char *name, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        panel_create(&t.p, name, x, y, w, h);
        panel_register(&t.p);
        t.p.shown = 1;
    }

    static void mouse(int32_t x, int32_t y, uint8_t pressed = 0, uint8_t held = 0)
    {
        gui_route_mouse(x, y, held, pressed);
    }
};

// Two overlapping panels both get the event, in registration order, every visible item with
// the event relative to its top-left pixel; a panel that does not contain the position, a
// hidden panel and a hidden item get nothing; position, origin and panel size come back.
TEST_F(routing_test, pointer_event_reaches_every_panel_under_the_mouse)
{
    gui_test_panel first, second, elsewhere, closed;
    shown(first, "FIRST", 2, 1, 10, 8);   // pixels 16..95, 8..71
    shown(second, "SECOND", 6, 4, 6, 6);  // pixels 48..95, 32..79
    shown(elsewhere, "ELSEWHERE", 20, 0, 5, 5);
    shown(closed, "CLOSED", 0, 0, 40, 30);
    closed.p.shown = 0;
    panel_add_item(&first.p, 1, 2, &item_a, item_custom);
    panel_add_item(&first.p, 3, 0, &item_b, item_button)->visible = 0;
    panel_add_item(&first.p, 4, 5, &item_c, item_toggle);
    panel_add_item(&second.p, 0, 1, &item_d, item_custom);
    panel_add_item(&elsewhere.p, 0, 0, &item_k, item_custom);
    panel_add_item(&closed.p, 0, 0, &item_k, item_custom);
    gui_state.origin_col = 7;
    gui_state.origin_row = 9;
    gui_state.panel_cols = 40;
    gui_state.panel_rows = 30;

    mouse(60, 45);
    // a: origin (3, 3) = pixel (24, 24); c: (6, 6) = (48, 48); d: (6, 5) = (48, 40).
    EXPECT_EQ(routed_calls, (std::vector<seen>{{"a", 3, 3, 10, 8, 36, 21}, {"c", 6, 6, 10, 8, 12, -3},
                                        {"d", 6, 5, 6, 6, 12, 5}}));
    EXPECT_EQ(std::make_tuple(gui_event.x, gui_event.y), std::make_tuple(60, 45));
    EXPECT_EQ(std::make_tuple(gui_state.origin_col, gui_state.origin_row, gui_state.panel_cols, gui_state.panel_rows),
              std::make_tuple(7, 9, 40, 30));

    // The hit rectangle of a panel ends before its last pixel plus one: x 96 is outside both.
    routed_calls.clear();
    mouse(96, 45);
    EXPECT_TRUE(routed_calls.empty());
    mouse(95, 71);
    EXPECT_EQ(routed_calls.size(), 3u);
}

// An item that starts a drag ends the walk: later items and panels get nothing, and the
// panel's bracket closes post-pass first, then saves the copies. The captured item then gets
// every event alone, relative to its top-left pixel, until it lets go.
TEST_F(routing_test, drag_capture)
{
    gui_test_panel first, second;
    shown(first, "FIRST", 2, 1, 10, 8);
    shown(second, "SECOND", 2, 1, 10, 8);
    panel_add_item(&first.p, 0, 0, &item_a, item_custom);
    panel_add_item(&first.p, 3, 4, &item_b, item_custom);
    panel_add_item(&first.p, 1, 1, &item_c, item_custom);
    panel_add_item(&second.p, 0, 0, &item_d, item_custom);
    panel_clone_descriptors(&first.p);
    // The post-pass writes into the live descriptor of b: it reaches b's copy only when the
    // copies are saved after it.
    panel_set_callbacks(
        &first.p, [] { order.push_back("pre"); },
        [] {
            order.push_back("post");
            item_b.cell_redraws = 77;
        });

    mouse(50, 50); // no drag: saved, then post
    EXPECT_EQ(static_cast<custom_item *>(first.p.first_item->next->descriptor_copy)->cell_redraws, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"pre", "item a 0", "item b 0", "item c 0", "post", "item d 0"}));

    order.clear();
    routed_calls.clear();
    drags = &item_b;
    mouse(50, 50, 1, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"pre", "item a 0", "item b 0", "post"}));
    EXPECT_EQ(static_cast<custom_item *>(first.p.first_item->next->descriptor_copy)->cell_redraws, 77);
    EXPECT_EQ(gui_state.capture_active, 1);
    EXPECT_EQ(gui_state.capture_panel, &first.p);
    EXPECT_EQ(gui_state.captured_item.descriptor, &item_b);
    EXPECT_EQ(std::make_tuple(gui_state.captured_item.column, gui_state.captured_item.row), std::make_tuple(40, 40));

    // Far outside its panel, to the right and below, then to the left and above.
    routed_calls.clear();
    order.clear();
    gui_state.panel_cols = 33;
    mouse(300, 200, 0, 1);
    mouse(3, 2, 0, 1);
    EXPECT_EQ(routed_calls, (std::vector<seen>{{"b", 5, 5, 33, 30, 260, 160}, {"b", 5, 5, 33, 30, -37, -38}}));
    EXPECT_EQ(order, (std::vector<std::string>{"pre", "item b 77", "post", "pre", "item b 77", "post"}));

    // b lets go; the next event walks the panels again.
    releases = &item_b;
    drags = nullptr;
    routed_calls.clear();
    mouse(50, 50);
    EXPECT_EQ(gui_state.capture_active, 0);
    mouse(50, 50);
    EXPECT_EQ(routed_calls.size(), 5u); // b alone, then a, b, c and d
}

// A nested panel's inner item that starts a drag is the one captured, and the next events go
// to it relative to its own origin.
TEST_F(routing_test, nested_drag_captures_the_inner_item)
{
    gui_test_panel outer, inner;
    shown(outer, "OUTER", 1, 1, 20, 10);
    panel_create(&inner.p, "INNER", 0, 0, 1, 1);
    panel_add_item(&inner.p, 2, 1, &item_a, item_custom);
    panel_add_item(&inner.p, 4, 2, &item_b, item_custom);
    nested_panel_item nest = {&inner.p};
    panel_add_item(&outer.p, 3, 3, &nest, item_nested_panel);
    panel_add_item(&outer.p, 0, 0, &item_c, item_custom);
    panel_open(&outer.p);

    drags = &item_b;
    mouse(100, 60, 1, 1);
    // Nest origin (4, 4): b at (8, 6), pixel (64, 48).
    EXPECT_EQ(routed_calls, (std::vector<seen>{{"a", 6, 5, 20, 10, 52, 20}, {"b", 8, 6, 20, 10, 36, 12}}));
    EXPECT_EQ(gui_state.capture_panel, &inner.p);
    EXPECT_EQ(gui_state.captured_item.descriptor, &item_b);

    routed_calls.clear();
    mouse(10, 10, 0, 1);
    EXPECT_EQ(routed_calls, (std::vector<seen>{{"b", 8, 6, 40, 30, -54, -38}}));
}

// Key and application-command events go to the visible key items of every shown panel, in
// list order, wherever the mouse is; nothing else gets them.
TEST_F(routing_test, key_events_reach_the_key_items_of_every_shown_panel)
{
    gui_test_panel first, second, closed;
    shown(first, "FIRST", 0, 0, 5, 5);
    shown(second, "SECOND", 10, 10, 5, 5);
    shown(closed, "CLOSED", 20, 20, 5, 5);
    closed.p.shown = 0;
    panel_add_item(&first.p, 0, 0, &item_a, item_key);
    panel_add_item(&first.p, 0, 1, &item_b, item_button);
    panel_add_item(&first.p, 0, 2, &item_c, item_key)->visible = 0;
    panel_add_item(&second.p, 1, 1, &item_d, item_key);
    panel_add_item(&closed.p, 0, 0, &item_k, item_key);
    gui_state.origin_col = 7;
    gui_state.origin_row = 9;

    for (int32_t kind : {1, 3}) {
        routed_calls.clear();
        gui_event.kind = kind;
        gui_event.x = 300; // outside every panel
        gui_event.y = 230;
        gui_input();
        EXPECT_EQ(routed_calls, (std::vector<seen>{{"a", 7, 9, 40, 30, 300, 230}, {"d", 7, 9, 40, 30, 300, 230}}))
            << "kind " << kind;
    }

    // While an item holds the keyboard a key event goes where a mouse event would.
    gui_state.key_capture = 1;
    routed_calls.clear();
    gui_event.kind = 1;
    gui_event.x = 4;
    gui_event.y = 12;
    gui_input();
    EXPECT_EQ(routed_calls, (std::vector<seen>{{"a", 0, 0, 5, 5, 4, 12}, {"b", 0, 1, 5, 5, 4, 4}}));
}

// Character events (and kinds 0 and 5) take the pointer path: a character goes to the
// panels under the last mouse position, not to the key items elsewhere.
TEST_F(routing_test, other_kinds_take_the_pointer_path)
{
    gui_test_panel first, second;
    shown(first, "FIRST", 0, 0, 5, 5);
    shown(second, "SECOND", 10, 10, 5, 5);
    panel_add_item(&first.p, 0, 0, &item_a, item_key);
    panel_add_item(&second.p, 0, 0, &item_b, item_text_entry);

    mouse(90, 90);
    for (int32_t kind : {4, 5}) {
        routed_calls.clear();
        gui_event.kind = kind; // the position stays where the mouse event left it
        gui_event.character = 'x';
        gui_input();
        EXPECT_EQ(routed_calls, (std::vector<seen>{{"b", 10, 10, 5, 5, 10, 10}})) << "kind " << kind;
    }
}

// With no panel, or no shown panel under the position, nothing happens.
TEST_F(routing_test, nothing_registered)
{
    mouse(10, 10);
    gui_event.kind = 1;
    gui_input();
    EXPECT_TRUE(routed_calls.empty());
}

// The posteffects channel that the windows edit is loaded into the working state before the
// items run and stored back after; before the channels exist the routing leaves the working
// state and the mouse layers alone.
TEST_F(routing_test, posteffects_channel_around_each_event)
{
    gui_test_panel first;
    shown(first, "FIRST", 0, 0, 5, 5);
    panel_add_item(&first.p, 0, 0, &item_a, item_custom);
    const deck_pfx_glue saved_glue = deck_pfx_channels;
    const mouse_layer saved_layer = mouse_layers[5];
    const int32_t saved_mouse_x = input_state.mouse_x;
    int32_t channel2[2] = {11, 12}, other[2] = {0, 0}, work[2] = {0, 0};
    static int32_t *seen_work;
    static int32_t seen_value;
    seen_work = work;
    on_call = [] {
        seen_value = seen_work[0];
        seen_work[1] = 99;
    };
    mouse_layers[5].x = 321; // the mouse layer of channel 2
    input_state.mouse_x = 5;
    pfx_gui_channel = 2;

    deck_pfx_channels = {};
    deck_pfx_channels.work_state = work;
    deck_pfx_channels.state_size = sizeof work;
    mouse(10, 10);
    EXPECT_EQ(seen_value, 0);
    EXPECT_EQ(input_state.mouse_x, 5);

    deck_pfx_channels.channels[0] = other;
    deck_pfx_channels.channels[2] = channel2;
    seen_value = -1;
    work[1] = 0;
    mouse(10, 10);
    EXPECT_EQ(seen_value, 11);
    EXPECT_EQ(channel2[1], 99);
    EXPECT_EQ(other[1], 0);
    EXPECT_EQ(input_state.mouse_x, 321);

    pfx_gui_channel = 0;
    deck_pfx_channels = saved_glue;
    mouse_layers[5] = saved_layer;
    input_state.mouse_x = saved_mouse_x;
}

int builds = 0;

// gui_setup_init starts the GUI and ends with the launcher's screen builder, when one is
// installed; without one it builds nothing.
TEST_F(routing_test, setup_init_calls_the_installed_builder)
{
    const gui_links_block saved = gui_links;
    gui_state.width = 640;
    gui_state.height = 400;
    gui_event.x = 77;
    text_entry_done = 1;
    builds = 0;
    gui_links.setup_screen_build = [] {
        ++builds;
        // The GUI is started when the builder runs.
        EXPECT_EQ(text_grid.cols, 80);
        EXPECT_EQ(gui_state.redraw_count, 2);
    };
    screen.log.clear();
    gui_setup_init(0);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(screen.log.has("> gui setup < init"));
    EXPECT_EQ(gui_event.x, 0);
    EXPECT_EQ(text_entry_done, 0);
    EXPECT_EQ(std::make_tuple(gui_state.display_width, gui_state.display_height), std::make_tuple(640, 400));
    EXPECT_EQ(std::make_tuple(gui_state.mouse_x, gui_state.mouse_y, gui_state.dirty_mode),
              std::make_tuple(512, 384, 1));

    gui_links.setup_screen_build = nullptr;
    gui_setup_init(0);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(gui_state.active_panels, nullptr);
    gui_links = saved;
}

// A frame draws the cells printed before it, then updates the shown panels: what the update
// prints reaches the surface with the next frame.
TEST_F(routing_test, render_frame_draws_then_updates)
{
    gui_test_panel first;
    shown(first, "FIRST", 0, 0, 5, 5);
    static int updates;
    updates = 0;
    item_handlers[item_custom] = [](uint8_t mode, void *) {
        if (mode == item_mode_update && ++updates == 1)
            gui_printf(1, 0, "X");
    };
    panel_add_item(&first.p, 0, 0, &item_a, item_custom);
    std::vector<uint32_t> other(320 * 240, 0);

    gui_render_frame(other.data(), 0, 320 * 4);
    EXPECT_EQ(gui_state.surface_pixels, other.data());
    EXPECT_EQ(gui_state.surface_pitch, 320 * 4);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(other[8], 0u); // printed during the update: not drawn yet
    gui_render_frame(other.data(), 0, 320 * 4);
    EXPECT_EQ(updates, 2);
    // Row 0 of the test font's glyph 'X' (88) is 88 = 0b01011000: its second pixel is ink.
    EXPECT_EQ(other[8 + 1], gui_fg_colours[0]);
    EXPECT_EQ(other[8 + 0], gui_bg_colours[0]);
}

using fill_rect_args = std::tuple<int32_t, int32_t, int32_t, int32_t>;

struct copied_rects {
    std::vector<fill_rect_args> rects;
    static void add(int32_t x, int32_t y, int32_t w, int32_t h, void *self)
    {
        static_cast<copied_rects *>(self)->rects.emplace_back(x, y, w, h);
    }
};

// What an item draws while input is routed reaches the window with the frame that follows,
// together with the cells that frame draws; the copy empties the list.
TEST_F(routing_test, rectangles_of_input_reach_the_window)
{
    gui_test_panel first;
    shown(first, "FIRST", 0, 0, 5, 5);
    panel_add_item(&first.p, 0, 0, &item_a, item_custom);
    on_call = [] {
        const uint8_t red[3] = {255, 0, 0};
        gui_fill_rect(100, 50, 20, 10, red);
    };
    gui_dirty_list.dirty_count = 0;
    grid_print_text(0, 2, "AB");
    mouse(10, 10);
    gui_render_frame(screen.surface.data(), 0, 320 * 4);
    copied_rects copied;
    gui_dirty_rects_copy(copied_rects::add, &copied);
    EXPECT_EQ(copied.rects, (std::vector<fill_rect_args>{{100, 50, 20, 10}, {0, 16, 16, 8}}));
    EXPECT_EQ(gui_dirty_list.dirty_count, 0);
    EXPECT_EQ(screen.pixel(100, 50), 0xFF0000u);

    // A pending full redraw copies the whole surface once and is then done.
    gui_dirty_list.full_redraw_pending = 1;
    copied.rects.clear();
    gui_dirty_rects_copy(copied_rects::add, &copied);
    gui_dirty_rects_copy(copied_rects::add, &copied);
    EXPECT_EQ(copied.rects, (std::vector<fill_rect_args>{{0, 0, 320, 240}}));
    EXPECT_EQ(gui_dirty_list.full_redraw_pending, 0);
}

} // namespace
