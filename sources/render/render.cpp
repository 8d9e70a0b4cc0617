// The render source's procedure and the engine-wide instance count.
#include "sources/render/render.h"

#include "mixer/mixer.h"
#include "sources/kit/kit.h"
#include "sources/kit/row_marks.h"
#include "sources/module_procs.h"

// Dispatches the render source's messages and keeps the engine-wide instance count in step with
// the deck rows. The bits in render_counted_rows decide whether a reset or close may change the
// count, and swaps and rotations update those bits too. Input, drawing and state lines work on the
// message's instance, while a reset writes the working state that is passed to source_answer at
// the end.
render_state render_working = {1, 7, 0};
uint8_t render_counted_rows = 0;

// At a count of 255 the row is not even marked, so its later close takes nothing off.
void render_reset(uint32_t row)
{
    // A deck row reset again keeps its one count; the count is a byte, held below 255.
    if (render_instance_count < 255 && source_row_mark(render_counted_rows, row))
        ++render_instance_count;
    // The store point is shared by the whole engine, so resetting one row changes it for the
    // others too.
    render_store_point = 0;
    render_working.skip_next_copy = 1;
    render_working.render_pos = 7;
}

// The mark is removed first, even when the count is already 0.
void render_close(uint32_t row)
{
    // A deck that took the render source by a copy was never counted.
    if (source_row_unmark(render_counted_rows, row) && render_instance_count > 0)
        --render_instance_count;
}

void render_rows_swapped(uint32_t a, uint32_t b)
{
    source_row_marks_swap(render_counted_rows, a, b);
}

void render_rows_rotated(uint32_t row, uint8_t four)
{
    source_row_marks_rotate(render_counted_rows, row, four, render_proc);
}

void render_proc(uint32_t code, module_msg *msg)
{
    // The instance may be null; the cases that use it check it, while reset, close, swap and
    // rotation need only row numbers.
    auto *inst = static_cast<render_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        render_reset(msg->row);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            render_input(*in, msg->row, *inst);
        break;
    case module_msg_render:
        if (inst)
            render_render(*inst, source_frame(msg));
        break;
    case module_msg_write_state:
        if (inst)
            render_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            render_line_read(msg->line, *inst);
        break;
    case module_msg_close:
        render_close(msg->row);
        break;
    case module_msg_swapped:
        render_rows_swapped(msg->rows[0], msg->rows[1]);
        break;
    case module_msg_rotated:
        render_rows_rotated(msg->row, msg->rotate_four);
        break;
    case module_msg_build_panels:
        render_build_panels(msg);
        break;
    default:
        break;
    }
    source_answer(msg, render_working);
}
