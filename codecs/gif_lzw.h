// gif_lzw.h (internal to the GIF code): the LZW coder of GIF image data.
//
// Codes are packed least significant bit first into data sub-blocks of up to 255 bytes;
// the clear code is 1 << min_code_size, the end code one above it, widths grow from
// min_code_size + 1 up to 12 bits.
//
// Decoding is incremental: each gif_lzw_decode call fills one row and keeps its place, so a
// string that runs past the end of a row continues at the start of the next. The decoder
// writes nothing outside the row it is given, whatever the data holds.
#pragma once

#include "codecs/gif.h"

// Marks an absent previous code and an undefined table entry.
constexpr int32_t gif_lzw_none = 4098;

struct gif_lzw_decoder {
    int32_t min_code_size; // as read, 0..255; above 11 nothing is decoded
    int32_t clear_code;
    int32_t end_code;
    int32_t next_code;  // advanced per code read; next_code - 2 is the entry the code defines
    int32_t code_width;
    int32_t code_limit;
    int32_t prev_code;  // gif_lzw_none at the start and after a clear code
    int32_t pending;    // bytes on stack still owed to the next row
    int32_t bit_count;
    uint32_t bit_buffer;
    int32_t data_ended; // a zero-length sub-block (or the end of the data) was met
    int32_t block_pos;
    int32_t block_len;
    uint8_t block[256];
    uint8_t stack[4096]; // the string being output, last byte at the bottom
    uint8_t suffix[4096];
    int32_t prefix_of[4096];
};

// Reads the minimum code size byte and resets the state.
void gif_lzw_decoder_init(gif_input *in, gif_lzw_decoder *dec);
// Writes the next n indices into row[0..n-1]; bad codes leave the rest of the row as it was.
void gif_lzw_decode(gif_input *in, gif_lzw_decoder *dec, uint8_t *row, int32_t n);
// Reads the picture's remaining sub-blocks through the terminator.
void gif_lzw_decoder_drain(gif_input *in, gif_lzw_decoder *dec);
// Takes the next code and advances the code counter and width.
int32_t gif_lzw_read_code(gif_input *in, gif_lzw_decoder *dec);

struct gif_lzw_encoder {
    int32_t min_code_size;
    int32_t clear_code;
    int32_t end_code;
    int32_t next_code; // code of the next new string; at 4095 the table restarts instead
    int32_t code_width;
    int32_t code_limit;
    int32_t prefix;    // code of the string matched so far, 4097 before the first index
    int32_t bit_count;
    uint32_t bit_buffer;
    int32_t finished;  // the terminator has been written
    int32_t block_len;
    uint8_t block[256];
    uint32_t hash[8192]; // key << 12 | code; all ones in the top 20 bits when empty
};

// The flush code: writes what waits and the terminator.
constexpr int32_t gif_lzw_flush = 4096;

// The minimum code size a picture is written with: at least 2, at least its palette depth
// (at most 8), and wide enough for the largest index its rows hold, so that no index is
// cut whether or not the picture carries a local table.
int32_t gif_lzw_code_size(const gif_picture *picture);

// Writes the picture's whole image data: code size byte, sub-blocks, terminator. Rows go
// in display order, or in the four interlace passes when the picture is interlaced.
void gif_lzw_encode(gif_output *out, const gif_picture *picture);
// Sets the code sizes from depth (2 at least), writes the code size byte, empties the
// table and writes a clear code.
void gif_lzw_encoder_init(gif_output *out, gif_lzw_encoder *enc, int32_t depth);
// Feeds n indices; the string under way carries over to the next call.
void gif_lzw_encode_row(gif_output *out, gif_lzw_encoder *enc, const uint8_t *row, int32_t n);
// Appends one code; gif_lzw_flush writes what waits and the terminator.
void gif_write_lzw_code(gif_output *out, gif_lzw_encoder *enc, int32_t code);

// Interlaced row order: four passes with these start rows and steps.
constexpr int32_t gif_interlace_start[4] = {0, 4, 2, 1};
constexpr int32_t gif_interlace_step[4] = {8, 8, 4, 2};
