// The AVI clip reader over the platform's FFmpeg clips.
#include "sources/aviplay/avi_reader.h"

#include "core/log.h"

#include <climits>
#include <cstring>

void avi_library_init()
{
}

void avi_library_exit()
{
}

int32_t avi_reader_open(const char *path, avi_reader *reader)
{
    // Zeroing drops any handle still in the record without closing it, so a reader that is open
    // must go through avi_reader_close first. It also means a failed open leaves open at 0, and
    // close and fetch then do nothing.
    std::memset(reader, 0, sizeof(*reader));
    sys_avi_stream_info info{};
    sys_avi_failure failure = sys_avi_failure::none;
    sys_avi_clip clip = sys_avi_open(sys_native_path(path), &info, &failure);
    if (!clip) {
        switch (failure) {
        case sys_avi_failure::stream:
            log_printf("error AVIFileGetStream");
            break;
        case sys_avi_failure::info:
            log_printf("error AVIStreamInfo");
            break;
        case sys_avi_failure::decoder:
            log_printf("error AVIStreamGetFrameOpen");
            break;
        default:
            log_printf("error AVIFileOpen");
            break;
        }
        return -1;
    }
    reader->clip = clip;
    // A rate of 30000 over a scale of 1001 gives about 29.97; a zero scale gives 0.0 instead of a
    // division by zero.
    reader->fps = info.scale ? double(info.rate) / double(info.scale) : 0.0;
    // Capped before the narrowing cast, so an oversized start or length cannot wrap to a wrong
    // number.
    reader->first_frame = info.start > INT32_MAX ? INT32_MAX : int32_t(info.start);
    reader->frame_count = info.length > INT32_MAX ? INT32_MAX : int32_t(info.length);
    reader->width = info.width;
    reader->height = info.height;
    reader->open = 1;
    return 0;
}

void avi_reader_close(avi_reader *reader)
{
    if (!reader->open)
        return;
    sys_avi_close(reader->clip);
    reader->clip = nullptr;
    reader->open = 0;
}

const uint32_t *avi_reader_fetch(avi_reader *reader, int32_t index)
{
    // Stored before the checks, so a refused index is recorded too.
    reader->last_index = index;
    if (!reader->open || index < 0 || index >= reader->frame_count)
        return nullptr;
    // A decoder that fails by throwing counts as no frame, for every caller.
    try {
        // Added in 64 bits, because first_frame and index can each be close to INT32_MAX.
        return sys_avi_frame(reader->clip, int64_t(reader->first_frame) + index);
    } catch (...) {
        return nullptr;
    }
}
