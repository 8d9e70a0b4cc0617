// settled_pixels.h: one bit per pixel of the render size, set once a pixel has taken its
// final value. Opaque fills drawn near to far through it give each pixel the value of the
// nearest fill, as the farthest-first drawing order gives it the value of the last fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class r3d_settled_pixels {
public:
    // All pixels open, for a frame of render_size.
    void reset();

    int32_t width() const { return w; }
    int32_t height() const { return h; }
    uint64_t *row(int32_t y) { return bits.data() + static_cast<size_t>(y) * static_cast<size_t>(words); }
    const uint64_t *row(int32_t y) const
    {
        return bits.data() + static_cast<size_t>(y) * static_cast<size_t>(words);
    }

private:
    int32_t w = 0, h = 0, words = 0;
    std::vector<uint64_t> bits;
};

// In one row's bits, the first column of first..end-1 whose bit is set (settled true) or
// clear (settled false); end when there is none.
int32_t settled_find(const uint64_t *row, int32_t first, int32_t end, bool settled);

// The last open column of first..end-1 in one row's bits; first - 1 when all are settled.
int32_t settled_last_open(const uint64_t *row, int32_t first, int32_t end);

// Sets the bits of columns first..end-1.
void settled_mark(uint64_t *row, int32_t first, int32_t end);
