// The crypto source's input and state lines: the template's levels, and the mouse that
// places the first wheel.
#include "sources/crypto/crypto.h"

#include "sources/kit/levels.h"

static_assert(offsetof(crypto_state, red_level) == offsetof(source_levels, red_level));
static_assert(offsetof(crypto_state, blue_level) == offsetof(source_levels, blue_level));

void crypto_input(crypto_state *inst, const input_block &in, uint32_t row)
{
    if (in.kind == 3) {
        if (inst) {
            inst->mouse_x = in.mouse_x;
            inst->mouse_y = in.mouse_y;
        }
        return;
    }
    source_levels_input(in, row, crypto_working.red_level, crypto_working.green_level, crypto_working.blue_level);
}

void crypto_lines_write(const module_msg *msg, const crypto_state &inst)
{
    source_lines_write(msg, &inst, source_level_keys);
}

void crypto_line_read(const char *line, crypto_state &inst)
{
    source_line_read(line, &inst, source_level_keys);
}
