// LZW encoding of GIF image data, with an open-addressing hash of 8192 slots for the string
// table. The table holds codes up to 4094; a clear code restarts it when 4095 would be needed.
#include "codecs/gif_io.h"
#include "codecs/gif_lzw.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Lies outside the 12-bit code range and differs from gif_lzw_flush, so no real code can be taken
// for it.
constexpr int32_t no_prefix = 4097;
// The top 20 bits of a slot hold the key, prefix << 8 | index. Prefixes stay at or below 4094, so
// the largest key is 0xFFEFF and a stored entry cannot look empty.
constexpr uint32_t empty_slot_mask = 0xFFFFF000u;

void emit_byte(gif_output *out, gif_lzw_encoder *enc, uint8_t byte)
{
    if (enc->finished)
        return;
    // A full block goes out only when one more byte arrives; the last block, full or not, is left
    // to the flush code.
    if (enc->block_len == 255) {
        gif_put_byte(out, 255);
        gif_put_bytes(out, enc->block, 255);
        enc->block_len = 0;
    }
    enc->block[enc->block_len++] = byte;
}

void clear_hash(gif_lzw_encoder *enc)
{
    std::fill(enc->hash, enc->hash + 8192, 0xFFFFFFFFu);
}

bool slot_empty(uint32_t slot)
{
    return (slot & empty_slot_mask) == empty_slot_mask;
}

} // namespace

int32_t gif_lzw_code_size(const gif_picture *picture)
{
    int32_t size = std::clamp(picture->palette_depth, 2, 8);
    int highest = 0;
    if (picture->rows) {
        for (int32_t y = 0; y < picture->height; ++y) {
            const uint8_t *row = picture->rows[y];
            if (!row)
                continue;
            for (int32_t x = 0; x < picture->width; ++x)
                highest = std::max(highest, int(row[x]));
        }
    }
    // Depth 2 with a highest index of 9 gives 4, since 9 >= 4 and 9 >= 8 but 9 < 16. An index is
    // one byte, so 8 bits hold any of them.
    while (size < 8 && highest >= (1 << size))
        ++size;
    return size;
}

void gif_write_lzw_code(gif_output *out, gif_lzw_encoder *enc, int32_t code)
{
    if (code == gif_lzw_flush) {
        if (enc->bit_count > 0)
            emit_byte(out, enc, uint8_t(enc->bit_buffer));
        enc->bit_count = 0;
        enc->bit_buffer = 0;
        if (!enc->finished) {
            if (enc->block_len > 0) {
                gif_put_byte(out, enc->block_len);
                gif_put_bytes(out, enc->block, size_t(enc->block_len));
                enc->block_len = 0;
            }
            gif_put_byte(out, 0);
            enc->finished = 1;
        }
        return;
    }
    // At most 7 bits wait here, so a 12-bit code fills no more than 19 of the buffer's 32 bits.
    enc->bit_buffer |= uint32_t(code) << enc->bit_count;
    enc->bit_count += enc->code_width;
    while (enc->bit_count >= 8) {
        emit_byte(out, enc, uint8_t(enc->bit_buffer));
        enc->bit_buffer >>= 8;
        enc->bit_count -= 8;
    }
    // Growing comes after the code is out, in step with gif_lzw_read_code. With code size 2 the
    // limit is 8: the third code after a clear code finds next_code at 8 and still takes 3 bits,
    // the fourth takes 4. Moving this test by one code would garble the rest of the stream.
    if (enc->next_code >= enc->code_limit) {
        ++enc->code_width;
        enc->code_limit = 1 << enc->code_width;
    }
}

void gif_lzw_encoder_init(gif_output *out, gif_lzw_encoder *enc, int32_t depth)
{
    enc->min_code_size = depth < 2 ? 2 : depth;
    enc->clear_code = 1 << enc->min_code_size;
    enc->end_code = enc->clear_code + 1;
    enc->next_code = enc->clear_code + 2;
    enc->code_width = enc->min_code_size + 1;
    enc->code_limit = 1 << enc->code_width;
    enc->prefix = no_prefix;
    enc->bit_count = 0;
    enc->bit_buffer = 0;
    enc->finished = 0;
    enc->block_len = 0;
    gif_put_byte(out, enc->min_code_size);
    clear_hash(enc);
    gif_write_lzw_code(out, enc, enc->clear_code);
}

// The string grows while the table knows it; otherwise its code goes out and the new index starts
// the next one. With code size 2, a first row of 1 1 1 1 writes 1, then 6 (the string 1 1), and
// leaves 1 in prefix.
void gif_lzw_encode_row(gif_output *out, gif_lzw_encoder *enc, const uint8_t *row, int32_t n)
{
    int32_t i = 0;
    if (n <= 0)
        return;
    if (enc->prefix == no_prefix)
        enc->prefix = row[i++];
    for (; i < n; ++i) {
        uint32_t c = row[i];
        uint32_t key = uint32_t(enc->prefix) << 8 | c;
        // Folds the 20-bit key into 13 bits: prefix 0x123 and index 0x45 give key 0x12345 and slot
        // 0x0357. Codes stop at 4094, so about half the slots stay empty and the probe always
        // ends.
        uint32_t start = (key ^ (key >> 12)) & 0x1FFF;
        uint32_t slot = start;
        bool known = false;
        while (!slot_empty(enc->hash[slot])) {
            if ((enc->hash[slot] >> 12) == key) {
                enc->prefix = int32_t(enc->hash[slot] & 0xFFF);
                known = true;
                break;
            }
            slot = (slot + 1) & 0x1FFF;
        }
        if (known)
            continue;
        gif_write_lzw_code(out, enc, enc->prefix);
        enc->prefix = int32_t(c);
        if (enc->next_code >= 4095) {
            // The decoder still reads at the old width, so the clear code must go out before the
            // width is reset. prefix is already a single index, which needs no table entry.
            gif_write_lzw_code(out, enc, enc->clear_code);
            enc->code_width = enc->min_code_size + 1;
            enc->next_code = enc->end_code + 1;
            enc->code_limit = 1 << enc->code_width;
            clear_hash(enc);
        } else {
            // The probe above stopped at the first empty slot from start: the new entry goes there.
            enc->hash[slot] = key << 12 | uint32_t(enc->next_code);
            ++enc->next_code;
        }
    }
}

void gif_lzw_encode(gif_output *out, const gif_picture *picture)
{
    // On the heap because the hash alone takes 32 KB. If that fails, nothing of the picture has
    // been written yet.
    auto *enc = static_cast<gif_lzw_encoder *>(std::calloc(1, sizeof(gif_lzw_encoder)));
    if (!enc) {
        out->failed = true;
        return;
    }
    gif_lzw_encoder_init(out, enc, gif_lzw_code_size(picture));
    std::vector<uint8_t> blank;
    auto feed = [&](int32_t y) {
        const uint8_t *row = picture->rows ? picture->rows[y] : nullptr;
        if (!row) {
            // A picture without its rows is written as index 0 throughout.
            blank.resize(size_t(std::max(picture->width, 0)));
            row = blank.data();
        }
        gif_lzw_encode_row(out, enc, row, picture->width);
    };
    if (picture->width > 0) {
        if (!picture->interlaced) {
            for (int32_t y = 0; y < picture->height; ++y)
                feed(y);
        } else {
            // With a height of 10 the rows go 0 8, then 4, then 2 6, then 1 3 5 7 9.
            for (int pass = 0; pass < 4; ++pass)
                for (int32_t y = gif_interlace_start[pass]; y < picture->height; y += gif_interlace_step[pass])
                    feed(y);
        }
    }
    // The string left open by the last row. If no index was fed, the stream is just the clear and
    // end codes.
    if (enc->prefix != no_prefix)
        gif_write_lzw_code(out, enc, enc->prefix);
    gif_write_lzw_code(out, enc, enc->end_code);
    gif_write_lzw_code(out, enc, gif_lzw_flush);
    std::free(enc);
}
