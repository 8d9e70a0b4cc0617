// frame_shots.h: what benchmarks keep of the pictures they make, to tell that a faster
// build draws the same: a stable hash of a picture's bytes, and a frame written as a PAM
// picture that a viewer opens and a tool compares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace frame_shots {

// FNV-1a 64 over 8-byte words (little-endian loads); a tail of fewer than 8 bytes is left
// out (frames and pictures are multiples of 8 bytes).
inline uint64_t picture_hash(const void *data, size_t bytes)
{
    const auto *p = static_cast<const uint8_t *>(data);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    return h;
}

// The frame (bytes B, G, R, A) as a PAM picture (red, green, blue, alpha).
inline void write_pam(const std::string &path, const uint32_t *frame, int32_t w, int32_t h)
{
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = frame[static_cast<size_t>(y) * w + x];
            row[4 * x] = static_cast<uint8_t>(p >> 16);
            row[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(p);
            row[4 * x + 3] = static_cast<uint8_t>(p >> 24);
        }
        out.write(reinterpret_cast<const char *>(row.data()), static_cast<std::streamsize>(row.size()));
    }
}

} // namespace frame_shots
