// The browser tool's message 3, on the deck's instance: list keys, Enter and panning.
#include "sources/browser/browser.h"

#include "sources/kit/kit.h"

void browser_input(const input_block &in, browser_state &inst)
{
    switch (source_plain_key(in)) {
    case 'Q':
        browser_cursor_move(-1);
        break;
    case 'A':
        browser_cursor_move(1);
        break;
    case 'O':
        browser_cursor_move(-browser_column_lines);
        break;
    case 'P':
        browser_cursor_move(browser_column_lines);
        break;
    case 'R':
        browser_list_free();
        browser_list.changed = 1;
        break;
    case ' ':
        browser_mark_toggle();
        browser_cursor_move(1);
        break;
    default:
        break;
    }
    // While Enter is held every event that reaches the tool opens the cursor entry.
    if (in.input_enter)
        browser_load_preview(&inst);
    if (in.kind == 3 && in.button1) {
        inst.pan_x = in.mouse_x;
        inst.pan_y = in.mouse_y;
    }
}
