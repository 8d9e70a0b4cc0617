// The tomel source's render: layers 0..127 of the world on a staggered isometric grid, each
// occupied cell a shaded box, then the cursor's outline. Only rows that hold a cell are
// visited, and boxes wholly outside the frame are not drawn.
#include "sources/tomel/tomel.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/isometric.h"
#include "sources/kit/kit.h"

#include <cstring>

namespace {

constexpr int32_t drawn_layers = 128;

// The multiplier and offset of a shade mode for a cell at (x, y, z); false for the plain
// modes (0, 13 and above).
bool shade_rule(int32_t shade, int32_t x, int32_t y, int32_t z, int32_t &m, int32_t &o)
{
    if (shade < 1 || shade > 12)
        return false;
    const int32_t axis = (shade - 1) / 2 % 3; // 0 x, 1 y, 2 z for modes 1..6 and 7..12
    const int32_t v = axis == 0 ? x : axis == 1 ? y : z;
    const bool rising = (shade - 1) % 2 == 0; // odd modes grow with the coordinate
    m = rising ? v : 255 - v;
    o = shade <= 6 ? 0 : 255 - m; // the pale modes lift what the multiplier takes away
    return true;
}

} // namespace

void tomel_shade_colours(const uint8_t (&entry)[3][3], int32_t shade, int32_t x, int32_t y, int32_t z,
                         uint8_t (&out)[3][3])
{
    std::memcpy(out, entry, sizeof out);
    int32_t m = 0, o = 0;
    if (!shade_rule(shade, x, y, z, m, o))
        return;
    for (auto &face : out)
        for (uint8_t &c : face)
            c = static_cast<uint8_t>(c * m / 255 + o);
}

void tomel_box_draw_shaded(const tomel_state &st, uint32_t *frame, int32_t x, int32_t y, float ex, float ey, float h,
                           int32_t entry)
{
    if (entry < 0 || entry >= tomel_palette_entries)
        return;
    uint8_t colours[3][3];
    for (int s = 0; s < 3; ++s)
        std::memcpy(colours[s], st.palette[s][entry], 3);
    iso_box_draw_shaded(frame, x, y, ex, ey, h, colours);
}

void tomel_box_draw_wire(uint32_t *frame, int32_t x, int32_t y, float ex, float ey, float h, const uint8_t rgb[3])
{
    iso_box_draw_wire(frame, x, y, ex, ey, h, rgb);
}

void tomel_render(tomel_state &inst, uint32_t *frame)
{
    if (!frame)
        return;
    frame_clear(frame);
    sys_srand(123);
    if (!tomel_world)
        return;

    const float s = inst.scale;
    const auto step = static_cast<float>(2.0 * s * 0.8660254038335881);
    const auto half = static_cast<float>(s * 0.4999999999148707);
    const float stagger = step * 0.5f;
    const auto row_start = static_cast<float>(static_cast<int64_t>(render_size.width) + inst.view_x);
    // x_pos only falls along a row (unless the scale is negative): once it is 0 or less, no
    // later cell of the row is drawn.
    const bool falling = !(step < 0.0f);

    bool cursor_drawn = false;
    int32_t cursor_at[2] = {0, 0};
    for (int32_t z = 0; z < drawn_layers; ++z) {
        float row_y = static_cast<float>(static_cast<int64_t>(inst.view_y) - 360) - static_cast<float>(z) * s;
        for (int32_t y = 0; y < tomel_side; ++y) {
            // Rows above the frame's top and rows without an occupied cell draw nothing.
            if (row_y > 0.0f && tomel_row_cells(y, z) > 0) {
                float x_pos = row_start - s;
                if (y & 1)
                    x_pos -= stagger;
                const int32_t screen_y = source_trunc(row_y);
                const int32_t first = tomel_index(0, y, z);
                for (int32_t x = 0; x < tomel_side; ++x) {
                    if (!(x_pos > 0.0f) && falling)
                        break;
                    const tomel_cell &cell = tomel_world[first + x];
                    if (cell.object != 0 && x_pos > 0.0f) {
                        const int32_t screen_x = source_trunc(x_pos);
                        // A colour that names no palette entry (none of the editor's or a
                        // load's making) has nothing to draw with.
                        if (cell.colour >= 0 && cell.colour < 32) {
                            uint8_t entry[3][3], shaded[3][3];
                            for (int k = 0; k < 3; ++k)
                                std::memcpy(entry[k], inst.palette[k][cell.colour], 3);
                            tomel_shade_colours(entry, cell.shade, x, y, z, shaded);
                            for (int k = 0; k < 3; ++k)
                                std::memcpy(inst.palette[k][tomel_scratch_entry], shaded[k], 3);
                            const float ex = cell.size_x * s, ey = cell.size_y * s, h = cell.size_z * s;
                            if (!iso_box_outside_frame(screen_x, screen_y, ex, ey, h))
                                tomel_box_draw_shaded(inst, frame, screen_x, screen_y, ex, ey, h, tomel_scratch_entry);
                        }
                        if (first + x == inst.cursor_index) {
                            cursor_drawn = true;
                            cursor_at[0] = screen_x;
                            cursor_at[1] = screen_y;
                        }
                    }
                    x_pos -= step;
                }
            }
            row_y += (y & 1) ? s - half : half;
        }
    }

    if (!cursor_drawn)
        return;
    const tomel_cell &c = tomel_world[inst.cursor_index & tomel_index_mask];
    static constexpr uint8_t white[3] = {255, 255, 255}, red[3] = {255, 0, 0};
    tomel_box_draw_wire(frame, cursor_at[0], cursor_at[1], c.size_x * s + 2.0f, c.size_y * s + 2.0f,
                        c.size_z * s + 2.0f, white);
    tomel_box_draw_wire(frame, cursor_at[0], cursor_at[1], c.size_x * s + 1.0f, c.size_y * s + 1.0f,
                        c.size_z * s + 1.0f, red);
}
