// The deck previews of the GUI's source panels: filled by a row's render, taken by a panel.
#include "sources/kit/deck_preview.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "gfx/scale.h"

#include <algorithm>

void source_preview_fill(picture &preview, std::atomic<uint8_t> &filled, const uint32_t *frame, uint32_t row)
{
    if (!engine_settings.gui_shown || !preview.pixels)
        return;
    if (gui_source_panel_rows[0] != static_cast<int32_t>(row) && gui_source_panel_rows[1] != static_cast<int32_t>(row))
        return;
    img_thumb_80x60(reinterpret_cast<uint32_t *>(preview.pixels), frame);
    filled.store(1, std::memory_order_release);
}

void source_preview_take(picture &preview, std::atomic<uint8_t> &filled, uint32_t row,
                         std::vector<uint32_t> &frame, picture *thumb)
{
    if (!filled.load(std::memory_order_acquire)) {
        // The panel's own frame, so that no engine frame is overwritten.
        const size_t pixels = static_cast<size_t>(std::max(render_size.width, 0)) *
                              static_cast<size_t>(std::max(render_size.height + 1, 0));
        if (frame.size() != pixels)
            frame.assign(pixels, 0);
        uint32_t *holder = frame.data();
        deck_render_source(row, &holder);
    }
    filled.store(0, std::memory_order_release);
    if (thumb)
        img_thumb_36x27_from_80x60(thumb, &preview);
}
