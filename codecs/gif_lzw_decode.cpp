// LZW decoding of GIF image data, one row per call, straight from the input bytes.
#include "codecs/gif_io.h"
#include "codecs/gif_lzw.h"

#include <algorithm>

namespace {

constexpr int32_t max_entry = 4095;

// The next data byte of the picture's sub-blocks; 0 once the terminator (or the end of
// the input) has been met.
int next_data_byte(gif_input *in, gif_lzw_decoder *dec)
{
    if (dec->data_ended)
        return 0;
    if (dec->block_pos == dec->block_len) {
        dec->block_len = gif_get_byte(in);
        dec->block_pos = 0;
        if (dec->block_len == 0) {
            dec->data_ended = 1;
            return 0;
        }
        size_t got = gif_get_bytes(in, dec->block, size_t(dec->block_len));
        std::fill(dec->block + got, dec->block + dec->block_len, uint8_t(0));
    }
    return dec->block[dec->block_pos++];
}

void reset_table(gif_lzw_decoder *dec)
{
    std::fill(dec->prefix_of, dec->prefix_of + 4096, gif_lzw_none);
    dec->code_width = dec->min_code_size + 1;
    dec->next_code = dec->end_code + 1;
    dec->code_limit = 1 << dec->code_width;
    dec->prev_code = gif_lzw_none;
}

// The first byte of a code's string, or -1 when its chain is broken.
int first_byte_of(const gif_lzw_decoder *dec, int32_t code)
{
    int steps = 0;
    while (code > dec->clear_code) {
        if (code > max_entry || ++steps > 4094)
            return -1;
        code = dec->prefix_of[code];
    }
    return code;
}

} // namespace

void gif_lzw_decoder_init(gif_input *in, gif_lzw_decoder *dec)
{
    dec->min_code_size = gif_get_byte(in);
    // Sizes above 11 put the clear code beyond the 12-bit code space: no stream is decodable,
    // and the shifts below must stay defined.
    int32_t size = std::min(dec->min_code_size, 11);
    dec->clear_code = 1 << size;
    dec->end_code = dec->clear_code + 1;
    dec->next_code = dec->clear_code + 2;
    dec->code_width = size + 1;
    dec->code_limit = 1 << dec->code_width;
    dec->prev_code = gif_lzw_none;
    dec->pending = 0;
    dec->bit_count = 0;
    dec->bit_buffer = 0;
    dec->data_ended = 0;
    dec->block_pos = 0;
    dec->block_len = 0;
    dec->block[0] = 0;
    std::fill(dec->prefix_of, dec->prefix_of + 4096, gif_lzw_none);
}

int32_t gif_lzw_read_code(gif_input *in, gif_lzw_decoder *dec)
{
    while (dec->bit_count < dec->code_width) {
        dec->bit_buffer |= uint32_t(next_data_byte(in, dec)) << dec->bit_count;
        dec->bit_count += 8;
    }
    int32_t code = int32_t(dec->bit_buffer & ((1u << dec->code_width) - 1));
    dec->bit_buffer >>= dec->code_width;
    dec->bit_count -= dec->code_width;
    // The counter stops once the table is full, so that a long stream without a clear code
    // cannot run it over.
    int32_t c = std::min(dec->next_code + 1, max_entry + 3);
    if (c > dec->code_limit && dec->code_width < 12) {
        ++dec->code_width;
        dec->code_limit <<= 1;
    }
    dec->next_code = c;
    return code;
}

void gif_lzw_decode(gif_input *in, gif_lzw_decoder *dec, uint8_t *row, int32_t n)
{
    if (n <= 0 || dec->min_code_size > 11)
        return;
    int32_t out = 0;
    while (dec->pending > 0 && out < n)
        row[out++] = dec->stack[--dec->pending];

    while (out < n) {
        // Once the data has ended and every bit left is 0, each further code is the literal
        // 0: the rest of the row is index 0 whatever the table holds.
        if (dec->data_ended && dec->bit_buffer == 0) {
            std::fill(row + out, row + n, uint8_t(0));
            return;
        }
        int32_t code = gif_lzw_read_code(in, dec);
        if (code == dec->end_code) {
            // An end code where the row's last index is due ends the row normally.
            return;
        }
        if (code == dec->clear_code) {
            reset_table(dec);
            continue;
        }
        int32_t first;
        if (code < dec->clear_code) {
            first = code;
            row[out++] = uint8_t(code);
        } else {
            int32_t sp = 0;
            int32_t s = code;
            if (dec->prefix_of[code] == gif_lzw_none) {
                // Only the entry being defined by this very code may be used undefined: its
                // string is the previous string plus that string's first byte.
                if (code != dec->next_code - 2 || dec->prev_code == gif_lzw_none)
                    return;
                int fb = first_byte_of(dec, dec->prev_code);
                if (fb < 0)
                    return;
                dec->stack[sp++] = uint8_t(fb);
                dec->suffix[code] = uint8_t(fb);
                s = dec->prev_code;
            }
            int steps = 0;
            while (s > dec->clear_code) {
                if (s > max_entry || steps++ >= 4093)
                    return;
                dec->stack[sp++] = dec->suffix[s];
                s = dec->prefix_of[s];
            }
            dec->stack[sp++] = uint8_t(s);
            first = s;
            while (sp > 0 && out < n)
                row[out++] = dec->stack[--sp];
            dec->pending = sp;
        }
        // A full table takes no more entries; the stream goes on with the codes it has.
        int32_t entry = dec->next_code - 2;
        if (dec->prev_code != gif_lzw_none && entry <= max_entry) {
            dec->prefix_of[entry] = dec->prev_code;
            dec->suffix[entry] = uint8_t(first);
        }
        dec->prev_code = code;
    }
}

void gif_lzw_decoder_drain(gif_input *in, gif_lzw_decoder *dec)
{
    while (!dec->data_ended) {
        dec->block_len = gif_get_byte(in);
        if (dec->block_len == 0) {
            dec->data_ended = 1;
            break;
        }
        size_t got = gif_get_bytes(in, dec->block, size_t(dec->block_len));
        std::fill(dec->block + got, dec->block + dec->block_len, uint8_t(0));
    }
    dec->block_pos = dec->block_len = 0;
}
