// TGA reading (disk and data pack) and writing.
#include "gfx/tga.h"

#include "core/datapack.h"
#include "core/log.h"
#include "core/memory.h"
#include "platform/platform.h"

#include <zlib.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "TGA fields are read as little-endian words");

namespace {

#pragma pack(push, 1)
struct tga_header {
    uint8_t id_length;
    uint8_t colour_map_type;
    uint8_t image_type;
    uint16_t colour_map_first;
    uint16_t colour_map_length;
    uint8_t colour_map_entry_bits;
    uint16_t x_origin;
    uint16_t y_origin;
    uint16_t width;
    uint16_t height;
    uint8_t depth;
    uint8_t descriptor;
};
#pragma pack(pop)
static_assert(sizeof(tga_header) == 18);
static_assert(offsetof(tga_header, image_type) == 2);
static_assert(offsetof(tga_header, colour_map_length) == 5);
static_assert(offsetof(tga_header, colour_map_entry_bits) == 7);
static_assert(offsetof(tga_header, width) == 12);
static_assert(offsetof(tga_header, height) == 14);
static_assert(offsetof(tga_header, depth) == 16);
static_assert(offsetof(tga_header, descriptor) == 17);

constexpr int64_t header_size = 18;
constexpr int64_t colour_map_size = 768;
// A saved name with its folder prefix must fit the engine's 256-byte name buffers.
constexpr size_t max_name_length = 255;
// zlib's deflate cannot pack better than about 1032 to 1: an entry claiming more is damaged.
constexpr int64_t max_inflate_ratio = 1032;

// A file handle closed when it goes out of scope.
struct file_handle {
    int fd;
    explicit file_handle(int handle) : fd(handle) {}
    ~file_handle()
    {
        if (fd >= 0)
            sys_file_close(fd);
    }
    file_handle(const file_handle &) = delete;
    file_handle &operator=(const file_handle &) = delete;
    bool read_all(void *dest, int64_t size) const { return sys_file_read(fd, dest, size) == size; }
    bool write_all(const void *src, int64_t size) const { return sys_file_write(fd, src, size) == size; }
};

// A block from alloc_mem (uncounted) released unless handed over, or one of the caller's
// held blocks (never released here; it may hold bytes of an earlier load, which every user
// below overwrites before reading).
struct block {
    uint8_t *p = nullptr;
    held_block *held = nullptr;
    block() = default;
    explicit block(int64_t size, held_block *from = nullptr) { make(size, from); }
    // Allocates the (empty) block: size bytes, from the held block when there is one.
    void make(int64_t size, held_block *from)
    {
        held = from;
        if (held)
            p = held->at_least(size);
        else if (size >= 0 && size <= INT32_MAX)
            alloc_mem(&p, static_cast<int32_t>(size), 0);
    }
    ~block()
    {
        if (!held)
            std::free(p);
    }
    block(const block &) = delete;
    block &operator=(const block &) = delete;
    uint8_t *release()
    {
        uint8_t *q = p;
        p = nullptr;
        return q;
    }
};

// Where the pixel data (for type 1 the colour map) start: after the header and the
// identification field; types 2 and 3 also skip a colour map that the file carries.
int64_t data_offset(const tga_header &h)
{
    int64_t offset = header_size + h.id_length;
    if (h.image_type != 1 && h.colour_map_type == 1)
        offset += int64_t(h.colour_map_length) * ((h.colour_map_entry_bits + 7) / 8);
    return offset;
}

// How many bytes a picture of this header needs from byte 0 of the file, or -1 for a
// header the readers do not take: types 1 and 3 need 8-bit pixels, type 1 a colour map of
// 256 entries of 24 bits from entry 0, type 2 pixels of 24 or 32 bits.
int64_t bytes_needed(const tga_header &h)
{
    if (h.width == 0 || h.height == 0)
        return -1;
    const int64_t count = int64_t(h.width) * h.height;
    switch (h.image_type) {
    case 1:
        if (h.depth != 8 || h.colour_map_type != 1 || h.colour_map_first != 0 || h.colour_map_length != 256 ||
            h.colour_map_entry_bits != 24)
            return -1;
        return data_offset(h) + colour_map_size + count;
    case 2:
        if (h.depth == 24 || h.depth == 32)
            return data_offset(h) + count * (h.depth / 8);
        return -1;
    case 3:
        return h.depth == 8 ? data_offset(h) + count : -1;
    default:
        return -1;
    }
}

void log_unreadable(const char *name, const tga_header &h)
{
    log_printf("ERROR (tga_load) >> cannot read type %d, %d bits, %dx%d: %s", h.image_type, h.depth, h.width,
               h.height, name);
}

// Decodes a whole picture from file (size >= bytes_needed, checked by the caller) into pic,
// a colour-mapped file's palettes only when asked for. -1 when a block cannot be allocated;
// pic is then unchanged.
int decode(const uint8_t *file, const tga_header &h, bool keep_alpha, picture *pic, held_block *pixels,
           tga_palettes palettes)
{
    const int32_t w = h.width, ht = h.height;
    const int64_t count = int64_t(w) * ht;
    const uint8_t *body = file + data_offset(h);
    if (h.image_type == 3) {
        block px(count, pixels);
        if (!px.p)
            return -1;
        for (int32_t r = 0; r < ht; ++r)
            std::memcpy(px.p + int64_t(r) * w, body + int64_t(ht - 1 - r) * w, w);
        pic->pixels = px.release();
        pic->type = 1;
        pic->alpha_kind = 0;
    } else if (h.image_type == 2) {
        block px(count * 4, pixels);
        if (!px.p)
            return -1;
        const int in_bytes = h.depth / 8;
        for (int32_t r = 0; r < ht; ++r) {
            const uint8_t *in = body + int64_t(ht - 1 - r) * w * in_bytes;
            uint8_t *out = px.p + int64_t(r) * w * 4;
            for (int32_t x = 0; x < w; ++x, in += in_bytes, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = in_bytes == 4 ? in[3] : 255;
            }
        }
        pic->pixels = px.release();
        pic->type = 2;
        pic->alpha_kind = (in_bytes == 4 && keep_alpha) ? 2 : 0;
    } else {
        const bool keep = palettes == tga_palettes::keep;
        block px(count, pixels), planes, rgb;
        if (keep) {
            planes.make(colour_map_size, nullptr);
            rgb.make(colour_map_size, nullptr);
        }
        if (!px.p || (keep && (!planes.p || !rgb.p)))
            return -1;
        // Entry i of the file goes to entry 255 - i, matching the complemented indices.
        for (int i = 0; keep && i < 256; ++i) {
            const uint8_t *e = body + 3 * i;
            planes.p[255 - i] = e[0];
            planes.p[511 - i] = e[1];
            planes.p[767 - i] = e[2];
            rgb.p[3 * (255 - i)] = e[2];
            rgb.p[3 * (255 - i) + 1] = e[1];
            rgb.p[3 * (255 - i) + 2] = e[0];
        }
        const uint8_t *indices = body + colour_map_size;
        for (int32_t r = 0; r < ht; ++r) {
            const uint8_t *in = indices + int64_t(ht - 1 - r) * w;
            uint8_t *out = px.p + int64_t(r) * w;
            for (int32_t x = 0; x < w; ++x)
                out[x] = static_cast<uint8_t>(255 - in[x]);
        }
        pic->pixels = px.release();
        if (keep) {
            pic->palette_planes = planes.release();
            pic->palette_rgb = rgb.release();
        }
        pic->type = 1;
        pic->alpha_kind = 0;
    }
    pic->width = w;
    pic->height = ht;
    return 0;
}

// Opens path and positions it at the picture's first byte; the bytes from there to the end
// go to *available. An invalid handle when the file cannot be opened or is too short.
int open_at(const char *path, int32_t distance, int64_t *available)
{
    int fd = sys_file_open_read(sys_native_path(path));
    if (fd < 0)
        return -1;
    const int64_t size = sys_file_seek(fd, 0, sys_seek_end);
    const int64_t start = distance ? size - distance : 0;
    if (size < 0 || distance < 0 || start < 0 || sys_file_seek(fd, start, sys_seek_start) != start) {
        sys_file_close(fd);
        return -1;
    }
    *available = size - start;
    return fd;
}

tga_header header_of(const uint8_t *bytes)
{
    tga_header h;
    std::memcpy(&h, bytes, sizeof h);
    return h;
}

void put_header(uint8_t *out, uint8_t map_type, uint8_t image_type, uint16_t map_length, uint8_t map_bits,
                int32_t width, int32_t height, uint8_t depth, uint8_t descriptor)
{
    tga_header h{};
    h.colour_map_type = map_type;
    h.image_type = image_type;
    h.colour_map_length = map_length;
    h.colour_map_entry_bits = map_bits;
    h.width = static_cast<uint16_t>(width);
    h.height = static_cast<uint16_t>(height);
    h.depth = depth;
    h.descriptor = descriptor;
    std::memcpy(out, &h, sizeof h);
}

bool size_fits_header(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= 65535 && height <= 65535;
}

} // namespace

int tga_read_header(const char *path, int32_t distance, picture *pic)
{
    int64_t available = 0;
    file_handle file(open_at(path, distance, &available));
    uint8_t raw[header_size];
    if (file.fd < 0 || available < header_size || !file.read_all(raw, header_size))
        return -1;
    const tga_header h = header_of(raw);
    pic->width = h.width;
    pic->height = h.height;
    pic->type = h.image_type == 2 ? 2 : 1;
    pic->alpha_kind = 0;
    return 0;
}

namespace {

// The checked bytes of the picture at path into bytes (from file when given), its header
// into *h; -1 (logged when the file opened) when it cannot be read or is not a picture the
// readers take.
int read_stored(const char *path, int32_t distance, block &bytes, held_block *file_block, tga_header *h)
{
    int64_t available = 0;
    file_handle file(open_at(path, distance, &available));
    uint8_t raw[header_size];
    if (file.fd < 0)
        return -1;
    if (available < header_size || !file.read_all(raw, header_size)) {
        log_printf("ERROR (tga_load) >> no whole header: %s", path);
        return -1;
    }
    *h = header_of(raw);
    const int64_t needed = bytes_needed(*h);
    if (needed < 0 || needed > available) {
        log_unreadable(path, *h);
        return -1;
    }
    bytes.make(needed, file_block);
    if (!bytes.p)
        return -1;
    std::memcpy(bytes.p, raw, header_size);
    if (!file.read_all(bytes.p + header_size, needed - header_size)) {
        log_unreadable(path, *h);
        return -1;
    }
    return 0;
}

// The checked, unpacked bytes of a pack entry into bytes (the stored ones into packed), as
// read_stored.
int unpack_stored(const char *pack_path, int32_t distance, int32_t size, block &packed, block &bytes,
                  decode_blocks *held, tga_header *h)
{
    int64_t available = 0;
    file_handle file(open_at(pack_path, distance, &available));
    if (file.fd < 0 || size < 4 || size > available)
        return -1;
    uint8_t word[4];
    if (!file.read_all(word, 4))
        return -1;
    const uLong unpacked = datapack_unpacked_size(uint32_t(word[0]) | uint32_t(word[1]) << 8 |
                                                  uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24);
    const int64_t packed_size = int64_t(size) - 4;
    if (int64_t(unpacked) > (packed_size + 1) * max_inflate_ratio) {
        log_printf("ERROR (tga_load) >> damaged pack entry in %s", pack_path);
        return -1;
    }
    packed.make(packed_size > 0 ? packed_size : 1, held ? &held->packed : nullptr);
    if (!packed.p || !file.read_all(packed.p, packed_size))
        return -1;
    datapack_descramble(packed.p, static_cast<int32_t>(packed_size));
    bytes.make(int64_t(unpacked) > 0 ? int64_t(unpacked) : 1, held ? &held->file : nullptr);
    if (!bytes.p)
        return -1;
    uLongf length = unpacked;
    if (uncompress(bytes.p, &length, packed.p, static_cast<uLong>(packed_size)) != Z_OK) {
        log_printf("ERROR (tga_load) >> damaged pack entry in %s", pack_path);
        return -1;
    }
    if (int64_t(length) < header_size) {
        log_printf("ERROR (tga_load) >> no whole header: %s", pack_path);
        return -1;
    }
    *h = header_of(bytes.p);
    const int64_t needed = bytes_needed(*h);
    if (needed < 0 || needed > int64_t(length)) {
        log_unreadable(pack_path, *h);
        return -1;
    }
    return 0;
}

tga_stored stored_of(const uint8_t *file, const tga_header &h, bool keep_alpha)
{
    tga_stored s;
    s.file = file;
    s.body = file + data_offset(h);
    s.width = h.width;
    s.height = h.height;
    s.image_type = h.image_type;
    s.depth = h.depth;
    s.keep_alpha = keep_alpha;
    return s;
}

} // namespace

int tga_load(const char *path, int32_t distance, picture *pic, decode_blocks *held, tga_palettes palettes)
{
    block bytes;
    tga_header h;
    if (read_stored(path, distance, bytes, held ? &held->file : nullptr, &h) != 0)
        return -1;
    return decode(bytes.p, h, true, pic, held ? &held->pixels : nullptr, palettes);
}

int tga_load_datapack(const char *pack_path, int32_t distance, int32_t size, picture *pic, decode_blocks *held,
                      tga_palettes palettes)
{
    block packed, bytes;
    tga_header h;
    if (unpack_stored(pack_path, distance, size, packed, bytes, held, &h) != 0)
        return -1;
    return decode(bytes.p, h, false, pic, held ? &held->pixels : nullptr, palettes);
}

int tga_load_stored(const char *path, int32_t distance, tga_stored *stored, decode_blocks *held)
{
    block bytes;
    tga_header h;
    if (read_stored(path, distance, bytes, &held->file, &h) != 0)
        return -1;
    *stored = stored_of(bytes.p, h, true);
    return 0;
}

int tga_load_datapack_stored(const char *pack_path, int32_t distance, int32_t size, tga_stored *stored,
                             decode_blocks *held)
{
    block packed, bytes;
    tga_header h;
    if (unpack_stored(pack_path, distance, size, packed, bytes, held, &h) != 0)
        return -1;
    *stored = stored_of(bytes.p, h, false);
    return 0;
}

int tga_decode_stored(const tga_stored &stored, picture *pic, held_block *pixels, tga_palettes palettes)
{
    return decode(stored.file, header_of(stored.file), stored.keep_alpha, pic, pixels, palettes);
}

int tga_save(const char *name, const uint8_t *pixels, int32_t width, int32_t height, int32_t kind,
             uint8_t prefix)
{
    if ((kind != 1 && kind != 2) || !size_fits_header(width, height))
        return -1;
    const int64_t count = int64_t(width) * height;
    const int out_bytes = kind == 2 ? 3 : 1;
    block buffer(header_size + count * out_bytes);
    if (!buffer.p)
        return -1;
    const std::string engine_name = prefix ? std::string("dat\\") + name : std::string(name);
    if (engine_name.size() > max_name_length || !sys_name_stays_inside(name)) {
        log_format("error saving %s", name);
        return -1;
    }
    file_handle file(sys_file_create(sys_native_path(engine_name)));
    if (file.fd < 0) {
        log_format("error saving %s", name);
        return -1;
    }
    put_header(buffer.p, 0, kind == 2 ? 2 : 3, 0, 0, width, height, kind == 2 ? 24 : 8, 0);
    uint8_t *body = buffer.p + header_size;
    for (int32_t e = 0; e < height; ++e) {
        uint8_t *out = body + int64_t(height - 1 - e) * width * out_bytes;
        if (kind == 2) {
            const uint8_t *in = pixels + int64_t(e) * width * 4;
            for (int32_t i = 0; i < width; ++i, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        } else {
            std::memcpy(out, pixels + int64_t(e) * width, width);
        }
    }
    if (!file.write_all(buffer.p, header_size + count * out_bytes)) {
        log_format("error saving %s", name);
        return -1;
    }
    return 0;
}

int tga_save_palettised(const char *path, const uint8_t *pixels, int32_t width, int32_t height,
                        const uint8_t *palette)
{
    if (!size_fits_header(width, height) || !sys_name_stays_inside(path))
        return -1;
    const int64_t count = int64_t(width) * height;
    block buffer(header_size + colour_map_size + count);
    if (!buffer.p)
        return -1;
    file_handle file(sys_file_create(sys_native_path(path)));
    if (file.fd < 0)
        return -1;
    put_header(buffer.p, 1, 1, 256, 24, width, height, 8, 8);
    uint8_t *map = buffer.p + header_size;
    for (int j = 0; j < 256; ++j) {
        map[3 * j] = static_cast<uint8_t>(palette[3 * j + 2] * 4);
        map[3 * j + 1] = static_cast<uint8_t>(palette[3 * j + 1] * 4);
        map[3 * j + 2] = static_cast<uint8_t>(palette[3 * j] * 4);
    }
    uint8_t *body = map + colour_map_size;
    for (int32_t e = 0; e < height; ++e)
        std::memcpy(body + int64_t(height - 1 - e) * width, pixels + int64_t(e) * width, width);
    return file.write_all(buffer.p, header_size + colour_map_size + count) ? 0 : -1;
}
