// The black source's state lines: the template's three levels.
#include "sources/black/black.h"

#include "sources/kit/levels.h"

// Passes the deck's levels to the shared line code with the source_level_keys table. These asserts
// stop the build if a level's offset here parts from its offset in source_levels.
static_assert(offsetof(black_state, red_level) == offsetof(source_levels, red_level));
static_assert(offsetof(black_state, green_level) == offsetof(source_levels, green_level));
static_assert(offsetof(black_state, blue_level) == offsetof(source_levels, blue_level));

void black_lines_write(const module_msg *msg, const black_state &inst)
{
    source_lines_write(msg, &inst, source_level_keys);
}

void black_line_read(const char *line, black_state &inst)
{
    source_line_read(line, &inst, source_level_keys);
}
