// The debug overlays.
#include "engine/overlays.h"

#include "core/decks.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/log.h"
#include "core/modules.h"
#include "core/shell.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "gfx/blit.h"
#include "gfx/line.h"
#include "gfx/text.h"
#include "mixer/mixer.h"
#include "records/records.h"

#include <cmath>
#include <cstring>

uint8_t fps_history[128] = {};
picture overlay_icons[overlay_icon_count] = {};

namespace {

const uint8_t white[3] = {255, 255, 255};
const uint8_t dark_red[3] = {128, 0, 0};
const uint8_t green[3] = {0, 255, 0};

// 3 x 5 digit shapes for the focus icons, one row a byte, bit 2 the left column.
const uint8_t digit_rows[7][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {0, 0, 0, 0, 0},
    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7},
};

// The fill is also the value the icon is later drawn with as transparent: 0 for the focus and
// cursor icons, 1 for the meter segments. On failure the caller leaves the icon undrawn.
bool make_icon(picture &icon, int32_t w, int32_t h, uint8_t fill)
{
    if (!img_alloc_grey(&icon, w, h) || !icon.pixels)
        return false;
    std::memset(icon.pixels, fill, static_cast<size_t>(w) * h);
    return true;
}

// The icons are drawn by the program: a framed digit for each focus value, a cross for the
// cursor, a bright and a dim block for the meter (whose transparent value is 1).
void build_icons()
{
    static bool built = false;
    if (built)
        return;
    // Set before any allocation, so an icon that fails is not tried again on each draw; draw_icon
    // skips icons without pixels.
    built = true;
    // Focus value 3 has no icon. This list, the focus entries of overlay_icon and focus_values in
    // debug_overlay_full must keep the same order, since all three are indexed by k.
    const int focus_digit[6] = {0, 1, 2, 4, 5, 6};
    for (int k = 0; k < 6; ++k) {
        picture &icon = overlay_icons[overlay_icon_focus0 + k];
        if (!make_icon(icon, 8, 16, 0))
            continue;
        // The frame's top row and bottom row; row 15 starts at byte 120 of the 8 x 16 picture.
        for (int x = 0; x < 8; ++x) {
            icon.pixels[x] = 160;
            icon.pixels[15 * 8 + x] = 160;
        }
        for (int y = 0; y < 16; ++y) {
            icon.pixels[y * 8] = 160;
            icon.pixels[y * 8 + 7] = 160;
        }
        const uint8_t *rows = digit_rows[focus_digit[k]];
        // Each digit row is drawn twice, so the 3 x 5 shape becomes 3 x 10 and fills columns 2 to
        // 4 and rows 3 to 12 inside the frame. The mask 4 >> x tests the left column first: a row
        // value of 5, binary 101, lights columns 2 and 4.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                if (rows[y] & (4 >> x))
                    for (int dy = 0; dy < 2; ++dy)
                        icon.pixels[(3 + 2 * y + dy) * 8 + 2 + x] = 255;
    }
    picture &cursor = overlay_icons[overlay_icon_cursor];
    if (make_icon(cursor, 11, 11, 0)) {
        for (int i = 0; i < 11; ++i) {
            // Leaves the centre pixel transparent, so the pixel under the mouse point stays
            // visible.
            if (i == 5)
                continue;
            cursor.pixels[5 * 11 + i] = 255;
            cursor.pixels[i * 11 + 5] = 255;
        }
    }
    picture &lit = overlay_icons[overlay_icon_meter_lit];
    // The bright area is 6 x 4 pixels; the one-pixel border keeps the value 1 and so stays
    // transparent when the meter is drawn.
    if (make_icon(lit, 8, 6, 1))
        for (int y = 1; y < 5; ++y)
            std::memset(lit.pixels + y * 8 + 1, 230, 6);
    picture &unlit = overlay_icons[overlay_icon_meter_unlit];
    if (make_icon(unlit, 8, 6, 1))
        for (int y = 1; y < 5; ++y)
            std::memset(unlit.pixels + y * 8 + 1, 60, 6);
}

// Builds the icons on the first draw, then does nothing if this icon could not be made or
// work_frame is not allocated yet.
void draw_icon(overlay_icon which, int32_t x, int32_t y, uint32_t transparent)
{
    build_icons();
    const picture &icon = overlay_icons[which];
    if (icon.width <= 0 || icon.height <= 0 || !icon.pixels || !work_frame)
        return;
    img_blit_grey_keyed(work_frame, x, y, icon.width, icon.height, &icon, 0, 0, transparent);
}

const char *deck_source_name(uint32_t row)
{
    // A deck may hold an index outside the registry, such as a negative one; the check keeps it
    // from being used to read the table.
    const int32_t m = decks[row].module;
    if (m < 0 || m >= module_count)
        return "<none>";
    return module_registry[m].name;
}

void draw_deck_names(uint32_t *frame)
{
    text_printf(frame, 7, 466, 0, "%s", deck_source_name(1));
    text_printf(frame, 7, 473, 0, "%s", deck_source_name(0));
    text_printf(frame, 7, 449, 0, "%s", deck_source_name(2));
    text_printf(frame, 7, 449, 0, "%s", deck_source_name(3));
}

void draw_faders(uint32_t *frame)
{
    const mixer_state_block &m = mixer_state;
    text_printf(frame, 450, 473, 0, "fader 1: %.30s (%.30s) %d", m.fader_type_name, m.fader_param, m.fader.seq_rec);
    text_printf(frame, 450, 465, 0, "fader 2: %.30s (%.30s) %d", m.fader2_type_name, m.fader2_param,
                m.fader2.seq_rec);
    for (int i = 0; i < 8; ++i) {
        const int32_t y = 408 + 8 * i;
        text_printf(frame, 432, y, 0, "%.30s", m.fader.seq_type[i]);
        text_printf(frame, 482, y, 0, "%.30s", m.fader.seq_param[i]);
        text_printf(frame, 532, y, 0, "%.30s", m.fader2.seq_type[i]);
        text_printf(frame, 582, y, 0, "%.30s", m.fader2.seq_param[i]);
    }
}

void draw_cross_fade_gauge(uint32_t *frame)
{
    line_solid(frame, 0, 479, 0, 464, white);
    line_solid(frame, 3, 479, 3, 464, white);
    line_solid(frame, 0, 479, 3, 479, white);
    line_solid(frame, 0, 464, 3, 464, white);
    // Scales the value to the 15 pixels between y 479 and 464. For example 128 gives 8 and a bar
    // up to y 471, and 240 to 255 give 15, the top of the box.
    const int32_t c = mixer_state.cross_fade / 16;
    line_solid(frame, 1, 479, 1, 479 - c, white);
    line_solid(frame, 2, 479, 2, 479 - c, white);
}

void draw_midi(uint32_t *frame)
{
    if (!midi_in_active) {
        text_printf(frame, 580, 32, 0, "no midi");
        return;
    }
    // At 6 pixels a line starting from y 32, the 73rd line lies at y 464, still inside the 480
    // rows.
    const int lines = midi_monitor_lines.count < 73 ? midi_monitor_lines.count : 73;
    for (int k = 0; k < lines; ++k)
        text_printf(frame, 580, 32 + 6 * k, 0, "%.143s", midi_monitor_lines.lines[k]);
}

void draw_modifiers(uint32_t *frame)
{
    const struct {
        uint8_t held;
        const char *label;
    } keys[] = {
        {input_state.input_lalt, "aleft"},  {input_state.input_ralt, "aright"},
        {input_state.input_alt, "alt"},     {input_state.input_shift, "shift"},
        {input_state.input_lctrl, "cleft"}, {input_state.input_rctrl, "cright"},
        {input_state.input_ctrl, "control"},
    };
    // The row depends on the key's place in the table and not on how many keys are held, so a
    // label never moves: "shift" is always at y 24.
    for (int i = 0; i < 7; ++i)
        if (keys[i].held)
            text_printf(frame, 0, 8 * i, 0, "%s", keys[i].label);
}

// The frame rate as the graph keeps it: truncated towards zero, low eight bits.
uint8_t fps_sample(float fps)
{
    // Converting a float that does not fit an int32_t is undefined in C++, so NaN, infinities and
    // magnitudes from 2 to the power 31 upwards become 0 first. A rate of 300.7 becomes 300 and is
    // kept as 44.
    if (!std::isfinite(fps) || std::fabs(fps) >= 2147483648.0f)
        return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(fps) & 0xFF);
}

void draw_fps_graph(uint32_t *frame)
{
    // Moves the samples one place towards the oldest, dropping entry 0. The areas overlap, which
    // memmove allows and memcpy does not. As this happens once per draw, the graph spans the last
    // 128 draws and not a fixed time.
    std::memmove(fps_history, fps_history + 1, 127);
    fps_history[127] = fps_sample(engine_clock.fps_measured);

    for (int32_t i = 0; i < 128; ++i) {
        // One pixel per frame a second, upwards from y 128: a sample of 60 reaches y 68. Samples
        // above 128 would give a negative y and are held at 0.
        const int32_t top = 128 - fps_history[i];
        line_solid(frame, 256 + i, 128, 256 + i, top > 0 ? top : 0, white);
    }
    for (int32_t y = 128; y >= 8; y -= 10)
        line_solid(frame, 256, y, 384, y, dark_red);

    int32_t previous = 0;
    // The green line joins the averages of 16 groups of eight samples, going from the newest to
    // the oldest. Group 0 covers samples 120 to 127 and group 15 covers 0 to 7, so the inner loop
    // never leaves the history.
    for (int32_t k = 0; k < 16; ++k) {
        const int32_t e = 127 - 8 * k;
        int32_t sum = 0;
        for (int32_t j = e - 7; j <= e; ++j)
            sum += fps_history[j];
        const int32_t a = sum / 8;
        // Joins this average to that of the newer group, eight pixels to the right. The first
        // group has no such neighbour and only sets previous.
        if (k > 0)
            line_solid(frame, 256 + e + 8, 128 - previous, 256 + e, 128 - a, green);
        previous = a;
    }
}

} // namespace

void overlay_state_clear()
{
    std::memset(fps_history, 0, sizeof fps_history);
}

void debug_overlay_records(uint32_t *frame)
{
    text_printf(frame, 0, 416, 0, "^^^ record");
    const int32_t now = engine_clock.now_ms;
    record_event *node = event_list.end;
    // Walks back from the end while the event before node is still in the future, so node stops
    // just behind the newest event that is due. This relies on the list being in time order.
    while (node != &event_list.first && now < node->prev->time)
        node = node->prev;
    // Steps back before drawing, so the node found above is not drawn itself. The loop ends after
    // the list's first event or after 32 rows, the last of them at y 152.
    for (int i = 0; i < 32 && node != &event_list.first; ++i) {
        node = node->prev;
        char time_text[32];
        time_format(time_text, sizeof time_text, node->time);
        const char *name = node->name ? node->name : "";
        if (node->value)
            text_printf(frame, 0, 400 - 8 * i, 1, "%s,%s,%s\r\n", time_text, name, node->value);
        else
            text_printf(frame, 0, 400 - 8 * i, 1, "%s,%s\r\n", time_text, name);
    }
}

void debug_overlay_log(uint32_t *frame)
{
    text_printf(frame, 320, 416, 0, "^^^ log");
    // Held over the whole walk because log_list_text does not lock, and because an append from
    // another thread would shift every position counted back from the newest.
    sys_lock_guard hold(log_lock());
    for (int i = 0; i < 32; ++i) {
        const char *text = log_list_text(i);
        // A null means that the log holds fewer than 32 texts.
        if (!text)
            break;
        text_printf(frame, 320, 400 - 8 * i, 1, "%s", text);
    }
}

void debug_overlay_full(uint32_t *frame)
{
    line_solid(frame, 128, 473, 135, 473, white);

    // At most one value matches; a focus_layer outside this list, such as 3, draws no icon.
    const int32_t focus_values[6] = {0, 1, 2, 4, 5, 6};
    for (int k = 0; k < 6; ++k)
        if (focus_layer == focus_values[k])
            draw_icon(static_cast<overlay_icon>(overlay_icon_focus0 + k), 632, 464, 0);

    draw_deck_names(frame);
    draw_faders(frame);
    draw_cross_fade_gauge(frame);
    if (shell_state.run_state == 1)
        text_printf(frame, 300, 473, 0, "esc? (y/n)");
    draw_midi(frame);

    char time_text[32];
    time_format(time_text, sizeof time_text, engine_clock.now_ms);
    text_printf(frame, 588, 473, 0, "%s", time_text);

    draw_modifiers(frame);
    text_printf(frame, 0, 80, 0, "vk: %04x - sc: %04x | %04x", last_key_codes[0], last_key_codes[1], 0u);
    debug_overlay_records(frame);
    debug_overlay_log(frame);
    text_printf(frame, 580, 0, 0, "fps=%.1f", static_cast<double>(engine_clock.fps_measured));
    if (typed_line.open) {
        // The cursor blinks twice a second: shown for the first 250 ms of each half second, blank
        // for the rest. At 1300 ms the remainder is 300, so it is blank.
        const char cursor = (engine_clock.now_ms % 500) < 250 ? '_' : ' ';
        text_printf(frame, 0, 432, 1, "> %.64s%c", typed_line.text, cursor);
    }
    if (control_off_flag)
        text_printf(frame, 290, 473, 0, "CONTROL OFF");
    // Drawing the graph also records a sample, so calling this function twice for one frame would
    // enter the rate twice.
    draw_fps_graph(frame);
}

void debug_overlay_show(uint32_t *frame)
{
    // Comes before the early return, so the cursor shows even with the information display off.
    // Taking 5 from each coordinate puts the centre of the 11 x 11 icon on the mouse position.
    if (cursor_display)
        draw_icon(overlay_icon_cursor, input_state.mouse_x - 5, input_state.mouse_y - 5, 0);
    if (!info_display && !engine_settings.info_show)
        return;
    debug_overlay_full(frame);
}

void debug_overlay_meter()
{
    for (int32_t i = 0; i < 10; ++i) {
        // A volume of 55 lights six segments, since 55 is above 50 but not above 60; 0 lights none
        // and 100 lights all ten.
        const overlay_icon icon = master_volume_percent > 10 * i ? overlay_icon_meter_lit : overlay_icon_meter_unlit;
        // Segments are 8 pixels wide and 9 apart, which leaves a gap of one pixel. The transparent
        // value must be 1, the fill build_icons gave them.
        draw_icon(icon, 546 + 9 * i, 4, 1);
    }
}
