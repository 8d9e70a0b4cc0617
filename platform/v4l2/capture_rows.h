// capture_rows.h: how a V4L2 buffer becomes the frame the capture receiver expects (internal
// to the capture layer; tests call it directly).
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

// False for I420 whose width is not a multiple of 4 or whose height is odd: the receiver
// reads the V plane (width / 4) x height bytes after the U plane's start and whole pairs of
// rows, which match the dense planes (V after (width / 2) x (height / 2) bytes of U) only at
// such sizes. Every other format passes.
bool capture_format_supported(const sys_capture_format &format);

// Bytes of one dense frame of the format: width x height x bits / 8 for RGB and packed YUV,
// the Y plane and two quarter-size chroma planes for I420; 0 for other formats and empty or
// negative sizes.
size_t capture_dense_size(const sys_capture_format &format);

// Bytes a device buffer of the format must hold with bytes_per_line bytes a row (of the Y
// plane for I420, whose chroma rows are half as long); 0 where capture_dense_size is 0.
size_t capture_buffer_need(const sys_capture_format &format, uint32_t bytes_per_line);

// What becomes of a device buffer of the format holding used bytes: packed densely (used
// reaches capture_buffer_need), handed over raw as the device filled it (a format without a
// dense size, or fewer bytes than a dense frame, which the receiver drops by its length), or
// dropped here (at least as long as a dense frame, which would pass for a whole one, yet
// short of the device's rows).
enum class capture_handover { dense, raw, drop };
capture_handover capture_handover_of(const sys_capture_format &format, uint32_t bytes_per_line, size_t used);

// Copies the device buffer (rows top first, bytes_per_line apart) densely into dense
// (capture_dense_size bytes): RGB and packed YUV rows in reverse order, bottom row first,
// I420 planes in their own order. False, writing nothing, when used is below
// capture_buffer_need or the format has no dense size.
bool capture_rows_pack(const sys_capture_format &format, uint32_t bytes_per_line, const uint8_t *buffer, size_t used,
                       uint8_t *dense);
