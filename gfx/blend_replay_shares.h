// blend_replay_shares.h: a picture's pixels as a constant-alpha stamp adds them to the bytes
// under it, worked out once for the many stamps that read them.
#pragma once

#include <cstddef>
#include <cstdint>

// For a weight w of 1 .. 126, floor(w v / 127) for every byte v is the high 16 bits of
// v blend_replay_multiplier(w).
inline uint16_t blend_replay_multiplier(uint32_t w)
{
    return static_cast<uint16_t>((w * 65536 + 126) / 127);
}

// The count pixels from `pixels` with every colour byte s replaced by floor(row s / 127), the
// source's part of a stamp's byte at the built-in table's row 1 .. 126 (the old byte's part
// is added to it); from row 127 on a stamp copies its source, and the pixels stay as they
// are. A bytes are left undefined. The result lives in memory kept for the calling thread
// until its next call. Needs the AVX2 lanes.
const uint32_t *blend_replay_shares(const uint32_t *pixels, size_t count, uint32_t row);

// Room that blend_replay_shares3 keeps readable before its first pixel's bytes and past its
// last one: 64-byte loads for pixels up to 32 before the first or past the last stay inside.
constexpr size_t replay_shares3_margin = 256;

// The same shares packed to three bytes a pixel (B, G, R; pixel i at result + 3 i), for the
// sixteen-pixel runs: the stamps read the picture at scattered places, and a frame-size
// picture's shares take a quarter less of the cache so. Readable from replay_shares3_margin
// bytes before the result to as far past its last pixel. Lives in memory kept for the
// calling thread until its next call. Needs the AVX-512 lanes.
const uint8_t *blend_replay_shares3(const uint32_t *pixels, size_t count, uint32_t row);
