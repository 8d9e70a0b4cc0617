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
