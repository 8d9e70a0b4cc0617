// The slider's banks (message 0): the bank list, each bank's picture list and the cached
// bank thumbnails.
#include "sources/slider/slider.h"

#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/picture_load.h"
#include "gfx/scale.h"
#include "gfx/tga.h"
#include "platform/platform.h"

#include <cstring>

// Loading works from the outer list inwards: slider_load reads the bank list, each line with a
// free key fills one slot of slider_banks, and that bank's own list is read at once, adding its
// pictures to the shared table. A bank's pictures are therefore one unbroken run of count entries
// from first, which the show clock relies on. Thumbnails come last, as each is made from the first
// picture of such a run. slider_bank_cycle then tells from a bank's times and count whether it can
// be played.
slider_bank slider_banks[slider_bank_count];
slider_picture_table slider_pictures;

// Forty cells row by row, ten to a row, so cell 10 is Q and cell 29 a '?', which marks a place
// without a key.
const char slider_key_labels[41] = "1234567890QWERTYUIOPASDFGHJKL?ZXCVBNM???";

const slider_key_place slider_key_places[slider_bank_count] = {
    {'1', 0, 0}, {'2', 1, 0}, {'3', 2, 0}, {'4', 3, 0}, {'5', 4, 0}, {'6', 5, 0}, {'7', 6, 0}, {'8', 7, 0},
    {'9', 8, 0}, {'0', 9, 0}, {'Q', 0, 1}, {'W', 1, 1}, {'E', 2, 1}, {'R', 3, 1}, {'T', 4, 1}, {'Y', 5, 1},
    {'U', 6, 1}, {'I', 7, 1}, {'O', 8, 1}, {'P', 9, 1}, {'A', 0, 2}, {'S', 1, 2}, {'D', 2, 2}, {'F', 3, 2},
    {'G', 4, 2}, {'H', 5, 2}, {'J', 6, 2}, {'K', 7, 2}, {'L', 8, 2}, {'Z', 0, 3}, {'X', 1, 3}, {'C', 2, 3},
    {'V', 3, 3}, {'B', 4, 3}, {'N', 5, 3}, {'M', 6, 3},
};

// Digits give 0 to 9 and letters of either case 10 to 35: 'q' becomes 'Q', and 81 - 55 = 26. Other
// characters give -1.
int32_t slider_bank_of_key(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return c - 55;
    return -1;
}

int32_t slider_bank_cycle(int32_t bank)
{
    if (bank < 0 || bank >= slider_bank_count)
        return 0;
    const slider_bank &b = slider_banks[bank];
    const int64_t slot = static_cast<int64_t>(b.still_ms) + b.cross_ms;
    // The show clock divides by the slot and keeps its time in 32 bits, so both are checked here.
    // Three pictures of 4000 + 1000 ms give a cycle of 15000.
    if (b.count <= 0 || slot < 1 || slot * b.count > INT32_MAX)
        return 0;
    return static_cast<int32_t>(slot * b.count);
}

bool slider_bank_playable(int32_t bank)
{
    return slider_bank_cycle(bank) > 0;
}

namespace {

// Lines of both lists are read 127 characters at a time.
constexpr int line_size = 128;

bool comment(const char *line)
{
    return line[0] == '#' || line[0] == ';';
}

// Appends the bank's pictures from its own list while the table has room.
void bank_pictures_read(slider_bank &b, int32_t index)
{
    char list_name[slider_path_size];
    str_format(list_name, "slider\\%s\\list.txt", b.folder);
    const int handle = file_open_read(list_name);
    b.first = slider_pictures.count;
    if (handle < 0)
        return;
    char line[line_size];
    while (slider_pictures.count < slider_picture_max && file_read_line(handle, line, line_size, 1)) {
        if (comment(line))
            continue;
        // An empty line ends the list; what follows it is not read.
        if (line[0] == 0)
            break;
        // The path is built in the next free entry, but count grows only once the file is found,
        // so the next line overwrites a missing one.
        slider_picture &p = slider_pictures.entries[slider_pictures.count];
        str_format(p.path, "slider\\%s\\%s", b.folder, line);
        if (!file_exists(p.path)) {
            log_format("!slider! file %s doesn't exist!", p.path);
            continue;
        }
        p.bank = static_cast<uint8_t>(index);
        for (int32_t &o : p.order)
            o = slider_pictures.count;
        ++slider_pictures.count;
        ++b.count;
    }
    sys_file_close(handle);
    b.loaded = b.count > 0 ? 1 : 0;
}

void bank_line_read(const char *line)
{
    char field[line_size];
    field_nth(line, field, 0, ' ', 1);
    const int32_t index = slider_bank_of_key(field[0]);
    if (index < 0)
        return;
    slider_bank &b = slider_banks[index];
    // A nonzero key marks a taken slot, so the first line for a key wins.
    if (b.key != 0) {
        log_printf("!slider! key %c taken by an earlier bank, line skipped", b.key);
        return;
    }
    b.key = static_cast<char>(index < 10 ? '0' + index : 'A' + index - 10);
    field_nth(line, b.folder, 1, ' ', 1);
    field_nth(line, field, 2, ' ', 1);
    b.still_ms = str_to_int(field);
    field_nth(line, field, 3, ' ', 1);
    b.cross_ms = str_to_int(field);
    field_nth(line, field, 4, ' ', 1);
    b.rand = std::strcmp(field, "rand") == 0 ? 1 : 0;
    b.count = 0;
    bank_pictures_read(b, index);
}

// The cache file's name: the first picture's path with "_t.tga" for its extension, or
// added to a path without one, which would otherwise name the picture itself.
void thumb_path_make(slider_bank &b, const char *picture_path)
{
    path_replace_ext(b.thumb_path, picture_path, "_t.tga");
    if (std::strcmp(b.thumb_path, picture_path) == 0)
        str_format(b.thumb_path, "%s_t.tga", picture_path);
}

// Takes a cached file of the right size, else shrinks the bank's first picture and saves the
// result. On failure the thumbnail keeps no pixels and the grid shows the label alone.
void thumbnail_make(slider_bank &b)
{
    const char *first = slider_pictures.entries[b.first].path;
    thumb_path_make(b, first);

    char cache[sizeof b.thumb_path + 8];
    str_format(cache, "dat\\%s", b.thumb_path);
    picture cached{};
    if (tga_load(cache, 0, &cached) == 0) {
        // The reader's block is not counted yet; picture_free will subtract it.
        mem_usage.fetch_add(static_cast<int64_t>(cached.width) * cached.height * (cached.type == 1 ? 1 : 4));
        // The pixels pass to the bank here, so cached must not be freed; a file of another size or
        // type is freed and the thumbnail made anew.
        if (cached.width == 36 && cached.height == 27 && cached.type == 2 && cached.pixels) {
            b.thumbnail = cached;
            return;
        }
        picture_free(&cached);
    }

    picture pic{};
    if (picture_load(first, &pic, -1, -1) != 0 || !pic.pixels) {
        log_format("SLIDER PIC %s CORRUPTED ? can't create thumbnail..", first);
        return;
    }
    if (pic.type == 1)
        img_grey_to_rgba(&pic);
    if (pic.type == 2 && pic.pixels) {
        img_thumb_36x27(reinterpret_cast<const uint32_t *>(pic.pixels), pic.width, pic.height, &b.thumbnail, 0);
        if (b.thumbnail.pixels)
            tga_save(b.thumb_path, b.thumbnail.pixels, 36, 27, 2, 1);
    }
    picture_free(&pic);
}

} // namespace

void slider_load()
{
    // Freed before the memset below, which would wipe the only pointers to these pixels.
    for (slider_bank &b : slider_banks)
        if (b.thumbnail.pixels)
            picture_free(&b.thumbnail); // a second load makes them anew
    slider_pictures.count = 0;
    std::memset(slider_banks, 0, sizeof slider_banks);

    const int handle = file_open_read("slider\\list.txt");
    if (handle < 0) {
        log_printf("!slider! can't open slider\\list.txt file");
        return;
    }
    char line[line_size];
    // Unlike in a bank's own list, an empty line here is merely skipped, as it names no key.
    while (file_read_line(handle, line, line_size, 1))
        if (!comment(line))
            bank_line_read(line);
    sys_file_close(handle);

    if (!engine_settings.gui_shown)
        return;
    for (slider_bank &b : slider_banks)
        if (b.loaded)
            thumbnail_make(b);
}
