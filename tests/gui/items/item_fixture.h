// item_fixture.h: one item at a time on a GUI of memory, called in its modes the way a panel
// pass calls it, and mouse events relative to the item.
#pragma once

#include "core/input.h"
#include "gui/items/items.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A mouse event: position relative to the item, buttons and wheel.
struct mouse {
    int32_t x = 0, y = 0;
    bool held = false, pressed = false; // button 1
    int32_t wheel = 0;
    bool held2 = false, pressed2 = false;
};

constexpr mouse press(int32_t x, int32_t y)
{
    return {x, y, true, true};
}
constexpr mouse drag(int32_t x, int32_t y)
{
    return {x, y, true, false};
}
constexpr mouse hover(int32_t x, int32_t y)
{
    return {x, y};
}
constexpr mouse wheel_at(int32_t x, int32_t y, int32_t wheel)
{
    return {x, y, false, false, wheel};
}

// The left Ctrl or left Alt key held while the wheel turns.
enum class key { none, ctrl, alt };

class item_test : public ::testing::Test {
protected:
    explicit item_test(int32_t width = 320, int32_t height = 240) : screen(width, height) {}

    void TearDown() override
    {
        input_state.input_lctrl = input_state.input_lalt = 0;
        gui_state.capture_active = 0;
    }

    // Sends a mode to an item of the type at cell (col, row), as a pass does.
    void send(uint8_t mode, int32_t type, void *descriptor)
    {
        gui_state.origin_col = col;
        gui_state.origin_row = row;
        panel_item item{};
        item.type = type;
        item.descriptor = descriptor;
        item.visible = 1;
        panel_item_handle(mode, &item);
    }
    void open(int32_t type, void *d) { send(item_mode_open, type, d); }
    void update(int32_t type, void *d) { send(item_mode_update, type, d); }
    void alloc(int32_t type, void *d) { send(item_mode_alloc, type, d); }
    void input(int32_t type, void *d, mouse m, key k = key::none)
    {
        gui_event = {};
        gui_event.x = m.x;
        gui_event.y = m.y;
        gui_event.button1_held = m.held;
        gui_event.button1_pressed = m.pressed;
        gui_event.button2_held = m.held2;
        gui_event.button2_pressed = m.pressed2;
        gui_event.wheel = m.wheel;
        input_state.input_lctrl = k == key::ctrl;
        input_state.input_lalt = k == key::alt;
        send(item_mode_input, type, d);
        input_state.input_lctrl = input_state.input_lalt = 0;
    }

    // The surface pixel at (x, y) from the item's top-left pixel.
    uint32_t at(int32_t x, int32_t y) const { return screen.pixel(8 * col + x, 8 * row + y); }

    gui_screen screen;
    int32_t col = 2, row = 3; // the item's origin cell
};

// A value behind a getter and a setter, for the types that take callbacks; the setter's
// calls in order.
struct bound_value {
    static inline int32_t value = 0;
    static inline std::vector<int32_t> sets;
    static int32_t get() { return value; }
    static void set(int32_t v)
    {
        sets.push_back(v);
        value = v;
    }
    static void reset(int32_t v)
    {
        value = v;
        sets.clear();
    }
};

constexpr uint32_t grey(uint32_t level)
{
    return level * 0x010101u;
}
