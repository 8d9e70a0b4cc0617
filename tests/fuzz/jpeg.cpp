// Feeds arbitrary bytes to the JPEG loader as a file on disk, whole and as the tail of a
// larger file. Pictures whose header claims more than a million pixels are skipped: the
// library would spend its time inventing rows for them, which says nothing about the loader.
#include "core/log.h"
#include "gfx/jpeg.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace {

void quiet(const char *, void *) {}

struct gate_error {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void gate_exit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<gate_error *>(cinfo->err)->jump, 1);
}

void gate_silent(j_common_ptr) {}

// True when the header reads and claims a small picture.
bool small_picture(const uint8_t *data, size_t size)
{
    jpeg_decompress_struct cinfo;
    gate_error err;
    cinfo.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = gate_exit;
    err.manager.output_message = gate_silent;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool small = uint64_t(cinfo.image_width) * cinfo.image_height <= (1u << 20);
    jpeg_destroy_decompress(&cinfo);
    return small;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    log_set_sink(quiet, nullptr);
    if (size == 0 || !small_picture(data, size))
        return 0;
    static const std::string path = "/tmp/wl-fuzz-jpeg-" + std::to_string(getpid()) + ".bin";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    static const uint8_t junk[37] = {0xFF, 0xD8, 0xFF};
    std::fwrite(junk, 1, sizeof junk, f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    picture p{};
    if (jpeg_load_file(path.c_str(), static_cast<int32_t>(size), &p) == 1)
        std::free(p.pixels);
    picture q{};
    if (jpeg_load_file(path.c_str(), 0, &q) == 1)
        std::free(q.pixels);
    std::remove(path.c_str());
    return 0;
}
