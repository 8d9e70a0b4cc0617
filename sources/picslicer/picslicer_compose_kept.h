// picslicer_compose_kept.h: for each source byte s, the bytes that every blend row of a set
// leaves as they are, for the bands of picslicer_compose_bands.h: a band lo .. hi is kept where
// every byte of it is, that is, where the run of kept bytes from lo reaches hi.
#pragma once

#include "sources/picslicer/picslicer_width.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class picslicer_kept_bytes {
public:
    // The rows 1 .. 127 of rows, each once (row 0 leaves every byte as it is), their kept
    // bytes found in the lanes given.
    picslicer_kept_bytes(std::span<const uint8_t> rows, picslicer_width lanes);

    // Whether rows is the sequence of rows this was made for, in these lanes.
    bool made_for(std::span<const uint8_t> rows, picslicer_width lanes) const;

    // Whether every byte of lo .. hi (lo <= hi) is left as it is by every row for the source
    // byte s; s's bytes are found when first asked for.
    bool band_kept(uint32_t s, uint32_t lo, uint32_t hi)
    {
        if (!found_[s])
            find(s);
        return last_kept_[s * 256 + lo] >= static_cast<int32_t>(hi);
    }

    // Every s's bytes found: by s x 256 + v, the last byte of the run of kept bytes from v, or
    // v - 1 where v is moved, so that band_kept(s, lo, hi) is every_last_kept()[s x 256 + lo]
    // >= hi. One more entry follows the last, so that 32-bit gathers of the entries stay
    // within the table.
    const int16_t *every_last_kept();

private:
    void find(uint32_t s);

    std::vector<uint8_t> made_for_;
    std::vector<uint8_t> rows_;
    picslicer_width lanes_;
    std::array<bool, 256> found_{};
    bool all_found_ = false;
    // By s x 256 + v: the last byte of the run of kept bytes from v, or v - 1 where v is moved.
    std::vector<int16_t> last_kept_ = std::vector<int16_t>(256 * 256 + 1);
};
