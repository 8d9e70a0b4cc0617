// avi_writer.h: writing uncompressed 24-bit AVI files at a fixed frame rate.
#pragma once

#include <cstdint>

// Opens path for width x height frames at fps; true when the file is open.
bool avi_open(const char *path, int32_t width, int32_t height, int32_t fps);

// Appends one frame: height rows of width 32-bit pixels starting at pixels, row_stride bytes
// apart.
void avi_write_frame(const uint8_t *pixels, int32_t row_stride);

// Finishes and closes the file; does nothing when no file is open.
void avi_close();
