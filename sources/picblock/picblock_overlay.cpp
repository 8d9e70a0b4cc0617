// The picblock overlay frames (message 12): nested outlines around the latest block.
#include "sources/picblock/picblock.h"

#include "core/frames.h"
#include "gfx/fill.h"
#include "sources/kit/kit.h"

#include <algorithm>

void picblock_overlay(const picblock_state &st, uint32_t *frame)
{
    // Only with a photo of the list: a deck choice or an empty list has none to place by.
    const picture *p = source_choice_entry(picblock_photos, st.photo);
    if (!st.overlay || !frame || !p)
        return;
    const int32_t bw = st.block.width, bh = st.block.height;
    const auto x0 = static_cast<int32_t>(int64_t{render_size.width} * st.src_x / std::max(p->width - st.src_w, 1) - bw / 4);
    const auto y0 = static_cast<int32_t>(int64_t{render_size.height} * st.src_y / std::max(p->height - st.src_h, 1) - bh / 4);
    const int32_t x1 = x0 + bw, y1 = y0 + bh;
    // 1 to 17 frames 8 pixels apart, their number swelling over 3000 ms (the clock read
    // before every test), each frame's opacity on a 4444 ms sine 32 ms ahead of the last.
    for (int32_t i = 0; i < 17 && i < 9 + 8 * source_sine(source_now_ms(), 3000); ++i) {
        const int32_t t = source_now_ms();
        const auto alpha = static_cast<uint8_t>(source_trunc(st.overlay_amp * source_sine(int64_t{t} + 32 * i, 4444)) & 0xFF);
        draw_rect_outline_aa(frame, x0 - 8 * i - 1, y0 - 8 * i - 1, x1 + 8 * i + 1, y1 + 8 * i + 1, &st.col_r, alpha);
    }
}
