// Helpers for the GIF tests: code packing, GIF byte building, tree building and comparison,
// and an independent decoder (Python's PIL) when one is installed.
#pragma once

#include "codecs/gif.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace gif_fixture {

using bytes = std::vector<uint8_t>;

// Owns a tree that the reader returned and frees it.
struct tree_ptr {
    gif_file *gif;
    explicit tree_ptr(gif_file *g) : gif(g) {}
    ~tree_ptr() { gif_free(gif); }
    gif_file *operator->() const { return gif; }
    explicit operator bool() const { return gif != nullptr; }
};

// The whole file's bytes (none when it cannot be read).
inline bytes file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Packs (code, width) pairs least significant bit first.
inline bytes pack_codes(const std::vector<std::pair<int, int>> &codes)
{
    bytes out;
    uint32_t buffer = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        buffer |= uint32_t(code) << count;
        count += width;
        while (count >= 8) {
            out.push_back(uint8_t(buffer));
            buffer >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        out.push_back(uint8_t(buffer));
    return out;
}

// The data as sub-blocks of at most 255 bytes, then the terminator.
inline bytes sub_blocks(const bytes &data)
{
    bytes out;
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
    return out;
}

inline void put16(bytes &b, int v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// "GIF89a", a screen with the packed byte given and, when its bit 7 is set, a global table
// whose entry i is (i, 2i, 3i).
inline bytes header(int width, int height, int packed, int background = 0, int aspect = 0)
{
    bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    put16(b, width);
    put16(b, height);
    b.push_back(uint8_t(packed));
    b.push_back(uint8_t(background));
    b.push_back(uint8_t(aspect));
    if (packed & 0x80)
        for (int i = 0; i < (2 << (packed & 7)); ++i) {
            b.push_back(uint8_t(i));
            b.push_back(uint8_t(2 * i));
            b.push_back(uint8_t(3 * i));
        }
    return b;
}

// An image descriptor (no local table unless packed says so; the table is then grey).
inline void image(bytes &b, int left, int top, int width, int height, int packed)
{
    b.push_back(0x2C);
    put16(b, left);
    put16(b, top);
    put16(b, width);
    put16(b, height);
    b.push_back(uint8_t(packed));
    if (packed & 0x80)
        for (int i = 0; i < (2 << (packed & 7)); ++i)
            for (int c = 0; c < 3; ++c)
                b.push_back(uint8_t(i));
}

// Image data made of literal codes only, with a clear code before each so that the code
// width never grows: min_code_size, the codes as sub-blocks, terminator.
inline void literal_data(bytes &b, int min_code_size, const bytes &indices)
{
    int clear = 1 << min_code_size, width = min_code_size + 1;
    std::vector<std::pair<int, int>> codes;
    for (uint8_t i : indices) {
        codes.push_back({clear, width});
        codes.push_back({i, width});
    }
    codes.push_back({clear + 1, width});
    b.push_back(uint8_t(min_code_size));
    bytes data = sub_blocks(pack_codes(codes));
    b.insert(b.end(), data.begin(), data.end());
}

inline std::string signature(const gif_file *gif)
{
    return std::string(gif->signature);
}

// Builds a picture with the given rows (all of equal length) and local table depth
// (0 = none; the table then holds grey entries 255, i, i, i).
inline gif_picture *make_picture(const std::vector<bytes> &rows, int depth, int left = 0, int top = 0)
{
    gif_picture *pic = gif_picture_new();
    pic->left = left;
    pic->top = top;
    pic->height = int32_t(rows.size());
    pic->width = rows.empty() ? 0 : int32_t(rows[0].size());
    if (depth > 0) {
        pic->has_palette = 1;
        pic->palette_depth = depth;
        pic->palette->count = 1 << depth;
        pic->palette->entries = static_cast<uint8_t *>(std::malloc(size_t(4) << depth));
        for (int i = 0; i < (1 << depth); ++i) {
            pic->palette->entries[i * 4] = 255;
            for (int c = 1; c < 4; ++c)
                pic->palette->entries[i * 4 + c] = uint8_t(i * c);
        }
    }
    pic->rows = static_cast<uint8_t **>(std::calloc(rows.size() + 1, sizeof(uint8_t *)));
    for (size_t y = 0; y < rows.size(); ++y) {
        pic->rows[y] = static_cast<uint8_t *>(std::malloc(rows[y].size() + 1));
        if (!rows[y].empty())
            std::memcpy(pic->rows[y], rows[y].data(), rows[y].size());
    }
    return pic;
}

inline void add_picture(gif_file *gif, gif_picture *pic)
{
    gif_block *block = gif_block_new();
    block->intro = 0x2C;
    block->image = pic;
    gif_add_block(gif, block);
}

inline void add_extension(gif_file *gif, int label, const std::vector<bytes> &parts)
{
    gif_extension *ext = gif_extension_new();
    ext->label = label;
    for (const bytes &p : parts) {
        gif_data *d = gif_data_new(int32_t(p.size()));
        if (!p.empty())
            std::memcpy(d->bytes, p.data(), p.size());
        gif_extension_add_data(ext, d);
    }
    gif_block *block = gif_block_new();
    block->intro = 0x21;
    block->extension = ext;
    gif_add_block(gif, block);
}

// Gives the screen a global table of 1 << depth entries (255, i, 255 - i, 7).
inline void set_global_table(gif_file *gif, int depth)
{
    gif_screen *s = gif->screen;
    s->has_palette = 1;
    s->palette_depth = depth;
    s->color_resolution = 8;
    s->palette->count = 1 << depth;
    s->palette->entries = static_cast<uint8_t *>(std::malloc(size_t(4) << depth));
    for (int i = 0; i < (1 << depth); ++i) {
        uint8_t *e = s->palette->entries + i * 4;
        e[0] = 255;
        e[1] = uint8_t(i);
        e[2] = uint8_t(255 - i);
        e[3] = 7;
    }
}

inline bytes write_bytes(const gif_file *gif)
{
    bytes out;
    gif_output o{&out, false};
    gif_write_stream(&o, gif);
    return out;
}

inline ::testing::AssertionResult same_palette(const gif_palette *a, const gif_palette *b, const char *what)
{
    if (a->count != b->count)
        return ::testing::AssertionFailure() << what << " count " << a->count << " vs " << b->count;
    for (int i = 0; i < a->count; ++i)
        if (std::memcmp(a->entries + i * 4, b->entries + i * 4, 4) != 0)
            return ::testing::AssertionFailure() << what << " entry " << i;
    return ::testing::AssertionSuccess();
}

// Compares two trees field by field, rows and sub-blocks included.
inline ::testing::AssertionResult same_tree(const gif_file *a, const gif_file *b)
{
    if (!a || !b)
        return ::testing::AssertionFailure() << "null tree";
    if (std::memcmp(a->signature, b->signature, 8) != 0)
        return ::testing::AssertionFailure() << "signature";
    const gif_screen *sa = a->screen, *sb = b->screen;
    if (sa->width != sb->width || sa->height != sb->height || sa->has_palette != sb->has_palette ||
        sa->color_resolution != sb->color_resolution || sa->sorted != sb->sorted ||
        sa->palette_depth != sb->palette_depth || sa->background != sb->background || sa->aspect != sb->aspect)
        return ::testing::AssertionFailure() << "screen fields";
    auto r = same_palette(sa->palette, sb->palette, "global table");
    if (!r)
        return r;
    if (a->block_count != b->block_count)
        return ::testing::AssertionFailure() << "block count " << a->block_count << " vs " << b->block_count;
    for (int i = 0; i < a->block_count; ++i) {
        const gif_block *ba = a->blocks[i], *bb = b->blocks[i];
        if (ba->intro != bb->intro || !ba->image != !bb->image || !ba->extension != !bb->extension)
            return ::testing::AssertionFailure() << "block " << i << " kind";
        if (ba->image) {
            const gif_picture *pa = ba->image, *pb = bb->image;
            if (pa->left != pb->left || pa->top != pb->top || pa->width != pb->width || pa->height != pb->height ||
                pa->has_palette != pb->has_palette || pa->interlaced != pb->interlaced || pa->sorted != pb->sorted ||
                pa->reserved != pb->reserved || pa->palette_depth != pb->palette_depth)
                return ::testing::AssertionFailure() << "picture " << i << " fields";
            r = same_palette(pa->palette, pb->palette, "local table");
            if (!r)
                return r << " in block " << i;
            for (int y = 0; y < pa->height; ++y)
                if (std::memcmp(pa->rows[y], pb->rows[y], size_t(pa->width)) != 0)
                    return ::testing::AssertionFailure() << "picture " << i << " row " << y;
        }
        if (ba->extension) {
            const gif_extension *ea = ba->extension, *eb = bb->extension;
            if (ea->label != eb->label || ea->data_count != eb->data_count)
                return ::testing::AssertionFailure() << "extension " << i;
            for (int k = 0; k < ea->data_count; ++k)
                if (ea->data[k]->length != eb->data[k]->length ||
                    std::memcmp(ea->data[k]->bytes, eb->data[k]->bytes, size_t(ea->data[k]->length)) != 0)
                    return ::testing::AssertionFailure() << "extension " << i << " sub-block " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

// A Python interpreter that has PIL, or "" when none does.
inline std::string python_with_pil()
{
    for (const char *python : {"python3", "/usr/bin/python3"}) {
        std::string cmd = std::string(python) + " -c 'import PIL' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0)
            return python;
    }
    return "";
}

// A new folder for one test's files, unique to this run (the tests of several builds may run
// at the same time on one machine). It is the current folder while it lives, and it is
// removed with its contents when it goes, also when a failed assertion ends the test early.
// Files in it are named relative to it: dir / "x.gif" is "x.gif".
struct scratch_folder : temp_folder {
    std::filesystem::path operator/(const std::string &name) const { return name; }
    std::string string() const { return "."; }
};

// Frees frames made by gif_to_frames.
inline void free_frames(picture **frames, int32_t count)
{
    if (!frames)
        return;
    for (int32_t i = 0; i < count; ++i) {
        std::free(frames[i]->pixels);
        std::free(frames[i]);
    }
    std::free(frames);
}

} // namespace gif_fixture
