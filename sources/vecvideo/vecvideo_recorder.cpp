// The engine's vector-video recorder: the painter's primitives and the frame ends, gathered
// a frame at a time and written into one file under one lock.
#include "sources/vecvideo/vecvideo.h"

#include "core/files.h"
#include "core/frames.h"
#include "core/log.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// Puts the last point off the frame, so that a segment starting inside it gets a full record with
// its own colour. ensure_open and the frame end both call this, so a chain of joined segments
// begins anew with each file and each frame.
void forget_last_point(vector_recorder &rec)
{
    rec.last_x = -1;
    rec.last_y = -1;
}

// Opens the file a primitive of that kind starts, unless one is open; false when none is.
bool ensure_open(vector_recorder &rec, vector_recording kind)
{
    // An open file is kept whatever the kind asked for: the kind counts only for the call that
    // opens the file.
    if (rec.handle >= 0)
        return true;
    const int handle = file_create(kind == vector_recording::lines ? "lowtide.vec" : "aviplay.vec", 0, 1);
    if (handle < 0)
        return false;
    rec.handle = handle;
    rec.kind = kind;
    rec.frames_written = 0;
    rec.failed = false;
    rec.pending.clear();
    forget_last_point(rec);
    return true;
}

// Writes the gathered records. A write that failed leaves the file short: nothing more goes
// into it, so that its readers still find whole frames up to the failure.
bool flush(vector_recorder &rec)
{
    const auto size = static_cast<int64_t>(rec.pending.size());
    // Nothing gathered counts as written, without a call to the platform. A short write counts as
    // a failure just as a refused one does.
    const bool written = size == 0 || sys_file_write(rec.handle, rec.pending.data(), size) == size;
    // Cleared after a failure too, so that the lost records are not tried again.
    rec.pending.clear();
    if (!written) {
        rec.failed = true;
        log_printf("ERROR (vector video) >> write failed, the recording stops here");
    }
    return written;
}

// A primitive's records wait for the frame end unless enough are waiting.
bool taken(vector_recorder &rec)
{
    // One frame may therefore reach the file in several writes.
    return rec.pending.size() < vector_recorder_flush_bytes || flush(rec);
}

bool record_segment(vector_recorder &rec, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb,
                    uint8_t alpha)
{
    const int32_t w = render_size.width, h = render_size.height;
    // A continuation holds only its end point, so the start, the colour and the alpha must all
    // equal the last segment's. After (0,0)-(10,5), a segment (10,5)-(20,5) of the same colour is
    // stored as its end alone.
    const bool joins = x0 == rec.last_x && y0 == rec.last_y && std::memcmp(rgb, rec.last_rgb, 3) == 0 &&
                       alpha == rec.last_alpha;
    if (joins) {
        vector_video_put_continuation(rec.pending, {vector_video_scale(x1, w), vector_video_scale(y1, h)});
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
        vector_video_put_line_start(rec.pending, r);
        std::memcpy(rec.last_rgb, rgb, 3);
        rec.last_alpha = alpha;
    }
    // Kept in pixels as given, not as scaled bytes: two different points can scale to the same
    // byte and would join falsely.
    rec.last_x = x1;
    rec.last_y = y1;
    return taken(rec);
}

bool record_triangle(vector_recorder &rec, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const uint8_t *rgb)
{
    const int32_t w = render_size.width, h = render_size.height;
    // A triangle record has room for one colour byte, and the first of rgb is taken.
    const vector_triangle r = {vector_video_scale(x0, w), vector_video_scale(y0, h), vector_video_scale(x1, w),
                               vector_video_scale(y1, h), vector_video_scale(x2, w), vector_video_scale(y2, h),
                               rgb[0]};
    vector_video_put_triangle(rec.pending, r);
    return taken(rec);
}

} // namespace

bool vector_recorder_primitive(vector_recorder &rec, int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, const uint8_t *rgb, int32_t value)
{
    // Checked before the lock and before ensure_open, so a refused call creates no file.
    if ((kind != vector_kind_segment && kind != vector_kind_triangle) || !rgb)
        return false;
    std::lock_guard<std::mutex> hold(rec.lock);
    const vector_recording opens = kind == vector_kind_segment ? vector_recording::lines : vector_recording::triangles;
    // After a failed write the file stays open with the flag set: primitives are refused until
    // vector_recorder_close clears both.
    if (!ensure_open(rec, opens) || rec.failed)
        return false;
    if (kind == vector_kind_segment)
        return record_segment(rec, x0, y0, x1, y1, rgb, static_cast<uint8_t>(value));
    return record_triangle(rec, x0, y0, x1, y1, x2, y2, rgb);
}

bool vector_recorder_frame_end(vector_recorder &rec, const uint32_t *grid)
{
    std::lock_guard<std::mutex> hold(rec.lock);
    // A frame end opens no file, so frames that end before the first primitive leave no record.
    if (rec.handle < 0 || rec.failed)
        return false;
    ++rec.frames_written;
    if (rec.kind == vector_recording::triangles)
        vector_video_put_triangle_frame_end(rec.pending);
    else
        vector_video_put_frame_end(rec.pending, grid);
    forget_last_point(rec);
    log_printf("frame %d", rec.frames_written);
    // Flushed whatever the amount waiting, so that after each successful frame end the file holds
    // whole frames.
    return flush(rec);
}

void vector_recorder_close(vector_recorder &rec)
{
    std::lock_guard<std::mutex> hold(rec.lock);
    if (rec.handle >= 0) {
        if (!rec.failed)
            flush(rec);
        sys_file_close(rec.handle);
    }
    rec.pending.clear();
    // With the handle at -1 the next primitive creates its file anew.
    rec.handle = -1;
    rec.kind = vector_recording::none;
    rec.failed = false;
}

bool vector_recorder_open(vector_recorder &rec)
{
    std::lock_guard<std::mutex> hold(rec.lock);
    return rec.handle >= 0;
}
