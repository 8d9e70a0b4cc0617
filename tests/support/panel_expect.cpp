/*
 * Walks a panel's linked items and the table of rows in step, comparing place and type first and
 * then the descriptor that the type selects. Bound values are compared by address, not by content,
 * so the state passed in must be the very one the panel was built on. Ordinary mismatches let the
 * walk go on, while a missing panel or item ends it.
 */
#include "tests/support/panel_expect.h"

#include "gui/draw.h"

#include <gtest/gtest.h>

#include <string>

void expect_panel_items(const panel *p, std::span<const panel_expect> rows, const void *state)
{
    // ASSERT_NE returns from this function on failure, which needs a void return type; the caller
    // carries on afterwards.
    ASSERT_NE(p, nullptr);
    const auto *base = static_cast<const uint8_t *>(state);
    const panel_item *item = p->first_item;
    for (const panel_expect &e : rows) {
        ASSERT_NE(item, nullptr) << "missing the item at " << e.column << "," << e.row;
        SCOPED_TRACE(std::string("item at ") + std::to_string(e.column) + "," + std::to_string(e.row));
        EXPECT_EQ(item->type, e.type);
        EXPECT_EQ(item->column, e.column);
        EXPECT_EQ(item->row, e.row);
        // The descriptor is cast by the row's type below, so an item of another type must not get
        // that far. A null state gives no base address to compare with. The step to the next item
        // is made here because continue skips the one at the loop's end.
        if (item->type != e.type || !state) {
            item = item->next;
            continue;
        }
        switch (e.type) {
        case item_custom: {
            const auto *box = static_cast<const custom_item *>(item->descriptor);
            EXPECT_EQ(box->draw_pixels, gui_help_box_draw);
            EXPECT_EQ(box->draw_cells, panel_cb_blank_box);
            break;
        }
        case item_fader: {
            const auto *f = static_cast<const fader_item *>(item->descriptor);
            EXPECT_STREQ(f->label, e.label);
            EXPECT_EQ(f->flags, e.horizontal);
            EXPECT_EQ(f->width, e.width);
            EXPECT_EQ(f->height, e.height);
            EXPECT_EQ(f->min, e.min);
            EXPECT_EQ(f->max, e.max);
            // The fader must point at the state's own field: with field 8, its value pointer has
            // to be base + 8 bytes.
            EXPECT_EQ(reinterpret_cast<const uint8_t *>(f->value), base + e.field);
            break;
        }
        case item_toggle: {
            const auto *t = static_cast<const toggle_item *>(item->descriptor);
            EXPECT_EQ(t->value, base + e.field);
            EXPECT_EQ(std::string(t->off_text), std::string(e.label) + "~166~#05#~160~~161~");
            EXPECT_EQ(std::string(t->on_text), std::string(e.label) + "~166~#01#~162~~163~");
            EXPECT_STREQ(t->off_help, "^HELP^");
            EXPECT_STREQ(t->on_help, "^HELP^");
            break;
        }
        case item_int: {
            const auto *n = static_cast<const int_item *>(item->descriptor);
            EXPECT_STREQ(n->label, e.label);
            EXPECT_EQ(n->min, e.min);
            EXPECT_EQ(n->max, e.max);
            EXPECT_EQ(reinterpret_cast<const uint8_t *>(n->value), base + e.field);
            EXPECT_STREQ(n->help, "^HELP^");
            break;
        }
        case item_label_list: {
            const auto *l = static_cast<const label_list_item *>(item->descriptor);
            std::string texts;
            // Texts are joined with a blank between them and none in front, so rows "prev" and
            // "next" give "prev next".
            for (int32_t k = 0; k < l->count; ++k)
                texts += (k ? " " : "") + std::string(l->rows[k].text);
            EXPECT_EQ(texts, e.label);
            break;
        }
        case item_button:
            EXPECT_STREQ(static_cast<const button_item *>(item->descriptor)->text, e.label);
            break;
        case item_choice: {
            // A row that names no choices checks only the item's type and place.
            if (!e.label)
                break;
            const auto *c = static_cast<const choice_item *>(item->descriptor);
            std::string names;
            for (int32_t k = 0; k < c->count; ++k)
                names += (k ? " " : "") + std::string(c->rows[k].text);
            EXPECT_EQ(names, e.label);
            EXPECT_EQ(c->index, base + e.field);
            EXPECT_EQ(c->last_shown, -1);
            break;
        }
        case item_text:
            EXPECT_STREQ(static_cast<const text_item *>(item->descriptor)->text, e.label);
            break;
        default:
            break;
        }
        item = item->next;
    }
    // After the last row the walk must stand at the list's end; an item still here is one the
    // table doesn't name.
    EXPECT_EQ(item, nullptr) << "more items than expected";
}

const panel_item *panel_item_at(const panel *p, int index)
{
    // A null panel or an index past the end gives null. Index 2 takes two steps from the first
    // item, and a negative index takes none and gives the first.
    const panel_item *item = p ? p->first_item : nullptr;
    for (; item && index > 0; --index)
        item = item->next;
    return item;
}
