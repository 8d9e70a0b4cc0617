// Opening the cursor entry (folders, the parent, drives, picture files) and "add", which
// hands the preview to the picture registry.
#include "sources/browser/browser.h"

#include "core/log.h"
#include "core/memory.h"
#include "core/modules.h"
#include "gfx/imgcache.h"
#include "platform/platform.h"
#include "posteffects/combos.h"

#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>

namespace {

// Refuses a name that would not fit the state's 2048-byte texts (with its terminator).
bool fits(size_t length, const char *what)
{
    if (length < static_cast<size_t>(browser_path_size))
        return true;
    log_format("ERROR (browser) >> name too long: %s", what);
    return false;
}

// Decodes a file into the preview of state; on failure the state stays as it was.
void preview_load(browser_state &state, const char *name)
{
    const size_t path_length = std::strlen(state.path);
    const size_t length = path_length + std::strlen(name);
    if (!fits(length, name))
        return;
    char full[browser_path_size];
    std::memcpy(full, state.path, path_length);
    std::memcpy(full + path_length, name, length - path_length + 1);

    int w = 0, h = 0, channels = 0;
    stbi_set_unpremultiply_on_load(1);
    const std::string disk = sys_native_path(browser_disk_name(full));
    uint8_t *pixels = stbi_load(disk.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        log_format("browser: no pic file %s", full);
        return;
    }
    std::memcpy(state.preview_name, full, length + 1);
    if (state.loaded)
        picture_free(&state.preview);
    state.preview = {};
    state.preview.type = 2;
    state.preview.width = w;
    state.preview.height = h;
    state.preview.pixels = pixels;
    state.preview.alpha_kind = channels == 4 ? 2 : 0;
    state.loaded = 1;
    // Counted like the engine's own pictures, so that picture_free balances it.
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    mem_usage.fetch_add(static_cast<int64_t>(count * 4));
    for (size_t i = 0; i < count; ++i) {
        uint8_t *p = pixels + i * 4;
        const uint8_t red = p[0];
        p[0] = p[2];
        p[2] = red;
    }
}

// Cuts the path after its last '\' but the final one (C:\a\b\ becomes C:\a\); a path with
// none stays.
void path_up(char *path)
{
    for (auto i = static_cast<int64_t>(std::strlen(path)) - 2; i >= 1; --i)
        if (path[i] == '\\') {
            path[i + 1] = 0;
            return;
        }
}

} // namespace

void browser_load_preview(browser_state *state)
{
    const int32_t c = browser_cursor_index();
    if (c >= 0) {
        const browser_entry &e = browser_list.entries[c];
        if (e.flags & browser_flag_folder) {
            const size_t length = std::strlen(state->path);
            if (fits(length + static_cast<size_t>(e.length) + 1, e.name)) {
                std::memcpy(state->path + length, e.name, static_cast<size_t>(e.length));
                std::memcpy(state->path + length + e.length, "\\", 2);
                browser_list_free();
            }
        } else if (e.flags & browser_flag_parent) {
            path_up(state->path);
            browser_list_free();
        } else if (e.flags & browser_flag_drive) {
            const char letter = e.length > 1 ? e.name[1] : 'C';
            state->path[0] = letter;
            std::memcpy(state->path + 1, ":\\", 3);
            browser_list_free();
        } else {
            preview_load(*state, e.name);
        }
    }
    browser_list.changed = 1;
}

void browser_add(browser_state &state)
{
    if (!state.loaded)
        return;
    picture *record = nullptr;
    if (!alloc_mem(&record, static_cast<int32_t>(sizeof(picture)), 1))
        return; // logged by alloc_mem; the preview stays for another try
    *record = state.preview;
    state.loaded = 0;
    if (!imgcache_register(record, state.preview_name, "browser")) {
        log_format("ERROR (browser_add) >> can't register %s", state.preview_name);
        picture_free(record);
        std::free(record);
        mem_usage.fetch_sub(static_cast<int64_t>(sizeof(picture)));
        return;
    }
    modules_notify_picture(0, record);
    pfx_picture_list_refresh();
}

void browser_gui_button(int32_t index)
{
    switch (index) {
    case 0:
        browser_cursor_move(-1);
        break;
    case 1:
        browser_cursor_move(1);
        break;
    case 2:
        browser_cursor_move(-browser_column_lines);
        break;
    case 3:
        browser_cursor_move(browser_column_lines);
        break;
    case 4:
        browser_list_free();
        browser_list.changed = 1;
        break;
    case 5:
        browser_add(browser_working);
        break;
    default:
        break;
    }
}
