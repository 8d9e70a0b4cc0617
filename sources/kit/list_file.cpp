// A picture source's own list file.
#include "sources/kit/list_file.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "gfx/picture_load.h"

#include <cstdlib>
#include <vector>

namespace {

// The pictures the lists loaded; they stay registered (and so allocated) until the program
// ends, so the record of them is never destroyed either.
std::vector<picture *> &owned = *new std::vector<picture *>;

// Appends a picture of any type; the list's cap was checked before it was loaded.
void append(source_picture_list &list, picture *pic)
{
    const int32_t n = list.count.load();
    list.entries[n] = pic;
    list.count.store(n + 1);
}

} // namespace

int32_t source_list_file_load(const source_list_file &file, source_picture_list &list)
{
    uint8_t *text = nullptr;
    const int32_t size = file_load(file.list, &text, 0);
    if (size < 0 || !text) {
        if (file.access_error)
            log_format(file.access_error, file.list);
        std::free(text);
        return 0;
    }
    const int32_t cap = list.cap < source_picture_list_max ? list.cap : source_picture_list_max;
    int32_t added = 0, cursor = 0;
    char line[511];
    while (source_picture_count(list) < cap && buffer_read_line(text, &size, &cursor, line, sizeof line, 1)) {
        if (file.skip_comments && (line[0] == '\0' || line[0] == '#' || line[0] == ';'))
            continue;
        char path[600];
        str_format(path, sizeof path, file.path_format, line);
        auto *pic = new picture{};
        if (picture_load(path, pic, -1, -1) != 0 || !pic->pixels) {
            log_format(file.load_error, path);
            picture_free(pic);
            delete pic;
            continue;
        }
        owned.push_back(pic);
        imgcache_register(pic, path, file.tag); // kept in the list also when the registry is full
        append(list, pic);
        ++added;
    }
    std::free(text);
    return added;
}

void source_list_file_forget()
{
    for (picture *pic : owned) {
        picture_free(pic);
        delete pic;
    }
    owned.clear();
}
