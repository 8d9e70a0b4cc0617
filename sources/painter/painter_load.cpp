// The painter's module-wide pictures: the brush, the coloured brush and the layer of each
// deck row, made at message 0 and released at message 9.
#include "sources/painter/painter.h"

#include "core/log.h"
#include "core/memory.h"
#include "gfx/picture_load.h"

#include <cstdlib>

picture painter_brush_grey = {};
picture painter_brushes[painter_rows] = {};
uint32_t *painter_layers[painter_rows] = {};

namespace {

constexpr const char *brush_name = "wendarolith\\tools\\paintblob.tga";

int32_t layer_bytes = 0; // the size of each layer, counted in mem_usage

void release_picture(picture &pic)
{
    if (pic.pixels)
        picture_free(&pic);
    pic = {};
}

} // namespace

void painter_release()
{
    release_picture(painter_brush_grey);
    for (picture &brush : painter_brushes)
        release_picture(brush);
    for (uint32_t *&layer : painter_layers)
        if (layer) {
            std::free(layer);
            mem_usage.fetch_sub(layer_bytes);
            layer = nullptr;
        }
    layer_bytes = 0;
}

void painter_load_brush()
{
    painter_release();
    if (picture_load(brush_name, &painter_brush_grey, -1, -1) == 0 &&
        (painter_brush_grey.type != 1 || painter_brush_grey.width != painter_brush_side ||
         painter_brush_grey.height != painter_brush_side)) {
        // Stamping reads the whole 512 x 512 brush as grey levels: any other picture would be
        // read outside its pixels, so the painter works without a brush.
        log_printf("ERROR (painter) >> brush %s is not an 8-bit picture of 512 x 512", brush_name);
        release_picture(painter_brush_grey);
    }
    for (picture &brush : painter_brushes)
        img_alloc_rgba(&brush, painter_brush_side, painter_brush_side);
    const int64_t bytes = int64_t{render_size.width} * render_size.height * 4;
    if (bytes <= 0 || bytes > INT32_MAX)
        return;
    layer_bytes = static_cast<int32_t>(bytes);
    for (uint32_t *&layer : painter_layers)
        alloc_mem(&layer, layer_bytes, 1);
}

uint32_t *painter_layer(uint32_t row)
{
    if (row >= painter_rows || int64_t{render_size.width} * render_size.height * 4 != layer_bytes)
        return nullptr;
    return painter_layers[row];
}
