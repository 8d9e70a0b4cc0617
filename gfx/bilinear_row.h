// bilinear_row.h: one output row of the 32-bit bilinear resample of img_scale_bilinear and
// img_scale_bilinear_rgba (gfx/scale.h), shared by those scalers and by fitting a picture
// to the frame width row by row.
//
// Output pixel k of a row takes the source pixels at column[k] and column[k] + 1 of a source
// row and of the row down pixels below it; each byte is (p00 w0 + p10 w1 + p01 w2 + p11 w3)
// >> 8 with the weights of gfxlib_bilinear_weights at the row's vertical fraction j and the
// pixel's horizontal fraction frac[k]. Every body (four, eight or sixteen pixels a step)
// gives the same bytes as that formula.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The columns of one resample to dw pixels at a horizontal step of xstep (16.16), and the
// weight table as 16-bit lane pairs: weights[2 (16 j + i)] holds w0 four times and w1 four
// times, weights[2 (16 j + i) + 1] w2 and w3, of entry (j, i).
struct bilinear_columns {
    std::vector<int32_t> column;
    std::vector<uint8_t> frac;
    // Sixteen output pixels never reach more than fourteen source columns past the first:
    // the sixteen-pixel body can take their source pixels from one load per row.
    bool narrow = false;
    __m128i weights[512];

    void set(int32_t dw, int64_t xstep);
};

// Writes dw pixels of one output row at vertical fraction j (0..15). channels 4 writes whole
// pixels; channels 3 writes B, G and R and keeps dst's A bytes.
template <int channels>
void bilinear_row(uint32_t *dst, const uint32_t *row, size_t down, int32_t dw, const bilinear_columns &cols, int j);

// The sixteen-pixel AVX-512 body of bilinear_row (processors with AVX-512 F, BW and VL);
// weight_row is the 64 bytes of gfxlib_bilinear_weights at vertical fraction j.
template <int channels>
void bilinear_row_sixteens(uint32_t *dst, const uint32_t *row, size_t down, int32_t dw, const int32_t *column,
                           const uint8_t *frac, const uint8_t *weight_row);
