// Writing the tree as a GIF file. The tree is written as it stands, with guards that keep
// the file readable by any decoder: a packed byte announces a colour table only when one is
// written, with the size it announces; the code size covers every index of the picture;
// sub-blocks are 1..255 bytes; a block's introducer matches what follows it; the signature
// takes its six bytes.
#include "codecs/gif_io.h"
#include "codecs/gif_lzw.h"
#include "platform/platform.h"

#include <algorithm>
#include <string>

namespace {

// The size exponent of a colour table: the record's depth when it is 1..8, else (a table
// built without one) the smallest that holds every entry.
int32_t table_depth(int32_t palette_depth, const gif_palette *palette)
{
    if (palette_depth >= 1 && palette_depth <= 8)
        return palette_depth;
    int32_t count = palette ? palette->count : 0;
    int32_t depth = 1;
    while (depth < 8 && (1 << depth) < count)
        ++depth;
    return depth;
}

// 1 << depth entries of red, green, blue: the palette's entries, then black for any it lacks.
void write_table(gif_output *out, const gif_palette *palette, int32_t depth)
{
    int32_t size = 1 << depth;
    uint8_t table[256 * 3] = {};
    int32_t have = palette && palette->entries ? std::min(palette->count, size) : 0;
    for (int32_t i = 0; i < have; ++i) {
        table[i * 3 + 0] = palette->entries[i * 4 + 1];
        table[i * 3 + 1] = palette->entries[i * 4 + 2];
        table[i * 3 + 2] = palette->entries[i * 4 + 3];
    }
    gif_put_bytes(out, table, size_t(size) * 3);
}

void write_extension(gif_output *out, const gif_extension *extension)
{
    gif_put_byte(out, extension->label);
    for (int32_t i = 0; i < extension->data_count; ++i) {
        const gif_data *data = extension->data ? extension->data[i] : nullptr;
        // A zero length byte would end the sub-blocks early, so empty or missing entries are
        // left out, and longer ones are cut into sub-blocks of at most 255 bytes.
        if (!data || data->length <= 0 || !data->bytes)
            continue;
        for (int32_t at = 0; at < data->length; at += 255) {
            int32_t n = std::min(255, data->length - at);
            gif_put_byte(out, n);
            gif_put_bytes(out, data->bytes + at, size_t(n));
        }
    }
    gif_put_byte(out, 0);
}

// Writes the tree to the file at the Linux path, replacing it.
int write_to(const std::string &native_path, const gif_file *gif)
{
    std::vector<uint8_t> bytes;
    gif_output out{&bytes, false};
    if (gif)
        gif_write_stream(&out, gif);
    const int handle = sys_file_create(native_path);
    if (handle < 0)
        return 0;
    if (sys_file_write(handle, bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
        out.failed = true;
    if (sys_file_close(handle) != 0)
        out.failed = true;
    return out.failed ? 0 : 1;
}

} // namespace

void gif_write_picture(gif_output *out, const gif_picture *picture)
{
    gif_put_word(out, picture->left);
    gif_put_word(out, picture->top);
    gif_put_word(out, picture->width);
    gif_put_word(out, picture->height);
    int packed = (picture->interlaced ? 0x40 : 0) | (picture->sorted ? 0x20 : 0) | ((picture->reserved * 8) & 0x18);
    int32_t depth = 0;
    if (picture->has_palette) {
        depth = table_depth(picture->palette_depth, picture->palette);
        packed |= 0x80 | (depth - 1);
    }
    gif_put_byte(out, packed);
    if (picture->has_palette)
        write_table(out, picture->palette, depth);
    gif_lzw_encode(out, picture);
}

void gif_write_block(gif_output *out, const gif_block *block)
{
    // The introducer written is the one the contents need, so that a block whose intro
    // disagrees with what it holds (or that holds both) still gives readable blocks.
    if (block->image) {
        gif_put_byte(out, 0x2C);
        gif_write_picture(out, block->image);
    }
    if (block->extension) {
        gif_put_byte(out, 0x21);
        write_extension(out, block->extension);
    }
}

int gif_write_stream(gif_output *out, const gif_file *gif)
{
    // Always the six signature bytes as they stand: cut at a zero byte as a text, the
    // signature would shift every byte after it.
    gif_put_bytes(out, reinterpret_cast<const uint8_t *>(gif->signature), 6);

    static const gif_screen blank{};
    const gif_screen *screen = gif->screen ? gif->screen : &blank;
    gif_put_word(out, screen->width);
    gif_put_word(out, screen->height);
    // A colour resolution outside 1..8 (a new tree holds 0) is written as 1: computed as
    // given it would spill into the table flag and announce a table that is not there.
    int32_t resolution = screen->color_resolution >= 1 && screen->color_resolution <= 8 ? screen->color_resolution : 1;
    int packed = (screen->has_palette ? 0x80 : 0) | (resolution - 1) * 16 | (screen->sorted ? 0x08 : 0);
    int32_t depth = 0;
    if (screen->has_palette) {
        depth = table_depth(screen->palette_depth, screen->palette);
        packed |= depth - 1;
    } else if (screen->palette_depth > 0) {
        packed |= (screen->palette_depth - 1) & 7;
    }
    gif_put_byte(out, packed);
    gif_put_byte(out, screen->background);
    gif_put_byte(out, screen->aspect);
    if (screen->has_palette)
        write_table(out, screen->palette, depth);

    for (int32_t i = 0; i < gif->block_count; ++i)
        if (gif->blocks[i])
            gif_write_block(out, gif->blocks[i]);
    gif_put_byte(out, 0x3B);
    return out->failed ? EOF : 0x3B;
}

int gif_write_file(const char *path, const gif_file *gif)
{
    if (!path || !sys_name_stays_inside(path))
        return 0;
    return write_to(sys_native_path(path), gif);
}

int gif_write_file_in(const char *folder, const char *name, const gif_file *gif)
{
    if (!folder || !name || !sys_name_stays_inside(name))
        return 0;
    return write_to(sys_native_path(std::string(folder) + "\\" + name), gif);
}
