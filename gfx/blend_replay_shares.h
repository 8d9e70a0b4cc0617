// blend_replay_shares.h: a picture's pixels as a constant-alpha stamp adds them to the bytes
// under it, worked out once for the many stamps that read them.
#pragma once

#include "gfx/builtin_blend.h"
#include "platform/big_page_vector.h"

#include <cstddef>
#include <cstdint>

// The count pixels from `pixels` with every colour byte s replaced by floor(row s / 127), the
// source's part of a stamp's byte at the built-in table's row 1 .. 126 (the old byte's part
// is added to it); from row 127 on a stamp copies its source, and the pixels stay as they
// are. A bytes are left undefined. The result lives in into (grown to count pixels when
// shorter). Needs the AVX2 lanes.
const uint32_t *blend_replay_shares(const uint32_t *pixels, size_t count, uint32_t row,
                                    big_page_vector<uint32_t> &into);

// Room that blend_replay_shares3 keeps readable before its first pixel's bytes and past its
// last one: 64-byte loads for pixels up to 32 before the first or past the last stay inside.
constexpr size_t replay_shares3_margin = 256;

// The same shares packed to three bytes a pixel (B, G, R; pixel i at result + 3 i), for the
// sixteen-pixel runs: the stamps read the picture at scattered places, and a frame-size
// picture's shares take a quarter less of the cache so. Readable from replay_shares3_margin
// bytes before the result to as far past its last pixel. Lives in into. Needs the AVX-512
// lanes.
const uint8_t *blend_replay_shares3(const uint32_t *pixels, size_t count, uint32_t row, big_page_vector<uint8_t> &into);
