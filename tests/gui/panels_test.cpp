// Panels: building from window tables, the passes and their bracket, descriptor copies,
// hiding and showing items, closing, nested input with capture, the dispatcher and the
// descriptor sizes.
#include "gui/items/items.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the recording handler saw of one call.
struct item_call {
    uint8_t mode;
    void *descriptor;
    int32_t origin_col, origin_row, panel_cols, panel_rows, x, y;
    int32_t value; // the live descriptor's pixel_redraws at the call
};

std::vector<item_call> calls;
std::vector<std::string> events;
void *capture_on = nullptr; // the descriptor whose input call starts a drag

void record(uint8_t mode, void *descriptor)
{
    const custom_item *d = static_cast<const custom_item *>(descriptor);
    calls.push_back({mode, descriptor, gui_state.origin_col, gui_state.origin_row, gui_state.panel_cols,
                     gui_state.panel_rows, gui_event.x, gui_event.y, d ? d->pixel_redraws : 0});
    events.push_back("item " + std::to_string(mode) + " " + std::to_string(d ? d->pixel_redraws : 0));
    if (mode == item_mode_input && descriptor == capture_on)
        gui_state.capture_active = 1;
}

class panels_test : public ::testing::Test {
protected:
    gui_screen screen{320, 240};

    void SetUp() override
    {
        calls.clear();
        events.clear();
        capture_on = nullptr;
        for (int32_t t = 0; t < item_type_count; ++t)
            item_handlers[t] = record;
    }
    void TearDown() override { item_handlers_reset(); }
};

custom_item a{}, b{}, c{};

TEST_F(panels_test, built_from_a_window_table)
{
    const panel_item_row table[] = {
        {item_custom, 1, 2, &a},
        {item_button, 3, 4, &b},
        {item_fader, 0, 0, &c},
        {item_table_end, 0, 0, nullptr},
        {item_custom, 9, 9, &a}, // after the end row: not read
    };
    gui_test_panel t;
    panel_create(&t.p, "WINDOW", 5, 6, 30, 10);
    panel_add_items(&t.p, table);
    EXPECT_STREQ(t.p.name, "WINDOW");
    EXPECT_EQ(t.p.shown, 0);
    std::vector<std::tuple<int32_t, int32_t, int32_t, void *, uint8_t>> items;
    for (panel_item *i = t.p.first_item; i; i = i->next)
        items.emplace_back(i->type, i->column, i->row, i->descriptor, i->visible);
    EXPECT_EQ(items, (decltype(items){{7, 1, 2, &a, 1}, {3, 3, 4, &b, 1}, {0, 0, 0, &c, 1}}));

    const panel_item_row empty[] = {{item_table_end, 0, 0, nullptr}};
    gui_test_panel e;
    panel_create(&e.p, "EMPTY", 0, 0, 1, 1);
    panel_add_items(&e.p, empty);
    EXPECT_EQ(e.p.first_item, nullptr);
    panel_open(&e.p);
    EXPECT_EQ(e.p.shown, 1);
    EXPECT_TRUE(calls.empty());
}

// Open sends mode 0 to the visible items at their origin with the panel's size, and puts the
// origin and size back afterwards; opening twice sends it twice.
TEST_F(panels_test, open_redraw_and_the_item_origin)
{
    gui_test_panel t;
    panel_create(&t.p, "P", 5, 6, 30, 10);
    panel_add_item(&t.p, 1, 2, &a, item_custom);
    panel_add_item(&t.p, 3, 0, &b, item_custom)->visible = 0;
    gui_state.origin_col = 77;
    gui_state.panel_cols = 88;
    panel_open(&t.p);
    panel_open(&t.p);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mode, item_mode_open);
    EXPECT_EQ(calls[0].descriptor, &a);
    EXPECT_EQ(calls[0].origin_col, 6);
    EXPECT_EQ(calls[0].origin_row, 8);
    EXPECT_EQ(calls[0].panel_cols, 30);
    EXPECT_EQ(calls[0].panel_rows, 10);
    EXPECT_EQ(gui_state.origin_col, 77);
    EXPECT_EQ(gui_state.panel_cols, 88);

    calls.clear();
    t.p.shown = 0;
    panel_redraw(&t.p); // shown or not
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, item_mode_update);

    calls.clear();
    panel_alloc_item_images(&t.p); // every item, hidden ones too
    panel_free_item_images(&t.p);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].descriptor, &b);
    EXPECT_EQ(calls[2].mode, item_mode_free);
    EXPECT_EQ(calls[0].origin_col, 77); // no origin for these modes
}

void pre_a() { events.push_back("pre A " + std::to_string(a.pixel_redraws)); }
void post_a() { events.push_back("post A " + std::to_string(a.pixel_redraws)); }
void pre_b() { events.push_back("pre B " + std::to_string(a.pixel_redraws)); }
void post_b() { events.push_back("post B " + std::to_string(a.pixel_redraws)); }

void add_on_update(uint8_t mode, void *descriptor)
{
    record(mode, descriptor);
    static_cast<custom_item *>(descriptor)->pixel_redraws += 100;
}

// Two panels cloned from one table keep their own values: each update pass loads the
// panel's copy after its pre-pass callback and saves it before its post-pass callback.
TEST_F(panels_test, update_pass_bracket_and_cloned_values)
{
    const panel_item_row table[] = {{item_custom, 0, 0, &a}, {item_table_end, 0, 0, nullptr}};
    gui_test_panel pa, pb, unregistered;
    a.pixel_redraws = 11;
    panel_create(&pa.p, "A", 0, 0, 10, 10);
    panel_add_items(&pa.p, table);
    panel_clone_descriptors(&pa.p);
    a.pixel_redraws = 22;
    panel_create(&pb.p, "B", 10, 0, 10, 10);
    panel_add_items(&pb.p, table);
    panel_clone_descriptors(&pb.p);
    panel_set_callbacks(&pa.p, pre_a, post_a);
    panel_set_callbacks(&pb.p, pre_b, post_b);
    panel_register(&pa.p);
    panel_register(&pb.p);
    pa.p.shown = pb.p.shown = 1;
    panel_create(&unregistered.p, "U", 0, 0, 10, 10);
    panel_add_items(&unregistered.p, table);
    unregistered.p.shown = 1;

    a.pixel_redraws = 5;
    item_handlers[item_custom] = add_on_update;
    gui_panels_update();
    EXPECT_EQ(events, (std::vector<std::string>{"pre A 5", "item 1 11", "post A 111", "pre B 111", "item 1 22",
                                                "post B 122"}));
    events.clear();
    gui_panels_update();
    EXPECT_EQ(events, (std::vector<std::string>{"pre A 122", "item 1 111", "post A 211", "pre B 211", "item 1 122",
                                                "post B 222"}));
    EXPECT_EQ(calls.size(), 4u); // the unregistered panel got nothing

    events.clear();
    pb.p.shown = 0;
    gui_panels_update();
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(panels_test, hide_and_show_an_item)
{
    gui_test_panel t;
    panel_create(&t.p, "P", 2, 3, 10, 10);
    panel_add_item(&t.p, 1, 1, &a, item_custom);
    panel_add_item(&t.p, 2, 2, &b, item_custom);
    panel_add_item(&t.p, 3, 3, &b, item_custom); // a second item bound to b: never touched
    panel_set_callbacks(&t.p, pre_a, post_a);

    panel_item_hide(&t.p, &a); // not registered: nothing at all
    EXPECT_TRUE(events.empty());

    panel_register(&t.p);
    a.pixel_redraws = 0;
    panel_item_hide(&t.p, &b);
    panel_item_hide(&t.p, &b);
    EXPECT_EQ(events, (std::vector<std::string>{"pre A 0", "item 3 0", "post A 0", "pre A 0", "post A 0"}));
    EXPECT_EQ(calls[0].origin_col, 4);
    EXPECT_EQ(calls[0].origin_row, 5);
    EXPECT_EQ(t.p.first_item->next->visible, 0);
    EXPECT_EQ(t.p.first_item->next->next->visible, 1);

    events.clear();
    panel_item_show(&t.p, &a); // visible already: only the callbacks
    panel_item_show(&t.p, &b);
    panel_item_show(&t.p, &c); // no item bound to c
    EXPECT_EQ(events, (std::vector<std::string>{"pre A 0", "post A 0", "pre A 0", "item 0 0", "post A 0", "pre A 0",
                                                "post A 0"}));
    EXPECT_EQ(t.p.first_item->next->visible, 1);

    // Hidden items get no mode from the passes.
    panel_item_hide(&t.p, &a);
    calls.clear();
    panel_open(&t.p);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].descriptor, &b);
}

// Only panels at row 0 and column 20 or less empty their cells when they close.
TEST_F(panels_test, close_empties_the_cells_of_top_left_panels)
{
    struct close_case {
        int32_t x, y;
        bool emptied;
    };
    for (const close_case &k : {close_case{20, 0, true}, close_case{21, 0, false}, close_case{0, 1, false}}) {
        grid_fill(0, 0, 40, 30, 'x', 0);
        gui_test_panel t;
        panel_create(&t.p, "P", k.x, k.y, 4, 2);
        panel_add_item(&t.p, 0, 0, &a, item_custom);
        t.p.shown = 1;
        panel_close(&t.p);
        EXPECT_EQ(t.p.shown, 0);
        const std::string row = gui_row_text(0, k.y, 40);
        EXPECT_EQ(row, k.emptied ? std::string(k.x, 'x') + "    " + std::string(36 - k.x, 'x') : std::string(40, 'x'))
            << k.x << "," << k.y;
        EXPECT_TRUE(calls.empty());
    }
}

int post_calls = 0;
void count_post() { ++post_calls; }

// A nested panel's input: the event relative to each item, the first item that starts a
// drag is captured with its top-left pixel, and the walk stops there.
TEST_F(panels_test, nested_input_captures_the_dragging_item)
{
    gui_test_panel t;
    panel_create(&t.p, "NESTED", 0, 0, 10, 10);
    panel_add_item(&t.p, 1, 0, &a, item_custom);
    panel_add_item(&t.p, 2, 1, &b, item_custom);
    panel_add_item(&t.p, 0, 0, &c, item_custom);
    panel_set_callbacks(&t.p, nullptr, count_post);
    post_calls = 0;

    gui_event.x = 20;
    gui_event.y = 12;
    gui_state.origin_col = 5;
    gui_state.origin_row = 5;
    gui_state.panel_cols = 40;
    panel_input(&t.p); // not shown: nothing
    EXPECT_TRUE(calls.empty());

    t.p.shown = 1;
    capture_on = &b;
    panel_input(&t.p);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].x, 12);
    EXPECT_EQ(calls[0].y, 12);
    EXPECT_EQ(calls[0].origin_col, 6);
    EXPECT_EQ(calls[0].panel_cols, 40); // the nesting panel's size stays
    EXPECT_EQ(calls[1].x, 4);
    EXPECT_EQ(calls[1].y, 4);
    EXPECT_EQ(gui_state.capture_taken, 1);
    EXPECT_EQ(gui_state.capture_panel, &t.p);
    EXPECT_EQ(gui_state.captured_item.type, item_custom);
    EXPECT_EQ(gui_state.captured_item.column, 56);
    EXPECT_EQ(gui_state.captured_item.row, 48);
    EXPECT_EQ(gui_state.captured_item.descriptor, &b);
    EXPECT_EQ(post_calls, 1);
    EXPECT_EQ(gui_event.x, 20);
    EXPECT_EQ(gui_state.origin_col, 5);

    // A capture taken earlier in the event stays.
    gui_state.captured_item.descriptor = &c;
    gui_state.capture_active = 0;
    panel_input(&t.p);
    EXPECT_EQ(gui_state.captured_item.descriptor, &c);
}

TEST_F(panels_test, types_without_behaviour_do_nothing)
{
    item_handlers_reset();
    for (int32_t t = 0; t < item_type_count; ++t)
        item_handlers[t] = t == item_none ? item_handlers[t] : record;
    for (int32_t type : {32, 39, 40, -1, 1000})
        for (uint8_t mode = 0; mode <= 5; ++mode) {
            panel_item item = {type, 0, 0, 1, &a, nullptr, 0, nullptr};
            panel_item_handle(mode, &item);
        }
    EXPECT_TRUE(calls.empty());
    panel_item item = {item_key, 0, 0, 1, &a, nullptr, 0, nullptr};
    panel_item_handle(item_mode_input, &item);
    EXPECT_EQ(calls.size(), 1u);
}

// Sizes of the records on x86-64, worked out by hand from their fields (8-byte pointers,
// each field at its own alignment; the picture record is 48 bytes).
TEST(descriptor_sizes, by_type_with_the_rows_of_areas_and_buttons)
{
    picture_areas_table<5> areas = {};
    areas.head.count = 5;
    picture_buttons_table<3> buttons = {};
    buttons.head.count = 3;
    text_item text{};
    struct size_case {
        int32_t type;
        void *descriptor;
        int32_t size;
    };
    const size_case cases[] = {
        {item_picture_areas, &areas, 48 + 5 * 24},
        {item_picture_buttons, &buttons, 56 + 3 * 40},
        {item_fader, &text, 144},
        {item_int, &text, 48},
        {item_button, &text, 24},
        {item_text, &text, 8},
        {item_text_source, &text, 552},
        {item_nested_panel, &text, 8},
        {item_key, &text, 16},
        {item_choice_records, &text, 24 + 32 * 8},
        {item_none, &text, 0},
        {39, &text, 0},
        {-1, &text, 0},
        {item_button, nullptr, 0},
    };
    for (const size_case &k : cases) {
        panel_item item = {k.type, 0, 0, 1, k.descriptor, nullptr, 0, nullptr};
        EXPECT_EQ(panel_item_descriptor_size(&item), k.size) << k.type;
    }
    areas.head.count = -3;
    panel_item item = {item_picture_areas, 0, 0, 1, &areas, nullptr, 0, nullptr};
    EXPECT_EQ(panel_item_descriptor_size(&item), 48);
}

// Cloning copies the rows of picture buttons too, so their working fields are per panel.
TEST_F(panels_test, clone_copies_button_rows)
{
    static picture_buttons_table<2> buttons = {};
    buttons.head.count = 2;
    buttons.buttons[1].last_state = 7;
    gui_test_panel t;
    panel_create(&t.p, "P", 0, 0, 10, 10);
    panel_add_item(&t.p, 0, 0, &buttons, item_picture_buttons);
    panel_clone_descriptors(&t.p);
    EXPECT_EQ(t.p.has_copies, 1);
    EXPECT_EQ(t.p.first_item->copy_size, 56 + 2 * 40);
    buttons.buttons[1].last_state = 9;
    buttons.head.hover = 4;
    panel_descriptors_load(&t.p);
    EXPECT_EQ(buttons.buttons[1].last_state, 7);
    EXPECT_EQ(buttons.head.hover, 0);
    EXPECT_EQ(picture_buttons_rows(&buttons.head), buttons.buttons);
}

} // namespace
