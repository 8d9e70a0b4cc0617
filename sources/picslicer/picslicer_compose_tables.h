// picslicer_compose_tables.h: the tables of the composed blends (picslicer_compose.h), kept
// per thread from render to render in one block.
//
// A table is 64 KB: entry s x 256 + d is where the frame byte d ends after a sequence of
// blends of the source byte s. Table 0 leaves every byte as it is; at most
// picslicer_most_tables others follow it, each named by its offset in the block. The block
// is readable 4 bytes past its last table, for 4-byte gathers.
#pragma once

#include "sources/picslicer/picslicer_width.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A sequence of blend rows under the built-in blend table (1 .. 127; row 0 leaves a byte as
// it is and is left out), one byte each, in the order the blends are made.
using picslicer_sequence = std::string;

constexpr size_t picslicer_most_tables = 128;

// The offset of seq's table, or -1 where it is not kept.
int32_t picslicer_table_offset(const picslicer_sequence &seq);

// The tables kept, table 0 left out.
size_t picslicer_tables_kept();

// Lets go of every kept table but table 0 (the block is kept for the next ones).
void picslicer_tables_restart();

// Makes seq's table from its blends and keeps it: its offset. At most picslicer_most_tables.
int32_t picslicer_table_make(picslicer_width lanes, const picslicer_sequence &seq);

// Makes the table of first's blends and then second's, both kept, as one, and keeps it under
// the sequence first + second: its offset.
int32_t picslicer_table_make_combined(const picslicer_sequence &first, const picslicer_sequence &second);

// The block (valid until the next make or restart).
const uint8_t *picslicer_tables_block();
