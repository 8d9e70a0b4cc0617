// draw_internal.h: what the GUI's drawing files share.
#pragma once

#include "gui/gui.h"

#include <cstdint>

// The surface pixel (x, y); the caller keeps it inside the surface.
inline uint32_t *gui_surface_pixel(int32_t x, int32_t y)
{
    return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(gui_state.surface_pixels) +
                                        static_cast<intptr_t>(y) * gui_state.surface_pitch) +
           x;
}

inline bool gui_surface_holds(int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < gui_state.width && y < gui_state.height;
}

inline uint32_t gui_rgb(const uint8_t *rgb)
{
    return (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
}

// Reports a changed rectangle while the GUI reports changes.
inline void gui_report(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (gui_state.dirty_mode)
        gui_dirty_rect_add(x, y, w, h);
}
