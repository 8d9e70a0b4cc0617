// The ms-dos source module: one slice a render, the text screen drawn into the deck's frame,
// and the keyboard while a deck shows it.
#include "sources/msdos/msdos_access.h"

#include "core/frames.h"
#include "core/modules.h"
#include "gfx/fill.h"
#include "gfx/text.h"
#include "sources/module_procs.h"

#include <algorithm>
#include <atomic>

using namespace msdos_detail;

namespace {

// The source keeps nothing per deck: every deck's state is this one byte, which nothing
// reads, so that state copies and snapshots carry nothing of the emulator.
uint8_t state_byte;

// Set by message 1, cleared by message 7: keys go to the emulator meanwhile.
std::atomic<uint8_t> active{0};

constexpr int cell_width = 16;
constexpr int cell_height = 28;
constexpr uint8_t screen_font = 5; // 8 x 14, doubled

// Text colours as 0x00RRGGBB, by the attribute's low four bits.
constexpr uint32_t text_colours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Background colours (r, g, b), by the attribute's bits 4..6.
constexpr uint8_t background_colours[8][3] = {
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
};

constexpr uint8_t cursor_colour[3] = {192, 192, 192};

void render(uint32_t *frame)
{
    sys_lock_guard hold(machine_lock());
    msdos_cpu_run();
    frame_clear(frame);
    // The memory shows through where the screen does not cover the frame: as much of it as
    // the frame holds.
    size_t frame_bytes = static_cast<size_t>(render_size.width) * render_size.height * 4;
    std::memcpy(frame, mem(), std::min<size_t>(msdos_mem_size, frame_bytes));
    msdos_screen_draw(frame);
}

} // namespace

void msdos_screen_draw(uint32_t *frame)
{
    const uint8_t *screen = mem() + msdos_screen_at;
    for (int i = 0; i < msdos_rows && i * cell_height < render_size.height; ++i)
        for (int j = 0; j < msdos_columns && j * cell_width < render_size.width; ++j) {
            uint8_t c = screen[2 * (i * msdos_columns + j)];
            uint8_t a = screen[2 * (i * msdos_columns + j) + 1];
            int x = j * cell_width, y = i * cell_height;
            draw_rect_fill(frame, x, y, x + cell_width, y + cell_height, background_colours[(a >> 4) & 7]);
            font_glyph_draw_2x(frame, static_cast<uint16_t>(x), static_cast<uint16_t>(y), screen_font, c,
                               text_colours[a & 15]);
        }
    // A cursor that a cursor call or tabs moved off the screen is not drawn.
    int column = msdos_pc.cursor_column, row = msdos_pc.cursor_row;
    if (column < msdos_columns && row < msdos_rows)
        draw_rect_fill(frame, cell_width * column + 2, cell_height * row + 26, cell_width * column + 14,
                       cell_height * row + 28, cursor_colour);
}

void msdos_key_push(int character, int scan, int ctrl, int alt)
{
    sys_lock_guard hold(machine_lock());
    uint8_t c = static_cast<uint8_t>(character);
    uint8_t s = static_cast<uint8_t>(scan);
    if (alt) {
        mem()[msdos_kb_flags] = 8;
        mem()[msdos_kb_flags2] = 2;
    } else if (ctrl) {
        c = static_cast<uint8_t>(c >= 0x61 ? c - 0x60 : c - 0x40);
        s = 0;
    }
    msdos_pc.key_char = c;
    msdos_pc.key_scan = s;
    msdos_pc.key_ready = 1;
}

uint8_t msdos_holds_keyboard()
{
    return active.load();
}

void msdos_proc(uint32_t code, module_msg *msg)
{
    switch (code & 0xFF) {
    case module_msg_load: msdos_reset(); break;
    case module_msg_reset: active = 1; break;
    case module_msg_render:
        if (msg->frame && *msg->frame)
            render(*msg->frame);
        break;
    case module_msg_close: active = 0; break;
    default: break; // the panel with its "reset" button comes with the GUI's panels
    }
    msg->state = &state_byte;
    msg->state_size = 1;
}
