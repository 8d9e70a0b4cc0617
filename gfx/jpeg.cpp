// The JPEG loader over libjpeg, with an error manager that jumps back instead of exiting.
//
// libjpeg reports fatal errors by calling the error manager's error_exit, which must not
// return. Ours logs the message and longjmps to the loader, which then destroys the
// decompressor and fails the load. Nothing between the setjmp and the library calls owns a
// C++ destructor, so the jump skips no clean-up; every buffer is released on the way out.
#include "gfx/jpeg.h"

#include "core/log.h"
#include "platform/platform.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace {

// The library's standard error manager followed by the return point of one call.
struct jpeg_error_jump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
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

// Pictures whose pixel block would not fit the engine's 32-bit byte counts are refused.
constexpr uint64_t max_block_bytes = INT32_MAX;

// The decode proper. Returns 1 with *out_pixels, *out_w, *out_h and *out_type set, else 0.
// Kept apart from the file handling so that only plain data live across the setjmp.
int decode(FILE *file, uint8_t **out_pixels, int32_t *out_w, int32_t *out_h, uint8_t *out_type)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_jump err;
    // Written after the setjmp and read after a jump: volatile keeps their latest values.
    uint8_t *volatile pixels = nullptr;

    cinfo.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jpeg_error_exit;
    err.manager.output_message = jpeg_output_message;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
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
    FILE *file = std::fopen(sys_native_path(path).c_str(), "rb");
    if (!file)
        return 0;
    if (tail != 0) {
        // The stream starts tail bytes before the end: it must lie inside the file.
        if (tail < 0 || std::fseek(file, 0, SEEK_END) != 0 || std::ftell(file) < tail ||
            std::fseek(file, -static_cast<long>(tail), SEEK_END) != 0) {
            std::fclose(file);
            return 0;
        }
    }
    uint8_t *pixels = nullptr;
    int32_t w = 0, h = 0;
    uint8_t type = 0;
    const int ok = decode(file, &pixels, &w, &h, &type);
    std::fclose(file);
    if (!ok)
        return 0;
    pic->pixels = pixels;
    pic->width = w;
    pic->height = h;
    pic->type = type;
    pic->alpha_kind = 0;
    return 1;
}
