#include "codecs/gif_io.h"
#include "codecs/gif_lzw.h"
#include "tests/codecs/gif_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace gif_fixture;

namespace {

std::unique_ptr<gif_lzw_decoder> new_decoder()
{
    return std::make_unique<gif_lzw_decoder>();
}

// Image data: the code size byte, then the packed codes as sub-blocks.
bytes image_data(int min_code_size, const std::vector<std::pair<int, int>> &codes)
{
    bytes b = {uint8_t(min_code_size)};
    bytes d = sub_blocks(pack_codes(codes));
    b.insert(b.end(), d.begin(), d.end());
    return b;
}

// Decodes rows of the given lengths from data; returns all indices in order.
bytes decode_rows(const bytes &data, const std::vector<int> &lengths, uint8_t fill = 0)
{
    gif_input in{data.data(), data.size(), 0, 0};
    auto dec = new_decoder();
    gif_lzw_decoder_init(&in, dec.get());
    bytes all;
    for (int n : lengths) {
        bytes row(size_t(n > 0 ? n : 1), fill);
        gif_lzw_decode(&in, dec.get(), row.data(), n);
        if (n > 0)
            all.insert(all.end(), row.begin(), row.end());
        else
            EXPECT_EQ(row[0], fill) << "a call for no index writes nothing";
    }
    return all;
}

// The width of the k-th code after a clear code (k = 1 is the first) for a code size m,
// growing after the code that defines entry 2^w - 1.
int width_of(int m, int k)
{
    int width = m + 1;
    int defined_before = (1 << m) + k - 1; // the entry the previous code defined
    while (width < 12 && k >= 2 && defined_before >= (1 << width) - 1)
        ++width;
    return width;
}

bytes encode_picture(const std::vector<bytes> &rows, int depth, bool interlaced = false)
{
    gif_picture *pic = make_picture(rows, depth);
    pic->interlaced = interlaced;
    bytes out;
    gif_output o{&out, false};
    gif_lzw_encode(&o, pic);
    gif_picture_free(pic);
    return out;
}

} // namespace

TEST(GifLzwEncoder, ExactByteVectors)
{
    struct row_case {
        const char *what;
        std::vector<bytes> rows;
        int depth;
        bytes expected;
    } cases[] = {
        {"one pixel of index 3 at depth 1", {{3}}, 1, {0x02, 0x02, 0x5C, 0x01, 0x00}},
        {"no rows", {}, 2, {0x02, 0x01, 0x2C, 0x00}},
        {"rows of width 0", {{}, {}}, 1, {0x02, 0x01, 0x2C, 0x00}},
        // 9-bit clear 256, literal 7, end 257: 0x100 | 7 << 9 | 0x101 << 18.
        {"one pixel at depth 8", {{7}}, 8, {0x08, 0x04, 0x00, 0x0F, 0x04, 0x04, 0x00}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encode_picture(c.rows, c.depth), c.expected) << c.what;
}

TEST(GifLzwEncoder, SubBlocksAreFullBeforeTheLastAndNeverEmpty)
{
    // Depth 7 gives 8-bit codes while the table stays untouched: each code is one byte.
    for (int codes : {254, 255}) {
        bytes out;
        gif_output o{&out, false};
        gif_lzw_encoder enc{};
        gif_lzw_encoder_init(&o, &enc, 7);
        for (int i = 0; i < codes; ++i)
            gif_write_lzw_code(&o, &enc, i & 127);
        gif_write_lzw_code(&o, &enc, gif_lzw_flush);
        gif_write_lzw_code(&o, &enc, gif_lzw_flush); // a second flush writes nothing
        gif_write_lzw_code(&o, &enc, 5);              // nor does a code after the end
        size_t data = size_t(codes) + 1;               // the clear code and the codes
        ASSERT_EQ(out[0], 7);
        ASSERT_EQ(out[1], 255);
        if (data == 255) {
            ASSERT_EQ(out.size(), 1 + 1 + 255 + 1u);
            EXPECT_EQ(out.back(), 0);
        } else {
            ASSERT_EQ(out.size(), 1 + 1 + 255 + 1 + 1 + 1u);
            EXPECT_EQ(out[257], 1);
            EXPECT_EQ(out[258], 254 & 127);
            EXPECT_EQ(out.back(), 0);
        }
    }
}

TEST(GifLzwEncoder, InterlacedRowsGoInPassOrder)
{
    // Ten one-pixel rows holding their row number: the literal codes written show the order.
    std::vector<bytes> rows;
    for (int y = 0; y < 10; ++y)
        rows.push_back({uint8_t(y)});
    bytes out = encode_picture(rows, 4, true);
    bytes decoded = decode_rows(out, std::vector<int>(10, 1));
    EXPECT_EQ(decoded, (bytes{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

TEST(GifLzwRoundTrip, RandomPicturesFillTheTableAndDecodeBack)
{
    std::mt19937 rng(7);
    struct shape {
        int width, height, depth, symbols;
        bool interlaced;
    } shapes[] = {
        {300, 200, 8, 256, false}, // table restarts many times at 12 bits
        {257, 31, 2, 4, true},
        {64, 64, 1, 2, false},
        {1000, 3, 5, 3, false}, // long runs: strings straddle rows
    };
    for (const auto &s : shapes) {
        std::vector<bytes> rows(size_t(s.height), bytes(size_t(s.width)));
        for (auto &row : rows)
            for (auto &v : row)
                v = uint8_t(rng() % unsigned(s.symbols));
        bytes data = encode_picture(rows, s.depth, s.interlaced);
        gif_input in{data.data(), data.size(), 0, 0};
        auto dec = new_decoder();
        gif_lzw_decoder_init(&in, dec.get());
        std::vector<bytes> got(rows.size(), bytes(size_t(s.width), 0xEE));
        if (!s.interlaced) {
            for (auto &row : got)
                gif_lzw_decode(&in, dec.get(), row.data(), s.width);
        } else {
            for (int pass = 0; pass < 4; ++pass)
                for (int y = gif_interlace_start[pass]; y < s.height; y += gif_interlace_step[pass])
                    gif_lzw_decode(&in, dec.get(), got[size_t(y)].data(), s.width);
        }
        gif_lzw_decoder_drain(&in, dec.get());
        EXPECT_EQ(got, rows) << s.width << "x" << s.height;
        EXPECT_EQ(in.pos, data.size()) << "the terminator ends the data";
    }
}

TEST(GifLzwDecoder, StringsCarryOverRowsAndSelfReferencesDecode)
{
    // min code size 2: clear 4, end 5. Literal 1, then codes 6, 7, 8 each name the entry
    // being defined (previous string plus its own first byte): 1, 11, 111, 1111.
    bytes data = image_data(2, {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {8, 4}, {5, 4}});
    bytes whole = decode_rows(data, {10});
    EXPECT_EQ(whole, bytes(10, 1));
    EXPECT_EQ(decode_rows(data, {5, 5}), whole);
    EXPECT_EQ(decode_rows(data, {3, 3, 3, 1}), whole);
    EXPECT_EQ(decode_rows(data, {2, 0, -1, 8}), whole) << "empty calls change nothing";
}

TEST(GifLzwDecoder, CodeWidthsGrowAfterEntries511_1023_2047)
{
    // Literals only (index k & 255), each at the width the growth rule gives, past the point
    // where the table is full: a stream that never clears keeps decoding with the full table.
    const int count = 4600;
    std::vector<std::pair<int, int>> codes = {{256, 9}};
    bytes expected;
    for (int k = 1; k <= count; ++k) {
        codes.push_back({k & 255, width_of(8, k)});
        expected.push_back(uint8_t(k & 255));
    }
    EXPECT_EQ(width_of(8, 255), 9); // defines entry 511
    EXPECT_EQ(width_of(8, 256), 10);
    EXPECT_EQ(width_of(8, 767), 10); // defines entry 1023
    EXPECT_EQ(width_of(8, 768), 11);
    EXPECT_EQ(width_of(8, 1792), 12);
    codes.push_back({257, 12});
    bytes data = image_data(8, codes);
    EXPECT_EQ(decode_rows(data, {count}, 0xEE), expected);
    EXPECT_EQ(decode_rows(data, std::vector<int>(count / 100, 100), 0xEE), expected);
}

TEST(GifLzwDecoder, EndCodesAndBadCodesLeaveTheRowAlone)
{
    struct end_case {
        const char *what;
        std::vector<std::pair<int, int>> codes;
        bytes expected; // a row of 4 prefilled with 9
    } cases[] = {
        {"end where the last index is due", {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}}, {1, 2, 3, 9}},
        {"end earlier", {{4, 3}, {1, 3}, {5, 3}}, {1, 9, 9, 9}},
        {"undefined code", {{4, 3}, {1, 3}, {7, 3}, {2, 3}}, {1, 9, 9, 9}},
        {"self reference right after a clear", {{4, 3}, {6, 3}}, {9, 9, 9, 9}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decode_rows(image_data(2, c.codes), {4}, 9), c.expected) << c.what;
}

TEST(GifLzwDecoder, DataCutShortDecodesAsIndexZero)
{
    bytes data = image_data(2, {{4, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {5, 3}});
    data.resize(2); // the code size byte, the length byte: no data bytes at all
    EXPECT_EQ(decode_rows(data, {6}, 9), bytes(6, 0));
    bytes none;
    EXPECT_EQ(decode_rows(none, {3, 3}, 9), bytes(6, 0));
}

TEST(GifLzwDecoder, CodeSizesBeyondTheCodeSpaceWriteNothing)
{
    for (int size : {12, 31, 200, 255}) {
        bytes data = {uint8_t(size), 2, 0xFF, 0xFF, 0};
        EXPECT_EQ(decode_rows(data, {5}, 9), bytes(5, 9)) << size;
    }
}

TEST(GifLzwDecoder, DrainReadsExactlyThroughTheTerminator)
{
    const bytes trailer = {0x3B};
    struct drain_case {
        const char *what;
        bytes data;
        int pixels;
    } cases[] = {
        {"terminator already read", image_data(2, {{4, 3}, {1, 3}, {5, 3}}), 2},
        {"last sub-block used up exactly", image_data(2, {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}}), 7},
        {"no code read", {2, 3, 1, 2, 3, 1, 9, 0}, 0},
    };
    for (const auto &c : cases) {
        bytes data = c.data;
        data.insert(data.end(), trailer.begin(), trailer.end());
        gif_input in{data.data(), data.size(), 0, 0};
        auto dec = new_decoder();
        gif_lzw_decoder_init(&in, dec.get());
        bytes row(size_t(c.pixels) + 1);
        gif_lzw_decode(&in, dec.get(), row.data(), c.pixels);
        gif_lzw_decoder_drain(&in, dec.get());
        EXPECT_EQ(in.pos, data.size() - 1) << c.what;
        gif_lzw_decoder_drain(&in, dec.get());
        EXPECT_EQ(in.pos, data.size() - 1) << c.what << ": a second drain reads nothing";
    }
}
