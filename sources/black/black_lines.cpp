// The black source's state lines.
#include "sources/black/black.h"

#include "sources/kit/kit.h"

namespace {

constexpr source_key black_keys[] = {
    {"red_level", offsetof(black_state, red_level), source_key_kind::i32, 0, 255, 0},
    {"green_level", offsetof(black_state, green_level), source_key_kind::i32, 0, 255, 0},
    {"blue_level", offsetof(black_state, blue_level), source_key_kind::i32, 0, 255, 0},
    {"red", offsetof(black_state, red_level), source_key_kind::i32, 0, 255, 1},
    {"green", offsetof(black_state, green_level), source_key_kind::i32, 0, 255, 1},
    {"blue", offsetof(black_state, blue_level), source_key_kind::i32, 0, 255, 1},
};

} // namespace

void black_lines_write(const module_msg *msg, const black_state &inst)
{
    source_lines_write(msg, &inst, black_keys);
}

void black_line_read(const char *line, black_state &inst)
{
    source_line_read(line, &inst, black_keys);
}
