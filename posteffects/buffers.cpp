// Per-channel buffers: allocated at start, moved with the decks on copy, swap and rotation.
#include "core/memory.h"
#include "platform/platform.h"
#include "posteffects/module_data.h"
#include "posteffects/module_internal.h"

#include <cstdlib>
#include <cstring>

// Keeps eight heap buffers per channel in global arrays, null while not allocated.
// pfx_buffers_alloc sizes them from render_size and records that size in pfx_buffer_size, from
// which later copies and clears take their byte counts. Swap and rotation move only pointers
// between channels, while a copy duplicates the contents that the target state's switches call
// for. The helpers accept null buffers, so a failed or skipped allocation needs no check in the
// callers here.
uint32_t *pfx_difference_history[pfx_channel_count] = {};
int32_t *pfx_zoom_tables[pfx_channel_count] = {};
uint32_t *pfx_feedback_frames[pfx_channel_count] = {};
uint32_t *pfx_merge_frames[pfx_channel_count] = {};
uint8_t *pfx_emboss_maps[pfx_channel_count] = {};
uint32_t *pfx_gap_frames[pfx_channel_count][2] = {};
int32_t *pfx_offset_tables[pfx_channel_count] = {};
frame_size pfx_buffer_size = {0, 0};

namespace {

// Holds one row more than the frame has. At 640 x 480 this gives 640 x 481 x 4 = 1231360 bytes,
// against 1228800 in table_bytes. The 64-bit start keeps the product from overflowing before
// alloc_buffer checks it.
int64_t frame_bytes() { return int64_t{pfx_buffer_size.width} * (pfx_buffer_size.height + 1) * 4; }
int64_t table_bytes() { return int64_t{pfx_buffer_size.width} * pfx_buffer_size.height * 4; }

template <typename T>
void alloc_buffer(T *&buffer, int64_t bytes)
{
    // Cleared first, so a size refused below leaves null rather than an old pointer. The upper
    // bound is there because the size is cast to int32_t for alloc_mem.
    buffer = nullptr;
    if (bytes > 0 && bytes <= INT32_MAX)
        alloc_mem(&buffer, static_cast<int32_t>(bytes), 1);
}

template <typename T>
void release(T *&buffer)
{
    std::free(buffer);
    buffer = nullptr;
}

template <typename T>
void copy_buffer(T *dst, const T *src, int64_t bytes)
{
    // Either end may be missing, and memcpy must not be given overlapping ranges, so the same
    // buffer on both sides is skipped.
    if (dst && src && dst != src && bytes > 0)
        std::memcpy(dst, src, static_cast<size_t>(bytes));
}

template <typename T>
void zero_buffer(T *buffer, int64_t bytes)
{
    if (buffer && bytes > 0)
        std::memset(buffer, 0, static_cast<size_t>(bytes));
}

// Moves the entries of one buffer array one channel on: channel c's to c + 1, the last
// of the n rotated channels' to channel 0.
template <typename T>
void rotate(T *(&buffers)[pfx_channel_count], int n)
{
    // Saved before the loop overwrites it. With n = 3, the entries A B C D become C A B D. The
    // loop runs downwards so that each entry is read before it is replaced.
    T *last = buffers[n - 1];
    for (int c = n - 1; c > 0; --c)
        buffers[c] = buffers[c - 1];
    buffers[0] = last;
}

} // namespace

void pfx_buffers_alloc()
{
    // Must come before the size is set: it frees the buffers of an earlier call and also puts
    // pfx_buffer_size back to zero.
    pfx_buffers_release();
    pfx_buffer_size = render_size;
    for (int c = 0; c < pfx_channel_count; ++c) {
        alloc_buffer(pfx_difference_history[c], frame_bytes());
        alloc_buffer(pfx_zoom_tables[c], table_bytes());
        alloc_buffer(pfx_feedback_frames[c], frame_bytes());
        alloc_buffer(pfx_merge_frames[c], frame_bytes());
        // The emboss map has a fixed size that does not depend on the frame.
        alloc_buffer(pfx_emboss_maps[c], pfx_emboss_map_bytes);
        alloc_buffer(pfx_gap_frames[c][0], frame_bytes());
        alloc_buffer(pfx_gap_frames[c][1], frame_bytes());
        alloc_buffer(pfx_offset_tables[c], table_bytes());
    }
}

void pfx_buffers_release()
{
    for (int c = 0; c < pfx_channel_count; ++c) {
        release(pfx_difference_history[c]);
        release(pfx_zoom_tables[c]);
        release(pfx_feedback_frames[c]);
        release(pfx_merge_frames[c]);
        release(pfx_emboss_maps[c]);
        release(pfx_gap_frames[c][0]);
        release(pfx_gap_frames[c][1]);
        release(pfx_offset_tables[c]);
    }
    // With a zero size the byte counts become 0, so copies do nothing until the next allocation.
    pfx_buffer_size = {0, 0};
}

// The switches are read from dst_state, the state that will use the buffers. A buffer whose switch
// is off keeps its old contents in dst, and the zoom tables, emboss maps and offset tables are not
// copied at all.
void pfx_buffers_copy(int dst, int src, const pfx_state &dst_state)
{
    if (dst == src)
        return;
    if (dst_state.screenshot_hold)
        copy_buffer(pfx_difference_history[dst], pfx_difference_history[src], frame_bytes());
    if (dst_state.feedback_on)
        copy_buffer(pfx_feedback_frames[dst], pfx_feedback_frames[src], frame_bytes());
    if (dst_state.merge_on)
        copy_buffer(pfx_merge_frames[dst], pfx_merge_frames[src], frame_bytes());
    if (dst_state.gapper_on) {
        copy_buffer(pfx_gap_frames[dst][0], pfx_gap_frames[src][0], frame_bytes());
        copy_buffer(pfx_gap_frames[dst][1], pfx_gap_frames[src][1], frame_bytes());
    }
}

// Exchanges ownership without touching a pixel, so a buffer pointer fetched before the call may
// belong to the other channel afterwards.
void pfx_buffers_swap(int a, int b)
{
    sys_swap_pointers(pfx_difference_history[a], pfx_difference_history[b]);
    sys_swap_pointers(pfx_feedback_frames[a], pfx_feedback_frames[b]);
    sys_swap_pointers(pfx_merge_frames[a], pfx_merge_frames[b]);
    sys_swap_pointers(pfx_zoom_tables[a], pfx_zoom_tables[b]);
    sys_swap_pointers(pfx_emboss_maps[a], pfx_emboss_maps[b]);
    sys_swap_pointers(pfx_gap_frames[a][0], pfx_gap_frames[b][0]);
    sys_swap_pointers(pfx_gap_frames[a][1], pfx_gap_frames[b][1]);
    sys_swap_pointers(pfx_offset_tables[a], pfx_offset_tables[b]);
}

void pfx_buffers_rotate(bool four)
{
    // Channels from n on keep their buffers.
    const int n = four ? 4 : 3;
    rotate(pfx_difference_history, n);
    rotate(pfx_feedback_frames, n);
    rotate(pfx_merge_frames, n);
    // The gap frames are stored in pairs per channel, a layout rotate cannot take. Each half is
    // gathered into an array of its own, rotated, and written back, which keeps the two frames of
    // a channel together.
    uint32_t *gap0[pfx_channel_count], *gap1[pfx_channel_count];
    for (int c = 0; c < pfx_channel_count; ++c) {
        gap0[c] = pfx_gap_frames[c][0];
        gap1[c] = pfx_gap_frames[c][1];
    }
    rotate(gap0, n);
    rotate(gap1, n);
    for (int c = 0; c < pfx_channel_count; ++c) {
        pfx_gap_frames[c][0] = gap0[c];
        pfx_gap_frames[c][1] = gap1[c];
    }
}

void pfx_buffers_clear_for_reset(int channel)
{
    zero_buffer(pfx_offset_tables[channel], table_bytes());
    zero_buffer(pfx_feedback_frames[channel], frame_bytes());
    zero_buffer(pfx_merge_frames[channel], frame_bytes());
}
