// The menu bar (type 36): titles in a row or a column, the drop-down of the open title and
// the cascades that hang from highlighted items. While button 1 is held, a title opens its
// menu (a press on the open title closes it) and the items under the mouse are
// highlighted; the owner reads the highlights to act on a choice.
//
// Geometry in cells from the item origin. Vertical bar: a box of (v + 2) x (n + 2) for n
// titles, the longest v long, title i on row i + 1 from column 1; the drop-down lies right
// of the box at (v + 2, 0). Horizontal bar: title i on row 0 from column s(i), the sum of
// (length + 2) over the titles before it; its drop-down at (s(i), 1). A menu of m items, the
// longest d long, is a box of (d + 2) x (m + 2) with item k on box row k + 1 from box
// column 1; the cascade of its highlighted item k lies right of it, d + 2 columns on, on the
// same top row (vertical bar) or on row k + 1 of the box (horizontal bar).
#include "gui/gui.h"
#include "gui/items/items.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t bar_attr = 0x20, menu_attr = 0x10, highlight_attr = 0xf7;
constexpr uint8_t separator_glyph = 196;

int32_t title_length(const menu_entry *e)
{
    return markup_length(e->title);
}

// The number of top entries: those before the first entry with a parent key.
int32_t top_count(const menu_bar_item *d)
{
    int32_t n = 0;
    while (d->entries[n] && !d->entries[n]->parent_key)
        ++n;
    return n;
}

int32_t entry_count(const menu_bar_item *d)
{
    int32_t n = 0;
    while (d->entries[n])
        ++n;
    return n;
}

int32_t widest_title(const menu_bar_item *d, int32_t tops)
{
    int32_t v = 0;
    for (int32_t i = 0; i < tops; ++i)
        v = std::max(v, title_length(d->entries[i]));
    return v;
}

// s(i): where title i of a horizontal bar starts.
int32_t title_column(const menu_bar_item *d, int32_t i)
{
    int32_t s = 0;
    for (int32_t j = 0; j < i; ++j)
        s += title_length(d->entries[j]) + 2;
    return s;
}

int32_t item_count(const menu_entry *e)
{
    int32_t m = 0;
    while (e->items && e->items[m].text)
        ++m;
    return m;
}

int32_t widest_item(const menu_entry *e)
{
    int32_t w = 0;
    for (int32_t k = 0; e->items && e->items[k].text; ++k)
        w = std::max(w, markup_length(e->items[k].text));
    return w;
}

bool separator(const menu_item &item)
{
    return item.text[0] == '-';
}

bool hangs_from(const menu_entry *cascade, const menu_item &item)
{
    return item.key && cascade->parent_key && std::strcmp(cascade->parent_key, item.key) == 0;
}

// The first cascade hanging from the item, or null.
menu_entry *cascade_of(const menu_bar_item *d, const menu_item &item)
{
    for (int32_t i = top_count(d); d->entries[i]; ++i)
        if (hangs_from(d->entries[i], item))
            return d->entries[i];
    return nullptr;
}

int32_t highlighted_item(const menu_entry *e)
{
    const int32_t k = e->highlighted;
    return k >= 0 && k < item_count(e) ? k : -1;
}

// Where the drop-down of top entry i lies.
void drop_down_place(const menu_bar_item *d, int32_t i, int32_t *a, int32_t *b)
{
    if (d->vertical) {
        *a = widest_title(d, top_count(d)) + 2;
        *b = 0;
    } else {
        *a = title_column(d, i);
        *b = 1;
    }
}

// Where the cascade of item k of a menu at (a, b), d wide, lies.
void cascade_place(const menu_bar_item *d, int32_t a, int32_t b, int32_t widest, int32_t k, int32_t *ca,
                   int32_t *cb)
{
    *ca = a + widest + 2;
    *cb = d->vertical ? b : b + k + 1;
}

int32_t top_index(const menu_bar_item *d, const menu_entry *e)
{
    const int32_t tops = top_count(d);
    for (int32_t i = 0; i < tops; ++i)
        if (d->entries[i] == e)
            return i;
    return -1;
}

// Cascades hang from cascades; depth bounds the walk so that entries which hang from each
// other in a ring end it.
void menu_show(const menu_bar_item *d, const menu_entry *e, int32_t a, int32_t b, int32_t depth)
{
    const int32_t m = item_count(e), w = widest_item(e);
    const int32_t col = gui_state.origin_col, row = gui_state.origin_row;
    const int32_t hl = highlighted_item(e);
    grid_fill(col + a, row + b, w + 2, m + 2, ' ', menu_attr);
    if (hl >= 0)
        grid_fill(col + a, row + b + hl + 1, w + 2, 1, ' ', highlight_attr);
    for (int32_t k = 0; k < m; ++k) {
        if (separator(e->items[k]))
            grid_fill(col + a, row + b + k + 1, w + 2, 1, separator_glyph, menu_attr);
        else
            gui_printf(a + 1, b + k + 1, "%s%s", k == hl ? "#f7#^A" : "#10#", e->items[k].text);
    }
    if (hl < 0 || depth <= 0)
        return;
    if (const menu_entry *c = cascade_of(d, e->items[hl])) {
        int32_t ca, cb;
        cascade_place(d, a, b, w, hl, &ca, &cb);
        menu_show(d, c, ca, cb, depth - 1);
    }
}

// Empties the menu's box and the places of every cascade of its items; cascades of the items
// that are not highlighted lose their highlight.
void menu_erase(const menu_bar_item *d, const menu_entry *e, int32_t a, int32_t b, int32_t depth)
{
    const int32_t m = item_count(e), w = widest_item(e);
    grid_clear(gui_state.origin_col + a, gui_state.origin_row + b, w + 2, m + 2);
    if (depth <= 0)
        return;
    for (int32_t k = 0; k < m; ++k) {
        for (int32_t i = top_count(d); d->entries[i]; ++i) {
            menu_entry *c = d->entries[i];
            if (!hangs_from(c, e->items[k]))
                continue;
            int32_t ca, cb;
            cascade_place(d, a, b, w, k, &ca, &cb);
            menu_erase(d, c, ca, cb, depth - 1);
            if (k != e->highlighted)
                c->highlighted = -1;
        }
    }
}

// The titles, the marked one in its own look, then the marked entry's menu shown or erased.
void bar_draw(const menu_bar_item *d, const menu_entry *marked, bool show)
{
    const int32_t tops = top_count(d), v = widest_title(d, tops);
    const int32_t col = gui_state.origin_col, row = gui_state.origin_row;
    if (d->vertical) {
        grid_fill(col, row, v + 2, tops + 2, ' ', bar_attr);
        for (int32_t i = 0; i < tops; ++i) {
            const bool is_marked = d->entries[i] == marked;
            if (is_marked)
                grid_fill(col, row + i + 1, v + 2, 1, ' ', menu_attr);
            gui_printf(1, i + 1, "%s%s", is_marked ? "#13#^A" : "#20#", d->entries[i]->title);
        }
    } else {
        for (int32_t i = 0; i < tops; ++i)
            gui_printf(title_column(d, i), 0, "%s %s ", d->entries[i] == marked ? "#14#^A" : "#20#",
                       d->entries[i]->title);
    }
    const int32_t i = marked ? top_index(d, marked) : -1;
    if (i < 0)
        return;
    int32_t a, b;
    drop_down_place(d, i, &a, &b);
    if (show)
        menu_show(d, marked, a, b, entry_count(d));
    else
        menu_erase(d, marked, a, b, entry_count(d));
}

// Highlights the item of the menu at (a, b), or of the cascade of its highlighted item, under
// the mouse. True when an item was hit.
bool menu_hit(menu_bar_item *d, menu_entry *e, int32_t a, int32_t b, int32_t depth)
{
    const int32_t m = item_count(e), h = widest_item(e);
    for (int32_t k = 0; k < m; ++k) {
        if (separator(e->items[k]))
            continue;
        const int32_t y = 8 * (b + k + 1);
        if (gui_mouse_in(8 * a, y, 8 * a + 8 * h + 16, y + 8)) {
            e->highlighted = k;
            d->changed = 1;
            return true;
        }
    }
    const int32_t hl = highlighted_item(e);
    if (hl < 0 || depth <= 0)
        return false;
    menu_entry *c = cascade_of(d, e->items[hl]);
    if (!c)
        return false;
    int32_t ca, cb;
    cascade_place(d, a, b, h, hl, &ca, &cb);
    return menu_hit(d, c, ca, cb, depth - 1);
}

bool title_hit(const menu_bar_item *d, int32_t i, int32_t v)
{
    if (d->vertical)
        return gui_mouse_in(0, 8 * i + 8, 8 * v + 15, 8 * i + 15);
    const int32_t s = title_column(d, i);
    return gui_mouse_in(8 * s, 0, 8 * s + 8 * title_length(d->entries[i]) + 15, 7);
}

void bar_input(menu_bar_item *d)
{
    if (!gui_event.button1_held)
        return;
    const int32_t tops = top_count(d), v = widest_title(d, tops);
    bool items_done = false;
    for (int32_t i = 0; i < tops; ++i) {
        menu_entry *e = d->entries[i];
        if (title_hit(d, i, v)) {
            for (int32_t j = 0; d->entries[j]; ++j)
                d->entries[j]->highlighted = -1;
            d->open_entry = gui_event.button1_pressed && e == d->open_entry ? nullptr : e;
            return;
        }
        if (e == d->open_entry && !items_done) {
            int32_t a, b;
            drop_down_place(d, i, &a, &b);
            items_done = menu_hit(d, e, a, b, entry_count(d));
        }
    }
}

void bar_close(const menu_bar_item *d)
{
    const int32_t tops = top_count(d);
    if (d->vertical) {
        grid_clear(gui_state.origin_col, gui_state.origin_row, widest_title(d, tops) + 2, tops + 2);
        return;
    }
    // A horizontal bar has no box: its titles and the menu of the title last shown.
    grid_clear(gui_state.origin_col, gui_state.origin_row, title_column(d, tops), 1);
    const int32_t i = d->shown_entry ? top_index(d, d->shown_entry) : -1;
    if (i >= 0) {
        int32_t a, b;
        drop_down_place(d, i, &a, &b);
        menu_erase(d, d->shown_entry, a, b, entry_count(d));
    }
}

} // namespace

void item_menu_bar_handle(uint8_t mode, void *descriptor)
{
    menu_bar_item *d = static_cast<menu_bar_item *>(descriptor);
    if (!d->entries)
        return;
    switch (mode) {
    case item_mode_open:
        bar_draw(d, d->open_entry, true);
        break;
    case item_mode_update:
        if (d->open_entry != d->shown_entry || d->changed) {
            bar_draw(d, d->shown_entry, false);
            d->shown_entry = d->open_entry;
            d->changed = 0;
            bar_draw(d, d->open_entry, true);
        }
        break;
    case item_mode_input:
        bar_input(d);
        break;
    case item_mode_close:
        bar_close(d);
        break;
    default:
        break;
    }
}
