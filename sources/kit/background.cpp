// The background frames that sources keep per deck row from one render to the next.
#include "sources/kit/kit.h"

#include "core/frames.h"
#include "core/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct kept_frame {
    uint32_t *pixels;
    int32_t width, height;
};

kept_frame backgrounds[7];

void release(kept_frame &f)
{
    if (f.pixels) {
        std::free(f.pixels);
        mem_usage -= static_cast<int64_t>(f.width) * f.height * 4;
    }
    f = {};
}

} // namespace

uint32_t *source_bg_frame(uint32_t row)
{
    if (row >= 7 || render_size.width <= 0 || render_size.height <= 0)
        return nullptr;
    kept_frame &f = backgrounds[row];
    if (f.pixels && f.width == render_size.width && f.height == render_size.height)
        return f.pixels;
    release(f);
    const int64_t bytes = static_cast<int64_t>(render_size.width) * render_size.height * 4;
    if (bytes > INT32_MAX || !alloc_mem(&f.pixels, static_cast<int32_t>(bytes), 1))
        return nullptr;
    // calloc's zeros may be pages the system has not mapped yet: written now, each page is
    // mapped once here, instead of read as shared zeros by the first render and then mapped
    // again when it is written.
    std::memset(f.pixels, 0, static_cast<size_t>(bytes));
    f.width = render_size.width;
    f.height = render_size.height;
    return f.pixels;
}

void source_bg_frames_make()
{
    // The keep frames of the four rendering rows; the rows above make theirs when first asked.
    for (uint32_t row = 0; row < 4; ++row)
        source_bg_frame(row);
}

void source_bg_frames_free()
{
    for (kept_frame &f : backgrounds)
        release(f);
}
