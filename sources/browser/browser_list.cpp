// The browser's file list: building it from a folder, freeing it, the cursor, the marks and
// the panel's update step.
#include "sources/browser/browser.h"

#include "core/files.h"
#include "core/memory.h"
#include "gui/gui.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds the one list as an array of entries, each with its own heap copy of a name. Cursor moves,
// marks and rebuilds set the changed flag, which browser_list_dir turns into redraws. Freeing the
// list is also how a refresh is asked for, because the next update step builds a new one when
// entries is null.
browser_list_record browser_list = {};
browser_search_calls browser_search = {file_count_matches, file_nth_match};

namespace {

// Appends an entry with a counted copy of text; an entry whose copy cannot be made is left
// out (alloc_mem logs it).
void entry_append(const char *text, uint8_t flags)
{
    const auto length = static_cast<int32_t>(std::strlen(text));
    char *copy = nullptr;
    if (!alloc_mem(&copy, length + 1, 1))
        return;
    // The terminator is not copied, so the final zero has to come from the block alloc_mem
    // returned.
    std::memcpy(copy, text, static_cast<size_t>(length));
    // There is no bounds check here: the build allocates a slot for each drive and each counted
    // match, and appends no more than that.
    browser_list.entries[browser_list.count++] = {copy, length, flags};
}

} // namespace

void browser_list_build(const char *folder)
{
    char pattern[browser_path_size + 4];
    std::snprintf(pattern, sizeof pattern, "%s*.*", browser_disk_name(folder));

    const uint32_t drives = file_drives_mask();
    const int32_t d = std::popcount(drives);
    const int32_t n = std::max(browser_search.count(pattern, 1), 0);

    browser_list_free();
    browser_list.count = 0;
    // At least one slot keeps entries non-null for an empty result, so the update step does not
    // build again on every pass.
    const int64_t slots = std::max<int64_t>(static_cast<int64_t>(d) + n, 1);
    const int64_t bytes = slots * static_cast<int64_t>(sizeof(browser_entry));
    if (bytes <= INT32_MAX && alloc_mem(&browser_list.entries, static_cast<int32_t>(bytes), 1)) {
        browser_list.capacity = static_cast<int32_t>(slots);
        for (int j = 0; j < 32; ++j)
            if (drives & (1u << j)) {
                const char text[5] = {'[', static_cast<char>('A' + j), ':', ']', 0};
                entry_append(text, browser_flag_drive);
            }
        // Taken from the list rather than from d, because a drive whose name could not be copied
        // has no entry.
        const int32_t drive_entries = browser_list.count;
        for (int32_t k = 0; k < n; ++k) {
            uint8_t is_folder = 0;
            const char *match = browser_search.nth(pattern, k, 1, &is_folder);
            if (!match)
                break; // the folder lost entries since they were counted
            if (std::strcmp(match, ".") == 0)
                continue;
            uint8_t flags = is_folder ? browser_flag_folder : 0;
            // Replaces the folder flag instead of adding to it, so the parent entry is not drawn
            // in upper case.
            if (std::strcmp(match, "..") == 0)
                flags = browser_flag_parent;
            entry_append(match, flags);
        }
        if (browser_list.count > 0) {
            // With 2 drives and 5 entries after them the cursor starts at index 2.
            const int32_t cursor = n > 0 && drive_entries < browser_list.count ? drive_entries : 0;
            browser_list.entries[cursor].flags |= browser_flag_cursor;
        }
    }
    browser_list.top = 0;
    browser_list.changed = 1;
}

void browser_list_free()
{
    if (browser_list.entries) {
        for (int32_t i = 0; i < browser_list.count; ++i)
            if (char *name = browser_list.entries[i].name) {
                // Must equal the size entry_append asked for, so an entry's length may not change
                // while it lives.
                mem_usage.fetch_sub(browser_list.entries[i].length + 1);
                std::free(name);
            }
        std::free(browser_list.entries);
        // Uses capacity, not count, since slots left empty by a skipped "." were allocated too.
        mem_usage.fetch_sub(static_cast<int64_t>(browser_list.capacity) * static_cast<int64_t>(sizeof(browser_entry)));
    }
    browser_list.entries = nullptr;
    browser_list.capacity = 0;
    browser_list.count = 0;
}

int32_t browser_cursor_index()
{
    for (int32_t i = 0; browser_list.entries && i < browser_list.count; ++i)
        if (browser_list.entries[i].flags & browser_flag_cursor)
            return i;
    return -1;
}

void browser_cursor_move(int32_t delta)
{
    const int32_t c = browser_cursor_index();
    if (c < 0)
        return;
    browser_list.entries[c].flags &= static_cast<uint8_t>(~browser_flag_cursor);
    // The sum is made in 64 bits so that a large delta cannot overflow before it is clamped.
    const auto n = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(c) + delta, 0, browser_list.count - 1));
    browser_list.entries[n].flags |= browser_flag_cursor;
    browser_list.top = std::min(browser_list.top, n);
    // Scrolls just far enough: with top 0, moving to entry 40 gives top 3, which puts it on the
    // last shown line.
    if (n >= browser_list.top + browser_lines_shown)
        browser_list.top = std::max(0, n - (browser_lines_shown - 1));
    browser_list.changed = 1;
}

void browser_mark_toggle()
{
    const int32_t c = browser_cursor_index();
    if (c < 0) {
        browser_list.changed = 1;
        return;
    }
    browser_entry &e = browser_list.entries[c];
    if (e.flags & browser_flag_folder)
        return;
    e.flags ^= browser_flag_marked;
    browser_list.changed = 1;
}

void browser_list_dir(int32_t)
{
    // Building comes first because it sets changed, so a new list is drawn from this same pass.
    if (!browser_list.entries)
        browser_list_build(browser_working.path);
    if (browser_list.changed) {
        browser_list_draw_item.cell_redraws = gui_state.redraw_count;
        browser_list.changed = 0;
    }
}
