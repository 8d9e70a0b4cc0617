// The launcher preset banks: the state files of the run with their thumbnails, and the
// record script dropped on a window.
#include "records/records.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/tga.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

// Keeps the texts and thumbnails of state files in fixed banks of slots and publishes one text at
// a time as the current preset. An add loads the file and its thumbnail, finds a slot and hands it
// the buffers, which the slot then owns until an update or a clear. Picking stores a slot's text
// pointer in one atomic, and a dropped script stores its own buffer there. That pointer is
// borrowed, so code that frees a text has to move or clear it too.
launcher_bank launcher_banks[launcher_bank_count] = {};

namespace {

// Owns nothing: it points at a slot's data or at preset_drop_buffer. It is atomic because a drop
// writes it from the window's thread.
std::atomic<const char *> current_preset{nullptr};
char *preset_drop_buffer = nullptr; // owned by the drop, which runs on the window's thread
int32_t preset_drop_size = 0;

launcher_preset *slot_at(int32_t bank, int32_t slot)
{
    if (bank < 0 || bank >= launcher_bank_count || slot < 0 || slot >= launcher_slot_count)
        return nullptr;
    return &launcher_banks[bank].slots[slot];
}

int32_t pixel_bytes(const picture &pic)
{
    // Type 2 takes four bytes a pixel, other types one: a 40 x 40 picture of type 2 counts 6400
    // bytes.
    return pic.width * pic.height * (pic.type == 2 ? 4 : 1);
}

void release_data(launcher_preset &p)
{
    if (p.data)
        mem_usage.fetch_sub(p.data_size);
    std::free(p.data);
    p.data = nullptr;
    p.data_size = 0;
}

void release_thumb(launcher_preset &p)
{
    if (p.thumb.pixels)
        picture_free(&p.thumb);
    p.thumb = picture{};
}

// The file and the thumbnail of a state file: its name below the data folder, and the same
// name with ".tga" for its last extension.
struct preset_files {
    char *data = nullptr;
    int32_t size = -1;
    picture thumb{};
};

preset_files load_files(const char *name)
{
    preset_files f;
    const std::string path = std::string("dat\\") + name;
    f.size = file_load(path.c_str(), &f.data, 1);
    if (f.size < 0)
        return f;
    char thumb_path[300];
    path_replace_ext(thumb_path, path.c_str(), ".tga");
    // An unreadable thumbnail does not fail the load: the picture is zeroed and the text is still
    // kept.
    if (tga_load(thumb_path, 0, &f.thumb) == 0)
        mem_usage.fetch_add(pixel_bytes(f.thumb));
    else
        f.thumb = picture{};
    return f;
}

char *counted_copy(const char *text)
{
    // Includes the terminator, and launcher_presets_clear subtracts strlen + 1 again, so a stored
    // name must not change its length.
    const size_t size = std::strlen(text) + 1;
    char *copy = nullptr;
    if (!alloc_mem(&copy, static_cast<int32_t>(size), 1))
        return nullptr;
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace

void launcher_presets_clear()
{
    for (launcher_bank &bank : launcher_banks)
        for (launcher_preset &p : bank.slots) {
            if (p.name)
                mem_usage.fetch_sub(static_cast<int64_t>(std::strlen(p.name) + 1));
            std::free(p.name);
            release_data(p);
            release_thumb(p);
            p = launcher_preset{};
        }
    // A picked text has just been freed, so its pointer must go. A dropped text also stops being
    // current, but its buffer stays with the drop.
    current_preset.store(nullptr);
}

int launcher_preset_add(const char *name, uint8_t update)
{
    if (!name)
        return 1;
    // The files are read before a slot is looked for, so a failure further down must release both
    // the text and the thumbnail.
    preset_files f = load_files(name);
    if (f.size < 0) {
        log_format("launcher add preset: error loading %s", name);
        return 1;
    }
    int32_t bank = -1, slot = -1;
    launcher_preset *p = nullptr;
    if (update) {
        if (launcher_preset_find(name, &bank, &slot) == 0)
            p = slot_at(bank, slot);
    } else {
        // Runs through all 512 slots in bank order, so i = 130 is bank 2, slot 2; the test of p
        // ends the search at the first free one.
        for (int32_t i = 0; i < launcher_bank_count * launcher_slot_count && !p; ++i)
            if (!launcher_banks[i / launcher_slot_count].slots[i % launcher_slot_count].used)
                p = &launcher_banks[i / launcher_slot_count].slots[i % launcher_slot_count];
    }
    char *copy = p && !update ? counted_copy(name) : nullptr;
    // Reached when the banks are full, when no slot has the name to update, or when the name could
    // not be copied. No slot has been changed yet.
    if (!p || (!update && !copy)) {
        mem_usage.fetch_sub(f.size);
        std::free(f.data);
        if (f.thumb.pixels)
            picture_free(&f.thumb);
        return 1;
    }
    if (update) {
        // The slot keeps its place, name and flag; the same preset stays current.
        const char *old = p->data;
        // Has to come before release_data, which frees old and would leave the current preset
        // pointing at released memory.
        if (current_preset.load() == old)
            current_preset.store(f.data);
        release_data(*p);
        release_thumb(*p);
    } else {
        p->used = 1;
        p->name = copy;
    }
    // From here the slot owns the loaded buffers, so f must not be released.
    p->data = f.data;
    p->data_size = f.size;
    p->thumb = f.thumb;
    return 0;
}

int launcher_preset_find(const char *name, int32_t *bank, int32_t *slot)
{
    // A null name skips the search and counts as not found; bank and slot are written only on a
    // match.
    for (int32_t b = 0; name && b < launcher_bank_count; ++b)
        for (int32_t s = 0; s < launcher_slot_count; ++s) {
            const launcher_preset &p = launcher_banks[b].slots[s];
            if (p.used && p.name && std::strcmp(p.name, name) == 0) {
                *bank = b;
                *slot = s;
                return 0;
            }
        }
    return 1;
}

void launcher_preset_pick(int32_t bank, int32_t slot)
{
    const launcher_preset *p = slot_at(bank, slot);
    if (p && p->used)
        current_preset.store(p->data);
}

void launcher_preset_pick_by_name(const char *name)
{
    int32_t bank = 0, slot = 0;
    if (launcher_preset_find(name, &bank, &slot) == 0)
        launcher_preset_pick(bank, slot);
}

const char *launcher_preset_name(int32_t bank, int32_t slot)
{
    const launcher_preset *p = slot_at(bank, slot);
    return p && p->used ? p->name : nullptr;
}

uint8_t launcher_preset_used(int32_t bank, int32_t slot)
{
    const launcher_preset *p = slot_at(bank, slot);
    return p ? p->used : 0;
}

picture *launcher_preset_thumb(int32_t bank, int32_t slot)
{
    launcher_preset *p = slot_at(bank, slot);
    return p ? &p->thumb : nullptr;
}

const char *launcher_preset_name_raw(int32_t bank, int32_t slot)
{
    const launcher_preset *p = slot_at(bank, slot);
    return p ? p->name : nullptr;
}

uint8_t launcher_preset_flag(int32_t bank, int32_t slot)
{
    const launcher_preset *p = slot_at(bank, slot);
    return p ? p->flag : 0;
}

void launcher_preset_set_flag(int32_t bank, int32_t slot, uint8_t value)
{
    if (launcher_preset *p = slot_at(bank, slot))
        p->flag = value;
}

const char *launcher_current_preset()
{
    return current_preset.load();
}

void preset_drop_file(const char *path)
{
    if (!path || !path_has_ext(path, "crs"))
        return;
    char *text = nullptr;
    int32_t size = file_load(path, &text, 1);
    if (size < 0) {
        text = nullptr;
        size = 0;
    }
    log_format("PRESET DROP %s", path);
    // The new text is published before the old drop buffer is freed. After a failed load this
    // stores null, and the previous drop is still released.
    current_preset.store(text);
    if (preset_drop_buffer)
        mem_usage.fetch_sub(preset_drop_size);
    std::free(preset_drop_buffer);
    preset_drop_buffer = text;
    preset_drop_size = size;
}
