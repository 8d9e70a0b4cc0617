// Message 4: a ring frame drawn at the render size, the post steps, the thumbnail and the
// live picture, all under the capture lock.
#include "sources/capture/capture.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "gfx/pixelops.h"
#include "gfx/resample.h"
#include "gfx/scale.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstring>

picture capture_thumbs[4] = {};
std::atomic<uint8_t> capture_thumb_fresh[4] = {};

namespace {

int32_t wrap(int64_t v, int32_t n)
{
    const auto m = static_cast<int32_t>(v % n);
    return m < 0 ? m + n : m;
}

// The ring position the deck shows: the base (newest, random, or stepped) frame_delay back.
int32_t choose(capture_state &inst, int32_t n)
{
    int32_t base = inst.random_pick ? sys_rand() % n : capture_ring.write_index.load();
    if (inst.step_back || inst.step_forward) {
        int32_t f = wrap(inst.frozen_index, n); // a ring made smaller by a new load
        if (inst.step_back)
            f = f - 1 < 0 ? n - 1 : f - 1;
        if (inst.step_forward)
            f = (f + 1) % n;
        inst.frozen_index = f;
        base = f;
    }
    return wrap(int64_t{base} - inst.frame_delay, n);
}

// A 320x240 capture (bottom row first) doubled into a 640x480 frame in one of four modes.
void draw_320x240(const uint32_t *src, uint32_t *out, int32_t mode)
{
    constexpr int32_t sw = 320, ow = 640;
    switch (mode) {
    case 0:
        for (int32_t k = 0; k < 240; ++k) {
            const uint32_t *s = src + (239 - k) * sw;
            uint32_t *o0 = out + (2 * k) * ow, *o1 = o0 + ow;
            for (int32_t x = 0; x < ow; ++x)
                o0[x] = o1[x] = s[x / 2];
        }
        break;
    case 1:
        pix_double_320x240(out, src);
        break;
    case 2:
        for (int32_t k = 0; k < 240; ++k) {
            const uint32_t *s = src + (239 - k) * sw;
            uint32_t *o0 = out + (2 * k) * ow, *o1 = o0 + ow;
            for (int32_t j = 0; j < 160; ++j) {
                const uint32_t p = s[2 * j], q = s[2 * j + 1];
                const uint32_t top[4] = {p, q, q, p}, bottom[4] = {q, p, p, q};
                std::memcpy(o0 + 4 * j, top, sizeof top);
                std::memcpy(o1 + 4 * j, bottom, sizeof bottom);
            }
        }
        break;
    case 3:
        for (int32_t k = 0; k < 120; ++k) {
            const uint32_t *upper = src + (239 - 2 * k) * sw, *lower = src + (238 - 2 * k) * sw;
            for (int32_t j = 0; j < 160; ++j) {
                const uint32_t a = upper[2 * j], b = upper[2 * j + 1], c = lower[2 * j], d = lower[2 * j + 1];
                const uint32_t block[4][4] = {{a, c, b, d}, {b, d, a, c}, {c, a, d, b}, {d, b, c, a}};
                for (int32_t i = 0; i < 4; ++i)
                    std::memcpy(out + (4 * k + i) * ow + 4 * j, block[i], sizeof block[i]);
            }
        }
        break;
    default:
        break; // an unknown mode draws nothing
    }
}

void flip_rows(uint32_t *out, int32_t W, int32_t H)
{
    for (int32_t i = 0; i < H / 2; ++i) {
        uint32_t *a = out + static_cast<size_t>(i) * W, *b = out + static_cast<size_t>(H - 1 - i) * W;
        std::swap_ranges(a, a + W, b);
    }
}

// The 16:9 and wide steps draw into the row's channel work frame and exchange it with the
// output frame. Sized from the render size as 640x480 sizes them: bars of an eighth of the
// height, a crop of the central three quarters.
void letterbox(module_msg *msg, uint32_t *work, int32_t W, int32_t H)
{
    const int32_t bar = H / 8, band = H - 2 * bar;
    const size_t row = static_cast<size_t>(W);
    std::memset(work, 0, row * static_cast<size_t>(bar) * 4);
    std::memset(work + row * static_cast<size_t>(bar + band), 0, row * static_cast<size_t>(H - bar - band) * 4);
    resample_avg2x2_rgb32(work + row * static_cast<size_t>(bar), W, band, *msg->frame, W, H, W);
    sys_swap_pointers(*msg->frame, channel_work_frames[msg->row]);
}

void widen(module_msg *msg, uint32_t *work, int32_t W, int32_t H)
{
    const int32_t x0 = W / 8, y0 = H / 8;
    const uint32_t *crop = *msg->frame + static_cast<size_t>(y0) * W + x0;
    img_scale_bilinear(work, W, H, crop, W - 2 * x0, H - 2 * y0, W, W);
    sys_swap_pointers(*msg->frame, channel_work_frames[msg->row]);
}

bool edited_by_gui(uint32_t row)
{
    return engine_settings.gui_shown && row < 4 &&
           (gui_source_panel_rows[0] == static_cast<int32_t>(row) ||
            gui_source_panel_rows[1] == static_cast<int32_t>(row));
}

} // namespace

void capture_render(capture_state &inst, module_msg *msg)
{
    uint32_t *frame = source_frame(msg);
    if (!frame)
        return;
    capture_ring_block &r = capture_ring;
    if (!r.running.load()) {
        frame_clear(frame);
        return;
    }
    const int32_t W = render_size.width, H = render_size.height;
    std::lock_guard<std::mutex> hold(capture_lock);
    // The display path was made for the render size at load.
    if (W != r.remap_width || H != r.remap_height) {
        frame_clear(frame);
        return;
    }
    const uint32_t *src = r.buffers[static_cast<size_t>(choose(inst, r.ring_size))].data();

    switch (r.display_path) {
    case capture_path_320x240:
        draw_320x240(src, frame, inst.display_mode);
        break;
    case capture_path_640x480:
        for (int32_t row = 0; row < 480; ++row)
            std::memcpy(frame + row * 640, src + (479 - row) * 640, 640 * 4);
        break;
    default:
        pix_deinterlace_even(src, r.scratch.data(), r.width, r.height);
        pix_remap(r.scratch.data(), frame, r.remap_table.data());
        break;
    }

    if (r.flip.load())
        flip_rows(frame, W, H);
    uint32_t *work = msg->row < 6 ? channel_work_frames[msg->row] : nullptr;
    if (r.sixteen_nine.load() && work && work != frame) {
        letterbox(msg, work, W, H);
        work = channel_work_frames[msg->row];
    }
    if (r.wide.load() && work && work != *msg->frame)
        widen(msg, work, W, H);
    const uint32_t *out = *msg->frame;

    if (edited_by_gui(msg->row)) {
        picture &thumb = capture_thumbs[msg->row];
        if (thumb.pixels && thumb.width == 80 && thumb.height == 60) {
            img_thumb_80x60(reinterpret_cast<uint32_t *>(thumb.pixels), out);
            capture_thumb_fresh[msg->row] = 1;
        }
    }

    // The live picture: once per clock value, from the first deck that renders then.
    const int32_t now = source_now_ms();
    if (now != live_capture_clock && live_capture_image.pixels && live_capture_image.width == W &&
        live_capture_image.height == H) {
        const size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
        auto *px = reinterpret_cast<uint32_t *>(live_capture_image.pixels);
        for (size_t i = 0; i < n; ++i)
            px[i] = out[i] | 0xFF000000u;
        live_capture_clock = now;
    }
}
