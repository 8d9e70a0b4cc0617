// Picture loading by name: finding the file, decoding it, resampling it to a wanted size.
#include "gfx/picture_load.h"

#include "core/datapack.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/jpeg.h"
#include "gfx/scale.h"
#include "gfx/tga.h"
#include "platform/platform.h"

#include <cstdlib>
#include <string>

namespace {

enum class picture_kind { tga, jpeg, other };

// Where a picture's bytes are: a pack entry (distance and stored size in the pack file) or
// a file on disk (distance 0).
struct picture_source {
    std::string path;
    int32_t distance = 0;
    int32_t size = 0;
    picture_kind kind = picture_kind::other;
    bool in_pack() const { return distance != 0; }
};

// The kind by the last three characters of the lowercased name.
picture_kind kind_of(const std::string &lowered)
{
    const std::string tail = lowered.size() >= 3 ? lowered.substr(lowered.size() - 3) : lowered;
    return tail == "tga" ? picture_kind::tga : (tail == "jpg" || tail == "peg") ? picture_kind::jpeg : picture_kind::other;
}

std::string lowered_name(const char *name)
{
    std::string lowered(name);
    for (char &c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

picture_source find_picture(const char *name)
{
    const std::string lowered = lowered_name(name);
    picture_source src;
    const std::string entry = sys_pack_entry_name(lowered);
    const int32_t distance = sys_is_full_path(name) ? 0 : datapack_entry_offset(entry.c_str());
    if (distance != 0) {
        src.path = datapack.path;
        src.distance = distance;
        src.size = datapack_entry_size(entry.c_str());
    } else {
        log_format("Datapack picture not found: %s", lowered.c_str());
        src.path = sys_is_full_path(name) ? sys_native_path(name) : sys_data_file_path(lowered);
    }
    src.kind = kind_of(lowered);
    return src;
}

int64_t pixel_bytes(const picture &pic)
{
    const int64_t count = int64_t(pic.width) * pic.height;
    return pic.type == 2 ? count * 4 : count;
}

// Runs the decoder that fits the source, into the held blocks when there are any. True when
// it succeeded and left pixels.
bool decode(const picture_source &src, picture *pic, decode_blocks *held = nullptr)
{
    bool ok = false;
    if (src.kind == picture_kind::tga) {
        ok = src.in_pack() ? tga_load_datapack(src.path.c_str(), src.distance, src.size, pic, held) == 0
                           : tga_load(src.path.c_str(), 0, pic, held) == 0;
    } else if (src.kind == picture_kind::jpeg) {
        ok = jpeg_load_file(src.path.c_str(), src.distance, pic) == 1;
        // The JPEG decoder makes a block of its own: the holder keeps it from now on.
        if (ok && held)
            held->pixels.adopt(pic->pixels, pixel_bytes(*pic));
    }
    return ok && pic->pixels != nullptr;
}

int load_failed(const char *format, const char *name)
{
    log_printf(format, name);
    io_error_flag.store(0);
    return 1;
}

} // namespace

int picture_load(const char *name, picture *pic, int32_t width, int32_t height)
{
    const picture_source src = find_picture(name);
    if (!decode(src, pic) || io_error_flag.load())
        return load_failed("FILEREAD ERROR: %s", name);

    bool resampled_ok = true;
    if (height != -1 && (pic->width != width || pic->height != height)) {
        const bool wide = pic->type == 2;
        const int64_t bytes = int64_t(width) * height * (wide ? 4 : 1);
        uint8_t *block = nullptr;
        if (width >= 0 && height >= 0 && bytes <= INT32_MAX && alloc_mem(&block, static_cast<int32_t>(bytes), 1)) {
            if (wide)
                img_scale_bilinear(reinterpret_cast<uint32_t *>(block), width, height,
                                   reinterpret_cast<const uint32_t *>(pic->pixels), pic->width, pic->height, 0, 0);
            else
                img_scale_bilinear_grey(block, width, height, pic->pixels, pic->width, pic->height, 0, 0);
            std::free(pic->pixels);
            pic->pixels = block;
            pic->width = width;
            pic->height = height;
        } else {
            resampled_ok = false;
        }
    }
    mem_usage.fetch_add(pixel_bytes(*pic));
    if (!resampled_ok)
        return load_failed("FILEREAD ERROR: %s", name);
    return 0;
}

int picture_load_held(const char *name, picture *pic, decode_blocks *blocks)
{
    const picture_source src = find_picture(name);
    if (!decode(src, pic, blocks) || io_error_flag.load()) {
        // The pixels stay the holder's.
        *pic = {};
        return load_failed("FILEREAD ERROR: %s", name);
    }
    return 0;
}

int picture_load_stored(const char *name, tga_stored *stored, decode_blocks *blocks)
{
    // Decided by the name alone, so that a caller that then loads the picture otherwise
    // logs no lookup twice.
    if (kind_of(lowered_name(name)) != picture_kind::tga)
        return -1;
    const picture_source src = find_picture(name);
    const bool ok = src.in_pack()
                        ? tga_load_datapack_stored(src.path.c_str(), src.distance, src.size, stored, blocks) == 0
                        : tga_load_stored(src.path.c_str(), 0, stored, blocks) == 0;
    if (!ok || io_error_flag.load()) {
        *stored = {};
        return load_failed("FILEREAD ERROR: %s", name);
    }
    return 0;
}

int picture_decode_stored(const char *name, const tga_stored &stored, picture *pic, decode_blocks *blocks)
{
    if (tga_decode_stored(stored, pic, &blocks->pixels) != 0 || !pic->pixels || io_error_flag.load()) {
        *pic = {};
        return load_failed("FILEREAD ERROR: %s", name);
    }
    return 0;
}

int picture_read_header(const char *name, picture *pic)
{
    const picture_source src = find_picture(name);
    bool ok = false;
    if (src.kind == picture_kind::tga && !src.in_pack()) {
        ok = tga_read_header(src.path.c_str(), 0, pic) == 0;
    } else if (decode(src, pic)) {
        std::free(pic->pixels);
        pic->pixels = nullptr;
        ok = true;
    }
    if (!ok || io_error_flag.load())
        return load_failed("FILEREAD PIC HEADER ERROR: %s", name);
    return 0;
}
