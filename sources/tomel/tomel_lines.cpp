// The tomel source's state lines: the template's three levels, which follow the scale in the
// state record.
#include "sources/tomel/tomel.h"

#include "sources/kit/levels.h"

static_assert(offsetof(tomel_state, green_level) - offsetof(tomel_state, red_level) ==
              offsetof(source_levels, green_level));
static_assert(offsetof(tomel_state, blue_level) - offsetof(tomel_state, red_level) ==
              offsetof(source_levels, blue_level));

void tomel_lines_write(const module_msg *msg, const tomel_state &inst)
{
    source_lines_write(msg, &inst.red_level, source_level_keys);
}

void tomel_line_read(const char *line, tomel_state &inst)
{
    source_line_read(line, &inst.red_level, source_level_keys);
}
