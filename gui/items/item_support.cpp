// What the item handlers share.
#include "gui/items/item_support.h"
#include "gui/items/items.h"

void item_blit(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy)
{
    if (pic && pic->type == 1)
        gui_blit_grey(x, y, w, h, pic, sx, sy);
    else
        gui_blit(x, y, w, h, pic, sx, sy);
}

bool item_picture_alloc(picture &pic, int32_t w, int32_t h, uint8_t type)
{
    if (pic.pixels && pic.type == type && pic.width == w && pic.height == h)
        return true;
    // Another panel's copy of the descriptor may still draw into the old block: leave it.
    pic.pixels = nullptr;
    if (w <= 0 || h <= 0)
        return false;
    const int ok = type == 2 ? img_alloc_rgba(&pic, w, h) : img_alloc_grey(&pic, w, h);
    return ok && pic.pixels;
}

void gui_items_start()
{
    knob_angle_table_make();
    colour_picker_template_make();
}
