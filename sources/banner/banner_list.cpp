// The banner list "banner\list.txt" and the banners its lines describe.
#include "sources/banner/banner.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "gfx/truetype.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

banner_entry banner_entries[banner_max] = {};
int32_t banner_count = 0;

namespace {

// A list line is cut at 1022 characters; so is each of its fields.
constexpr int line_size = 1023;

void release(banner_entry &e)
{
    std::free(e.file);
    if (e.image.pixels)
        picture_free(&e.image);
    e = {};
}

// "banner\" and name into dest; false, logged, when it does not fit or leaves the data
// folder.
template <size_t N>
bool banner_file(char (&dest)[N], const char *name)
{
    constexpr size_t folder = sizeof "banner\\" - 1;
    if (folder + std::strlen(name) >= N || str_format(dest, "banner\\%s", name) < 0 || !sys_name_stays_inside(dest)) {
        log_format("> banner < file name refused: %s", name);
        return false;
    }
    return true;
}

// The option texts, searched in this order; the first that occurs in a field decides.
enum option { opt_name, opt_font, opt_size, opt_spacing, opt_shift, opt_unicode, opt_none };
constexpr const char *option_texts[] = {"name=", "font=", "size=", "spacing=", "shift=", "unicode"};

option option_of(const char *field)
{
    for (int k = 0; k < opt_none; ++k)
        if (std::strstr(field, option_texts[k]))
            return static_cast<option>(k);
    return opt_none;
}

// Reads the options (fields 2, 3, ... up to the first empty one) into e; false when one is
// refused.
bool read_options(const char *line, banner_entry &e)
{
    char field[line_size];
    char value[line_size];
    for (int n = 2;; ++n) {
        field_nth(line, field, n, ' ', 1);
        if (!field[0])
            return true;
        const option o = option_of(field);
        field_nth(field, value, 1, '=', 1);
        switch (o) {
        case opt_name:
            if (std::strlen(value) >= sizeof e.name) {
                log_format("> banner < name too long: %s", value);
                return false;
            }
            str_format(e.name, "%s", value);
            break;
        case opt_font:
            if (!banner_file(e.font, value))
                return false;
            break;
        case opt_size:
            e.size = str_to_int(value);
            break;
        case opt_spacing:
            e.spacing = std::strtof(value, nullptr);
            break;
        case opt_shift:
            e.shift = std::strtof(value, nullptr);
            break;
        case opt_unicode:
            e.unicode = 1;
            break;
        case opt_none:
            break;
        }
    }
}

} // namespace

void banner_release_entries()
{
    for (banner_entry &e : banner_entries)
        release(e);
    banner_count = 0;
}

bool banner_load_text(const char *line)
{
    if (!line || banner_count < 0 || banner_count >= banner_max)
        return false;
    banner_entry &e = banner_entries[banner_count];
    release(e);
    e.spacing = 1.1f;
    e.shift = 1.6f;

    char field[line_size];
    field_nth(line, field, 0, ' ', 1);
    if (field[0]) {
        e.key = field[0];
        field_nth(line, field, 1, ' ', 1);
        if (field[0] && (!banner_file(e.path, field) || !read_options(line, e))) {
            release(e);
            return false;
        }
    }

    uint8_t *file = nullptr;
    const int32_t size = file_load(e.path, &file, 0);
    if (size < 0 || !file) {
        log_format("> banner < error loading text file: %s", e.path);
        release(e);
        return false;
    }
    e.file = file;
    e.text = file;
    e.text_size = size;
    if (e.unicode) {
        // The byte-order mark is skipped; a file too short to hold one has no text.
        const int32_t skip = size < 2 ? size : 2;
        e.text = file + skip;
        e.text_size = size - skip;
    }
    text_truetype_draw(e.text, e.unicode, e.text_size, e.font, static_cast<uint8_t>(e.size), e.spacing, e.shift,
                       &e.image, 0, 0, 0);
    e.loaded = 1;
    ++banner_count;
    return true;
}

bool banner_load_list()
{
    banner_release_entries();
    uint8_t *list = nullptr;
    const int32_t size = file_load("banner\\list.txt", &list, 0);
    if (size < 0 || !list) {
        log_printf("Banner: error load dat\\banner\\list.txt");
        return false;
    }
    char line[line_size];
    int32_t cursor = 0;
    while (banner_count < banner_max && buffer_read_line(list, &size, &cursor, line, sizeof line, 1)) {
        if (line[0] == ';' || line[0] == '#')
            continue;
        banner_load_text(line);
    }
    std::free(list);
    return true;
}
