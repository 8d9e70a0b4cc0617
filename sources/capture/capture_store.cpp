// The frame store: each delivered frame converted into the next ring buffer, on the driver's
// thread.
#include "sources/capture/capture.h"

#include <cstring>

size_t capture_frame_bytes()
{
    const capture_ring_block &r = capture_ring;
    const auto pixels = static_cast<size_t>(r.pixel_count);
    switch (r.format_kind) {
    case capture_kind_yuy2:
    case capture_kind_uyvy:
        return pixels * 2;
    case capture_kind_i420: {
        // What the planar conversion reads: the Y plane, U from its end, V after (width / 4)
        // x height bytes of U, (height / 2) x (width / 2) samples of each.
        const auto w = static_cast<size_t>(r.width), h = static_cast<size_t>(r.height);
        return w * h + (w / 4) * h + (h / 2) * (w / 2);
    }
    default:
        return pixels * static_cast<size_t>(r.bits / 8);
    }
}

void capture_frame_store(const uint8_t *data, uint32_t length)
{
    capture_ring_block &r = capture_ring;
    if (r.paused.load() || !r.running.load() || r.instances.load() == 0)
        return;
    // A frame shorter than the format (a partial buffer, a format changed under us) is
    // dropped rather than read past its end.
    if (!data || length < capture_frame_bytes())
        return;

    std::lock_guard<std::mutex> hold(capture_lock);
    const int32_t index = (r.write_index.load() + 1) % r.ring_size;
    r.write_index = index;
    uint32_t *target = r.buffers[static_cast<size_t>(index)].data();
    auto *out = reinterpret_cast<uint8_t *>(target);
    const auto pixels = static_cast<size_t>(r.pixel_count);
    switch (r.format_kind) {
    case capture_kind_yuy2:
        yuv_packed_to_rgb(data, target, r.width, r.height, 0);
        break;
    case capture_kind_uyvy:
        yuv_packed_to_rgb(data, target, r.width, r.height, 1);
        break;
    case capture_kind_i420:
        yuv_planar_to_rgb(data, target, r.width, r.height);
        break;
    default:
        if (r.bits == 16) {
            // RGB555: blue bits 0-4, green 5-9, red 10-14, each moved up into its byte.
            for (size_t i = 0; i < pixels; ++i) {
                const uint32_t word = data[2 * i] | (uint32_t{data[2 * i + 1]} << 8);
                out[4 * i] = static_cast<uint8_t>((word & 0x1F) << 3);
                out[4 * i + 1] = static_cast<uint8_t>(((word >> 5) & 0x1F) << 3);
                out[4 * i + 2] = static_cast<uint8_t>(((word >> 10) & 0x1F) << 3);
            }
        } else if (r.bits == 24) {
            for (size_t i = 0; i < pixels; ++i)
                std::memcpy(out + 4 * i, data + 3 * i, 3);
        } else {
            std::memcpy(out, data, pixels * 4);
        }
        break;
    }
}
