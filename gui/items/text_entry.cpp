// The text entry (type 21): a prompt and an edit field. A click on it starts editing: the
// keyboard and the mouse go to the entry, typed characters are appended (letters in lower
// case), Backspace removes the last one, Enter ends the edit and Esc ends it with the text
// as it was. The next text entry updated after an edit ends calls its on_done.
#include "gui/gui.h"
#include "gui/items/items.h"

#include "core/memory.h"

#include <algorithm>
#include <cstring>
#include <string>

uint8_t text_entry_done = 0;

namespace {

// The entry holds the drag capture from the click that starts editing to Enter or Esc.
bool editing(const text_entry_item *d)
{
    return gui_state.capture_active && gui_state.captured_item.descriptor == d;
}

int32_t text_length(const text_entry_item *d)
{
    return static_cast<int32_t>(std::strlen(d->text));
}

// The insertion point: right of the text, or of the field when the text is longer.
void cursor_place(const text_entry_item *d)
{
    gui_cursor_set(d->label_length + 1 + std::min(text_length(d), d->field_width), 0);
}

// The field right of the prompt: a left mark, the text (its end when it is longer than the
// field, then the mark shows it is scrolled), fill glyphs up to the field width and a right
// mark; the marks and fill in the frame attribute, the text in the text attribute.
void field_draw(const text_entry_item *d)
{
    const char e = (d->colour & 1) ? '2' : '0';
    const int32_t length = text_length(d);
    std::string field;
    if (length < d->field_width) {
        field = d->text;
        field += std::string("#") + e + "c#";
        for (int32_t i = length; i < d->field_width; ++i)
            field += "~207~";
    } else {
        field = d->text + (length - std::max(d->field_width, 0));
    }
    const char *left_mark = length > d->field_width ? "~203~" : "~208~";
    gui_printf(d->label_length, 0, "#%cc#%s#%c0#%s#%cc#~209~", e, left_mark, e, field.c_str(), e);
}

void edit_start(text_entry_item *d)
{
    if (d->undo) {
        const int32_t capacity = std::max(d->max_length, 0);
        std::strncpy(d->undo, d->text, static_cast<size_t>(capacity));
        d->undo[capacity] = 0;
    }
    cursor_place(d);
    gui_cursor_show();
    gui_state.capture_active = 1;
    gui_state.key_capture = 1;
}

void edit_end()
{
    gui_state.capture_active = 0;
    gui_cursor_hide();
    text_entry_done = 1;
}

void edit_character(text_entry_item *d)
{
    const int32_t c = gui_event.character;
    const int32_t length = text_length(d);
    if (c >= 32 && c <= 127) {
        if (length < d->max_length) {
            if (c >= 'A' && c <= 'Z')
                gui_event.character = c - 'A' + 'a';
            d->text[length] = static_cast<char>(gui_event.character);
            d->text[length + 1] = 0;
            d->dirty = 1;
        }
    } else if (c == 8) {
        if (length > 0) {
            d->text[length - 1] = 0;
            d->dirty = 1;
        }
    } else if (c == 13) {
        edit_end();
    } else if (c == 27) {
        if (d->undo)
            std::strcpy(d->text, d->undo);
        d->dirty = 1;
        edit_end();
    }
}

} // namespace

void item_text_entry_handle(uint8_t mode, void *descriptor)
{
    text_entry_item *d = static_cast<text_entry_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        d->label_length = static_cast<uint8_t>(markup_length(d->label));
        gui_printf(0, 0, "%s", d->label);
        if (!d->undo)
            alloc_mem(&d->undo, std::max(d->max_length, 0) + 1, 1);
        d->dirty = 1;
        break;
    case item_mode_update:
        if (d->dirty) {
            field_draw(d);
            if (editing(d))
                cursor_place(d);
            d->dirty = 0;
        }
        if (text_entry_done) {
            gui_state.key_capture = 0;
            text_entry_done = 0;
            if (d->on_done)
                d->on_done();
        }
        break;
    case item_mode_input:
        if (editing(d)) {
            if (gui_event.kind == 4)
                edit_character(d);
        } else if (gui_event.button1_pressed &&
                   gui_mouse_in(0, 0, 8 * (markup_length(d->label) + d->field_width) + 31, 7)) {
            edit_start(d);
        }
        break;
    default:
        break;
    }
}
