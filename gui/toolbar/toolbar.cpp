// The toolbar: its pictures, window table, the frame-rate graph and read-out, the buttons and
// the quit prompt.
#include "gui/toolbar/toolbar.h"

#include "core/config.h"
#include "core/engine_settings.h"
#include "core/shell.h"
#include "gfx/picture_load.h"
#include "gui/gui.h"
#include "gui/items/item_support.h"
#include "gui/windows/overlay_windows.h"
#include "mixer/mixer.h"
#include "platform/platform.h"
#include "records/records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Builds the bar of buttons and read-outs once and then keeps it current through the callbacks in
// its item table. Input callbacks only change shared state: engine_settings, the flash flags, the
// window flags and shell_state.run_state. The update callbacks compare that state with what the
// pictures show, repaint the pictures from the loaded icons and set redraws_left so that the
// change gets drawn. toolbar_build must run first, since it allocates the pictures and opens the
// panel.
panel toolbar_panel = {};
picture toolbar_fps_graph = {};
picture toolbar_fixed_button = {};
picture toolbar_record_button = {};
picture toolbar_shot_button = {};
picture toolbar_snapshot_button = {};
picture toolbar_quit_button = {};

namespace {

constexpr const char *help = "^HELP^";
// The graph gains one column per update, so it holds the last 80 updates. With 31 rows, a bar of u
// + 1 rows is full at 30 fps.
constexpr int32_t graph_width = 80, graph_height = 31;
constexpr uint32_t graph_ground = 0x40404040u; // every byte 64

// Icons that feed a toolbar_*_button picture are only read, so the button can be repainted from
// them at any time; the others are drawn directly by their items.
picture icon_fixed_on = {}, icon_fixed_off = {}, icon_record_on = {}, icon_record_off = {}, icon_shot = {},
        icon_snapshot = {}, icon_quit = {}, icon_monoscope = {}, icon_setup = {}, icon_structure = {},
        icon_about = {}, icon_lock = {};

bool built = false;

// ---- Button state ------------------------------------------------------------------------------

int32_t fixed_shown = 2, record_shown = 2; // neither flag's value: the first draw shows it
// 1..14 are the falling steps, and -1 is the one step that puts the icon back before 0.
int32_t shot_step = 0, snapshot_step = 0;  // animation counters, 0 at rest

struct quit_prompt {
    int32_t start = -1; // engine ms the prompt started, -1 none
    int32_t green = 160; // the last green factor (of 160)
    bool fading = false;
    int32_t fade_step = 0;
};
quit_prompt prompt;

// ---- Pictures ----------------------------------------------------------------------------------

void load(const char *name, picture &pic)
{
    char path[96];
    std::snprintf(path, sizeof path, "wendarolith\\gui\\%s", name);
    // A failed load leaves an empty picture, which the copy functions skip by its null pixels.
    if (picture_load(path, &pic, -1, -1) != 0)
        pic = {};
}

uint32_t *pixels_of(picture &pic)
{
    return reinterpret_cast<uint32_t *>(pic.pixels);
}

// Copies the w x h top-left pixels of a loaded icon (as far as it has them) into a picture.
void icon_copy(picture &to, const picture &icon)
{
    // The copy takes four bytes a pixel, so other picture types are refused. Rows go one by one
    // because the two widths may differ.
    if (!to.pixels || !icon.pixels || icon.type != 2)
        return;
    const int32_t w = std::min(to.width, icon.width), h = std::min(to.height, icon.height);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(to.pixels + static_cast<size_t>(y) * to.width * 4,
                    icon.pixels + static_cast<size_t>(y) * icon.width * 4, static_cast<size_t>(w) * 4);
}

// ---- The frame-rate graph -------------------------------------------------------------------------

struct colour {
    int32_t r, g, b;
};
// Indexed by the whole frame rate: red at 0, yellow at 15, green at 26, white at 32. Entry 32
// exists so that a rate of 31 still has a next colour to blend towards.
constexpr colour rate_colours[33] = {
    {255, 0, 0},     {255, 0, 0},     {255, 18, 0},    {255, 37, 0},    {255, 55, 0},    {255, 73, 0},
    {255, 91, 0},    {255, 110, 0},   {255, 127, 0},   {255, 146, 0},   {255, 164, 0},   {255, 182, 0},
    {255, 200, 0},   {255, 219, 0},   {255, 236, 0},   {255, 255, 0},   {232, 255, 0},   {209, 255, 0},
    {186, 255, 0},   {162, 255, 0},   {139, 255, 0},   {116, 255, 0},   {93, 255, 0},    {70, 255, 0},
    {47, 255, 0},    {23, 255, 0},    {0, 255, 0},     {43, 255, 42},   {85, 255, 85},   {128, 255, 128},
    {170, 255, 170}, {212, 255, 213}, {255, 255, 255},
};

uint32_t pixel_of(const colour &c)
{
    return 0xFF000000u | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b);
}

float measured_rate()
{
    return gui_links.fps_measured ? *gui_links.fps_measured : 0.0f;
}

// ---- The animated buttons -----------------------------------------------------------------------

// Icon row from into picture row to, pixels 1..15 (the first and last pixel of a row stay 0).
void row_copy(picture &to, const picture &icon, int32_t from, int32_t to_row)
{
    // An icon narrower than 16 pixels is refused because pixels 1..15 of its row are read.
    if (!to.pixels || !icon.pixels || icon.type != 2 || from >= icon.height || to_row >= to.height || icon.width < 16)
        return;
    std::memcpy(to.pixels + (static_cast<size_t>(to_row) * to.width + 1) * 4,
                icon.pixels + (static_cast<size_t>(from) * icon.width + 1) * 4, 15 * 4);
}

void rows_copy(picture &to, const picture &icon, int32_t from, int32_t to_row, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        row_copy(to, icon, from + i, to_row + i);
}

// One step of the drop: the icon's upper part falls row by row out of the picture over 14
// frames and is back at rest on the 15th.
void animation_step(picture &pic, const picture &icon, int32_t &k)
{
    if (pic.pixels)
        std::memset(pic.pixels, 0, static_cast<size_t>(pic.width) * pic.height * 4);
    // The bottom three rows are painted first, so that the falling rows cover them where they
    // overlap.
    rows_copy(pic, icon, 13, 13, 3);
    // The falling part is icon rows 0..10. The count stays at 11 here because 14 - k would give 13
    // or 12 and drag rows 11 and 12 along.
    if (k == 1 || k == 2) {
        rows_copy(pic, icon, 0, k + 1, 11);
        ++k;
    } else if (k >= 3 && k <= 13) {
        // The falling part now ends at picture row 14 whatever k is: k = 3 puts 11 rows at 4..14,
        // k = 13 puts one row at 14.
        rows_copy(pic, icon, 0, k + 1, 14 - k);
        ++k;
    } else if (k >= 14) {
        // Only the bottom rows show in this step; the next call finds -1 and restores the upper
        // part.
        k = -1;
    } else if (k == -1) {
        rows_copy(pic, icon, 0, 0, 11);
        k = 0;
    }
}

void animated_update(picture_item *d, picture &pic, const picture &icon, int32_t &k, uint8_t &flash)
{
    // The flag is consumed here, so one request gives one run, and a request during a run starts
    // it over.
    if (flash) {
        k = 1;
        flash = 0;
    }
    if (k == 0)
        return;
    // k may become 0 in this step, yet the redraw below is still requested, so the restored icon
    // gets drawn.
    animation_step(pic, icon, k);
    d->redraws_left = item_redraws();
}

void shot_update(picture_item *d)
{
    animated_update(d, toolbar_shot_button, icon_shot, shot_step, gui_snap_icon_flash);
}

void snapshot_update(picture_item *d)
{
    animated_update(d, toolbar_snapshot_button, icon_snapshot, snapshot_step, gui_state_icon_flash);
}

// ---- Two-state buttons ----------------------------------------------------------------------------

void two_state_update(picture_item *d, picture &pic, int32_t &shown, int32_t state, const picture &when_set,
                      const picture &when_clear)
{
    // state is 0 or 1, so the initial shown value of 2 forces the first copy.
    if (state == shown)
        return;
    icon_copy(pic, state ? when_set : when_clear);
    shown = state;
    d->redraws_left = item_redraws();
}

void fixed_update(picture_item *d)
{
    two_state_update(d, toolbar_fixed_button, fixed_shown, engine_settings.fps25 != 0, icon_fixed_on, icon_fixed_off);
}

void record_update(picture_item *d)
{
    // States 1 and 2 both count as set, so the picture does not change when a second click moves
    // the state from 1 to 2.
    two_state_update(d, toolbar_record_button, record_shown, engine_settings.saveavi_state != 0, icon_record_off,
                     icon_record_on);
}

// ---- Clicks ------------------------------------------------------------------------------------

bool clicked(int32_t x1, int32_t y1)
{
    return gui_event.button1_pressed && gui_mouse_in(0, 0, x1, y1);
}

void fixed_input(picture_item *)
{
    if (clicked(15, 15))
        toolbar_fps_fixed_click();
}
void monoscope_input(picture_item *)
{
    if (clicked(31, 23))
        monoscope_on = monoscope_on ? 0 : 1;
}
void record_input(picture_item *)
{
    if (clicked(15, 15))
        toolbar_record_click();
}
void shot_input(picture_item *)
{
    if (clicked(16, 15))
        toolbar_screenshot_click();
}
void snapshot_input(picture_item *)
{
    if (clicked(16, 15))
        toolbar_snapshot_click();
}
void menu_input(picture_item *)
{
    if (clicked(16, 15))
        toolbar_window_click(0);
}
void structure_input(picture_item *)
{
    if (clicked(20, 15))
        toolbar_window_click(1);
}
void about_input(picture_item *)
{
    if (clicked(16, 16))
        toolbar_window_click(2);
}
void quit_input(picture_item *)
{
    // There is no clicked() test here because toolbar_quit_click checks the button itself and also
    // accepts clicks on the prompt below the icon.
    toolbar_quit_click();
}
void quit_draw(picture_item *)
{
    toolbar_quit_update();
}

// ---- Texts -------------------------------------------------------------------------------------

const char *clock_text(int32_t, uint8_t *)
{
    static char text[16];
    const sys_local_time t = sys_local_time_now();
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

const char *record_count_text(int32_t, uint8_t *)
{
    static char text[16];
    if (engine_settings.saveavi_state)
        std::snprintf(text, sizeof text, "%04d", engine_settings.saveavi_frame);
    else
        std::strcpy(text, "    ");
    return text;
}

// ---- The window table ---------------------------------------------------------------------------

custom_item cells_refresh_item = {0, toolbar_cells_refresh, nullptr, nullptr, 0};
text_source_item fps_text_item = {{}, toolbar_fps_text, 0, nullptr, help, 0};
picture_item graph_item = {&toolbar_fps_graph, help, nullptr, toolbar_fps_graph_update, 0};
picture_item fixed_item = {&toolbar_fixed_button, help, fixed_input, fixed_update, 0};
picture_item monoscope_item = {&icon_monoscope, help, monoscope_input, nullptr, 0};
text_source_item clock_item = {{}, clock_text, 0, nullptr, help, 0};
picture_item record_item = {&toolbar_record_button, help, record_input, record_update, 0};
text_source_item record_count_item = {{}, record_count_text, 0, nullptr, help, 0};
picture_item shot_item = {&toolbar_shot_button, help, shot_input, shot_update, 0};
picture_item snapshot_item = {&toolbar_snapshot_button, help, snapshot_input, snapshot_update, 0};
picture_item menu_item_ = {&icon_setup, help, menu_input, nullptr, 0};
picture_item structure_item = {&icon_structure, help, structure_input, nullptr, 0};
picture_item about_item = {&icon_about, help, about_input, nullptr, 0};
picture_item quit_item = {&toolbar_quit_button, help, quit_input, quit_draw, 0};
// The lock icon has an item but no row in the table: it is never shown.
[[maybe_unused]] picture_item lock_item = {&icon_lock, help, nullptr, nullptr, 0};

// Each row gives the item kind, its cell position in the panel and the item. The table is passed
// without a length, so the item_table_end row must stay last.
const panel_item_row toolbar_table[] = {
    {item_custom, 0, 4, &cells_refresh_item},
    {item_text_source, 0, 4, &fps_text_item},
    {item_picture, 0, 0, &graph_item},
    {item_picture, 11, 0, &fixed_item},
    {item_picture, 14, 0, &monoscope_item},
    {item_text_source, 12, 4, &clock_item},
    {item_picture, 21, 0, &record_item},
    {item_text_source, 20, 2, &record_count_item},
    {item_picture, 25, 0, &shot_item},
    {item_picture, 29, 0, &snapshot_item},
    {item_picture, 34, 0, &menu_item_},
    {item_picture, 37, 0, &structure_item},
    {item_picture, 41, 0, &about_item},
    {item_picture, 44, 0, &quit_item},
    {item_table_end, 0, 0, nullptr},
};

// ---- The quit prompt -------------------------------------------------------------------------------

void quit_icon_tint(int32_t factor)
{
    // Each tint starts from the untouched icon; scaling the button in place would darken it
    // further with every call. A factor of 160 keeps the green byte, and 80 turns 200 into 100.
    icon_copy(toolbar_quit_button, icon_quit);
    if (!toolbar_quit_button.pixels)
        return;
    uint8_t *p = toolbar_quit_button.pixels;
    for (int32_t i = 0; i < toolbar_quit_button.width * toolbar_quit_button.height; ++i)
        p[i * 4 + 1] = static_cast<uint8_t>(p[i * 4 + 1] * factor / 160);
    quit_item.redraws_left = item_redraws();
}

// t is the age of the prompt in ms and e the place in its 2800 ms cycle in units of 2 ms, 0..1399.
// The first two cycles play first_phase, 200 ms an entry: t = 3100 gives e = 150 and entry 1.
// Later cycles spell out Y/N and hold it.
const char *prompt_text(int32_t t, int32_t e)
{
    static const char *const first_phase[14] = {"  Y", " Y/", "Y/N", "/N ", "N  ", "   ", "Y  ",
                                                " / ", "  N", "   ", "Y/N", "   ", "Y/N", "   "};
    // This also keeps the index e / 100 at 12 or less.
    if (e >= 1300)
        return "   ";
    if (t <= 5599)
        return first_phase[e / 100];
    return e < 100 ? "Y  " : e < 200 ? "Y/ " : "Y/N";
}

void prompt_print(const char *text)
{
    // Row 3 is pixels 24..31, and the three characters are 8 pixels wide each. toolbar_quit_click
    // tests these same places for Y and N, so both must move together.
    grid_print(toolbar_panel.x + 44, 3, "%s", text);
}

} // namespace

// format must take two strings, the padding zeros and then the number, which lets the caller
// colour them apart. A rate of 7.5 gives "00" and "7.5". The result is the number of characters
// stored, not the longer length snprintf reports when it cuts.
int gui_print_fps(char *dest, size_t size, const char *format, float rate)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(std::min(rate, 999.0f)));
    const int32_t length = static_cast<int32_t>(std::strlen(number));
    char zeros[5] = {};
    // At most four zeros, so the last byte of the array still ends the string.
    std::memset(zeros, '0', static_cast<size_t>(std::clamp(5 - length, 0, 4)));
    const int written = std::snprintf(dest, size, format, zeros, number);
    return std::clamp(written, 0, size ? static_cast<int>(size) - 1 : 0);
}

void toolbar_build()
{
    if (built)
        return;
    // Set before the work, so a build with failed allocations or loads is not tried again.
    built = true;
    img_alloc_rgba(&toolbar_fps_graph, graph_width, graph_height);
    // The same byte as in graph_ground, so the empty graph matches the ground of later columns.
    if (toolbar_fps_graph.pixels)
        std::memset(toolbar_fps_graph.pixels, 64, static_cast<size_t>(graph_width) * graph_height * 4);
    img_alloc_rgba(&toolbar_fixed_button, 16, 16);
    img_alloc_rgba(&toolbar_record_button, 16, 16);
    img_alloc_rgba(&toolbar_shot_button, 17, 16);
    img_alloc_rgba(&toolbar_snapshot_button, 17, 16);
    img_alloc_rgba(&toolbar_quit_button, 24, 17);
    load("ico_fps25_on.tga", icon_fixed_on);
    load("ico_fps25_off.tga", icon_fixed_off);
    load("ico_rec_on.tga", icon_record_on);
    load("ico_rec_off.tga", icon_record_off);
    load("ico_snap.tga", icon_shot);
    load("ico_preset.tga", icon_snapshot);
    load("ico_off.tga", icon_quit);
    load("ico_monoscope.tga", icon_monoscope);
    load("ico_setup.tga", icon_setup);
    load("ico_structure.tga", icon_structure);
    load("ico_kormel.tga", icon_about);
    load("ico_lock.tga", icon_lock);
    icon_copy(toolbar_quit_button, icon_quit);
    // At rest the animated buttons show their icon.
    int32_t rest = -1;
    // Step -1 paints the resting picture and leaves rest at 0, which is why it is set again for
    // the second button.
    animation_step(toolbar_shot_button, icon_shot, rest);
    rest = -1;
    animation_step(toolbar_snapshot_button, icon_snapshot, rest);

    // The column is in cells: main_view_column 1 gives 101. The pictures are ready by now because
    // the items point at them.
    panel_create(&toolbar_panel, "UPBAR", 81 + 20 * gui_state.main_view_column, 0, 47, 5);
    panel_register(&toolbar_panel);
    panel_add_items(&toolbar_panel, toolbar_table);
    panel_open(&toolbar_panel);
}

void toolbar_cells_refresh(int32_t x, int32_t y, custom_item *d)
{
    // x and y come in pixels. The five cells are those of the number, whose colour entry can
    // change while its characters stay the same, which the grid would not notice.
    grid_invalidate(x / 8, y / 8, 5, 1);
    d->pixel_redraws += gui_state.redraw_count;
}

const char *toolbar_fps_text(int32_t, uint8_t *)
{
    static char text[64];
    // The zeros use foreground 5 and the number foreground 13, the entry that
    // toolbar_fps_graph_update recolours to match the rate.
    gui_print_fps(text, sizeof text, "#05#%s#0d#%s#00#~169~~170~#02#FPS", measured_rate());
    return text;
}

void toolbar_fps_graph_update(picture_item *d)
{
    d->redraws_left = item_redraws();
    float rate = measured_rate();
    // NaN and infinities have to go before the conversion to an integer, and the clamp below keeps
    // that conversion in range.
    if (!std::isfinite(rate))
        rate = rate > 0 ? 1000.0f : 0.0f;
    rate = std::clamp(rate, -1000.0f, 1000000.0f);
    int32_t u = static_cast<int32_t>(rate);
    if (u < 0)
        u = 1;
    colour w = {255, 255, 255}, v = {0, 0, 0};
    // Up to 31 the colour blends between two table entries; above that w stays white and v black.
    if (u <= 31) {
        // a is the fraction of the rate as 0..127. A rate of 15.5 gives u = 15 and a = 64, so w
        // becomes (244, 255, 0) and v (154, 160, 64).
        const int32_t a = std::clamp(static_cast<int32_t>((rate - static_cast<float>(u)) * 128.0f), 0, 127);
        const colour &c0 = rate_colours[u], &c1 = rate_colours[u + 1];
        w = {c0.r + (c1.r - c0.r) * a / 127, c0.g + (c1.g - c0.g) * a / 127, c0.b + (c1.b - c0.b) * a / 127};
        // v starts at the ground's grey 64 when a is 0. The mask 0xBF limits green and blue to
        // 191, so adding 64 cannot pass 255.
        v = {(w.r - 64) * a / 127 + 64, (w.g & 0xBF) * a / 127 + 64, (w.b & 0xBF) * a / 127 + 64};
    }
    // Done before the picture test, so the read-out gets its colour even without a graph.
    gui_fg_colour_set(13, pixel_of(w) & 0xFFFFFF);
    if (!toolbar_fps_graph.pixels)
        return;
    uint32_t *px = pixels_of(toolbar_fps_graph);
    for (int32_t y = 0; y < graph_height; ++y) {
        uint32_t *row = px + y * graph_width;
        // Source and destination overlap, hence memmove; the last column is then free for the new
        // sample.
        std::memmove(row, row + 1, (graph_width - 1) * sizeof(uint32_t));
    }
    // The lowest rows in the rate's colour, the row above them (when the picture has one:
    // at 30 fps and more the bar fills the column) in its shade, grey above.
    const int32_t filled = std::min(u + 1, graph_height);
    for (int32_t y = 0; y < graph_height; ++y) {
        const int32_t from_bottom = graph_height - 1 - y;
        uint32_t p = graph_ground;
        if (from_bottom < filled)
            p = pixel_of(w);
        else if (from_bottom == filled)
            p = pixel_of(v);
        px[y * graph_width + graph_width - 1] = p;
    }
}

void toolbar_fps_fixed_click()
{
    engine_settings.fps25 = engine_settings.fps25 ? 0 : 1;
    // The read-out and graph show 25 at once instead of the previous measurement.
    if (engine_settings.fps25 && gui_links.fps_measured)
        *gui_links.fps_measured = 25.0f;
}

void toolbar_record_click()
{
    if (engine_settings.saveavi_state) {
        // Not 0: the picture and the frame count keep their recording form until the state becomes
        // 0.
        engine_settings.saveavi_state = 2;
    } else {
        engine_settings.saveavi_state = 1;
        engine_settings.saveavi_frame = 0;
    }
}

void toolbar_screenshot_click()
{
    if (records_links.screenshot_request)
        records_links.screenshot_request();
    // Set even when no request handler is linked, so the button still animates.
    gui_snap_icon_flash = 1;
}

void toolbar_snapshot_click()
{
    if (records_links.state_snap_request)
        records_links.state_snap_request();
    gui_state_icon_flash = 1;
}

void toolbar_window_click(int32_t window)
{
    if (window < 0 || window > 2)
        return;
    // Both arrays follow the window numbers 0 menu, 1 structure, 2 about, and each flag changes
    // together with its panel.
    uint8_t *flags[3] = {&menu_shown, &structure_shown, &about_shown};
    panel *panels[3] = {&menu_panel, &structure_panel, &about_panel};
    if (*flags[window]) {
        *flags[window] = 0;
        panel_close(panels[window]);
        return;
    }
    // The other windows close first, so a click leaves at most one of the three open.
    for (int32_t i = 0; i < 3; ++i)
        if (i != window && *flags[i]) {
            *flags[i] = 0;
            panel_close(panels[i]);
        }
    *flags[window] = 1;
    panel_open(panels[window]);
}

void toolbar_quit_click()
{
    if (!gui_event.button1_pressed)
        return;
    std::atomic<uint8_t> &s = shell_state.run_state;
    // The else branch keeps the click that opens the prompt from also counting as an answer. Y and
    // the fastquit setting both lead to 2, N goes back to 0.
    if (s == 0 && gui_mouse_in(0, 0, 23, 16)) {
        s = config_has("fastquit") ? 2 : 1;
    } else if (s == 1) {
        if (gui_mouse_in(0, 24, 7, 31))
            s = 2;
        else if (gui_mouse_in(16, 24, 23, 31))
            s = 0;
    }
}

void toolbar_quit_update()
{
    const int32_t now = item_now_ms();
    const uint8_t s = shell_state.run_state;
    // Starting the prompt also stops a fade that is still running, so the two do not tint the icon
    // in turn.
    if (s == 1 && prompt.start == -1) {
        prompt.start = now;
        prompt.fading = false;
    }
    int32_t b = prompt.green;
    if (prompt.start != -1) {
        const int32_t t = std::max(0, now - prompt.start);
        const int32_t e = (t % 2800) / 2;
        // Green falls from 160 at e = 0 to 0 at e = 699, then rises from 0 at e = 700 to 160 at e
        // = 1399, which is 1.4 seconds each way.
        b = e > 699 ? (e * 160 - 112000) / 699 : (111840 - e * 160) / 699;
        prompt_print(prompt_text(t, e));
        quit_icon_tint(b);
    }
    if (prompt.fading) {
        const int32_t d = prompt.fade_step;
        // prompt.green does not change during the fade, so it is a fixed starting point: from 90,
        // step 1 gives 100 and step 7 gives 160.
        quit_icon_tint(prompt.green + (160 - prompt.green) * d / 7);
        if (++prompt.fade_step > 7)
            prompt.fading = false;
    }
    // This comes after the fade block, so the fade starts with the next update, from the factor b
    // stored below. The blanks overwrite the text printed earlier in this call.
    if (s == 0 && prompt.start != -1) {
        prompt_print("   ");
        prompt.start = -1;
        prompt.fading = true;
        prompt.fade_step = 1;
    }
    prompt.green = b;
}
