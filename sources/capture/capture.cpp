// The capture source's procedure: load, the deck counts, shutting down.
#include "sources/capture/capture.h"

#include "core/config.h"
#include "core/log.h"
#include "gfx/imgcache.h"
#include "sources/kit/kit.h"
#include "sources/kit/row_marks.h"
#include "sources/module_procs.h"

capture_state capture_working = {1, 0, 0, 0, 0, 0};
capture_ring_block capture_ring;
std::mutex capture_lock;
uint8_t capture_counted_rows = 0;
picture live_capture_image = {};
int32_t live_capture_clock = -1;

namespace {

// Captures larger than this are refused: no driver delivers them, and the ring's sizes must
// stay within 32-bit byte counts.
constexpr int32_t max_side = 8192;

bool format_accepted(const capture_ring_block &r)
{
    if (r.width <= 0 || r.height <= 0 || r.width > max_side || r.height > max_side)
        return false;
    if (r.format_kind == capture_kind_rgb)
        return r.bits == 16 || r.bits == 24 || r.bits == 32;
    return r.format_kind == capture_kind_yuy2 || r.format_kind == capture_kind_uyvy ||
           r.format_kind == capture_kind_i420;
}

// The scaled path's table for the render size: output row r (0 the top) reads capture row
// (height - 1) * (H - 1 - r) / (H - 1) of the bottom-up ring buffer.
void remap_build(capture_ring_block &r, int32_t W, int32_t H)
{
    r.remap_table.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
    for (int32_t row = 0; row < H; ++row) {
        const int32_t y = H - 1 - row;
        const int32_t sy = H > 1 ? static_cast<int32_t>(int64_t{r.height - 1} * y / (H - 1)) : 0;
        for (int32_t c = 0; c < W; ++c) {
            const int32_t sx = W > 1 ? static_cast<int32_t>(int64_t{r.width - 1} * c / (W - 1)) : 0;
            r.remap_table[static_cast<size_t>(row) * W + c] = (sy * r.width + sx) * 4;
        }
    }
}

} // namespace

bool capture_load()
{
    // A second load closes the session of the first before it starts afresh.
    capture_window_close();
    capture_ring_block &r = capture_ring;
    r.running = 0;
    r.instances = 0;
    capture_counted_rows = 0;
    r.width = r.height = r.bits = r.pixel_count = 0;
    r.format_kind = -1;
    r.display_path = capture_path_scaled;
    r.paused = 0;
    r.ring_size = config_has("capture_buffer_size") ? config_get_int_clamped("capture_buffer_size", 1, capture_ring_max)
                                                    : 16;
    r.sixteen_nine = config_has("capture_16:9") ? 1 : 0;
    r.wide = config_has("capture_wide_full") ? 1 : 0;
    r.flip = config_has("capture_flip_vert") ? 1 : 0;

    int32_t width = 0, height = 0, bits = 0, kind = -1;
    if (!capture_window_open(&width, &height, &bits, &kind))
        return false;
    r.width = width, r.height = height, r.bits = bits, r.format_kind = kind;
    if (!format_accepted(r)) {
        log_printf("capture error: please use uncompressed 16,24,32 bit RGB, UYVY, YUY2 or I420 modes.");
        return false;
    }
    r.pixel_count = r.width * r.height;

    const int32_t W = render_size.width, H = render_size.height;
    r.remap_width = W, r.remap_height = H;
    r.remap_table.clear();
    if (W == 640 && H == 480 && r.width == 320 && r.height == 240)
        r.display_path = capture_path_320x240;
    else if (W == 640 && H == 480 && r.width == 640 && r.height == 480)
        r.display_path = capture_path_640x480;
    else {
        r.display_path = capture_path_scaled;
        remap_build(r, W, H);
    }

    const auto frame = static_cast<size_t>(r.pixel_count);
    r.scratch.assign(frame, 0);
    r.buffers.assign(static_cast<size_t>(r.ring_size), std::vector<uint32_t>(frame, 0));
    if (r.write_index < 0 || r.write_index >= r.ring_size)
        r.write_index = 0;

    // The live picture is registered once; later loads remake its pixels.
    img_alloc_rgba(&live_capture_image, W, H);
    live_capture_image.alpha_kind = 1;
    live_capture_clock = -1;
    if (imgcache_find("<live-capture>") != &live_capture_image)
        imgcache_register(&live_capture_image, "<live-capture>", "capture");

    // Last: the frame store reads the ring only from here on (and only once a deck holds
    // the source).
    r.running = 1;
    return true;
}

void capture_shutdown()
{
    capture_window_close();
    // The lock is the program's: there is nothing to delete, made by a load or not.
}

void capture_reset(uint32_t row)
{
    // A deck row reset again keeps its one count.
    if (source_row_mark(capture_counted_rows, row))
        capture_ring.instances.fetch_add(1);
    capture_working = {1, 0, 0, 0, 0, capture_ring.write_index.load()};
}

void capture_close(uint32_t row)
{
    // A deck that took the source by a copy was never counted.
    if (source_row_unmark(capture_counted_rows, row) && capture_ring.instances.load() > 0)
        capture_ring.instances.fetch_sub(1);
}

void capture_rows_swapped(uint32_t a, uint32_t b)
{
    source_row_marks_swap(capture_counted_rows, a, b);
}

void capture_rows_rotated(uint32_t row, uint8_t four)
{
    source_row_marks_rotate(capture_counted_rows, row, four, capture_proc);
}

void capture_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<capture_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        if (!capture_load())
            msg->load_error = 1;
        break;
    case module_msg_reset:
        capture_reset(msg->row);
        break;
    case module_msg_time:
        std::this_thread::yield();
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            capture_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            capture_render(*inst, msg);
        break;
    case module_msg_write_state:
        if (inst)
            capture_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            capture_line_read(msg->line, *inst);
        break;
    case module_msg_close:
        capture_close(msg->row);
        break;
    case module_msg_shutdown:
        capture_shutdown();
        break;
    case module_msg_swapped:
        capture_rows_swapped(msg->rows[0], msg->rows[1]);
        break;
    case module_msg_rotated:
        capture_rows_rotated(msg->row, msg->rotate_four);
        break;
    case module_msg_build_panels:
        capture_build_panels(msg);
        break;
    default:
        break;
    }
    source_answer(msg, capture_working);
}
