// avi_reader.h: one open AVI clip, the first video stream of the file, decoded into 32-bit
// frames (bytes B, G, R and a fourth byte, rows bottom-up, each row exactly `width` pixels).
//
// The record is embedded by value in every aviplay slot state, which the engine copies byte
// for byte: a copy holds the other record's handle without owning it and must be cleared
// (not closed) before it is reopened. avi_reader_open logs the step that fails ("error
// AVIFileOpen" for a file that does not open as AVI, "error AVIFileGetStream" without a video
// stream, "error AVIStreamInfo" for an unusable frame size, "error AVIStreamGetFrameOpen"
// without a decoder) and leaves `open` at 0. Decoding (avi_reader_fetch) is called with the
// aviplay clip lock held; open and close run on the core thread.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct avi_reader {
    int32_t open;         // 1 after a complete, successful open
    sys_avi_clip clip;    // the file, its stream and decoder (owned while open)
    double fps;           // rate / scale of the stream header; 0 when the scale is 0
    int32_t first_frame;  // the stream's first frame number
    int32_t frame_count;  // the stream's length in frames
    int32_t width;
    int32_t height;
    int32_t last_index;   // the index of the latest fetch, written by avi_reader_fetch
};

// Starts and ends the decoding library (aviplay messages 0 and 9). FFmpeg needs no global
// start; these keep the order of calls and quieten its log.
void avi_library_init();
void avi_library_exit();

// Clears the record, then opens path. 0 on success; -1 and a logged step otherwise.
int32_t avi_reader_open(const char *path, avi_reader *reader);

// Frees what a successful open obtained, once: the record is marked closed.
void avi_reader_close(avi_reader *reader);

// Records index in last_index and, when the reader is open and 0 <= index < frame_count,
// decodes frame first_frame + index. The pixels stay valid until the next fetch or the close
// of this reader; null when there is no frame or the decoder fails (it never throws). The
// caller holds the clip lock.
const uint32_t *avi_reader_fetch(avi_reader *reader, int32_t index);
