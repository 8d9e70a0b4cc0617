// avi_writer.h: recording frames into uncompressed AVI files.
//
// One video stream of 24-bit bottom-up DIB frames (rows padded to 4 bytes, as DIB readers
// expect) at a fixed frame rate, no sound, with an "idx1" index; a 2048-byte header written
// at open and completed at close. One file is open at a time. A file never grows past
// avi_size_limit bytes: avi_room_for_frame tells the caller when to go on in a new file, and
// a frame that would not fit is left out. Used by the engine's frame step (through
// engine_avi) on its thread only.
#pragma once

#include <cstdint>

// The largest file the writer makes: 1 GiB, which every AVI 1.0 reader accepts. Tests lower it.
extern int64_t avi_size_limit;

// The highest frame rate a file takes, as the engine limits it: a frame period of 1 ms (the
// header holds the period in whole microseconds, which reach 0 past a million frames).
constexpr int32_t avi_fps_max = 1000;

// Opens path (the engine's spelling, '\' separators allowed), replacing a file of that name,
// for width x height frames (1..65535 each) at fps frames a second (1..avi_fps_max). False when
// the file cannot be made, a size or the rate is out of range, or one frame would not fit
// under avi_size_limit.
bool avi_open(const char *path, int32_t width, int32_t height, int32_t fps);

// Appends one frame: height rows of width 32-bit pixels (bytes B, G, R, A; alpha dropped)
// from pixels, top row first, row_stride bytes apart. Nothing without an open file, after a
// failed write, or when the frame would not fit.
void avi_write_frame(const uint8_t *pixels, int32_t row_stride);

// True while the open file takes another frame under avi_size_limit; false without a file.
bool avi_room_for_frame();

// Writes the index, completes the header and closes the file; nothing when no file is open.
void avi_close();

// Makes these the engine's AVI writer (engine_avi), keeping its free-space query.
void avi_writer_install();
