// gif_io.h (internal to the GIF code): byte input and output primitives.
//
// Input: a byte past the end reads as 0, as a cut file must decode as far as it goes.
// Output: bytes are appended to the output's vector; without one the output is failed.
#pragma once

#include "codecs/gif.h"

#include <cstring>

// One byte, 0 at the end of the data.
inline int gif_get_byte(gif_input *in)
{
    if (in->pos >= in->size)
        return 0;
    return in->data[in->pos++];
}

// Up to n bytes into dest; returns how many there were. Missing bytes are left as they are.
inline size_t gif_get_bytes(gif_input *in, uint8_t *dest, size_t n)
{
    size_t left = in->pos < in->size ? in->size - in->pos : 0;
    size_t take = n < left ? n : left;
    if (take)
        std::memcpy(dest, in->data + in->pos, take);
    in->pos += take;
    return take;
}

// A 16-bit field: low + 256 x high when both bytes are there, else 0.
inline int32_t gif_get_word(gif_input *in)
{
    uint8_t two[2] = {0, 0};
    if (gif_get_bytes(in, two, 2) != 2)
        return 0;
    return two[0] | (two[1] << 8);
}

inline void gif_put_bytes(gif_output *out, const uint8_t *bytes, size_t n)
{
    if (n == 0)
        return;
    if (!out->buffer) {
        out->failed = true;
        return;
    }
    out->buffer->insert(out->buffer->end(), bytes, bytes + n);
}

inline void gif_put_byte(gif_output *out, int value)
{
    uint8_t b = uint8_t(value);
    gif_put_bytes(out, &b, 1);
}

// Two bytes, low byte first (the low 16 bits of value).
inline void gif_put_word(gif_output *out, int32_t value)
{
    uint8_t two[2] = {uint8_t(value), uint8_t(value >> 8)};
    gif_put_bytes(out, two, 2);
}
