// The painter's render: the steps of one frame of a deck row.
#include "sources/painter/painter.h"

#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/blit.h"

#include <cstring>

namespace {

// The coloured brush centred on the target, clipped to the frame.
void stamp(const painter_state &st, uint32_t *frame, const picture &brush)
{
    // The target is the middle of the brush, so its corner lies 256 pixels up and left: target
    // (300, 100) gives (44, -156), and the top 156 brush rows fall outside the frame.
    const int32_t x = st.target_x - painter_brush_side / 2;
    const int32_t y = st.target_y - painter_brush_side / 2;
    // Alpha mode is tested first and so overrides the mode. Erasing then stamps black through the
    // ramp, as the brush gets its colour only when painting.
    if (st.alpha_mode)
        img_draw_alpha(frame, x, y, -1, -1, &brush, 0, 0, 1, 0, static_cast<uint8_t>(st.alfa));
    else if (st.mode == painter_paint)
        img_blit_add_scaled(frame, x, y, -1, -1, &brush, 0, 0, st.alfa);
    else
        img_blit_coltab(frame, x, y, -1, -1, &brush, 0, 0);
}

} // namespace

void painter_render(painter_state &inst, uint32_t *frame, uint32_t row)
{
    if (!frame || row >= painter_rows)
        return;
    const size_t frame_bytes = size_t(render_size.width) * size_t(render_size.height) * 4;
    uint32_t *layer = painter_layer(row);

    // A clear wins over the layer. The restore tests kept, not keep: when keep has just been
    // switched on, the layer still holds an older painting until the end of this render.
    if (inst.clear_request) {
        frame_clear(frame);
        inst.clear_request = 0;
    } else if (inst.kept && layer) {
        std::memcpy(frame, layer, frame_bytes);
    }

    // Get runs before put, so when both are requested the map receives the tinted picture. Both
    // run before the stamp, which therefore is not yet in what the map gets.
    if (inst.get_request)
        painter_map_get(inst, frame);
    if (inst.put_request || inst.save_request || inst.live)
        painter_map_put(inst, frame, row);

    // A resting mouse adds nothing, so the stamp does not build up on one spot. The position is
    // recorded even without a brush.
    if (inst.target_x != inst.last_x || inst.target_y != inst.last_y) {
        picture &brush = painter_brushes[row];
        if (painter_brush_grey.pixels && brush.pixels) {
            painter_build_brush_tables(inst, brush);
            stamp(inst, frame, brush);
        }
        inst.last_x = inst.target_x;
        inst.last_y = inst.target_y;
    }

    if (inst.keep && layer)
        std::memcpy(layer, frame, frame_bytes);
    inst.kept = inst.keep;
}
