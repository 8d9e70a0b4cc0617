// The JPEG loader over libjpeg, with an error manager that jumps back instead of exiting.
//
// libjpeg reports fatal errors by calling the error manager's error_exit, which must not
// return. Ours logs the message and longjmps to the loader, which then destroys the
// decompressor and fails the load. Nothing between the setjmp and the library calls owns a
// C++ destructor, so the jump skips no clean-up; every buffer is released on the way out.
// The stream comes from a platform file handle through a source manager of our own.
#include "gfx/jpeg.h"

#include "core/log.h"
#include "platform/platform.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The source manager: reads the handle in chunks. At the end of the data it warns and hands
// the library an end-of-image marker, as the library's own sources do.
struct handle_source {
    jpeg_source_mgr manager;
    int handle;
    JOCTET buffer[4096];
};

void source_init(j_decompress_ptr) {}

boolean source_fill(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<handle_source *>(cinfo->src);
    const int64_t got = sys_file_read(src->handle, src->buffer, sizeof src->buffer);
    if (got > 0) {
        src->manager.next_input_byte = src->buffer;
        src->manager.bytes_in_buffer = static_cast<size_t>(got);
        return TRUE;
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    static const JOCTET end_of_image[2] = {0xFF, JPEG_EOI};
    src->manager.next_input_byte = end_of_image;
    src->manager.bytes_in_buffer = 2;
    return TRUE;
}

void source_skip(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr *src = cinfo->src;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        source_fill(cinfo);
    }
    if (count > 0) {
        src->next_input_byte += count;
        src->bytes_in_buffer -= static_cast<size_t>(count);
    }
}

void source_term(j_decompress_ptr) {}

// The library's standard error manager followed by the return point of one call.
struct jpeg_error_jump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    void (*standard_emit)(j_common_ptr, int);
};

// Message output: the formatted library message goes to the log.
void jpeg_output_message(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    log_printf("ERROR (jpeg_load_file) >> %s", text);
}

// Fatal errors: show the message, then return to the loader's jump point.
[[noreturn]] void jpeg_error_exit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<jpeg_error_jump *>(cinfo->err)->jump, 1);
}

// Warnings. When the data end (or the next marker comes) before a quarter of the rows the
// picture claims were decoded, the library would make up the rest of a picture that was
// never there, for as long as that takes: such a stream is damaged and fails the load. A
// stream cut short later decodes as far as it goes.
void jpeg_emit_message(j_common_ptr cinfo, int level)
{
    auto *err = reinterpret_cast<jpeg_error_jump *>(cinfo->err);
    const int code = err->manager.msg_code;
    if (level < 0 && cinfo->is_decompressor && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        const auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->output_height > 0 && d->output_scanline < d->output_height / 4)
            (*err->manager.error_exit)(cinfo);
    }
    err->standard_emit(cinfo, level);
}

// Pictures whose pixel block would not fit the engine's 32-bit byte counts are refused.
constexpr uint64_t max_block_bytes = INT32_MAX;

// The decode proper. Returns 1 with *out_pixels, *out_w, *out_h and *out_type set, else 0.
// Kept apart from the file handling so that only plain data live across the setjmp.
int decode(int handle, uint8_t **out_pixels, int32_t *out_w, int32_t *out_h, uint8_t *out_type)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_jump err;
    handle_source source;
    // Written after the setjmp and read after a jump: volatile keeps their latest values.
    uint8_t *volatile pixels = nullptr;

    cinfo.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jpeg_error_exit;
    err.manager.output_message = jpeg_output_message;
    err.standard_emit = err.manager.emit_message;
    err.manager.emit_message = jpeg_emit_message;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    source.manager = {nullptr, 0, source_init, source_fill, source_skip, jpeg_resync_to_restart, source_term};
    source.handle = handle;
    cinfo.src = &source.manager;
    jpeg_read_header(&cinfo, TRUE);
    // A few bytes may claim a picture of billions of pixels: refuse it before anything is
    // made for it.
    if (uint64_t(cinfo.image_width) * cinfo.image_height > uint64_t(jpeg_max_picture_pixels)) {
        log_printf("ERROR (jpeg_load_file) >> picture of %ux%u not taken", cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.quantize_colors = FALSE;
    // Colour pictures come out of the library as B, G, R, 255 directly.
    const bool colour = cinfo.out_color_space == JCS_RGB;
    if (colour)
        cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);

    const uint64_t w = cinfo.output_width, h = cinfo.output_height;
    const int bytes_per_pixel = colour ? 4 : cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 0;
    const uint64_t block_bytes = w * h * static_cast<uint64_t>(bytes_per_pixel);
    if (bytes_per_pixel == 0 || block_bytes == 0 || block_bytes > max_block_bytes ||
        cinfo.output_components != bytes_per_pixel) {
        if (bytes_per_pixel != 0)
            log_printf("ERROR (jpeg_load_file) >> picture of %llux%llu not taken", static_cast<unsigned long long>(w),
                       static_cast<unsigned long long>(h));
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    pixels = static_cast<uint8_t *>(std::malloc(block_bytes));
    if (!pixels) {
        log_printf("ERROR (jpeg_load_file) >> out of memory");
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }

    // Rows go straight to their place in the picture.
    const size_t stride = static_cast<size_t>(w) * bytes_per_pixel;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {pixels + cinfo.output_scanline * stride};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break; // only a suspending source returns 0; finishing then reports the short picture
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    *out_pixels = pixels;
    *out_w = static_cast<int32_t>(w);
    *out_h = static_cast<int32_t>(h);
    *out_type = bytes_per_pixel == 4 ? 2 : 1;
    return 1;
}

} // namespace

int jpeg_load_file(const char *path, int32_t tail, picture *pic)
{
    const int handle = sys_file_open_read(sys_native_path(path));
    if (handle < 0)
        return 0;
    if (tail != 0) {
        // The stream starts tail bytes before the end: it must lie inside the file.
        const int64_t size = sys_file_seek(handle, 0, sys_seek_end);
        if (tail < 0 || size < tail || sys_file_seek(handle, size - tail, sys_seek_start) < 0) {
            sys_file_close(handle);
            return 0;
        }
    }
    uint8_t *pixels = nullptr;
    int32_t w = 0, h = 0;
    uint8_t type = 0;
    const int ok = decode(handle, &pixels, &w, &h, &type);
    sys_file_close(handle);
    if (!ok)
        return 0;
    pic->pixels = pixels;
    pic->width = w;
    pic->height = h;
    pic->type = type;
    pic->alpha_kind = 0;
    return 1;
}
