// Saturating frame differences against a per-channel history frame.
#include "kernels/difference.h"

#include "core/memory.h"
#include "gfx/picture.h"
#include "gfx/tables.h"

#include <cstddef>

// Measures how far each frame byte rose above the caller's history, replaces the frame in place
// with a picture made from that rise, and leaves the old frame in the history for the next call.
// The colour kernel computes its differences inline. The grey kernel looks them up through
// sat_sub, which gives the same values whether or not sat_sub_table_init has run.
uint8_t *sat_sub_table = nullptr;

void sat_sub_table_init()
{
    uint8_t *table = sat_sub_table; // a repeated start fills the same table again
    if (!table && !alloc_mem(&table, 65536, 1))
        return;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            table[a * 256 + b] = static_cast<uint8_t>(a > b ? a - b : 0);
    // Published only once filled, so sat_sub never finds a partly written table through this
    // pointer.
    sat_sub_table = table;
}

namespace {

inline int sat_sub(int a, int b)
{
    return sat_sub_table ? sat_sub_table[a * 256 + b] : (a > b ? a - b : 0);
}

// Byte by byte over n bytes; the mode is a template argument so each loop stays branch-free.
template <int mode>
void difference_bytes(uint8_t *history, uint8_t *frame, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        int c = frame[i];
        int h = history[i];
        int d = c > h ? c - h : 0;
        // With c = 200 and h = 150, d is 50 and the modes give 50, 250 and 150; mode 2 therefore
        // amounts to min(c, h).
        int v = mode == 0 ? d : mode == 1 ? (c + d > 255 ? 255 : c + d) : c - d;
        history[i] = static_cast<uint8_t>(c);
        frame[i] = static_cast<uint8_t>(v);
    }
}

} // namespace

void frame_difference(uint32_t *history, int mode, uint32_t *frame)
{
    if (mode < 0 || mode > 2 || !frame || !history)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w < 2 || h < 1)
        return;
    // The count is rounded down to whole pairs: w = 5 covers 4 * h consecutive pixels, not four
    // per row.
    const size_t bytes = static_cast<size_t>(w / 2) * 2 * h * 4;
    auto *hb = reinterpret_cast<uint8_t *>(history);
    auto *fb = reinterpret_cast<uint8_t *>(frame);
    if (mode == 0)
        difference_bytes<0>(hb, fb, bytes);
    else if (mode == 1)
        difference_bytes<1>(hb, fb, bytes);
    else
        difference_bytes<2>(hb, fb, bytes);
}

void frame_difference_grey(uint32_t *history, int mode, uint32_t *frame)
{
    if (mode < 0 || mode > 2 || !frame || !history)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h < 2)
        return;
    // Row of the blend table for each difference (modes 1 and 2).
    int row_of[256];
    // d = 50 selects row 153 in mode 1 and row 102 in mode 2, so the two modes use opposite halves
    // of coltab.
    for (int d = 0; d < 256; ++d)
        row_of[d] = mode == 1 ? 128 + (d >> 1) : 127 - (d >> 1);
    const size_t count = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = frame[i];
        int cb = c & 0xFF;
        int d = sat_sub(cb, history[i] & 0xFF);
        int g = mode == 0 ? d : coltab[row_of[d]][cb];
        history[i] = c;
        // The multiplication copies g into B, G and R and leaves alpha 0.
        frame[i] = static_cast<uint32_t>(g) * 0x010101u;
    }
}
