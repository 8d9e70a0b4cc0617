// The clips' 36 x 27 thumbnails: from one cache file for the lists, else from each clip's
// own thumbnail file or its middle frame, after which the cache is written anew.
//
// The cache is a 24-bit TGA of 36 x (27 n + 1) pixels: a header row (the first byte of
// pixels 0..3 the list hash, least significant first, of pixels 4 and 5 the clip count)
// above the n thumbnails in table order. It counts only when it was written for the same
// list text (the hash) and the same number of clips.
#include "sources/aviplay/aviplay.h"

#include "core/engine_settings.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/scale.h"
#include "gfx/tga.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t thumb_w = 36, thumb_h = 27;
constexpr size_t thumb_bytes = size_t(thumb_w) * thumb_h * 4;

// The cache's name under the data folder; false when no list path was formed.
bool cache_name(char (&name)[160], const char *list_path)
{
    if (!list_path || !list_path[0])
        return false;
    return std::snprintf(name, sizeof name, "%s.thumbcache", list_path) < int(sizeof name);
}

// tga_load's blocks are not counted; picture_free subtracts what it frees.
int load_counted(const char *path, picture *pic)
{
    *pic = {};
    if (tga_load(path, 0, pic) != 0 || !pic->pixels)
        return -1;
    mem_usage.fetch_add(int64_t(pic->width) * pic->height * (pic->type == 1 ? 1 : 4));
    return 0;
}

void release(picture &pic)
{
    if (pic.pixels)
        picture_free(&pic);
    pic.pixels = nullptr;
}

uint32_t header_byte(const uint32_t *header, int k)
{
    return header[k] & 0xFF;
}

// The cache picture when it is a 24-bit cache of this list text and this many clips.
bool cache_load(const char *name, picture &cache)
{
    char path[176];
    std::snprintf(path, sizeof path, "dat\\%s", name);
    if (!file_exists(name) || load_counted(path, &cache) != 0)
        return false;
    if (cache.type != 2 || cache.alpha_kind != 0 || cache.width != thumb_w || cache.height < 1)
        return false;
    const auto *header = reinterpret_cast<const uint32_t *>(cache.pixels);
    const uint32_t hash = header_byte(header, 0) | header_byte(header, 1) << 8 | header_byte(header, 2) << 16 |
                          header_byte(header, 3) << 24;
    const int32_t count = int32_t(header_byte(header, 4) | header_byte(header, 5) << 8);
    // Blocks are copied by the table's count, so the header's count must be that count.
    return (cache.height - 1) / thumb_h == count && count == aviplay_clip_count && hash == aviplay_list_hash;
}

// Steps 4 to 7: the clip's own thumbnail file, else its middle frame (saved to that file).
void thumb_make(aviplay_clip &clip)
{
    aviplay_thumb_free(clip);
    if (load_counted(clip.thumb_path, &clip.thumb) == 0 && clip.thumb.width == thumb_w &&
        clip.thumb.height == thumb_h && clip.thumb.type == 2)
        return;
    aviplay_thumb_free(clip);
    aviplay_thumb_from_frame(clip, std::nullopt);
}

} // namespace

void aviplay_thumb_free(aviplay_clip &clip)
{
    if (clip.thumb.pixels)
        picture_free(&clip.thumb);
    clip.thumb = {};
}

void aviplay_thumb_from_frame(aviplay_clip &clip, std::optional<int64_t> index)
{
    avi_reader reader{};
    avi_reader_open(clip.path, &reader);
    const uint32_t *pixels = nullptr;
    if (reader.open) {
        const int64_t at = index ? *index : reader.frame_count / 2;
        std::lock_guard<std::mutex> hold(aviplay_clip_lock);
        pixels = avi_reader_fetch(&reader, int32_t(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX)));
    }
    if (pixels) {
        img_thumb_36x27(pixels, reader.width, reader.height, &clip.thumb, 1);
        if (clip.thumb.pixels)
            tga_save(clip.thumb_path, clip.thumb.pixels, thumb_w, thumb_h, 2, 0);
    } else {
        aviplay_thumb_free(clip);
        log_printf("AVI %s CORRUPTED ? can't create thumbnail..", clip.path);
    }
    avi_reader_close(&reader);
}

void aviplay_thumb_cache_save(const char *list_path)
{
    char name[160];
    if (!cache_name(name, list_path))
        return;
    const int64_t n = aviplay_clip_count;
    picture cache{};
    if (!img_alloc_rgba(&cache, thumb_w, int32_t(thumb_h * n + 1)) || !cache.pixels)
        return;
    auto *pixels = reinterpret_cast<uint32_t *>(cache.pixels);
    for (int k = 0; k < 4; ++k)
        pixels[k] = (aviplay_list_hash >> (8 * k)) & 0xFF;
    pixels[4] = uint32_t(n) & 0xFF;
    pixels[5] = (uint32_t(n) >> 8) & 0xFF;
    for (int64_t i = 0; i < n; ++i) {
        const picture &thumb = aviplay_clips[i].thumb;
        if (thumb.pixels && thumb.width == thumb_w && thumb.height == thumb_h && thumb.type == 2)
            std::memcpy(pixels + (thumb_h * i + 1) * thumb_w, thumb.pixels, thumb_bytes);
    }
    file_delete(name);
    tga_save(name, cache.pixels, thumb_w, cache.height, 2, 1);
    picture_free(&cache);
    log_printf("aviplay: thumb cache saving");
}

void aviplay_thumbs_load()
{
    char name[160];
    if (!engine_settings.gui_shown || !cache_name(name, aviplay_list_path))
        return;
    picture cache{};
    const bool valid = cache_load(name, cache);
    // An empty list (hash 0) with no cache takes the loading path too, with nothing to load.
    if (valid || (aviplay_list_hash == 0 && aviplay_clip_count == 0)) {
        log_printf("aviplay: thumb cache loading");
        for (int32_t i = 0; valid && i < aviplay_clip_count; ++i) {
            picture &thumb = aviplay_clips[i].thumb;
            if (img_alloc_rgba(&thumb, thumb_w, thumb_h) && thumb.pixels)
                std::memcpy(thumb.pixels, cache.pixels + (size_t(thumb_h) * i + 1) * thumb_w * 4, thumb_bytes);
        }
        release(cache);
        return;
    }
    release(cache);
    for (int32_t i = 0; i < aviplay_clip_count; ++i)
        thumb_make(aviplay_clips[i]);
    aviplay_thumb_cache_save(aviplay_list_path);
}
