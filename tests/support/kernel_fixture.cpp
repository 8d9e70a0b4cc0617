/*
 * Builds zeroed frames with a marked row below the picture, and fills, copies and checks them for
 * kernel tests. The owned list alone decides when buffers are freed, so the destructor only has to
 * put render_size back.
 */
#include "tests/support/kernel_fixture.h"

#include "gfx/picture.h"
#include "gfx/tables.h"

kernel_fixture::kernel_fixture(int w_, int h_)
    : w(w_), h(h_), saved_width(render_size.width), saved_height(render_size.height)
{
    render_size.width = w;
    render_size.height = h;
    coltab_fill_default();
    frame = new_frame();
    for (int c = 0; c < 4; ++c) {
        work[c] = new_frame();
        aux[c] = new_frame();
    }
}

kernel_fixture::~kernel_fixture()
{
    render_size.width = saved_width;
    render_size.height = saved_height;
}

uint32_t *kernel_fixture::new_frame()
{
    size_t body = static_cast<size_t>(w) * h;
    owned.emplace_back(new uint32_t[body + w]());
    // Later growth of owned moves the unique_ptrs, not the blocks, so this address stays valid.
    uint32_t *f = owned.back().get();
    // At 4 x 3 the body is pixels 0 to 11 and the spare row 12 to 15.
    for (int x = 0; x < w; ++x)
        f[body + x] = spare_row_value;
    return f;
}

void kernel_fixture::fill(uint32_t *f, uint32_t v) const
{
    for (int i = 0; i < w * h; ++i)
        f[i] = v;
}

void kernel_fixture::fill_random(uint32_t *f, uint32_t seed) const
{
    uint32_t s = seed * 2654435761u + 1;
    for (int i = 0; i < w * h; ++i) {
        s = s * 1664525u + 1013904223u;
        // Each pixel joins the upper halves of two successive states, as the low bits of such a
        // generator repeat after short periods.
        uint32_t hi = s >> 16;
        s = s * 1664525u + 1013904223u;
        f[i] = hi << 16 | s >> 16;
    }
}

std::vector<uint32_t> kernel_fixture::snapshot(const uint32_t *f) const
{
    return std::vector<uint32_t>(f, f + static_cast<size_t>(w) * (h + 1));
}

bool kernel_fixture::spare_row_intact(const uint32_t *f) const
{
    for (int x = 0; x < w; ++x)
        if (f[static_cast<size_t>(w) * h + x] != spare_row_value)
            return false;
    return true;
}
