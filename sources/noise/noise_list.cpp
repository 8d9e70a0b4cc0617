// The noise source's picture list: the list file (message 0) and the registered pictures of
// other owners (messages 13 and 14).
#include "sources/noise/noise.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/imgcache.h"
#include "gfx/picture_load.h"
#include "gfx/scale.h"
#include "sources/kit/kit.h"

#include <cstdlib>
#include <vector>

namespace {

// The pictures message 0 loaded, which the module owns.
std::vector<picture *> owned;

// Fewer rows leave no scroll range ((h - 8) x W pixels) to wrap within.
bool enough_rows(const picture &pic) { return pic.height > 8; }

bool takes(const picture &pic) { return pic.width >= render_size.width && enough_rows(pic); }

void append(picture *pic)
{
    const int32_t n = noise_pictures.count.load();
    if (n >= noise_pictures.cap)
        return;
    noise_pictures.entries[n] = pic;
    noise_pictures.count.store(n + 1);
}

void release(picture *pic)
{
    picture_free(pic);
    delete pic;
}

// Fits a loaded picture to the frame: kept when it covers the frame, else (32-bit only)
// scaled to the frame width when that makes it at least the frame high. False to reject.
bool fit(picture *&pic)
{
    const int32_t W = render_size.width, H = render_size.height;
    if (pic->width >= W && pic->height >= H)
        return enough_rows(*pic);
    if (pic->width <= 0 || pic->type != 2)
        return false;
    const int64_t h2 = static_cast<int64_t>(W) * pic->height / pic->width;
    if (h2 < H || h2 > 32768 || h2 <= 8) // too low, or a sliver scaled to an absurd height
        return false;
    auto *scaled = new picture{};
    if (!img_alloc_rgba(scaled, W, static_cast<int32_t>(h2))) {
        release(scaled);
        return false;
    }
    img_scale_bilinear(reinterpret_cast<uint32_t *>(scaled->pixels), W, static_cast<int32_t>(h2),
                       reinterpret_cast<const uint32_t *>(pic->pixels), pic->width, pic->height, pic->width, 0);
    release(pic);
    pic = scaled;
    return true;
}

} // namespace

void noise_list_load()
{
    char list_path[600];
    if (config_has("noise_list"))
        str_format(list_path, sizeof list_path, "noise\\%s", config_get("noise_list"));
    else
        str_format(list_path, sizeof list_path, "noise\\list.txt");

    uint8_t *text = nullptr;
    const int32_t size = file_load(list_path, &text, 0);
    if (size < 0 || !text) {
        log_printf("noise error access %s", list_path);
        return;
    }
    int32_t cursor = 0;
    char line[511];
    while (source_picture_count(noise_pictures) < noise_pictures.cap &&
           buffer_read_line(text, &size, &cursor, line, sizeof line, 1)) {
        if (line[0] == 0 || line[0] == '#' || line[0] == ';')
            continue;
        char path[600];
        str_format(path, sizeof path, "noise\\%s", line);
        auto *pic = new picture{};
        if (picture_load(path, pic, -1, -1) != 0 || !pic->pixels) {
            log_printf("noise error load %s", path);
            release(pic);
            continue;
        }
        if (!fit(pic)) {
            log_printf("can't load %s to noise source", path);
            release(pic);
            continue;
        }
        owned.push_back(pic);
        imgcache_register(pic, path, "noise"); // kept in the list also when the registry is full
        append(pic);
    }
    std::free(text);
}

void noise_collect()
{
    source_picture_list_collect(noise_pictures, "noise", takes);
}

void noise_take(const module_msg *msg)
{
    if (msg->pic_kind == 0 && msg->pic)
        source_picture_list_append(noise_pictures, msg->pic, takes);
}

void noise_forget_pictures()
{
    noise_pictures.count.store(0);
    for (picture *pic : owned)
        release(pic);
    owned.clear();
}
