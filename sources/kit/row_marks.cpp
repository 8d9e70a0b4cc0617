// The deck rows a module counts among its instances.
#include "sources/kit/row_marks.h"

#include "core/decks.h"

namespace {

// Keeps one bit per deck row in a byte the caller owns, and moves the bits when rows are exchanged
// or rotated. Marking and unmarking return true only when the bit changed, so a caller's count can
// follow the result.
constexpr uint32_t row_bits = 7;

bool marked(uint8_t marks, uint32_t row)
{
    return row < row_bits && (marks >> row) & 1u;
}

void set_mark(uint8_t &marks, uint32_t row, bool on)
{
    if (row >= row_bits)
        return;
    const auto bit = static_cast<uint8_t>(1u << row);
    marks = static_cast<uint8_t>(on ? marks | bit : marks & ~bit);
}

} // namespace

bool source_row_holds(int32_t row, module_proc proc)
{
    if (row < 0 || row >= deck_count)
        return false;
    const int32_t m = decks[row].module;
    // The module number is range-checked before it indexes the registry; a row without a valid one
    // holds nothing.
    return m >= 0 && m < module_count && module_registry[m].proc == proc;
}

bool source_row_mark(uint8_t &marks, uint32_t row)
{
    if (row >= row_bits || marked(marks, row))
        return false;
    set_mark(marks, row, true);
    return true;
}

bool source_row_unmark(uint8_t &marks, uint32_t row)
{
    if (!marked(marks, row))
        return false;
    set_mark(marks, row, false);
    return true;
}

void source_row_marks_swap(uint8_t &marks, uint32_t a, uint32_t b)
{
    if (a >= row_bits || b >= row_bits || a == b)
        return;
    // Both bits are read first, since the first write destroys the value the second needs.
    const bool ma = marked(marks, a), mb = marked(marks, b);
    set_mark(marks, a, mb);
    set_mark(marks, b, ma);
}

void source_row_marks_rotate(uint8_t &marks, uint32_t row, uint8_t four, module_proc proc)
{
    const uint32_t n = four ? 4 : 3;
    if (row >= n)
        return;
    for (uint32_t r = 0; r < row; ++r)
        if (source_row_holds(static_cast<int32_t>(r), proc))
            return;
    const auto mask = static_cast<uint8_t>((1u << n) - 1u);
    const auto low = static_cast<uint8_t>(marks & mask);
    // With n = 3 and low 0b101, the shifts give 0b1010 and 0b001, masked to 0b011: row 0 moved to
    // 1, row 2 to 0.
    const auto moved = static_cast<uint8_t>(((low << 1) | (low >> (n - 1))) & mask);
    marks = static_cast<uint8_t>((marks & ~mask) | moved);
}
