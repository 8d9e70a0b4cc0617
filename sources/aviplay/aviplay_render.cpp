// Message 4: the slot's frame decoded and placed into the deck frame, the clips' display
// buffers (zoom map, field buffer) and the rows' hold frames.
#include "sources/aviplay/aviplay.h"

#include "core/decks.h"
#include "core/memory.h"
#include "gfx/pixelops.h"
#include "gfx/resample.h"
#include "gfx/scale.h"
#include "platform/platform.h"
#include "posteffects/painter/strokes.h"
#include "sources/kit/deck_preview.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

picture aviplay_previews[4] = {};
std::atomic<uint8_t> aviplay_preview_updated[4] = {};

namespace {

constexpr int32_t grid_w = 30, grid_h = 17;
constexpr uint32_t row_count = 7;

// What a deck row keeps from one render to the next: its last output (the old picture of a
// switch fade and the source of the stroke painting) and the colour grid of its last
// painted frame. Only the row's own render touches it.
struct row_frames {
    uint32_t *hold = nullptr;
    int32_t width = 0, height = 0;
    uint32_t grid[grid_w * grid_h] = {};
};
row_frames rows[row_count];

int64_t frame_bytes(int32_t w, int32_t h)
{
    return int64_t(w) * int64_t(h) * 4;
}

void hold_free(row_frames &r)
{
    if (!r.hold)
        return;
    std::free(r.hold);
    mem_usage.fetch_sub(frame_bytes(r.width, r.height));
    r.hold = nullptr;
}

// The row's hold frame at the render size, black when new; null when it cannot be made.
uint32_t *hold_frame(uint32_t row, int32_t w, int32_t h)
{
    if (row >= row_count)
        return nullptr;
    row_frames &r = rows[row];
    if (r.hold && (r.width != w || r.height != h))
        hold_free(r);
    if (!r.hold) {
        const int64_t bytes = frame_bytes(w, h);
        if (bytes <= 0 || bytes > INT32_MAX || !alloc_mem(&r.hold, int32_t(bytes), 1))
            return nullptr;
        r.width = w;
        r.height = h;
    }
    return r.hold;
}

int32_t clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A stored (bottom-up) row of a w-pixel picture.
const uint32_t *stored_row(const uint32_t *src, int32_t w, int64_t row)
{
    return src + row * w;
}

// Every source pixel as a 2 x 2 block (a picture of half the frame width).
void place_doubled(uint32_t *dst, const uint32_t *src, int32_t w, int32_t h, int32_t W, int32_t H)
{
    if (W == 640 && H >= 480 && w == 320 && h == 240) {
        pix_double_320x240(dst, src);
        return;
    }
    const int32_t H2 = H / 2;
    int32_t first = 0;   // the deck row of the first pair
    int32_t skip = 0;    // stored rows left out at the bottom
    int32_t pairs = h;
    if (h < H2) {
        first = H2 - h;
        std::memset(dst, 0, size_t(first) * W * 4);
        std::memset(dst + size_t(H - first) * W, 0, size_t(first) * W * 4);
    } else {
        skip = (h - H2) / 2;
        pairs = H2;
    }
    for (int32_t k = 0; k < pairs; ++k) {
        const uint32_t *s = stored_row(src, w, int64_t(skip) + pairs - 1 - k);
        uint32_t *d = dst + size_t(first + 2 * k) * W;
        for (int32_t j = 0; j < w; ++j)
            d[2 * j] = d[2 * j + 1] = s[j];
        std::memcpy(d + W, d, size_t(2 * w) * 4);
    }
}

// The placement rules after the zoom map: centred, doubled, between bands, or nothing.
void place(uint32_t *dst, const uint32_t *src, const aviplay_clip &clip, int32_t w, int32_t h, int32_t W, int32_t H)
{
    if (clip.nostretch && w <= W && h <= H) {
        std::memset(dst, 0, size_t(frame_bytes(W, H)));
        const int32_t x0 = (W - w) / 2, y0 = (H - h) / 2;
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(dst + size_t(y0 + y) * W + x0, stored_row(src, w, h - 1 - y), size_t(w) * 4);
    } else if (w == W / 2) {
        place_doubled(dst, src, w, h, W, H);
    } else if (w == W && h <= H) {
        const int32_t y0 = (H - h) / 2;
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(dst + size_t(y0 + y) * W, stored_row(src, w, h - 1 - y), size_t(w) * 4);
        if (h < H) {
            std::memset(dst, 0, size_t(y0) * W * 4);
            std::memset(dst + size_t(H - y0) * W, 0, size_t(y0) * W * 4);
        }
    }
}

// True when place() writes every pixel of the frame whatever it held before. The 320 x 240
// doubler is left out: it reads the pixels it writes between two source pixels.
bool place_covers(const aviplay_clip &clip, int32_t w, int32_t h, int32_t W, int32_t H)
{
    if (clip.nostretch && w <= W && h <= H)
        return true;
    if (w == W / 2)
        return !(W == 640 && H >= 480 && w == 320 && h == 240) && W % 2 == 0 && H % 2 == 0;
    return w == W && h <= H && (H - h) % 2 == 0;
}

bool buffers_fit(const aviplay_clip &clip, int32_t w, int32_t h, int32_t W, int32_t H)
{
    return clip.buffers_width == w && clip.buffers_height == h && clip.buffers_frame_width == W &&
           clip.buffers_frame_height == H;
}

} // namespace

void aviplay_clip_buffers_free(aviplay_clip &clip)
{
    if (clip.zoom_map)
        mem_usage.fetch_sub(frame_bytes(clip.buffers_frame_width, clip.buffers_frame_height));
    if (clip.field_buffer)
        mem_usage.fetch_sub(frame_bytes(clip.buffers_width, clip.buffers_height));
    std::free(clip.zoom_map);
    std::free(clip.field_buffer);
    clip.zoom_map = nullptr;
    clip.field_buffer = nullptr;
}

void aviplay_clip_buffers_build(int32_t n)
{
    if (n < 0 || n >= aviplay_clip_count)
        return;
    aviplay_clip &clip = aviplay_clips[n];
    aviplay_clip_buffers_free(clip);
    const int64_t W = render_size.width, H = render_size.height;
    const int64_t w = clip.width, h = clip.height;
    clip.buffers_width = clip.width;
    clip.buffers_height = clip.height;
    clip.buffers_frame_width = render_size.width;
    clip.buffers_frame_height = render_size.height;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0 || frame_bytes(clip.width, clip.height) > INT32_MAX ||
        frame_bytes(render_size.width, render_size.height) > INT32_MAX)
        return;
    if (clip.deinterlace)
        alloc_mem(&clip.field_buffer, int32_t(w * h * 4), 1);

    bool map = true;
    if (clip.nostretch && w <= W && h <= H)
        map = false;
    else if (w == W)
        map = h > H || clip.zoom_all;
    else if (w == W / 2)
        map = clip.zoom_all;
    if (!map || !alloc_mem(&clip.zoom_map, int32_t(W * H * 4), 1))
        return;

    // 16.16 accumulators walking the stored rows from the highest one used downwards, so the
    // picture comes out upright. Entries are held inside the picture, which the formulas
    // alone do not do for very narrow or very low clips.
    int32_t *map_out = clip.zoom_map;
    auto entry = [&](int64_t column, int64_t row) {
        column = std::clamp<int64_t>(column, 0, w - 1);
        row = std::clamp<int64_t>(row, 0, h - 1);
        return int32_t((column + row * w) * 4);
    };
    const int64_t hs = h * W / w, ws = w * H / h;
    const int64_t dx = (w << 16) / W;
    if (hs < H && ws >= W) {
        // Wider than the frame: the whole picture stretched over the whole frame.
        int64_t v = (h << 16) - 65536;
        const int64_t dv = v / H;
        for (int64_t y = 0; y < H; ++y, v -= dv) {
            int64_t acc = (ws - W) >> 1;
            for (int64_t x = 0; x < W; ++x, acc += dx)
                map_out[y * W + x] = entry(acc >> 16, v >> 16);
        }
        return;
    }
    // Taller: the top rows cut, the rest stretched over the frame's rows.
    const int64_t cut = hs > H ? (hs - H) >> 1 : 0;
    const int64_t count = std::min(hs, H);
    if (count <= 0)
        return;
    int64_t v = ((h - cut) << 16) - 65536;
    const int64_t dv = v / count;
    const int64_t top = (H - count) >> 1;
    for (int64_t r = 0; r < count; ++r, v -= dv) {
        int64_t acc = 0;
        for (int64_t x = 0; x < W; ++x, acc += dx)
            map_out[(top + r) * W + x] = entry(acc >> 16, v >> 16);
    }
}

void aviplay_render_frames_free()
{
    for (row_frames &r : rows)
        hold_free(r);
}

void aviplay_render(module_msg *msg, aviplay_state &inst)
{
    uint32_t *frame = source_frame(msg);
    const int32_t W = render_size.width, H = render_size.height;
    if (!frame || W <= 0 || H <= 0)
        return;
    if (inst.clip < 0 || inst.clip >= aviplay_clip_count) {
        frame_clear(frame);
        return;
    }
    aviplay_clip &clip = aviplay_clips[inst.clip];
    const uint32_t row = msg->row;

    // The position: jittered back, held to the loop range, or taken from the mouse.
    int64_t p = inst.frame;
    if (inst.rand_frame)
        p -= sys_rand() % 32 + 16;
    int64_t s = 0, e = 0;
    aviplay_loop_range(inst, s, e);
    p = std::max(std::min(p, e), s);
    if (inst.mouse_pos) {
        // Over the frame's real width: the left edge shows the loop start, the right its end.
        const int64_t span = W - 1;
        const int64_t x = std::clamp<int64_t>(input_current().mouse_x, 0, span);
        p = span > 0 ? s + (e - s) * x / span : s;
    }
    std::atomic_ref<int32_t>(clip.position).store(clamp32(p), std::memory_order_relaxed);
    const int64_t index = (clip.deinterlace ? p >> 1 : p) + inst.range_first;

    // Decoding takes the clip lock. A deinterlaced clip writes its shared field buffer, so
    // the lock stays held until that buffer has been placed.
    const int32_t w = inst.reader.width, h = inst.reader.height;
    const bool fields = clip.deinterlace && clip.field_buffer && buffers_fit(clip, w, h, W, H);
    std::unique_lock<std::mutex> lock(aviplay_clip_lock);
    inst.frame_bits = avi_reader_fetch(&inst.reader, clamp32(index));
    if (!inst.frame_bits)
        return;
    if (!fields)
        lock.unlock();

    // Painted as strokes, the placed picture is only the painter's source: it goes straight
    // into the row's hold frame, over a copy of the deck frame where the placement leaves
    // some of the frame's pixels as they were.
    uint32_t *hold = hold_frame(row, W, H);
    const size_t bytes = size_t(frame_bytes(W, H));
    const bool paint = inst.vector_paint && hold;
    const bool mapped = clip.zoom_map && buffers_fit(clip, w, h, W, H);
    uint32_t *placed = paint ? hold : frame;
    if (paint && !mapped && !place_covers(clip, w, h, W, H))
        std::memcpy(hold, frame, bytes);

    const uint32_t *src = inst.frame_bits;
    if (fields) {
        if ((p & 1) == clip.field_select)
            pix_deinterlace_odd(src, clip.field_buffer, w, h);
        else
            pix_deinterlace_even(src, clip.field_buffer, w, h);
        src = clip.field_buffer;
    }
    if (mapped)
        pix_remap(src, placed, clip.zoom_map);
    else
        place(placed, src, clip, w, h, W, H);
    if (lock.owns_lock())
        lock.unlock();

    if (row < 4)
        source_preview_fill(aviplay_previews[row], aviplay_preview_updated[row], placed, row);
    if (paint) {
        resample_bilinear32(rows[row].grid, grid_w, grid_h, hold, W, H, 0);
        frame_clear(frame);
        gpf_paint_strokes(frame, int(row), hold, 400, 75, 4, 255, 1, 8, 16, 0, 360, 360, 10, 0,
                          inst.vector_record ? aviplay_vector_record_cb : nullptr);
    }
    // A recording slot ends its frame with its row's grid (the last one it painted).
    if (inst.vector_record && row < row_count)
        aviplay_vector_record_frame_end(rows[row].grid);

    // The switch fade: from the deck's previous output, the hold frame. It fades only in the
    // rows that have a work frame (0..5).
    if (inst.fade_on_switch && inst.fade_start != -1) {
        const int64_t t = int64_t(source_now_ms()) - inst.fade_start;
        if (inst.fade_ms > 0 && t < inst.fade_ms) {
            const int64_t level = std::clamp<int64_t>(255 - t * 255 / inst.fade_ms, 0, 255);
            if (source_work_frame(row) && hold)
                pix_crossfade(frame, hold, int32_t(level), -1);
        } else {
            inst.fade_start = -1;
            inst.fade_marker = -1;
        }
    }
    if (hold)
        std::memcpy(hold, frame, bytes);
    inst.frame_exact_shown = inst.frame_exact;
}
