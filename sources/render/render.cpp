// The render source's procedure and the engine-wide instance count.
#include "sources/render/render.h"

#include "core/decks.h"
#include "mixer/mixer.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

render_state render_working = {1, 7, 0};
uint8_t render_counted_rows = 0;

namespace {

constexpr uint32_t row_bits = 7;

bool counted(uint32_t row)
{
    return row < row_bits && (render_counted_rows >> row) & 1u;
}

void set_counted(uint32_t row, bool on)
{
    if (row >= row_bits)
        return;
    const auto bit = static_cast<uint8_t>(1u << row);
    render_counted_rows = static_cast<uint8_t>(on ? render_counted_rows | bit : render_counted_rows & ~bit);
}

bool holds_render(uint32_t row)
{
    const int32_t m = decks[row].module;
    return m >= 0 && m < module_count && module_registry[m].proc == render_proc;
}

} // namespace

void render_reset(uint32_t row)
{
    // A deck row reset again keeps its one count; the count is a byte, held below 255.
    if (!counted(row) && render_instance_count < 255) {
        ++render_instance_count;
        set_counted(row, true);
    }
    render_store_point = 0;
    render_working.skip_next_copy = 1;
    render_working.render_pos = 7;
}

void render_close(uint32_t row)
{
    // A deck that took the render source by a copy was never counted.
    if (counted(row) && render_instance_count > 0) {
        --render_instance_count;
        set_counted(row, false);
    }
}

void render_rows_swapped(uint32_t a, uint32_t b)
{
    if (a >= row_bits || b >= row_bits || a == b)
        return;
    const bool ca = counted(a), cb = counted(b);
    // When both rows hold the render source the engine sends one message; when only one
    // does, only it receives one: either way the marks are exchanged once.
    set_counted(a, cb);
    set_counted(b, ca);
}

void render_rows_rotated(uint32_t row, uint8_t four)
{
    const uint32_t n = four ? 4 : 3;
    if (row >= n)
        return;
    // Every rotated row holding the render source receives the message before the rows
    // move; the lowest of them moves all the marks, once.
    for (uint32_t r = 0; r < row; ++r)
        if (holds_render(r))
            return;
    const uint8_t low = static_cast<uint8_t>(render_counted_rows & ((1u << n) - 1u));
    const uint8_t moved = static_cast<uint8_t>(((low << 1) | (low >> (n - 1))) & ((1u << n) - 1u));
    render_counted_rows = static_cast<uint8_t>((render_counted_rows & ~((1u << n) - 1u)) | moved);
}

void render_proc(uint32_t code, module_msg *msg)
{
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
