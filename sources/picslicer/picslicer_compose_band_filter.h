// picslicer_compose_band_filter.h: after a try of the bands' search (picslicer_compose_bands.h),
// the source bytes whose band is not yet settled, found 16 at a time in AVX-512 lanes.
#pragma once

#include <cstddef>
#include <cstdint>

// Of the count source bytes pending[i] with the ends low[i] .. high[i] of a try, those whose
// ends differ and whose band is not kept (last_kept, by s x 256 + lo, below hi: the table of
// picslicer_kept_bytes::every_last_kept) stay pending, in order, at the front of pending; each
// byte's ends go to ends[s] as lo | hi << 16. Returns how many stay. pending holds 256 entries.
size_t picslicer_band_filter(uint16_t *pending, const uint16_t *low, const uint16_t *high, size_t count,
                             const int16_t *last_kept, uint32_t *ends);

// The bands of every s from ends (lo | hi << 16) into out: lo at out[s], hi at out[256 + s].
void picslicer_band_ends(const uint32_t *ends, uint8_t *out);
