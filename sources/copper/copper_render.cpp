// The copper source's render: the moving rectangle, the background, the bars and the time
// distortion.
#include "sources/copper/copper.h"

#include "core/fields.h"
#include "core/frames.h"
#include "gfx/pixelops.h"
#include "mixer/mixer.h"
#include "sources/kit/kit.h"

#include <cstring>

copper_rect copper_rect_at(const copper_state &st, int32_t t, int32_t width, int32_t height)
{
    copper_rect r{};
    r.left = clamp_int(source_trunc(st.x + st.ax * source_sine(t, st.sx)), 0, width - 1);
    r.top = clamp_int(source_trunc(st.y + st.ay * source_sine(t, st.sy)), 0, height - 1);
    r.width = clamp_int(source_trunc(st.w + st.aw * source_sine(t, st.sw)), 0, width);
    if (r.left + r.width > width)
        r.width = width - r.left;
    r.height = clamp_int(source_trunc(st.h + st.ah * source_sine(t, st.sh)), 0, height);
    if (r.top + r.height > height)
        r.height = height - r.top;
    return r;
}

void copper_render(const copper_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;
    const copper_rect r = copper_rect_at(st, source_now_ms(), width, height);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;

    // The scratch row has no work frame: there keep_bg keeps nothing.
    uint32_t *kept = st.keep_bg ? source_work_frame(row) : nullptr;
    // Without the time distortion the finished frame and the kept picture are the same: the
    // kept picture is drawn on where it lies and copied out once, instead of copied in and out.
    uint32_t *canvas = kept && !st.time_ds ? kept : frame;
    if (kept && canvas == frame)
        std::memcpy(frame, kept, bytes);

    if (st.clear_bg) {
        frame_clear(canvas);
    } else if (st.levels < 255) {
        const auto level = static_cast<uint32_t>(clamp_int(st.levels, 0, 255));
        pix_mul_colour(canvas, level << 16 | level << 8 | level);
    }

    copper_pass_work own;
    copper_pass_work &work = row < copper_work_rows ? copper_row_work[row] : own;
    if (st.dir_h)
        copper_render_bars(canvas, st, r.left, r.top, r.width, r.height, copper_horizontal, st.erase, st.shade,
                           st.shade_size, work);
    if (st.dir_v)
        copper_render_bars(canvas, st, r.left, r.top, r.width, r.height, copper_vertical, st.erase, st.shade,
                           st.shade_size, work);
    if (st.time_ds)
        time_distort_frame(frame, &copper_ring_filled);

    if (canvas == kept)
        std::memcpy(frame, kept, bytes);
    else if (kept)
        std::memcpy(kept, frame, bytes);
}
