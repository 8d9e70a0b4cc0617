// truetype.cpp: the TrueType layer over FreeType 2.
#include "gfx/truetype.h"

#include "core/datapack.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/pack_format.h"
#include "gfx/picture.h"
#include "platform/platform.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int tt_cache_size = 32;

struct tt_face_entry {
    char name[256];
    FT_Face face;
    std::vector<uint8_t> bytes; // the font file of a face opened from memory (pack entries)
};

struct tt_font_cache {
    tt_face_entry entries[tt_cache_size];
    int32_t count;
    FT_Library engine;
    uint8_t ready;
};

tt_font_cache cache{};
sys_lock cache_lock;

// The five grey levels a text picture holds, from no coverage to full coverage.
constexpr uint8_t grey_palette[5] = {0, 64, 128, 192, 255};

uint8_t quantise(uint8_t coverage)
{
    return grey_palette[(coverage + 32) >> 6];
}

// Reads the pack entry's stored bytes (a font is stored unchanged) or, for an entry the
// builder packed, its unpacked file. False when it cannot be read.
bool read_pack_font(const char *font, const std::string &entry, std::vector<uint8_t> &out)
{
    const datapack_dir_entry *e = nullptr;
    for (int i = 0; i < datapack.entry_count; ++i)
        if (entry == datapack.directory[i].name) {
            e = &datapack.directory[i];
            break;
        }
    if (!e)
        return false;
    if (e->flag != pack_flag_raw) {
        uint8_t *data = nullptr;
        const int32_t n = file_load(font, &data, 0);
        if (n < 0)
            return false;
        out.assign(data, data + n);
        std::free(data);
        return true;
    }
    const int fd = sys_file_open_read(sys_native_path(datapack.path));
    if (fd < 0)
        return false;
    out.resize(static_cast<size_t>(e->stored_size));
    const bool ok = sys_file_seek(fd, static_cast<int64_t>(datapack.file_size) - e->distance, sys_seek_start) >= 0 &&
                    sys_file_read(fd, out.data(), e->stored_size) == e->stored_size;
    sys_file_close(fd);
    return ok;
}

// The cached face of the font, opening it on first use; null when it cannot be opened or
// the cache is full. Called with the lock held.
FT_Face tt_face_get(const char *font)
{
    std::string key = std::string("dat\\") + font;
    if (key.size() > 255)
        key.resize(255);
    for (int i = 0; i < cache.count; ++i)
        if (key == cache.entries[i].name)
            return cache.entries[i].face;
    if (cache.count >= tt_cache_size)
        return nullptr;

    tt_face_entry &e = cache.entries[cache.count];
    e.bytes.clear();
    FT_Face face = nullptr;
    const std::string entry = sys_pack_entry_name(font);
    if (datapack_entry_offset(entry.c_str()) != 0) {
        if (!read_pack_font(font, entry, e.bytes) ||
            FT_New_Memory_Face(cache.engine, e.bytes.data(), static_cast<FT_Long>(e.bytes.size()), 0, &face) != 0) {
            e.bytes.clear();
            return nullptr;
        }
    } else if (FT_New_Face(cache.engine, sys_data_file_path(key).c_str(), 0, &face) != 0) {
        return nullptr;
    }
    std::memcpy(e.name, key.c_str(), key.size() + 1);
    e.face = face;
    ++cache.count;
    return face;
}

// The characters of a string with their line breaks, as both passes walk them.
struct text_walker {
    const uint8_t *text;
    int32_t length;
    bool wide;
    int32_t p = 0;

    enum kind { glyph, line_break, skip, end };

    kind next(uint32_t &ch)
    {
        const int32_t need = wide ? 2 : 1;
        if (p + need > length)
            return end;
        ch = text[p];
        if (wide)
            ch |= static_cast<uint32_t>(text[p + 1]) << 8;
        p += need;
        if (ch == 10)
            return line_break;
        if (ch == 13)
            return skip;
        return glyph;
    }
};

// The integer part of a length scaled by a caller's factor; an absurd factor (a result
// beyond a billion, or NaN) counts as 0, so that every sum of such lengths stays in range.
int32_t scaled_length(float scaled)
{
    return scaled > -1e9f && scaled < 1e9f ? static_cast<int32_t>(scaled) : 0;
}

// Loads the glyph of a character into the face's slot; its advance in whole pixels.
int32_t load_glyph(FT_Face face, uint32_t ch, float xscale)
{
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) != 0)
        return 0;
    return (scaled_length(static_cast<float>(face->glyph->advance.x) * xscale) + 63) / 64;
}

// Renders the loaded glyph with its origin at picture column x and on the top edge of
// picture row baseline; coverage outside the picture is dropped.
void render_glyph(FT_Face face, picture *pic, int64_t x, int64_t baseline)
{
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap &bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    const int64_t top = baseline - face->glyph->bitmap_top;
    const int64_t left = x + face->glyph->bitmap_left;
    for (unsigned r = 0; r < bm.rows; ++r) {
        const int64_t y = top + r;
        if (y < 0 || y >= pic->height)
            continue;
        const uint8_t *src = bm.buffer + static_cast<int64_t>(r) * bm.pitch;
        uint8_t *row = pic->pixels + y * pic->width;
        for (unsigned c = 0; c < bm.width; ++c) {
            const int64_t px = left + c;
            if (px < 0 || px >= pic->width)
                continue;
            const uint8_t v = quantise(src[c]);
            if (v > row[px])
                row[px] = v;
        }
    }
}

int64_t floor_to_4(int64_t v)
{
    return v >= 0 ? v / 4 * 4 : -((-v + 3) / 4 * 4);
}

} // namespace

void font_truetype_init()
{
    sys_lock_guard hold(cache_lock);
    if (cache.ready)
        return;
    if (FT_Init_FreeType(&cache.engine) != 0) {
        cache.engine = nullptr;
        log_printf("!! error freetype init !!");
        return;
    }
    cache.ready = 1;
}

int32_t text_truetype_draw(const void *text, uint8_t wide, int32_t length, const char *font, uint8_t size,
                           float xscale, float linescale, picture *pic, int32_t mx, int32_t my, uint8_t reuse)
{
    sys_lock_guard hold(cache_lock);
    if (!cache.ready) {
        log_printf("!! freetype uninitialised !!");
        return 1;
    }
    FT_Face face = tt_face_get(font);
    if (!face) {
        log_format("!! freetype: can't load %s font !!", font);
        return 1;
    }
    const auto *bytes = static_cast<const uint8_t *>(text);
    if (length == -1)
        length = static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(bytes)));
    if (length < 0)
        length = 0;

    const int32_t s = size;
    FT_Set_Char_Size(face, 0, s * 64, 96, 96);
    if (face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    const int32_t line_step = scaled_length(static_cast<float>(s) * linescale);

    // First pass: the widest line and the text height.
    int64_t widest = 0, line = 0, h = 1;
    text_walker walk{bytes, length, wide != 0};
    for (uint32_t ch = 0;;) {
        const auto k = walk.next(ch);
        if (k == text_walker::end)
            break;
        if (k == text_walker::line_break) {
            widest = std::max(widest, line);
            line = 0;
            h += line_step;
        } else if (k == text_walker::glyph) {
            line += load_glyph(face, ch, xscale);
        }
    }
    widest = std::max(widest, line);

    const int64_t cols = floor_to_4(widest + 2 * static_cast<int64_t>(mx)) + 4;
    const int64_t rows = h + 2 * static_cast<int64_t>(s) + 2 * static_cast<int64_t>(my);
    // Lines and margins reach far past 32 bits: a picture whose block does not fit in an
    // allocation (or in 64 bits) is refused.
    int64_t block = 0;
    const bool sane = cols > 0 && rows > 0 && !__builtin_mul_overflow(cols, rows, &block) && block <= INT32_MAX;
    uint8_t *pixels = nullptr;
    if (reuse) {
        const int64_t held = pic->pixels && pic->width > 0 && pic->height > 0
                                 ? static_cast<int64_t>(pic->width) * pic->height * (pic->type == 2 ? 4 : 1)
                                 : 0;
        if (sane && held >= block)
            pixels = pic->pixels;
    } else if (sane) {
        alloc_mem(&pixels, static_cast<int32_t>(block), 1);
    }
    if (!pixels) {
        // A new block that cannot be had leaves the record without pixels (its type and
        // size stay); a reused block that is too small stays as it was.
        if (!reuse)
            pic->pixels = nullptr;
        log_printf("!! freetype: no memory for allocing image (%lld x %lld)", static_cast<long long>(cols),
                   static_cast<long long>(rows));
        return 1;
    }
    pic->pixels = pixels;
    pic->width = static_cast<int32_t>(cols);
    pic->height = static_cast<int32_t>(rows);
    pic->type = 1;

    // Second pass: each line's glyphs from column mx on its baseline.
    int64_t baseline = s + 2 * static_cast<int64_t>(my);
    int64_t x = mx;
    walk = text_walker{bytes, length, wide != 0};
    for (uint32_t ch = 0;;) {
        const auto k = walk.next(ch);
        if (k == text_walker::end)
            break;
        if (k == text_walker::line_break) {
            baseline += line_step;
            x = mx;
        } else if (k == text_walker::glyph) {
            const int32_t advance = load_glyph(face, ch, xscale);
            render_glyph(face, pic, x, baseline);
            x += advance;
        }
    }
    return 0;
}

void font_truetype_release()
{
    sys_lock_guard hold(cache_lock);
    for (int i = 0; i < cache.count; ++i) {
        FT_Done_Face(cache.entries[i].face);
        cache.entries[i].face = nullptr;
        cache.entries[i].name[0] = 0;
        cache.entries[i].bytes = {};
    }
    cache.count = 0;
    if (cache.engine)
        FT_Done_FreeType(cache.engine);
    cache.engine = nullptr;
    cache.ready = 0;
}
