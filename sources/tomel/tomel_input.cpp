// The tomel source's input: the levels' keys and knobs on the working state, and the view
// offset that the mouse sets on the deck's instance.
#include "sources/tomel/tomel.h"

#include "core/frames.h"
#include "sources/kit/levels.h"

#include <algorithm>
#include <climits>

void tomel_input(const input_block &in, uint32_t row, tomel_state *inst)
{
    source_levels_input(in, row, tomel_working.red_level, tomel_working.green_level, tomel_working.blue_level);
    if (in.kind == 3 && in.button1 && inst) {
        // Products in 64 bits, held to the 32-bit range: the mouse may lie far outside.
        const auto scaled = [](int64_t v) {
            return static_cast<int32_t>(std::clamp<int64_t>(v * 4, INT32_MIN, INT32_MAX));
        };
        inst->view_x = scaled(static_cast<int64_t>(in.mouse_x) - render_size.width / 2);
        inst->view_y = scaled(static_cast<int64_t>(in.mouse_y) - render_size.height / 2);
    }
}
