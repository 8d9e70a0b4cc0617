// The GUI's start for the setup screen and its per-frame entry.
#include "gui/gui.h"

#include "core/log.h"

// Zeroed, so the setup hook stays null until assigned.
gui_links_block gui_links = {};
int32_t pfx_gui_channel = 0;

void gui_setup_init(uint8_t)
{
    log_printf("> gui setup < init");
    gui_start();
    // gui_start carries the former display size over, so it is replaced only afterwards.
    gui_state.display_width = gui_state.width;
    gui_state.display_height = gui_state.height;
    text_entry_done = 0;
    if (gui_links.setup_screen_build)
        gui_links.setup_screen_build();
}

void gui_render_frame(uint32_t *pixels, int32_t, int32_t pitch)
{
    // Stored for drawing that goes through gui_state, such as the blits.
    gui_state.surface_pixels = pixels;
    gui_state.surface_pitch = pitch;
    grid_render(pixels, pitch);
    gui_panels_update();
}
