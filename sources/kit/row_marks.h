// row_marks.h: which deck rows a module counts among its instances.
//
// A module that keeps a count of the decks holding it (the render source's store users, the
// capture source's frame store) marks each deck row it counted, one bit per row 0..6: a row
// reset again is not counted twice, a deck that took the module by a copy (never reset) is
// not uncounted when it closes, and swapped or rotated rows carry their marks along, so the
// count never drifts. The caller changes its count when these calls say a mark changed.
// Core thread only (messages 1, 7, 10 and 15).
#pragma once

#include "core/modules.h"

#include <cstdint>

// True when deck row `row` (any value: rows outside the decks hold nothing) holds a module
// whose procedure is proc.
bool source_row_holds(int32_t row, module_proc proc);

// Marks row; true when it was not marked before (rows above 6 are never marked).
bool source_row_mark(uint8_t &marks, uint32_t row);

// Unmarks row; true when it was marked.
bool source_row_unmark(uint8_t &marks, uint32_t row);

// Message 10: rows a and b exchanged. The engine tells it once whether one or both rows
// hold the module, and the marks are exchanged once either way.
void source_row_marks_swap(uint8_t &marks, uint32_t a, uint32_t b);

// Message 15 from deck row `row`: rows 0..2 (four 0) or 0..3 moved on by one, the last
// becoming row 0. Every rotated row holding the module (proc) receives the message before the
// rows move; the lowest of them moves the marks, once.
void source_row_marks_rotate(uint8_t &marks, uint32_t row, uint8_t four, module_proc proc);
