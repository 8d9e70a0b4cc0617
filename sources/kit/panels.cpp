// The panels of message 11, built once from a module's table.
#include "sources/kit/kit.h"

#include "gfx/picture.h"

namespace {

// Creates the panel and adds the table's items and their pictures; false when it was built
// before.
bool build(panel &p, const char *title, const panel_item_row *table)
{
    if (p.name)
        return false;
    panel_create(&p, title, 0, 0, 0, 0);
    panel_add_items(&p, table);
    panel_alloc_item_images(&p);
    return true;
}

} // namespace

void source_panels_twin(module_msg *msg, panel (&panels)[2], const char *title, const panel_item_row *table)
{
    for (int k = 0; k < 2; ++k) {
        if (build(panels[k], title, table))
            panel_clone_descriptors(&panels[k]);
        msg->panels[k] = &panels[k];
    }
}

void source_panel_single(module_msg *msg, panel &p, const char *title, const panel_item_row *table)
{
    build(p, title, table);
    msg->panels[0] = &p;
}

void source_pad_cross_draw(xy_pad_item *pad)
{
    if (!pad)
        return;
    picture &p = pad->picture;
    if (!p.pixels || p.type != 1 || p.width <= 0 || p.height <= 0)
        return;
    const int32_t cx = p.width / 2, cy = p.height / 2;
    for (int32_t y = 0; y < p.height; ++y)
        p.pixels[y * p.width + cx] = 128;
    for (int32_t x = 0; x < p.width; ++x)
        p.pixels[cy * p.width + x] = 128;
}
