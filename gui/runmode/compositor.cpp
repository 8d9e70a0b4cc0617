// The run-mode compositor: the frame on a display surface, the software cursor per display
// buffer, and the screen rebuild.
#include "gui/runmode/compositor.h"

#include "core/memory.h"
#include "core/shell.h"
#include "gui/panel_pass.h"
#include "gui/runmode/output_preview.h"
#include "gui/toolbar/toolbar.h"
#include "gui/windows/infoview.h"
#include "gui/windows/mixer_windows.h"
#include "gui/windows/overlay_windows.h"
#include "gui/windows/pfx_windows.h"
#include "gui/windows/presets_window.h"
#include "gui/windows/slot_windows.h"
#include "gui/windows/timeline_editor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Turns a display surface into the run-mode screen once per frame: it takes the old software
// cursor off, runs the panels' update pass, draws the changed text cells and puts the cursor back
// on top. gui_runmode holds what must survive between frames, above all four save slots, so that
// each buffer of a flip chain gets back the pixels its own earlier cursor covered.
// gui_runmode_windows_build makes the windows, and gui_open_all_windows opens them while a full
// redraw is counting down. Both gui_runmode_start and a successful gui_runmode_cursor_set mark the
// slots as holding nothing.
gui_runmode_block gui_runmode = {0, 1, 0, nullptr, 0, 0, nullptr, 0,
                                 {cursor_slot_free, cursor_slot_free, cursor_slot_free, cursor_slot_free},
                                 {-1, -1, -1, -1}, {0, 0, 0, 0}, {nullptr, nullptr, nullptr, nullptr}, nullptr};
uint8_t presets_shown = 0;

namespace {

// The registry value that no module row has: both slot views rebuild their module panels.
constexpr int32_t no_module_shown = static_cast<int32_t>(0xFFFF8888u);

// The right edge (exclusive) of the preview area: the preview and the strip left of it.
int32_t preview_area_right()
{
    return 640 + 160 * gui_state.main_view_column;
}

// Where the GUI origin lies in the surface, in whole pixels and rows.
struct surface_frame {
    // May point into the middle of the surface; origin_x and origin_y let cursor_cut measure from
    // the surface's start instead.
    uint32_t *origin;
    int32_t pitch_px;         // pixels per surface row
    int32_t origin_x, origin_y;
};

// The whole surface from its start: the background picture, or zeros.
void surface_clear(uint32_t *surface, int32_t pitch)
{
    // These are the extents of the whole surface, which may be larger than the GUI; pitch is in
    // bytes.
    const int32_t w = gui_state.mouse_clamp_width, h = gui_state.mouse_clamp_height;
    if (h <= 0 || pitch <= 0)
        return;
    if (gui_runmode.background_on && gui_runmode.background_pixels) {
        if (w <= 0)
            return;
        // The picture's rows are packed at w pixels while the surface steps by pitch, so the copy
        // goes row by row and leaves bytes beyond w untouched.
        for (int32_t r = 0; r < h; ++r)
            std::memcpy(reinterpret_cast<uint8_t *>(surface) + static_cast<size_t>(r) * pitch,
                        gui_runmode.background_pixels + static_cast<size_t>(r) * w, static_cast<size_t>(w) * 4);
        return;
    }
    std::memset(surface, 0, static_cast<size_t>(pitch) * h);
}

// The save slot of this frame.
void slot_choose(const uint32_t *surface, const uint32_t *target)
{
    gui_runmode_block &r = gui_runmode;
    // The same surface pointer twice running flips within a pair, 0 with 1 or 2 with 3, so each of
    // two alternating buffers meets its own saved pixels again.
    if (surface == r.previous_surface) {
        r.cursor_slot ^= 1;
        return;
    }
    const uintptr_t key = reinterpret_cast<uintptr_t>(target);
    for (int32_t s = 0; s < 4; ++s)
        if (r.cursor_slot_surface[s] == key) {
            r.cursor_slot = s;
            return;
        }
    for (int32_t s = 0; s < 4; ++s)
        if (r.cursor_slot_surface[s] == cursor_slot_free) {
            r.cursor_slot_surface[s] = key;
            r.cursor_slot = s;
            return;
        }
    // With no slot free the last one changes owner, so further GUI origins keep replacing each
    // other here.
    r.cursor_slot_surface[3] = key;
    r.cursor_slot = 3;
}

// The cursor's rows and columns at (x, y) from the GUI origin that the surface holds.
void cursor_cut(const surface_frame &f, int32_t x, int32_t y, int32_t &rows, int32_t &columns)
{
    // Either result may be zero or negative when the position lies past the surface; both callers
    // then copy nothing. With a surface 800 wide, origin_x 0, x 790 and a cursor 32 wide, 10
    // columns remain.
    rows = std::min(gui_runmode.cursor_height, gui_state.mouse_clamp_height - (f.origin_y + y));
    columns = std::min(gui_runmode.cursor_width, gui_state.mouse_clamp_width - (f.origin_x + x));
}

bool cursor_ready(int32_t slot)
{
    return gui_runmode.cursor_pixels && gui_runmode.cursor_slot_buffer[slot] && gui_runmode.cursor_width > 0 &&
           gui_runmode.cursor_height > 0;
}

// Puts back what the slot's old cursor covered, except inside the preview area, which the
// caller paints anew every frame.
void cursor_restore(const surface_frame &f, int32_t slot)
{
    const int32_t x = gui_runmode.cursor_slot_x[slot], y = gui_runmode.cursor_slot_y[slot];
    if (x == -1 || x < 0 || y < 0 || !cursor_ready(slot))
        return;
    const int32_t cw = gui_runmode.cursor_width, ch = gui_runmode.cursor_height;
    const int32_t right = preview_area_right();
    // The old cursor lay wholly inside the preview area. With the right edge at 800 and a 32 x 32
    // cursor, (700, 100) passes, since 700 < 768 and 100 < 448.
    if (x < right - cw && y < 480 - ch)
        return;
    int32_t rows, columns;
    cursor_cut(f, x, y, rows, columns);
    // A cursor that crosses only the bottom edge needs just the rows from 480 down: at y 470 the
    // first 10 are left out.
    const int32_t first = y < 480 && x < right - cw ? 480 - y : 0;
    const uint32_t *saved = gui_runmode.cursor_slot_buffer[slot];
    for (int32_t j = first; j < rows; ++j) {
        // In rows beside the preview only the columns from the right edge on are put back: x 790
        // with the edge at 800 skips 10.
        const int32_t skip = y + j < 480 && x < right ? right - x : 0;
        if (skip >= columns)
            continue;
        uint32_t *out = f.origin + static_cast<intptr_t>(y + j) * f.pitch_px + x;
        // Saved rows are always cursor_width apart, even when the cursor was cut, so cursor_draw
        // must store them with the same stride.
        std::memcpy(out + skip, saved + static_cast<size_t>(j) * cw + skip, static_cast<size_t>(columns - skip) * 4);
    }
}

// Saves what lies under the cursor at the mouse position into the slot and draws it.
void cursor_draw(const surface_frame &f, int32_t slot)
{
    const int32_t x = gui_state.mouse_x, y = gui_state.mouse_y;
    if (cursor_ready(slot) && x >= 0 && y >= 0) {
        const int32_t cw = gui_runmode.cursor_width;
        int32_t rows, columns;
        cursor_cut(f, x, y, rows, columns);
        uint32_t *saved = gui_runmode.cursor_slot_buffer[slot];
        for (int32_t j = 0; columns > 0 && j < rows; ++j) {
            uint32_t *out = f.origin + static_cast<intptr_t>(y + j) * f.pitch_px + x;
            const uint32_t *in = gui_runmode.cursor_pixels + static_cast<size_t>(j) * cw;
            // The save has to come before the row is drawn over, or the cursor itself would be put
            // back later.
            std::memcpy(saved + static_cast<size_t>(j) * cw, out, static_cast<size_t>(columns) * 4);
            for (int32_t i = 0; i < columns; ++i)
                if (in[i] != 0xFF000000u)
                    out[i] = in[i];
        }
    }
    // Recorded even if nothing was drawn; cursor_restore turns down negative positions and a
    // cursor that is not ready.
    gui_runmode.cursor_slot_x[slot] = x;
    gui_runmode.cursor_slot_y[slot] = y;
}

void open_if_built(panel *p)
{
    // A panel without a name counts as never built. Null is accepted too, as the slot panels come
    // from a lookup.
    if (p && p->name)
        panel_open(p);
}

void close_if_built(panel *p)
{
    if (p->name)
        panel_close(p);
}

} // namespace

void gui_runmode_start()
{
    gui_runmode_block &r = gui_runmode;
    r.surface_offset = 0;
    r.first_clear_count = 1;
    r.cursor_slot = 0;
    for (int32_t s = 0; s < 4; ++s) {
        r.cursor_slot_surface[s] = cursor_slot_free;
        r.cursor_slot_x[s] = -1;
        r.cursor_slot_y[s] = 0;
    }
    // gui_compose_frame refuses a null surface, so this value matches none and slot_choose goes by
    // GUI origin.
    r.previous_surface = nullptr;
}

bool gui_runmode_cursor_set(const uint32_t *pixels, int32_t w, int32_t h)
{
    gui_runmode_block &r = gui_runmode;
    // Taken before the size is zeroed below, because mem_usage must fall by what the old buffers
    // were counted at.
    const int64_t old_bytes = static_cast<int64_t>(r.cursor_width) * r.cursor_height * 4;
    for (uint32_t *&buffer : r.cursor_slot_buffer) {
        if (buffer) {
            std::free(buffer);
            mem_usage.fetch_sub(old_bytes);
        }
        buffer = nullptr;
    }
    r.cursor_pixels = nullptr;
    r.cursor_width = r.cursor_height = 0;
    const int64_t bytes = static_cast<int64_t>(w) * h * 4;
    if (!pixels || w <= 0 || h <= 0 || bytes > INT32_MAX)
        return false;
    for (uint32_t *&buffer : r.cursor_slot_buffer)
        if (!alloc_mem(&buffer, static_cast<int32_t>(bytes), 1)) {
            // One failure gives back the buffers already obtained, so the cursor has either all
            // four or none.
            for (uint32_t *&b : r.cursor_slot_buffer) {
                if (b)
                    mem_usage.fetch_sub(bytes);
                std::free(b);
                b = nullptr;
            }
            return false;
        }
    r.cursor_pixels = pixels;
    r.cursor_width = w;
    r.cursor_height = h;
    // The new buffers hold no screen pixels yet, so no slot may restore from them before
    // cursor_draw has filled it.
    for (int32_t s = 0; s < 4; ++s)
        r.cursor_slot_x[s] = -1;
    return true;
}

void gui_runmode_windows_build()
{
    output_preview_build();
    mixer_windows_build();
    toolbar_build();
    presets_window_build();
    timeline_editor_build();
    infoview_build();
    menu_window_build();
    structure_window_build();
    about_window_build();
    posteffects_windows_build();
    // This call is guarded here, so repeated builds make the modules' panels once only.
    static bool module_panels_built = false;
    if (!module_panels_built) {
        module_panels_built = true;
        gui_source_panels_build();
    }
    slot_windows_build(0);
    slot_windows_build(1);
    // What the flags do not show is closed; the rebuild opens what they show.
    if (!presets_shown)
        close_if_built(&presets_panel);
    if (!timeline_shown)
        close_if_built(&timeline_editor);
}

void gui_open_all_windows()
{
    // Makes the slot views rebuild at their next update, which in gui_compose_frame follows
    // directly after this call.
    slot_state.shown_module[0] = slot_state.shown_module[1] = no_module_shown;
    open_if_built(&output_preview_panel);
    open_if_built(&mixer_all_panel);
    open_if_built(&toolbar_panel);
    if (presets_shown)
        open_if_built(&presets_panel);
    if (timeline_shown)
        open_if_built(&timeline_editor);
    open_if_built(&infoview_panel);
    if (menu_shown)
        open_if_built(&menu_panel);
    if (structure_shown)
        open_if_built(&structure_panel);
    if (about_shown)
        open_if_built(&about_panel);
    if (pfx_gui_channel >= 0 && pfx_gui_channel < pfx_channel_count)
        open_if_built(&pfx_channel_panels[pfx_gui_channel]);
    // An active_view other than 1 counts as view 0. Its deck picks two panels: deck 2 opens
    // entries 2 and 6.
    const int32_t view = slot_state.active_view == 1 ? 1 : 0;
    const int32_t d = slot_state.view_deck[view];
    open_if_built(slot_panel_sequence(d));
    open_if_built(slot_panel_sequence(4 + d));
    open_if_built(&slot_views[0].tabs);
    open_if_built(&slot_views[1].tabs);
}

void gui_compose_frame(uint32_t *surface, int32_t offset, int32_t pitch)
{
    if (shell_state.run_state.load() == 2 || !surface)
        return;
    gui_runmode_block &r = gui_runmode;
    // Keeps the pitch a multiple of four, so that pitch / 4 is a whole number of pixels: 3203
    // becomes 3200.
    pitch &= ~3;
    if (r.first_clear_count != 0) {
        surface_clear(surface, pitch);
        --r.first_clear_count;
        if (!gui_state.dirty_mode)
            return;
        gui_dirty_rect_add(0, 0, gui_state.width, gui_state.height);
    }

    gui_state.surface_pitch = pitch;
    r.surface_offset = offset;
    gui_state.surface_pixels = surface + offset;
    const int32_t pitch_px = pitch / 4;
    // Splits the offset into column and row: 1700 at 800 pixels per row gives (100, 2). A pitch of
    // zero would otherwise divide by zero.
    const surface_frame frame = {gui_state.surface_pixels, pitch_px, pitch_px > 0 ? offset % pitch_px : 0,
                                 pitch_px > 0 ? offset / pitch_px : 0};
    slot_choose(surface, gui_state.surface_pixels);
    // Must precede the panel drawing, or the stale pixels would overwrite what the panels have
    // just drawn.
    if (!gui_state.dirty_mode)
        cursor_restore(frame, r.cursor_slot);

    {
        // The enclosing braces end the bracket before the grid is rendered.
        pfx_channel_bracket channel;
        if (gui_state.full_redraw_countdown != 0) {
            surface_clear(surface, pitch);
            // The grid is measured in cells of 8 x 8 pixels, so a GUI 800 wide has 100 columns.
            grid_clear(0, 0, gui_state.width / 8, gui_state.height / 8);
            gui_open_all_windows();
            --gui_state.full_redraw_countdown;
        }
        gui_panels_update();
    }

    // All three windows use the menu panel's rectangle; the marking has to be done before
    // grid_render draws the cells.
    if (menu_shown || structure_shown || about_shown)
        grid_mark_translucent(menu_panel.x, menu_panel.y, menu_panel.w, menu_panel.h);
    grid_render(gui_state.surface_pixels, pitch);
    if (structure_shown)
        structure_diagram_draw();
    // Set only after slot_choose has compared it with this frame's surface.
    r.previous_surface = surface;
    // Comes last, so that the saved pixels include everything drawn this frame and the cursor lies
    // on top.
    if (!gui_state.dirty_mode)
        cursor_draw(frame, r.cursor_slot);
}
