// The copper source's 42 state lines, in the order they are written.
#include "sources/copper/copper.h"

#include "sources/kit/kit.h"

#include <iterator>

namespace {

// Short names for the key kinds, so that each row of the table below fits half a line.
constexpr source_key_kind i32 = source_key_kind::i32;
constexpr source_key_kind flag = source_key_kind::u8;
// Taken by dir_h, dir_v and shade, whose upper bound of 20000 is past what one byte holds, unlike
// the flag rows with their 0 to 1.
constexpr source_key_kind low_byte = source_key_kind::u8_low;

// The key's text is the member's own name, so renaming a member of copper_state also changes the
// name in its line. The member is reached by byte offset, without type checking, so kind has to
// suit its declared type.
#define COPPER_KEY(field, kind, lo, hi) {#field, offsetof(copper_state, field), kind, lo, hi, 0}

// Writing and reading share this table, so a row added here serves both. Row order matters for the
// output.
constexpr source_key copper_keys[] = {
    COPPER_KEY(bar_cnt, i32, 0, 20000),    COPPER_KEY(bar_size, i32, 0, 20000),
    COPPER_KEY(time2, i32, 0, 20000),      COPPER_KEY(amp2, i32, 0, 20000),
    COPPER_KEY(time1, i32, 0, 20000),      COPPER_KEY(mul1, i32, 0, 20000),
    COPPER_KEY(alfa, i32, 0, 20000),       COPPER_KEY(alfa_time, i32, 0, 20000),
    COPPER_KEY(alfa_amp, i32, 0, 20000),   COPPER_KEY(levels, i32, 0, 255),
    COPPER_KEY(dir_h, low_byte, 0, 20000), COPPER_KEY(dir_v, low_byte, 0, 20000),
    COPPER_KEY(shade, low_byte, 0, 20000), COPPER_KEY(shade_size, i32, 0, 20000),
    COPPER_KEY(keep_bg, flag, 0, 1),       COPPER_KEY(clear_bg, flag, 0, 1),
    COPPER_KEY(erase, flag, 0, 1),         COPPER_KEY(time_ds, flag, 0, 1),
    COPPER_KEY(x, i32, 0, 20000),          COPPER_KEY(sx, i32, 0, 20000),
    COPPER_KEY(ax, i32, 0, 20000),         COPPER_KEY(y, i32, 0, 20000),
    COPPER_KEY(sy, i32, 0, 20000),         COPPER_KEY(ay, i32, 0, 20000),
    COPPER_KEY(w, i32, 0, 20000),          COPPER_KEY(sw, i32, 0, 20000),
    COPPER_KEY(aw, i32, 0, 20000),         COPPER_KEY(h, i32, 0, 20000),
    COPPER_KEY(sh, i32, 0, 20000),         COPPER_KEY(ah, i32, 0, 20000),
    COPPER_KEY(col_r, i32, 0, 20000),      COPPER_KEY(col_rs, i32, 0, 20000),
    COPPER_KEY(col_ra, i32, 0, 20000),     COPPER_KEY(col_rm, i32, 0, 20000),
    COPPER_KEY(col_g, i32, 0, 20000),      COPPER_KEY(col_gs, i32, 0, 20000),
    COPPER_KEY(col_ga, i32, 0, 20000),     COPPER_KEY(col_gm, i32, 0, 20000),
    COPPER_KEY(col_b, i32, 0, 20000),      COPPER_KEY(col_bs, i32, 0, 20000),
    COPPER_KEY(col_ba, i32, 0, 20000),     COPPER_KEY(col_bm, i32, 0, 20000),
};
// Stops the build when a row is lost or added, but not when two are swapped or one is repeated in
// place of another.
static_assert(std::size(copper_keys) == 42);

#undef COPPER_KEY

} // namespace

// Hands over the start of st, from which the table's offsets are counted.
void copper_lines_write(const module_msg *msg, const copper_state &st)
{
    source_lines_write(msg, &st, copper_keys);
}

// Takes one line per call and updates st in place; nothing is returned to tell the caller whether
// the line matched a key.
void copper_line_read(const char *line, copper_state &st)
{
    source_line_read(line, &st, copper_keys);
}
