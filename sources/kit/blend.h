// blend.h: the ten blends that mix two layers of a picture source (alfapic, rotozoom).
//
// A source draws one layer into the frame its deck holds and the other into the row's
// channel work frame, then mixes them at a level 1..254 by a blend 0..9. The deck's frame
// is the destination d, the work frame the source s:
//   0 cross-fade: d moves toward s by level / 256
//   1 luma key: the row's luma-key table set rebuilt at 0, per-pixel factor by s's brightness
//   2 luma shade: d darkened through the row's luma-key set (as last built) by s's brightness
//   3 multiply fade, 4 fold-back add fade, 5 saturating add fade, 6 fold-back subtract fade
//   7 displacement: d displaced by s's brightness (amount level below 127, else 255 - level
//     and then a cross-fade toward d by 2 level - 256), computed into the work frame, whose
//     pointer is then exchanged with the deck's, so that the deck shows the result
//   8 s's pixels brighter than the level's threshold replace d's
//   9 s's pixels darker than the threshold of 255 - level replace d's
// Only the render of that deck row calls it; it writes the two frames and the row's table set.
#pragma once

#include <cstdint>

// Mixes the row's work frame into the frame held by *slot by blend at level. Nothing for a
// level outside 1..254, a blend outside 0..9, or a row without a work frame (the scratch
// row 6). Blend 7 exchanges *slot with channel_work_frames[row].
void source_blend_mix(uint32_t **slot, uint32_t row, int32_t blend, int32_t level);
