// tables.h: the process-wide drawing tables built once at start-up.
#pragma once

#include <cstdint>

// The blend table: 384 rows of 256 bytes, T[row][value]. Rows 0..255 come from
// "wendarolith\coltab.dat"; rows 256..383 mirror rows 127 down to 0. A mix of x and y at
// weight w (0..127) is T[w][x] + T[127 - w][y]. Never uninitialised: until the file is read
// it holds the built-in table of coltab_fill_default.
extern uint8_t coltab[384][256];

// Fills coltab with the project's own table: row r scales a value by r/127 (rounded down,
// saturating at 255 for rows above 127), rows 256..383 mirror 127..0. This is also the
// table the data generator writes into coltab.dat.
void coltab_fill_default();

// n! for n = 0..32 as the nearest doubles.
extern double factorial_table[33];
