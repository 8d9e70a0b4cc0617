// The info view: its pictures and tables, the window table and the five pages.
#include "gui/windows/infoview.h"

#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/shell.h"
#include "gfx/picture_load.h"
#include "gfx/text.h"
#include "gui/gui.h"
#include "gui/items/item_support.h"
#include "records/records.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

// Draws a small tabbed monitor whose pages are rendered into off-screen pictures and then copied
// to the screen. The update callback compares an identity of the page's source with the one stored
// at the last draw and arms a redraw only when they differ, while the histogram is redrawn on
// every pass. Page changes and scrolling force a redraw by storing a value that does not match.
// Event lines come from another thread through a locked copy, and two atomic flags tell that
// thread when the view exists and when it wants a fresh copy. The build step must run before any
// drawing.
panel infoview_panel = {};
int32_t infoview_page = 0;
int64_t infoview_last_head = -1;
int32_t infoview_log_scroll = 0;
picture infoview_tabs_picture = {};
picture infoview_text_picture = {};
picture infoview_histogram_picture = {};
bgr_histogram infoview_histogram = {};
int32_t infoview_bin_of_column[148] = {};
uint8_t infoview_bar_shades[34][34] = {};

namespace {

constexpr int32_t area_width = 148, area_height = 35, bar_rows = 34;
// Five lines of 7 pixels fill the 35 pixel area exactly: the newest starts at row 28 and the fifth
// at row 0.
constexpr int32_t line_count = 5, line_step = 7, newest_line_y = 28;
constexpr uint32_t text_value = 200;

constexpr const char *help = "^HELP^";

// The mask 6 is 2 + 4, the update and input calls that infoview_watch tells apart.
mode_callback_item watch_item = {6, infoview_watch};
custom_item frame_item = {0, infoview_frame_draw, nullptr, nullptr, 0};
custom_item page_item = {0, infoview_page_draw, nullptr, nullptr, 0};
picture_areas_table<5> tabs_item = {
    {5, 0, 4, &infoview_tabs_picture, 7, 0, infoview_page_select, 0},
    {{0, 0, 32, 6, help}, {35, 0, 75, 6, help}, {79, 0, 109, 6, help}, {113, 0, 128, 6, help},
     {132, 0, 151, 6, help}},
};

const panel_item_row window_table[] = {
    {item_mode_callback, 0, 0, &watch_item},
    {item_custom, 0, 0, &frame_item},
    {item_custom, 0, 0, &page_item},
    {item_picture_areas, 0, 0, &tabs_item},
    {item_table_end, 0, 0, nullptr},
};

bool built = false;

// ---- The copy of the event list's latest past events ------------------------------------------

constexpr int32_t event_line_size = 160;
// lines[0] is the newest event and count says how many entries are filled.
struct event_lines {
    char lines[line_count][event_line_size];
    int32_t count;
    int64_t serial; // grows with every copy: the page's identity of its source
};
sys_lock events_lock;
event_lines events_copied = {};
std::atomic<bool> view_built{false};
// Starts true so that the first copy is made even if the list's tail still equals the initial null
// copied_end.
std::atomic<bool> copy_wanted{true};
// Only infoview_events_copy touches this, so it needs no lock as long as that function stays on
// one thread.
const record_event *copied_end = nullptr; // the core thread's own

// ---- Tables ------------------------------------------------------------------------------------

uint8_t bar_shade(int32_t r, int32_t k)
{
    if (k < r)
        return 0;
    if (k <= 15)
        return static_cast<uint8_t>(255 * (k - r) / (k + 1));
    if (k - r <= 15)
        return static_cast<uint8_t>(14 + 16 * (k - r));
    return 255;
}

void tables_fill()
{
    // Each column samples a single bin: column 0 takes bin 0, column 74 bin 128 and column 147 bin
    // 255. With 148 columns for 256 bins, some bins are not shown.
    for (int32_t j = 0; j < area_width; ++j)
        infoview_bin_of_column[j] = j * 255 / 147;
    for (int32_t i = 0; i < bar_rows; ++i)
        for (int32_t k = 0; k < bar_rows; ++k)
            infoview_bar_shades[i][k] = bar_shade(33 - i, k);
}

void page_rearm()
{
    page_item.pixel_redraws = gui_state.redraw_count;
}

// ---- Page sources --------------------------------------------------------------------------------

// The log's newest text stands for its tail: every line takes the next slot of its ring. An
// empty log is 1, never -1 (a page change) nor 0 (a scroll).
int64_t log_head()
{
    sys_lock_guard guard(log_lock());
    // The address serves purely as a number to compare once the lock is released; the text behind
    // it must not be read then.
    const char *newest = log_list_text(0);
    return newest ? static_cast<int64_t>(reinterpret_cast<intptr_t>(newest)) : 1;
}

int64_t events_head()
{
    sys_lock_guard guard(events_lock);
    return events_copied.serial;
}

// The monitor keeps no time stamp: its count and a sum over its newest line stand for it.
int64_t midi_head()
{
    const midi_monitor_block &m = midi_monitor_lines;
    if (m.count == 0)
        return 1;
    // Mixing in the count lets a repeated line register as new while the count still grows. One
    // line "A" gives (2 + 1) x 31 + 65 = 158.
    int64_t sum = 2 + m.count;
    for (const char *p = m.lines[m.count - 1]; *p && p < m.lines[m.count - 1] + sizeof m.lines[0]; ++p)
        sum = sum * 31 + static_cast<uint8_t>(*p);
    return sum;
}

int64_t source_head(int32_t page)
{
    switch (page) {
    case 2: return events_head();
    case 3: return log_head();
    case 4: return midi_head();
    // Pages without a source return the stored identity, so they compare as unchanged.
    default: return infoview_last_head;
    }
}

// ---- Pages -----------------------------------------------------------------------------------------

void lines_print(const char *const *lines, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        text_printf_image(&infoview_text_picture, text_value, 0, newest_line_y - line_step * i, 0, "%s", lines[i]);
}

void histogram_page()
{
    // Clears just the 35 rows that are shown of the 42 allocated. The bars fill 34 of them,
    // leaving the last row black.
    std::memset(infoview_histogram_picture.pixels, 0, static_cast<size_t>(infoview_histogram_picture.width) * area_height * 4);
    std::memset(infoview_histogram, 0, sizeof infoview_histogram);
    // Without an output frame the histogram stays zero, every bar has height 0 and the area comes
    // out black.
    if (output_frame)
        frame_histogram_bgr(infoview_histogram, output_frame);
    histogram_normalize(infoview_histogram, 33);
    uint8_t *px = infoview_histogram_picture.pixels;
    const int32_t pitch = infoview_histogram_picture.width * 4;
    for (int32_t i = 0; i < bar_rows; ++i)
        for (int32_t j = 0; j < area_width; ++j) {
            const int32_t b = infoview_bin_of_column[j];
            uint8_t *p = px + i * pitch + j * 4;
            // The histogram holds its three channels as consecutive runs of 256 bins. The clamp
            // keeps a height from indexing outside the 34 x 34 shade table; the fourth byte of the
            // pixel is left at 0.
            for (int32_t c = 0; c < 3; ++c)
                p[c] = infoview_bar_shades[i][std::clamp(infoview_histogram[256 * c + b], 0, 33)];
        }
}

void events_page()
{
    if (engine_settings.norecord) {
        text_printf_image(&infoview_text_picture, text_value, 40, 20, 0, "%s", "RECORD DISABLED");
        // Stores the identity here too; otherwise the update pass would find a difference each
        // time and keep redrawing the notice.
        infoview_last_head = events_head();
        return;
    }
    // Taking a private copy keeps the lock short: the printing happens after it is released, and
    // the thread that publishes events does not wait for it.
    event_lines copy;
    {
        sys_lock_guard guard(events_lock);
        copy = events_copied;
    }
    const char *lines[line_count];
    for (int32_t i = 0; i < copy.count; ++i)
        lines[i] = copy.lines[i];
    lines_print(lines, copy.count);
    infoview_last_head = copy.serial;
}

// Texts of the log, taken under its lock and printed after it.
void log_page()
{
    char texts[line_count][8] = {};
    const char *lines[line_count];
    int32_t count = 0;
    int64_t head;
    {
        sys_lock_guard guard(log_lock());
        const char *newest = log_list_text(0);
        // Same rule as log_head, repeated inline so that identity and texts come from one hold of
        // the lock. A line logged just afterwards then counts as a change. The newest line is used
        // even when the view is scrolled back.
        head = newest ? static_cast<int64_t>(reinterpret_cast<intptr_t>(newest)) : 1;
        for (; count < line_count; ++count) {
            const char *text = log_list_text(infoview_log_scroll + count);
            if (!text)
                break;
            std::snprintf(texts[count], sizeof texts[count], "%.4s", text);
        }
    }
    for (int32_t i = 0; i < count; ++i)
        lines[i] = texts[i];
    lines_print(lines, count);
    infoview_last_head = head;
}

void midi_page()
{
    // Set before the early return so that the notice, too, is drawn once per change.
    infoview_last_head = midi_head();
    if (!midi_in_active) {
        text_printf_image(&infoview_text_picture, text_value, 40, 20, 0, "%s", "NO MIDI PRESENT");
        return;
    }
    const midi_monitor_block &m = midi_monitor_lines;
    const char *lines[line_count];
    char texts[line_count][sizeof m.lines[0]];
    const int32_t count = std::min<int32_t>(line_count, m.count);
    for (int32_t i = 0; i < count; ++i) {
        // The monitor stores its oldest line first, so the index runs back from count - 1. The
        // precision limits the read to the line's size less one.
        std::snprintf(texts[i], sizeof texts[i], "%.*s", static_cast<int>(sizeof m.lines[0] - 1), m.lines[m.count - 1 - i]);
        lines[i] = texts[i];
    }
    lines_print(lines, count);
}

} // namespace

void infoview_build()
{
    if (built)
        return;
    built = true;
    img_alloc_grey(&infoview_text_picture, 152, area_height);
    img_alloc_rgba(&infoview_histogram_picture, 152, 42);
    // A strip that fails to load is reset to an empty picture, and the build carries on.
    if (picture_load("wendarolith\\gui\\winfoview_sel.tga", &infoview_tabs_picture, -1, -1) != 0)
        infoview_tabs_picture = {};
    tables_fill();
    infoview_page = 0;
    infoview_last_head = -1;
    tabs_item.head.selected = 0;
    panel_create(&infoview_panel, "INFOVIEW", 61 + 20 * gui_state.main_view_column, 89, 19, 6);
    panel_register(&infoview_panel);
    panel_add_items(&infoview_panel, window_table);
    panel_alloc_item_images(&infoview_panel);
    panel_open(&infoview_panel);
    copy_wanted = true;
    // Set last: until then infoview_events_copy returns at once, so the other thread does no work
    // for a half-built view.
    view_built = true;
}

void infoview_page_select(int32_t i)
{
    infoview_page = i;
    frame_item.pixel_redraws = gui_state.redraw_count;
    page_rearm();
    // The outline is armed as well because its colour depends on the page.
    infoview_last_head = -1;
    // Forces a copy even when the list's tail is unchanged, since events already in the list may
    // have come due as time passed.
    copy_wanted = true;
}

void infoview_watch(int32_t mask)
{
    if (mask == 4) {
        if (infoview_page == 3) {
            infoview_log_scroll += gui_event.wheel * (wheel_ctrl() ? 5 : 1);
            // 0 cannot equal log_head, which gives 1 or an address, so the next update pass
            // redraws with the new offset. With Ctrl held, a wheel value of 2 moves ten lines.
            infoview_last_head = 0;
        }
        if (infoview_log_scroll < 0)
            infoview_log_scroll = 0;
    } else if (mask == 2) {
        if (infoview_page == 0)
            page_rearm();
        else if (infoview_page >= 2 && infoview_page <= 4 && source_head(infoview_page) != infoview_last_head)
            page_rearm();
    }
}

void infoview_frame_draw(int32_t x, int32_t y, custom_item *)
{
    static constexpr uint8_t colours[6][3] = {{226, 208, 8}, {101, 138, 0}, {216, 122, 0},
                                               {8, 141, 226}, {182, 23, 105}, {255, 255, 255}};
    // A page number out of range falls to entry 5, white, and so cannot index past the table.
    const int32_t page = infoview_page >= 0 && infoview_page <= 4 ? infoview_page : 5;
    gui_rect_outline(x, y + 4, 152, 44, colours[page]);
    for (int32_t sx : {32, 76, 110, 129})
        gui_blit(x + sx, y + 4, 3, 7, &infoview_tabs_picture, 32, 0);
}

void infoview_page_draw(int32_t x, int32_t y, custom_item *)
{
    if (!infoview_text_picture.pixels || !infoview_histogram_picture.pixels)
        return;
    if (infoview_page == 0) {
        histogram_page();
        gui_blit(x + 2, y + 12, area_width, area_height, &infoview_histogram_picture, 0, 0);
        return;
    }
    // One byte per pixel here, unlike the histogram. Page 1 draws nothing further, so this clear
    // is what wipes the previous page.
    std::memset(infoview_text_picture.pixels, 0,
                static_cast<size_t>(infoview_text_picture.width) * infoview_text_picture.height);
    switch (infoview_page) {
    case 2: events_page(); break;
    case 3: log_page(); break;
    case 4: midi_page(); break;
    default: break;
    }
    gui_blit_grey(x + 2, y + 12, area_width, area_height, &infoview_text_picture, 0, 0);
}

void infoview_events_copy(int32_t now_ms)
{
    if (!view_built)
        return;
    // exchange reads and lowers the request in one step, so a request arriving during the copy
    // stays set for the next call.
    const bool wanted = copy_wanted.exchange(false);
    if (!wanted && event_list.end == copied_end)
        return;
    copied_end = event_list.end;
    event_lines copy = {};
    // Back from the tail past the events still to come, then the latest ones before them,
    // ending with the list's first event.
    const record_event *e = event_list.end == &event_list.first ? nullptr : event_list.end->prev;
    // Events later than now_ms are skipped without being counted; with times 10, 20, 30 and now_ms
    // 20 the first line is the event at 20.
    while (e && e->time > now_ms)
        e = e->prev;
    for (; e && copy.count < line_count; e = e->prev) {
        char time[24];
        time_format(time, sizeof time, e->time);
        char *line = copy.lines[copy.count++];
        if (e->value)
            std::snprintf(line, event_line_size, "%s,%s,%s\r\n", time, e->name, e->value);
        else
            std::snprintf(line, event_line_size, "%s,%s\r\n", time, e->name ? e->name : "");
    }
    sys_lock_guard guard(events_lock);
    // The serial is carried over before the assignment replaces the whole structure. It grows even
    // if the texts are the same, so page 2 redraws after each copy.
    copy.serial = events_copied.serial + 1;
    events_copied = copy;
}
