// The engine's vector-video recorder: the painter's primitives and the frame ends, written
// into one file under one lock.
#include "sources/vecvideo/vecvideo.h"

#include "core/files.h"
#include "core/frames.h"
#include "core/log.h"
#include "platform/platform.h"

#include <cstring>

namespace {

void forget_last_point(vector_recorder &rec)
{
    rec.last_x = -1;
    rec.last_y = -1;
}

// Opens the file a primitive of that kind starts, unless one is open; false when none is.
bool ensure_open(vector_recorder &rec, vector_recording kind)
{
    if (rec.handle >= 0)
        return true;
    const int handle = file_create(kind == vector_recording::lines ? "lowtide.vec" : "aviplay.vec", 0, 1);
    if (handle < 0)
        return false;
    rec.handle = handle;
    rec.kind = kind;
    rec.frames_written = 0;
    rec.failed = false;
    forget_last_point(rec);
    return true;
}

// A write that failed leaves the file short of a record: nothing more goes into it, so that
// its readers still find whole records up to the failure.
bool note(vector_recorder &rec, bool written)
{
    if (!written) {
        rec.failed = true;
        log_printf("ERROR (vector video) >> write failed, the recording stops here");
    }
    return written;
}

bool record_segment(vector_recorder &rec, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb,
                    uint8_t alpha)
{
    const int32_t w = render_size.width, h = render_size.height;
    const bool joins = x0 == rec.last_x && y0 == rec.last_y && std::memcmp(rgb, rec.last_rgb, 3) == 0 &&
                       alpha == rec.last_alpha;
    bool written;
    if (joins) {
        written = vector_video_write_continuation(rec.handle, {vector_video_scale(x1, w), vector_video_scale(y1, h)});
    } else {
        const vector_line_start r = {{vector_video_marker, vector_video_marker},
                                     vector_video_scale(x0, w),
                                     vector_video_scale(y0, h),
                                     vector_video_scale(x1, w),
                                     vector_video_scale(y1, h),
                                     rgb[0],
                                     rgb[1],
                                     rgb[2],
                                     alpha};
        written = vector_video_write_line_start(rec.handle, r);
        std::memcpy(rec.last_rgb, rgb, 3);
        rec.last_alpha = alpha;
    }
    rec.last_x = x1;
    rec.last_y = y1;
    return note(rec, written);
}

bool record_triangle(vector_recorder &rec, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const uint8_t *rgb)
{
    const int32_t w = render_size.width, h = render_size.height;
    const vector_triangle r = {vector_video_scale(x0, w), vector_video_scale(y0, h), vector_video_scale(x1, w),
                               vector_video_scale(y1, h), vector_video_scale(x2, w), vector_video_scale(y2, h),
                               rgb[0]};
    return note(rec, vector_video_write_triangle(rec.handle, r));
}

} // namespace

bool vector_recorder_primitive(vector_recorder &rec, int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, const uint8_t *rgb, int32_t value)
{
    if ((kind != vector_kind_segment && kind != vector_kind_triangle) || !rgb)
        return false;
    std::lock_guard<std::mutex> hold(rec.lock);
    const vector_recording opens = kind == vector_kind_segment ? vector_recording::lines : vector_recording::triangles;
    if (!ensure_open(rec, opens) || rec.failed)
        return false;
    if (kind == vector_kind_segment)
        return record_segment(rec, x0, y0, x1, y1, rgb, static_cast<uint8_t>(value));
    return record_triangle(rec, x0, y0, x1, y1, x2, y2, rgb);
}

bool vector_recorder_frame_end(vector_recorder &rec, const uint32_t *grid)
{
    std::lock_guard<std::mutex> hold(rec.lock);
    if (rec.handle < 0 || rec.failed)
        return false;
    ++rec.frames_written;
    const bool written = rec.kind == vector_recording::triangles ? vector_video_write_triangle_frame_end(rec.handle)
                                                                  : vector_video_write_frame_end(rec.handle, grid);
    forget_last_point(rec);
    log_printf("frame %d", rec.frames_written);
    return note(rec, written);
}

void vector_recorder_close(vector_recorder &rec)
{
    std::lock_guard<std::mutex> hold(rec.lock);
    if (rec.handle >= 0)
        sys_file_close(rec.handle);
    rec.handle = -1;
    rec.kind = vector_recording::none;
    rec.failed = false;
}

bool vector_recorder_open(vector_recorder &rec)
{
    std::lock_guard<std::mutex> hold(rec.lock);
    return rec.handle >= 0;
}
