// The gridconnect source's state lines.
#include "sources/gridconnect/gridconnect.h"

#include "sources/kit/kit.h"

namespace {

// Components are stored blue, green, red, so red sits 8 bytes into its array and green 4:
// "col_pen_r" is at 16 + 8 = 24.
constexpr uint32_t bg = offsetof(gridconnect_state, col_bg);
constexpr uint32_t pen = offsetof(gridconnect_state, col_pen);
// Writing and reading share this one table, so a changed key, offset or range affects both. An
// offset that no longer matches the struct would make a line read or change the wrong field.
constexpr source_key gridconnect_keys[] = {
    {"type", offsetof(gridconnect_state, type), source_key_kind::i32, 0, 1, 0},
    {"col_bg_r", bg + 8, source_key_kind::i32, 0, 255, 0},
    {"col_bg_g", bg + 4, source_key_kind::i32, 0, 255, 0},
    {"col_bg_b", bg, source_key_kind::i32, 0, 255, 0},
    {"col_pen_r", pen + 8, source_key_kind::i32, 0, 255, 0},
    {"col_pen_g", pen + 4, source_key_kind::i32, 0, 255, 0},
    {"col_pen_b", pen, source_key_kind::i32, 0, 255, 0},
    {"distance", offsetof(gridconnect_state, distance), source_key_kind::i32, -1000, 1000, 0},
};

} // namespace

void gridconnect_lines_write(const module_msg *msg, const gridconnect_state &st)
{
    source_lines_write(msg, &st, gridconnect_keys);
}

void gridconnect_line_read(const char *line, gridconnect_state &st)
{
    source_line_read(line, &st, gridconnect_keys);
}
