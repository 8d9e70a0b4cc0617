// The slider's render (message 4): the current picture, the blend into the next one during
// the cross time, and the preview of the GUI.
#include "sources/slider/slider.h"

#include "core/decks.h"
#include "core/frames.h"
#include "faders/luma_key.h"
#include "gfx/pixelops.h"
#include "sources/kit/deck_preview.h"

#include <algorithm>
#include <cstring>

namespace {

// The picture is exactly the frame wide and at least as high, as the time step fits it.
bool fits(const picture &pic)
{
    return pic.pixels && pic.type == 2 && pic.width == render_size.width && pic.height >= render_size.height;
}

const uint32_t *rows_from(const picture &pic, int32_t row)
{
    return reinterpret_cast<const uint32_t *>(pic.pixels) + static_cast<size_t>(row) * pic.width;
}

} // namespace

int32_t slider_first_row(const slider_state &st, int32_t height, bool scroll, bool scrolled)
{
    const int64_t excess = static_cast<int64_t>(height) - render_size.height;
    if (excess <= 0)
        return 0;
    if (!scroll)
        return static_cast<int32_t>(excess / 2);
    if (!scrolled)
        return 0;
    const int64_t slot = static_cast<int64_t>(st.still_ms) + st.cross_ms;
    if (slot <= 0)
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(excess * st.phase / slot, 0, excess));
}

void slider_render(const slider_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;
    if (st.bank < 0 || st.bank >= slider_bank_count) {
        frame_clear(frame);
        return;
    }
    // A next picture whose fit waits for the next time step is not drawn before the cross
    // time, when that step has fitted it.
    const bool next_ready = fits(st.next) || (st.next_unfitted.bytes && st.phase < st.still_ms);
    if (st.current_index == -1 || st.next_index == -1 || !fits(st.current) || !next_ready)
        return; // the frame keeps what it showed

    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::memcpy(frame, rows_from(st.current, slider_first_row(st, st.current.height, st.scroll, true)), pixels * 4);
    if (st.phase >= st.still_ms) {
        const uint32_t *next = rows_from(st.next, slider_first_row(st, st.next.height, st.scroll, false));
        const int64_t into = static_cast<int64_t>(st.phase) - st.still_ms;
        const auto level = static_cast<int32_t>(std::clamp<int64_t>(into * 255 / std::max(st.cross_ms, 1), 0, 255));
        const uint8_t transition = slider_banks[st.bank].transition;
        if (transition == 1) {
            pix_add_sat_fade(frame, next, level, -1);
        } else if (transition == 2) {
            luma_key_tables_build(static_cast<int32_t>(row), 0);
            pix_blend_luma_key(static_cast<int32_t>(row), frame, next, level, -1);
        } else {
            pix_crossfade(frame, next, level, -1);
        }
    }
    // The preview of the GUI side that shows this deck row.
    if (row < slider_order_rows)
        source_preview_fill(slider_previews[row], slider_preview_ready[row], frame, row);
}
