// The black source's keys and knobs, on the working state.
#include "sources/black/black.h"

#include "sources/kit/levels.h"

void black_input(const input_block &in, uint32_t row)
{
    source_levels_input(in, row, black_working.red_level, black_working.green_level, black_working.blue_level);
}
