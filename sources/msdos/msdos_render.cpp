// The ms-dos source's render: one slice, then the text screen drawn into the deck's frame.
#include "sources/msdos/msdos_access.h"

#include "core/frames.h"
#include "gfx/fill.h"
#include "gfx/text.h"

#include <algorithm>

using namespace msdos_detail;

namespace {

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

static_assert(msdos_mem_size % 4 == 0, "the memory shows as whole pixels");

// The rows at the top of the frame that the cells' backgrounds cover from edge to edge. A
// cell's background reaches one pixel past the cell (to x + 16 and y + 28), so the screen
// covers columns 0..1280 and rows 0..700: whole rows of a frame up to 1281 pixels wide.
int32_t rows_under_screen()
{
    constexpr int32_t screen_width = msdos_columns * cell_width + 1;
    constexpr int32_t screen_height = msdos_rows * cell_height + 1;
    return render_size.width <= screen_width ? std::min(render_size.height, screen_height) : 0;
}

} // namespace

void msdos_render(uint32_t *frame)
{
    sys_lock_guard hold(machine_lock());
    msdos_cpu_run();
    // Below the screen the frame is cleared, and the memory shows through: as much of it as
    // the frame holds, four bytes a pixel from the frame's start. The rows the screen covers
    // are left to it, as the cells overwrite every pixel there.
    const size_t covered = static_cast<size_t>(rows_under_screen()) * render_size.width;
    const size_t pixels = static_cast<size_t>(render_size.width) * render_size.height;
    const size_t memory_pixels = std::min<size_t>(msdos_mem_size / 4, pixels);
    std::memset(frame + covered, 0, (pixels - covered) * 4);
    if (memory_pixels > covered)
        std::memcpy(frame + covered, mem() + 4 * covered, (memory_pixels - covered) * 4);
    msdos_screen_draw(frame);
}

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

