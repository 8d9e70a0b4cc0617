// Bit rows of settled pixels, searched and marked a word at a time.
#include "r3d/settled_pixels.h"

#include "core/frames.h" // render_size

#include <algorithm>
#include <bit>

// Keeps one bit per pixel in rows of 64-bit words, and searches or sets runs of columns by masking
// whole words. reset must run before rows are used and again when the render size changes; row
// pointers taken earlier do not outlast it. Callers keep column ranges within the row.
void r3d_settled_pixels::reset()
{
    w = render_size.width > 0 ? render_size.width : 0;
    h = render_size.height > 0 ? render_size.height : 0;
    words = (w + 63) / 64;
    bits.assign(static_cast<size_t>(words) * static_cast<size_t>(h), 0);
}

namespace {

// The bits of columns word * 64 + from .. word * 64 + to - 1 (0 <= from < to <= 64).
uint64_t span_mask(int32_t from, int32_t to)
{
    // Shifting a 64-bit value by 64 is undefined, so a full word has its own case.
    const uint64_t upto = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    return upto & (~uint64_t{0} << from);
}

} // namespace

int32_t settled_find(const uint64_t *row, int32_t first, int32_t end, bool settled)
{
    for (int32_t x = first; x < end;) {
        // For first = 70 and end = 200 this is word 1, bits 6 to 63; the next round starts at
        // column 128.
        const int32_t word = x / 64, from = x % 64, to = std::min(end - word * 64, 64);
        const uint64_t value = settled ? row[word] : ~row[word];
        const uint64_t hits = value & span_mask(from, to);
        if (hits)
            return word * 64 + std::countr_zero(hits);
        x = word * 64 + to;
    }
    return end;
}

int32_t settled_last_open(const uint64_t *row, int32_t first, int32_t end)
{
    for (int32_t x = end; x > first;) {
        // x is one past the last column left, hence x - 1: x = 128 falls in word 1 with to = 64.
        const int32_t word = (x - 1) / 64, to = x - word * 64, from = std::max(first - word * 64, 0);
        const uint64_t open = ~row[word] & span_mask(from, to);
        // The highest set bit is the last open column: bit 5 has 58 zeros above it, and 63 - 58 =
        // 5.
        if (open)
            return word * 64 + 63 - std::countl_zero(open);
        x = word * 64 + from;
    }
    return first - 1;
}

void settled_mark(uint64_t *row, int32_t first, int32_t end)
{
    for (int32_t x = first; x < end;) {
        const int32_t word = x / 64, from = x % 64, to = std::min(end - word * 64, 64);
        row[word] |= span_mask(from, to);
        x = word * 64 + to;
    }
}
