// The capture source's state lines: the display mode's name and frame_delay.
#include "sources/capture/capture.h"

#include "sources/kit/kit.h"

#include <climits>
#include <cstring>

namespace {

const char *const mode_names[4] = {"320240_display_norm", "320240_display_smooth", "320240_display_mesh2x2",
                                   "320240_display_mesh4x4"};

// Any value: the render takes it modulo the ring size in 64 bits.
const source_key delay_key[] = {
    {"frame_delay", offsetof(capture_state, frame_delay), source_key_kind::i32, INT32_MIN, INT32_MAX, 0}};

} // namespace

void capture_lines_write(const module_msg *msg, const capture_state &inst)
{
    if (inst.display_mode >= 0 && inst.display_mode < 4)
        source_line_write(msg, "%s", mode_names[inst.display_mode]);
    source_lines_write(msg, &inst, delay_key);
}

void capture_line_read(const char *line, capture_state &inst)
{
    const source_line l = source_line_split(line);
    for (int32_t m = 0; m < 4; ++m)
        if (std::strcmp(l.key, mode_names[m]) == 0) {
            inst.display_mode = m;
            return;
        }
    source_line_read(line, &inst, delay_key);
}
