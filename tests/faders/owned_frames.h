// owned_frames.h: frames of w x h pixels owned by a test, each an exact heap block of
// w x (h + 1) pixels whose spare row holds spare_value, so that code writing past a frame is
// seen by spare_rows_intact() (or trips AddressSanitizer).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Byte c (0 B, 1 G, 2 R, 3 A) of a pixel.
inline int byte_of(uint32_t p, int c)
{
    return (p >> (8 * c)) & 0xFF;
}

class owned_frames {
public:
    static constexpr uint32_t spare_value = 0xA5C3E10Fu;

    owned_frames(int32_t width, int32_t height) : w(width), h(height) {}
    owned_frames(const owned_frames &) = delete;
    owned_frames &operator=(const owned_frames &) = delete;

    const int32_t w, h;

    // Another frame of this size, every pixel fill, owned here.
    uint32_t *new_frame(uint32_t fill = 0)
    {
        const size_t n = size_t(w) * (h + 1);
        owned_.push_back(std::make_unique<uint32_t[]>(n));
        uint32_t *f = owned_.back().get();
        std::fill(f, f + size_t(w) * h, fill);
        std::fill(f + size_t(w) * h, f + n, spare_value);
        return f;
    }

    void fill(uint32_t *f, uint32_t v) const { std::fill(f, f + size_t(w) * h, v); }
    uint32_t &at(uint32_t *f, int32_t x, int32_t y) const { return f[size_t(y) * w + x]; }
    std::vector<uint32_t> pixels(const uint32_t *f) const { return {f, f + size_t(w) * h}; }

    // True when no spare row of the owned frames was written.
    bool spare_rows_intact() const
    {
        for (const auto &f : owned_)
            for (int32_t x = 0; x < w; ++x)
                if (f[size_t(w) * h + x] != spare_value)
                    return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<uint32_t[]>> owned_;
};
