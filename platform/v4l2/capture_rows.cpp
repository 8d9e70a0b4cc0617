// Device buffers of the capture layer made dense and turned into the receiver's row order.
#include "platform/v4l2/capture_rows.h"

#include <cstring>

namespace {

// Bytes of one row of pixels for the formats stored one plane, row by row; 0 for others.
size_t packed_row_bytes(const sys_capture_format &f)
{
    if (f.compression == sys_capture_yuy2 || f.compression == sys_capture_uyvy)
        return static_cast<size_t>(f.width) * 2;
    if (f.compression == 0 && (f.bits == 16 || f.bits == 24 || f.bits == 32))
        return static_cast<size_t>(f.width) * static_cast<size_t>(f.bits / 8);
    return 0;
}

bool has_size(const sys_capture_format &f)
{
    return f.width > 0 && f.height > 0;
}

} // namespace

bool capture_format_supported(const sys_capture_format &f)
{
    return f.compression != sys_capture_i420 || (f.width % 4 == 0 && f.height % 2 == 0);
}

size_t capture_dense_size(const sys_capture_format &f)
{
    if (!has_size(f))
        return 0;
    const auto w = static_cast<size_t>(f.width), h = static_cast<size_t>(f.height);
    if (f.compression == sys_capture_i420)
        return w * h + 2 * (w / 2) * (h / 2);
    return packed_row_bytes(f) * h;
}

size_t capture_buffer_need(const sys_capture_format &f, uint32_t bytes_per_line)
{
    if (!has_size(f))
        return 0;
    const auto w = static_cast<size_t>(f.width), h = static_cast<size_t>(f.height);
    const size_t line = bytes_per_line;
    if (f.compression == sys_capture_i420) {
        if (line < w)
            return 0;
        const size_t chroma_line = line / 2, chroma_rows = h / 2;
        if (chroma_rows == 0 || w / 2 == 0)
            return line * (h - 1) + w;
        // The V plane's last row is the last byte read.
        return line * h + chroma_line * chroma_rows + chroma_line * (chroma_rows - 1) + w / 2;
    }
    const size_t row = packed_row_bytes(f);
    if (row == 0 || line < row)
        return 0;
    return line * (h - 1) + row;
}

capture_handover capture_handover_of(const sys_capture_format &f, uint32_t bytes_per_line, size_t used)
{
    const size_t dense = capture_dense_size(f), need = capture_buffer_need(f, bytes_per_line);
    if (dense != 0 && need != 0 && used >= need)
        return capture_handover::dense;
    if (dense == 0 || used < dense)
        return capture_handover::raw;
    return capture_handover::drop;
}

bool capture_rows_pack(const sys_capture_format &f, uint32_t bytes_per_line, const uint8_t *buffer, size_t used,
                       uint8_t *dense)
{
    const size_t need = capture_buffer_need(f, bytes_per_line);
    if (need == 0 || used < need || capture_dense_size(f) == 0)
        return false;
    const auto w = static_cast<size_t>(f.width), h = static_cast<size_t>(f.height);
    const size_t line = bytes_per_line;
    if (f.compression == sys_capture_i420) {
        // Planes in their order, each row top first: the I420 conversion reverses the rows.
        for (size_t y = 0; y < h; ++y)
            std::memcpy(dense + y * w, buffer + y * line, w);
        const size_t cw = w / 2, ch = h / 2, chroma_line = line / 2;
        const uint8_t *u = buffer + line * h, *v = u + chroma_line * ch;
        uint8_t *du = dense + w * h, *dv = du + cw * ch;
        for (size_t y = 0; y < ch; ++y) {
            std::memcpy(du + y * cw, u + y * chroma_line, cw);
            std::memcpy(dv + y * cw, v + y * chroma_line, cw);
        }
        return true;
    }
    // RGB and packed YUV: the bottom row first, as a Windows driver delivered them.
    const size_t row = packed_row_bytes(f);
    for (size_t y = 0; y < h; ++y)
        std::memcpy(dense + y * row, buffer + (h - 1 - y) * line, row);
    return true;
}
