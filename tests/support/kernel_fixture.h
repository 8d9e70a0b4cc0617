// kernel_fixture: a small engine-like frame world for kernel tests.
//
// Construction sets render_size to w x h (restored on destruction) and builds, like the
// engine does at start:
//   frame          the channel's frame, a buffer of w x (h + 1) pixels (the spare row)
//   work[0..3]     the four channel work frames, same kind of buffer
//   aux[0..3]      the four channel aux frames, same kind of buffer
// and refills coltab with the project's built-in blend table. Every buffer is an exact-size
// heap block, so a kernel stepping past the spare row trips AddressSanitizer. The frame
// bodies start zeroed; spare rows are filled with spare_row_value so a kernel that writes
// there is caught by spare_row_intact().
//
// Pointers in frame / work / aux may be exchanged by the kernels under test; the fixture
// frees by ownership, not by where the pointers went.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct kernel_fixture {
    static constexpr uint32_t spare_row_value = 0xA5C3E10Fu;

    kernel_fixture(int w, int h);
    ~kernel_fixture();
    kernel_fixture(const kernel_fixture &) = delete;
    kernel_fixture &operator=(const kernel_fixture &) = delete;

    int w, h;
    uint32_t *frame;
    uint32_t *work[4];
    uint32_t *aux[4];

    // Another engine-style buffer (w x (h + 1), zeroed body, marked spare row), owned here.
    uint32_t *new_frame();

    // Pixel (x, y) of a frame of this size; y == h addresses the spare row.
    uint32_t &at(uint32_t *f, int x, int y) const { return f[y * w + x]; }
    uint32_t at(const uint32_t *f, int x, int y) const { return f[y * w + x]; }

    // Writes v into all w x h pixels (not the spare row).
    void fill(uint32_t *f, uint32_t v) const;
    // Writes reproducible pseudo-random pixels (all four bytes) into the w x h body.
    void fill_random(uint32_t *f, uint32_t seed) const;
    // The w x (h + 1) pixels of a frame, spare row included.
    std::vector<uint32_t> snapshot(const uint32_t *f) const;
    // True when the spare row still holds spare_row_value everywhere.
    bool spare_row_intact(const uint32_t *f) const;

private:
    int saved_width, saved_height;
    std::vector<std::unique_ptr<uint32_t[]>> owned;
};

// Byte c (0 = B, 1 = G, 2 = R, 3 = A) of a pixel, and a pixel from its bytes.
inline int pixel_byte(uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }
inline uint32_t make_pixel(int b, int g, int r, int a)
{
    return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
           static_cast<uint32_t>(a) << 24;
}
