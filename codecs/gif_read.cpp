// Reading a GIF file into the tree. Every byte missing at the end of the data reads as 0,
// so a cut file gives the tree read so far; the reader checks sizes only where memory is
// at stake (a picture's rows).
#include "codecs/gif_io.h"
#include "codecs/gif_lzw.h"
#include "core/log.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A colour table of 1 << depth entries, each stored as 255, R, G, B; missing bytes read as 0.
void read_palette(gif_input *in, gif_palette *palette, int32_t depth)
{
    // Callers pass a 3-bit field plus one, so depth is 1 to 8 and count 2 to 256. Depth 3 gives 8
    // entries and takes 24 bytes of input.
    int32_t count = 1 << depth;
    auto *entries = static_cast<uint8_t *>(std::malloc(size_t(count) * 4));
    if (!entries)
        return;
    for (int32_t i = 0; i < count; ++i) {
        entries[i * 4 + 0] = 255;
        entries[i * 4 + 1] = uint8_t(gif_get_byte(in));
        entries[i * 4 + 2] = uint8_t(gif_get_byte(in));
        entries[i * 4 + 3] = uint8_t(gif_get_byte(in));
    }
    // The old table goes only once the new one is complete, so entries and count keep matching
    // each other.
    std::free(palette->entries);
    palette->entries = entries;
    palette->count = count;
}

void free_rows(gif_picture *picture)
{
    if (!picture->rows)
        return;
    for (int32_t i = 0; i < picture->height; ++i)
        std::free(picture->rows[i]);
    std::free(picture->rows);
    // Without this, gif_picture_free would free the same rows again.
    picture->rows = nullptr;
}

bool allocate_rows(gif_picture *picture)
{
    // Zeroed slots let free_rows run over a half-filled array. The extra slot, like the extra byte
    // in each row, keeps a size of 0 from becoming an empty request whose null result would pass
    // for a failure.
    picture->rows = static_cast<uint8_t **>(std::calloc(size_t(picture->height) + 1, sizeof(uint8_t *)));
    if (!picture->rows)
        return false;
    for (int32_t i = 0; i < picture->height; ++i) {
        // Rows start as index 0, which is what remains wherever the decoder stops early on a bad
        // code.
        picture->rows[i] = static_cast<uint8_t *>(std::calloc(size_t(picture->width) + 1, 1));
        if (!picture->rows[i]) {
            free_rows(picture);
            return false;
        }
    }
    return true;
}

void read_extension(gif_input *in, gif_extension *extension)
{
    extension->label = gif_get_byte(in);
    // A length byte past the end of the data reads as 0, so a cut extension ends this loop too.
    for (int32_t length = gif_get_byte(in); length != 0; length = gif_get_byte(in)) {
        gif_data *data = gif_data_new(length);
        if (!data) {
            in->pos += size_t(length); // skip what cannot be kept
            continue;
        }
        gif_get_bytes(in, data->bytes, size_t(length));
        gif_extension_add_data(extension, data);
    }
}

// Reads signature, screen and blocks; stops after the first picture when first_only.
void read_stream(gif_input *in, gif_file *gif, bool first_only)
{
    // This overwrites the signature gif_new filled in, with zeros where the data is too short, so
    // the test below judges the file's own bytes.
    for (int i = 0; i < 6; ++i)
        gif->signature[i] = char(gif_get_byte(in));
    gif->signature[6] = gif->signature[7] = 0;
    if (std::memcmp(gif->signature, "GIF", 3) != 0)
        return;

    gif_screen *screen = gif->screen;
    gif_screen scratch{};
    if (!screen)
        screen = &scratch; // still read past the screen so the blocks line up
    screen->width = gif_get_word(in);
    screen->height = gif_get_word(in);
    // A value of 0xF7 means a palette is present, color_resolution 8, not sorted and palette_depth
    // 8, thus 256 entries.
    int packed = gif_get_byte(in);
    screen->has_palette = (packed >> 7) & 1;
    screen->color_resolution = ((packed >> 4) & 7) + 1;
    screen->sorted = (packed >> 3) & 1;
    screen->palette_depth = (packed & 7) + 1;
    screen->background = gif_get_byte(in);
    screen->aspect = gif_get_byte(in);
    if (screen->has_palette) {
        // Only the scratch screen has no palette record. Its table is skipped instead, 3 bytes per
        // entry: 768 bytes at depth 8.
        if (screen->palette)
            read_palette(in, screen->palette, screen->palette_depth);
        else
            in->pos += size_t(3) << screen->palette_depth;
    }

    for (;;) {
        gif_block *block = gif_block_new();
        if (!block)
            return;
        int held = gif_read_block(in, block);
        // The trailer, an unknown intro byte and the 0 read past the end of the data all stop the
        // reading here, and their block is not kept. A block that is kept has used up at least its
        // intro byte, so the loop cannot run forever.
        if (!held || (block->intro != 0x2C && block->intro != 0x21) ||
            (block->intro == 0x2C && !block->image) || (block->intro == 0x21 && !block->extension)) {
            gif_block_free(block);
            return;
        }
        // Noted before the block is handed over, as gif_add_block may free it.
        bool picture = block->intro == 0x2C;
        gif_add_block(gif, block);
        if (picture && first_only)
            return;
    }
}

} // namespace

// Needs a picture from gif_picture_new, whose palette record is filled here. On 0 the picture has
// no rows and is still the caller's to free.
int gif_read_picture(gif_input *in, gif_picture *picture)
{
    picture->left = gif_get_word(in);
    picture->top = gif_get_word(in);
    picture->width = gif_get_word(in);
    picture->height = gif_get_word(in);
    int packed = gif_get_byte(in);
    picture->has_palette = (packed >> 7) & 1;
    picture->interlaced = (packed >> 6) & 1;
    picture->sorted = (packed >> 5) & 1;
    picture->reserved = (packed >> 3) & 3;
    // Without a local table palette_depth stays 0; gif_lzw_code_size raises that to at least 2
    // when the picture is written.
    if (picture->has_palette) {
        picture->palette_depth = (packed & 7) + 1;
        read_palette(in, picture->palette, picture->palette_depth);
    }

    // The rows' size comes from the file: a few bytes may ask for gigabytes, so pictures
    // beyond the limits end the reading like a failed allocation.
    int64_t pixels = int64_t(picture->width) * picture->height;
    // Two 16-bit sides can give 4294836225 pixels, more than 32 bits hold, hence the 64-bit
    // product. pixels_read adds up over the whole input, so many small pictures meet the tree
    // limit together.
    if (pixels > gif_max_picture_pixels || in->pixels_read + pixels > gif_max_tree_pixels) {
        log_printf("gif picture too large %d %d", picture->width, picture->height);
        return 0;
    }
    if (!allocate_rows(picture)) {
        log_printf("gif alloc error %d %d", picture->width, picture->height);
        return 0;
    }
    in->pixels_read += pixels;

    auto *dec = static_cast<gif_lzw_decoder *>(std::calloc(1, sizeof(gif_lzw_decoder)));
    if (!dec) {
        free_rows(picture);
        return 0;
    }
    gif_lzw_decoder_init(in, dec);
    // One decoder runs through all rows, so they must be decoded in the order they are stored.
    // Interlaced rows arrive as 0, 8, 16 and so on but are put at their display position, so the
    // tree holds them top to bottom.
    if (!picture->interlaced) {
        for (int32_t y = 0; y < picture->height; ++y)
            gif_lzw_decode(in, dec, picture->rows[y], picture->width);
    } else {
        for (int pass = 0; pass < 4; ++pass)
            for (int32_t y = gif_interlace_start[pass]; y < picture->height; y += gif_interlace_step[pass])
                gif_lzw_decode(in, dec, picture->rows[y], picture->width);
    }
    // Decoding may stop before the last sub-block, after a bad code for instance. Draining leaves
    // the input at the next block's intro byte; otherwise leftover image data would be read as
    // blocks.
    gif_lzw_decoder_drain(in, dec);
    std::free(dec);
    return 1;
}

// Any other intro byte also returns 1, with neither image nor extension set; read_stream takes
// that as the end of the blocks. 0 means that the picture or extension could not be made.
int gif_read_block(gif_input *in, gif_block *block)
{
    block->intro = gif_get_byte(in);
    if (block->intro == 0x2C) {
        gif_picture *picture = gif_picture_new();
        if (!picture)
            return 0;
        if (!gif_read_picture(in, picture)) {
            gif_picture_free(picture);
            return 0;
        }
        block->image = picture;
    } else if (block->intro == 0x21) {
        gif_extension *extension = gif_extension_new();
        if (!extension)
            return 0;
        block->extension = extension;
        read_extension(in, extension);
    }
    return 1;
}

void gif_read_stream(gif_input *in, gif_file *gif)
{
    read_stream(in, gif, false);
}

void gif_read_stream_first(gif_input *in, gif_file *gif)
{
    read_stream(in, gif, true);
}

gif_file *gif_read_bytes(const uint8_t *data, size_t size)
{
    gif_file *gif = gif_new();
    if (!gif)
        return nullptr;
    gif_input in{data, size, 0, 0};
    gif_read_stream(&in, gif);
    // Tells data that is no GIF, which gives null, from a cut GIF, which gives the tree read so
    // far, possibly without blocks. The caller releases the tree with gif_free.
    if (std::memcmp(gif->signature, "GIF", 3) != 0) {
        gif_free(gif);
        return nullptr;
    }
    return gif;
}

gif_file *gif_read_file(const char *path)
{
    if (!path)
        return nullptr;
    const int handle = sys_file_open_read(sys_native_path(path));
    if (handle < 0)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    int64_t got;
    while ((got = sys_file_read(handle, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // Closed before got is examined, so a read error does not leak the handle. After such an error
    // the bytes already read are dropped, not decoded as a cut file.
    sys_file_close(handle);
    if (got < 0)
        return nullptr;
    return gif_read_bytes(bytes.data(), bytes.size());
}

gif_file *gif_load_file(const char *path)
{
    return gif_read_file(path);
}
