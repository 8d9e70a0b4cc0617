// alpha_row_suffix.h: a row of many short, overlapping segments, each blended from two
// pictures out of a source row of its own, worked out per pixel from the last segments over it.
//
// Every blend of the built-in blend table maps a frame byte d to T[s] + floor(w d / 127) with
// w = 127 - h: a map that never lowers as d rises and that shrinks differences by w / 127.
// A pixel under dozens of segments thus ends the same whatever it held before its last few,
// once those pull every start value to one. Each pixel's last segments are run from the two
// extreme start values (0 and 255 in every colour byte): where both end equal, the map of
// those segments is constant, so it is what every earlier blend and the frame lead to; where
// they differ the pixel's window grows until they agree or reaches its first segment, which
// then starts from the frame's own value. The result is that of drawing every segment in
// turn, byte for byte, at a fraction of the blends.
#pragma once

#include <cstdint>
#include <span>

// One picture's part of each segment (alpha_row_suffixes): frame column x of a segment with
// source row sy takes pixels[sy x width + x - shift] at alpha, through the pixels' own alpha
// when own is set, where lo <= x < hi (0 <= lo, clipped as the blits clip) and 0 <= sy < height.
struct alpha_row_picture {
    const uint32_t *pixels;
    int32_t width, height, lo, hi;
    uint8_t alpha, own;
};

// The segments of a row: segment k takes source row sy[k]; frame column x (from <= x < to) lies
// under segments first[x] .. last[x] (none where first[x] > last[x]), which take x in turn, each with
// picture 0's blend and then picture 1's. window is the number of last segments each pixel
// starts from (it grows where they do not settle the pixel). Where every segment from the
// third on takes the source row of the one two before it, the pixels' values come round
// within a few segments, whatever they start from: the 16-pixel body then runs each pixel
// from the frame's value until they do; where no more than one segment in sixteen takes
// another source row than the one before, it starts each pixel's runs some segments before
// its last stretch of one source row, skips the rest of any earlier stretch in which they
// stand still, and ends them once they stand still in the last. The built-in
// blend table's arithmetic; row and the pictures must not overlap, and each picture's width x height must be
// below 2^31. Blocks of 16 pixels with AVX-512, of 8 with AVX2 alone; false (nothing drawn)
// without either.
bool alpha_row_suffixes(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                        const int32_t *last, std::span<const int32_t> sy, std::span<const alpha_row_picture> pictures,
                        int32_t window);

// The window that settles most pixels at the first try, for segments whose blends leave
// weight1 and weight2 (127 - the table row of each) of the frame's value, weight2 127 where
// the second picture is not always drawn.
int32_t alpha_row_suffix_window(int32_t weight1, int32_t weight2);
