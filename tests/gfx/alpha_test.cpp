#include "core/memory.h"
#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

// Installs a blend table in which every row gives different results, T[r][x] = r * x mod 256,
// so a result shows which row and which source value were used; restores coltab afterwards.
class synthetic_coltab {
public:
    synthetic_coltab()
    {
        std::memcpy(saved_, coltab, sizeof coltab);
        for (int r = 0; r < 384; ++r)
            for (int x = 0; x < 256; ++x)
                coltab[r][x] = static_cast<uint8_t>(r * x);
    }
    ~synthetic_coltab() { std::memcpy(coltab, saved_, sizeof coltab); }

private:
    uint8_t saved_[384][256];
};

uint8_t byte_of(uint32_t p, int i) { return static_cast<uint8_t>(p >> (8 * i)); }

// The expected blend of source values u (B, G, R) over d at row h, d's A kept.
uint32_t expected_blend(uint32_t d, int h, const uint8_t u[3])
{
    uint32_t out = d & 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        out |= uint32_t((coltab[h][u[c]] + coltab[127 - h][byte_of(d, c)]) & 255) << (8 * c);
    return out;
}

// Runs check(table, loaded, body) under the built-in blend table and under a loaded one, each
// through the given vector bodies; the default table and the widest body are back afterwards.
template <class check_fn>
void for_each_table_and_body(std::initializer_list<vector_lanes::lanes> bodies, check_fn check)
{
    for (const bool loaded : {false, true}) {
        coltab_fill_default();
        std::optional<synthetic_coltab> other;
        if (loaded)
            other.emplace();
        const alpha_table table = alpha_table_check();
        for (const vector_lanes::lanes most : bodies) {
            vector_lanes::set_widest_lanes(most);
            check(table, loaded, most);
        }
    }
    coltab_fill_default();
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

struct alpha_case {
    const char *what;
    uint8_t use_alpha;
    uint32_t tint;
    uint8_t alpha;
    uint32_t src;
    int row;      // the row the mode must use
    uint8_t u[3]; // the source values B, G, R it must use
};

constexpr uint32_t dst_pixel = 0x5A3C7E11u; // A = 0x5A must survive every mode

const alpha_case draw_cases[] = {
    {"constant alpha 0", 0, 0, 0, 0x80C8640F, 0, {15, 100, 200}},
    {"constant alpha 1", 0, 0, 1, 0x80C8640F, 0, {15, 100, 200}},
    {"constant alpha 2", 0, 0, 2, 0x80C8640F, 0, {15, 100, 200}},
    {"constant alpha 3", 0, 0, 3, 0x80C8640F, 1, {15, 100, 200}},
    {"constant alpha 128", 0, 0, 128, 0x80C8640F, 63, {15, 100, 200}},
    {"constant alpha 255", 0, 0, 255, 0x80C8640F, 127, {15, 100, 200}},
    {"constant mode ignores the pixel's alpha", 0, 0, 128, 0x00C8640F, 63, {15, 100, 200}},
    {"red tint, alpha ignored", 0, 0xFF0000, 77, 0x80C8640F, 127, {0, 0, 199}},
    {"tint scales each channel", 0, 0x204080, 0, 0x80C8640F, 127, {7, 25, 25}},
    {"own alpha 1 at alpha 255", 1, 0, 255, 0x01C8640F, 0, {15, 100, 200}},
    {"own alpha 255 at alpha 255", 1, 0, 255, 0xFFC8640F, 127, {15, 100, 200}},
    {"own alpha 128 at alpha 255", 1, 0, 255, 0x80C8640F, 64, {15, 100, 200}},
    {"own alpha 255 at alpha 254", 1, 0, 254, 0xFFC8640F, 126, {15, 100, 200}},
    {"own alpha 200 at alpha 100", 1, 0, 100, 0xC8C8640F, 39, {15, 100, 200}},
    {"own alpha with tint, alpha ignored", 1, 0x204080, 3, 0x80C8640F, 64, {7, 25, 25}},
};

TEST(DrawAlpha, ModeTable)
{
    render_size_scope size(1, 1);
    synthetic_coltab table;
    for (const alpha_case &c : draw_cases) {
        SCOPED_TRACE(c.what);
        picture pic{};
        img_alloc_rgba(&pic, 1, 1);
        std::memcpy(pic.pixels, &c.src, 4);
        uint32_t frame = dst_pixel;
        img_draw_alpha(&frame, 0, 0, -1, -1, &pic, 0, 0, c.use_alpha, c.tint, c.alpha);
        EXPECT_EQ(frame, expected_blend(dst_pixel, c.row, c.u)) << std::hex << frame;
        EXPECT_EQ(byte_of(frame, 3), 0x5A);
        picture_free(&pic);
    }
}

// With the project's own table, weight 127 gives the source and weight 0 the destination.
TEST(DrawAlpha, FullAndNoWeightWithTheDefaultTable)
{
    render_size_scope size(2, 1);
    picture pic{};
    img_alloc_rgba(&pic, 2, 1);
    auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
    px[0] = 0xFF102030; // own alpha 255: row 127
    px[1] = 0x01102030; // own alpha 1: row 0
    uint32_t frame[2] = {0x77AABBCC, 0x77AABBCC};
    img_draw_alpha(frame, 0, 0, -1, -1, &pic, 0, 0, 1, 0, 255);
    EXPECT_EQ(frame[0], 0x77102030u);
    EXPECT_EQ(frame[1], 0x77AABBCCu);
    picture_free(&pic);
}

TEST(Composite, CoverageAndCopies)
{
    render_size_scope size(1, 1);
    synthetic_coltab table;
    struct composite_case {
        const char *what;
        uint8_t use_alpha;
        uint32_t tint;
        uint8_t alpha;
        uint32_t src, dst;
        int row;
        uint8_t u[3];
        uint8_t want_a;
    } cases[] = {
        {"coverage saturates", 1, 0, 255, 0x64C8640F, 0xC83C7E11, 50, {15, 100, 200}, 255},
        {"coverage at half alpha", 1, 0, 128, 0xFFC8640F, 0x003C7E11, 63, {15, 100, 200}, 127},
        {"coverage adds", 1, 0, 255, 0x80C8640F, 0x103C7E11, 64, {15, 100, 200}, 0x10 + 127},
        {"tint keeps the layer's alpha", 1, 0x204080, 9, 0x80C8640F, 0x103C7E11, 64, {7, 25, 25}, 0x10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        picture pic{};
        img_alloc_rgba(&pic, 1, 1);
        std::memcpy(pic.pixels, &c.src, 4);
        uint32_t frame = c.dst;
        img_composite(&frame, 0, 0, -1, -1, &pic, 0, 0, c.use_alpha, c.tint, c.alpha);
        uint32_t want = (expected_blend(c.dst, c.row, c.u) & 0x00FFFFFFu) | uint32_t(c.want_a) << 24;
        EXPECT_EQ(frame, want) << std::hex << frame;
        picture_free(&pic);
    }

    // Without use_alpha the pixels are copied whole, A included, over long and short rows.
    render_size_scope wide(40, 2);
    picture pic{};
    img_alloc_rgba(&pic, 30, 2);
    auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int i = 0; i < 60; ++i)
        px[i] = 0x01000000u * uint32_t(i) + uint32_t(i);
    std::vector<uint32_t> frame(80, 0xEEEEEEEEu);
    img_composite(frame.data(), 5, 0, -1, -1, &pic, 0, 0, 0, 0x123456, 17);
    img_composite(frame.data(), 37, 0, -1, -1, &pic, 0, 0, 0, 0, 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 30; ++c)
            EXPECT_EQ(frame[r * 40 + 5 + c], px[r * 30 + c]);
    EXPECT_EQ(frame[0], 0xEEEEEEEEu);
    EXPECT_EQ(frame[35], 0xEEEEEEEEu);
    EXPECT_EQ(frame[39], px[2]);
    picture_free(&pic);
}

TEST(AlphaChannel, SetAlphaWritesOnlyTheAlphaBytes)
{
    picture pic{};
    img_alloc_rgba(&pic, 2, 3);
    for (int i = 0; i < 24; ++i)
        pic.pixels[i] = static_cast<uint8_t>(i);
    img_set_alpha(&pic, 0xAB);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(pic.pixels[i], i % 4 == 3 ? 0xAB : i) << i;
    picture_free(&pic);
}

TEST(AlphaChannel, AlphaFromGrey)
{
    picture pic{}, grey{};
    img_alloc_rgba(&pic, 2, 3);
    img_alloc_grey(&grey, 2, 3);
    for (int i = 0; i < 6; ++i)
        grey.pixels[i] = static_cast<uint8_t>(10 + i);

    // keep 1: the mask stays usable.
    img_alpha_from_grey(&pic, &grey, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pic.pixels[i * 4 + 3], 10 + i);
    ASSERT_NE(grey.pixels, nullptr);
    EXPECT_EQ(grey.pixels[5], 15);

    // keep 0: the mask's block is released, the memory total is left alone, and the record
    // no longer points at the freed block.
    img_set_alpha(&pic, 0);
    int64_t before = mem_usage.load();
    img_alpha_from_grey(&pic, &grey, 0);
    EXPECT_EQ(mem_usage.load(), before);
    EXPECT_EQ(grey.pixels, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pic.pixels[i * 4 + 3], 10 + i);

    // A mask smaller than the picture sets only the pixels it covers.
    picture small{};
    img_alloc_grey(&small, 2, 2);
    std::memset(small.pixels, 0x77, 4);
    img_alpha_from_grey(&pic, &small, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pic.pixels[i * 4 + 3], i < 4 ? 0x77 : 10 + i);
    picture_free(&small);
    picture_free(&pic);
}

} // namespace

// Rows long enough for the built-in table's worked-out blend (floor(h v / 127) per term)
// against the rule looked up in that table, every mode, every alpha of the source, a frame
// width that leaves a tail after the groups of four pixels. With another table loaded the
// same rows look it up.
TEST(DrawAlpha, LongRowsFollowTheTable)
{
    constexpr int w = 301, h = 3;
    render_size_scope size(w, h);
    struct mode {
        const char *what;
        bool composite;
        uint8_t use_alpha, alpha;
    } modes[] = {{"constant", false, 0, 200},       {"own alpha", false, 1, 255},   {"own alpha scaled", false, 1, 77},
                 {"coverage", true, 1, 255},        {"coverage scaled", true, 1, 140}};
    for (bool loaded : {false, true}) {
        coltab_fill_default();
        if (loaded)
            coltab[100][50] ^= 1;
        for (const mode &m : modes) {
            picture pic{};
            img_alloc_rgba(&pic, w, h);
            std::vector<uint32_t> frame(w * h), want(w * h);
            auto *src = reinterpret_cast<uint32_t *>(pic.pixels);
            for (int i = 0; i < w * h; ++i) {
                src[i] = uint32_t(i) * 2654435761u;
                frame[i] = uint32_t(i) * 40503u * 40503u + 12345u;
                const uint32_t s = src[i], d = frame[i], sa = s >> 24;
                const int row = m.use_alpha ? (m.alpha == 255 ? int(sa >> 1) : int((sa * m.alpha) >> 9)) : (m.alpha * 255) >> 9;
                const uint8_t u[3] = {byte_of(s, 0), byte_of(s, 1), byte_of(s, 2)};
                want[i] = expected_blend(d, row, u);
                if (m.composite) {
                    const uint32_t a = std::min<uint32_t>(255, (d >> 24) + ((sa * m.alpha) >> 8));
                    want[i] = (want[i] & 0x00FFFFFFu) | a << 24;
                }
            }
            if (m.composite)
                img_composite(frame.data(), 0, 0, -1, -1, &pic, 0, 0, m.use_alpha, 0, m.alpha);
            else
                img_draw_alpha(frame.data(), 0, 0, -1, -1, &pic, 0, 0, m.use_alpha, 0, m.alpha);
            for (int i = 0; i < w * h; ++i)
                ASSERT_EQ(frame[i], want[i]) << m.what << (loaded ? " (loaded table)" : "") << " pixel " << i;
            picture_free(&pic);
        }
    }
    coltab_fill_default();
}

// Drawings far shorter than the 256 pixels from which img_draw_alpha compares the table: once
// the table is checked for a run of them, each follows it, worked out for the built-in table
// (by every vector body the processor has and the tail pixel by pixel) and looked up in any
// other, at any length, with the frame's other pixels untouched.
TEST(DrawAlpha, CheckedShortDrawingsFollowTheTable)
{
    constexpr int w = 40, h = 2;
    render_size_scope size(w, h);
    struct mode {
        const char *what;
        uint8_t use_alpha, alpha;
    } modes[] = {{"constant", 0, 200}, {"own alpha", 1, 255}, {"own alpha scaled", 1, 77}};
    picture pic{};
    img_alloc_rgba(&pic, w, h);
    auto *src = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int i = 0; i < w * h; ++i)
        src[i] = uint32_t(i + 1) * 2654435761u;
    for_each_table_and_body(
        {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2},
        [&](const alpha_table &table, bool loaded, vector_lanes::lanes most) {
            EXPECT_EQ(table.built_in, !loaded);
            for (const mode &m : modes)
                for (const int n : {1, 3, 4, 5, 8, 9, 17, 33}) {
                    std::vector<uint32_t> frame(w * h), want(w * h);
                    for (int i = 0; i < w * h; ++i)
                        frame[i] = want[i] = uint32_t(i) * 40503u * 40503u + 12345u;
                    // n pixels of picture row 1 from column 2 on, to frame row 1 from column 3 on.
                    for (int i = 0; i < n; ++i) {
                        const uint32_t s = src[w + 2 + i], sa = s >> 24;
                        const int row = m.use_alpha ? (m.alpha == 255 ? int(sa >> 1) : int((sa * m.alpha) >> 9))
                                                    : (m.alpha * 255) >> 9;
                        const uint8_t u[3] = {byte_of(s, 0), byte_of(s, 1), byte_of(s, 2)};
                        want[w + 3 + i] = expected_blend(want[w + 3 + i], row, u);
                    }
                    img_draw_alpha_checked(table, frame.data(), 3, 1, n, 1, &pic, 2, 1, m.use_alpha, m.alpha);
                    for (int i = 0; i < w * h; ++i)
                        ASSERT_EQ(frame[i], want[i]) << m.what << (loaded ? " (loaded table)" : "") << ", " << n
                                                     << " pixels, pixel " << i << ", lanes " << int(most);
                }
        });
    picture_free(&pic);
}

// The checked constant alpha, which blends a whole clipped rectangle at once: every row of
// the table (each reached by its smallest alpha) against the table's own bytes for every pair
// of source and destination value (the blue byte runs through all of them), in strips of
// widths 1 to 22 so that every length of a row's last step comes up, through every vector
// body; the destination's alpha and the pixels around the rectangle stay.
TEST(DrawAlpha, CheckedConstantAlphaGivesEveryRowForEveryPairOfValues)
{
    constexpr int n = 256, w = n + 2, h = n + 2;
    render_size_scope size(w, h);
    coltab_fill_default();
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    picture pic{};
    img_alloc_rgba(&pic, n, n);
    auto *src = reinterpret_cast<uint32_t *>(pic.pixels);
    std::vector<uint32_t> start(w * h);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            src[y * n + x] = uint32_t(x) | uint32_t(255 - x) << 8 | uint32_t(x * 7 & 255) << 16 | uint32_t(y * 5 & 255) << 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            start[y * w + x] = uint32_t((y - 1) & 255) | uint32_t((x * 3 + y) & 255) << 8 | uint32_t(y * 13 & 255) << 16 |
                               uint32_t(x * 11 & 255) << 24;
    const alpha_table table = alpha_table_check();
    for (int row = 0; row <= 127; ++row) {
        const int alpha = (512 * row + 254) / 255;
        std::vector<uint32_t> want = start;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const uint32_t s = src[y * n + x];
                const uint8_t u[3] = {byte_of(s, 0), byte_of(s, 1), byte_of(s, 2)};
                uint32_t &d = want[(y + 1) * w + x + 1];
                d = expected_blend(d, (alpha * 255) >> 9, u);
            }
        for (const vector_lanes::lanes most :
             {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
            vector_lanes::set_widest_lanes(most);
            std::vector<uint32_t> frame = start;
            for (int x = 0, strip = 1; x < n; x += strip, ++strip)
                img_draw_alpha_checked(table, frame.data(), x + 1, 1, std::min(strip, n - x), n, &pic, x, 0, 0,
                                       static_cast<uint8_t>(alpha));
            for (int i = 0; i < w * h; ++i)
                ASSERT_EQ(frame[i], want[i]) << "row " << row << ", pixel " << i % w << ", " << i / w << ", lanes "
                                             << int(most);
        }
    }
    picture_free(&pic);
}

// A row drawn with an alpha per pixel: each pixel as a single-pixel drawing at its own
// alpha gives it (alpha 255 halving A, others (A x alpha) >> 9), worked out for the built-in
// table (eight pixels a step, the last step overlapping the one before, where AVX2 is
// allowed; four a step and the tail where not) and looked up in any other, at any length, the
// pixels beyond the row untouched.
TEST(DrawAlphaRow, EachPixelAtItsOwnAlpha)
{
    constexpr int n_max = 13;
    const uint8_t alphas[n_max] = {255, 0, 255, 77, 1, 254, 255, 200, 3, 255, 64, 127, 255};
    uint32_t src[n_max];
    for (int i = 0; i < n_max; ++i)
        src[i] = uint32_t(i + 7) * 2654435761u;
    // At alpha 255: A 255 gives row 127, A 2 row 1 (not (2 x 255) >> 9 = 0), in the tail and
    // in the four-pixel steps.
    src[0] |= 0xFF000000u;
    src[2] = (src[2] & 0x00FFFFFFu) | 0x02000000u;
    src[6] = (src[6] & 0x00FFFFFFu) | 0x02000000u;
    for_each_table_and_body(
        {vector_lanes::lanes::avx2, vector_lanes::lanes::sse2},
        [&](const alpha_table &table, bool loaded, vector_lanes::lanes most) {
            for (const int n : {1, 3, 4, 5, 8, 12, 13}) {
                std::vector<uint32_t> frame(n_max + 2), want(n_max + 2);
                for (int i = 0; i < n_max + 2; ++i)
                    frame[i] = want[i] = uint32_t(i) * 40503u * 40503u + 12345u;
                for (int i = 0; i < n; ++i) {
                    const uint32_t s = src[i], sa = s >> 24;
                    const int row = alphas[i] == 255 ? int(sa >> 1) : int((sa * alphas[i]) >> 9);
                    const uint8_t u[3] = {byte_of(s, 0), byte_of(s, 1), byte_of(s, 2)};
                    want[1 + i] = expected_blend(want[1 + i], row, u);
                }
                img_draw_alpha_row(table, frame.data() + 1, src, alphas, n);
                for (int i = 0; i < n_max + 2; ++i)
                    ASSERT_EQ(frame[i], want[i]) << (loaded ? "loaded table, " : "") << n << " pixels, pixel " << i
                                                 << ", lanes " << int(most);
            }
        });
}

// A band of rows drawn with one alpha per column: every pixel as a single-pixel drawing at
// its column's alpha gives it, whether its source is opaque (A 255, each column's mix worked
// out once) or not (one pixel of A 254 and one of A 2 among opaque ones), at the ends of the
// table (alphas 0, 1, 2 give row 0; 255 gives row 127) and between, at lengths that end on
// a whole step and that do not; the pixels beside and below the band untouched.
TEST(DrawAlphaRows, EveryRowAsEachPixelAtItsColumnsAlpha)
{
    constexpr int n_max = 21, rows = 4, pitch = n_max + 3, src_pitch = n_max + 1;
    const uint8_t alphas[n_max] = {255, 0, 1, 2, 3, 254, 128, 77, 255, 200, 64,
                                   127, 255, 9, 250, 255, 0, 100, 5, 255, 33};
    std::vector<uint32_t> src(static_cast<size_t>(src_pitch) * rows);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint32_t(i + 7) * 2654435761u | 0xFF000000u;
    src[static_cast<size_t>(src_pitch) * 2 + 3] &= 0xFEFFFFFFu; // A 254
    uint32_t &clear = src[static_cast<size_t>(src_pitch) * 3 + 12];
    clear = (clear & 0x00FFFFFFu) | 0x02000000u; // A 2
    for_each_table_and_body(
        {vector_lanes::lanes::avx2, vector_lanes::lanes::sse2},
        [&](const alpha_table &table, bool loaded, vector_lanes::lanes most) {
            for (const int n : {1, 7, 8, 9, 16, 21}) {
                std::vector<uint32_t> frame(static_cast<size_t>(pitch) * (rows + 1)), want;
                for (size_t i = 0; i < frame.size(); ++i)
                    frame[i] = uint32_t(i) * 40503u * 40503u + 12345u;
                want = frame;
                for (int y = 0; y < rows; ++y)
                    for (int i = 0; i < n; ++i) {
                        const uint32_t s = src[static_cast<size_t>(y * src_pitch + i)], sa = s >> 24;
                        const int row = alphas[i] == 255 ? int(sa >> 1) : int((sa * alphas[i]) >> 9);
                        const uint8_t u[3] = {byte_of(s, 0), byte_of(s, 1), byte_of(s, 2)};
                        uint32_t &d = want[static_cast<size_t>(y * pitch + 1 + i)];
                        d = expected_blend(d, row, u);
                    }
                img_draw_alpha_rows(table, frame.data() + 1, pitch, src.data(), src_pitch, alphas, n, rows);
                for (size_t i = 0; i < frame.size(); ++i)
                    ASSERT_EQ(frame[i], want[i]) << (loaded ? "loaded table, " : "") << n << " pixels, pixel "
                                                 << i % pitch << ", " << i / pitch << ", lanes " << int(most);
            }
        });
}

// Own alpha over long rows in which whole groups of pixels are clear (A 0 or 1, row 0 at
// full strength) or opaque (A 254 or 255, row 127 at full strength; A 255 one row for all at
// a lower alpha, row 0 at alpha 2), between mixed ones: every pixel as the table gives it,
// the destination's A kept.
TEST(DrawAlpha, LongRowsOfClearAndOpaquePixels)
{
    constexpr int w = 301, h = 2;
    render_size_scope size(w, h);
    coltab_fill_default();
    picture pic{};
    img_alloc_rgba(&pic, w, h);
    auto *src = reinterpret_cast<uint32_t *>(pic.pixels);
    const uint32_t alphas[] = {0, 1, 254, 255, 0, 255, 2, 253};
    for (const uint32_t alpha : {255u, 77u, 2u}) {
        std::vector<uint32_t> frame(w * h), want(w * h);
        for (int i = 0; i < w * h; ++i) {
            const uint32_t a = alphas[(i / 16) % 8];
            src[i] = a << 24 | ((uint32_t(i) * 2654435761u) & 0x00FFFFFFu);
            frame[i] = uint32_t(i) * 40503u * 40503u + 12345u;
            const uint8_t u[3] = {byte_of(src[i], 0), byte_of(src[i], 1), byte_of(src[i], 2)};
            want[i] = expected_blend(frame[i], int(alpha == 255 ? a >> 1 : (a * alpha) >> 9), u);
        }
        img_draw_alpha(frame.data(), 0, 0, -1, -1, &pic, 0, 0, 1, 0, static_cast<uint8_t>(alpha));
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(frame[i], want[i]) << "alpha " << alpha << ", pixel " << i;
    }
    picture_free(&pic);
}

// The runs of a picture that own-alpha drawing can change are its pixels of A 2 and above;
// drawing only them gives the frame that drawing the whole picture gives, here at an offset
// that cuts the picture at the frame's edges. With a table whose row 0 changes the
// destination the pixels between the runs count too, and the whole picture is drawn.
TEST(DrawAlphaRuns, OnlyThePixelsThatChangeTheFrame)
{
    constexpr int w = 20, h = 3;
    picture pic{};
    img_alloc_rgba(&pic, w, h);
    auto *src = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int i = 0; i < w * h; ++i)
        src[i] = 0x01445566u; // A 1: row 0
    src[2] = 0x02112233u;     // row 0's run: columns 2 and 3
    src[3] = 0xFF112233u;
    src[w + 0] = 0x80112233u; // row 1: column 0, columns 17..19
    for (int x = 17; x < 20; ++x)
        src[w + x] = 0xC0112233u;
    const std::vector<picture_run> runs = img_alpha_runs(pic);
    const std::vector<picture_run> expect = {{0, 2, 2}, {1, 0, 1}, {1, 17, 3}};
    ASSERT_EQ(runs.size(), expect.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].y, expect[i].y) << i;
        EXPECT_EQ(runs[i].x, expect[i].x) << i;
        EXPECT_EQ(runs[i].n, expect[i].n) << i;
    }

    constexpr int fw = 18, fh = 2;
    render_size_scope size(fw, fh);
    for (bool synthetic : {false, true}) {
        coltab_fill_default();
        if (synthetic)
            for (int x = 0; x < 256; ++x)
                coltab[0][x] = static_cast<uint8_t>(x / 2);
        std::vector<uint32_t> frame(fw * fh), want(fw * fh);
        for (int i = 0; i < fw * fh; ++i)
            frame[i] = want[i] = 0x5A000000u | (uint32_t(i) * 2654435761u & 0x00FFFFFFu);
        for (int y = 0; y < fh; ++y) // the picture's top-left at (-1, 0)
            for (int x = 0; x < fw; ++x) {
                const uint32_t s = src[y * w + x + 1];
                const uint8_t u[3] = {byte_of(s, 0), byte_of(s, 1), byte_of(s, 2)};
                want[y * fw + x] = expected_blend(want[y * fw + x], int(s >> 25), u);
            }
        img_draw_alpha_runs(frame.data(), -1, 0, &pic, runs);
        for (int i = 0; i < fw * fh; ++i)
            ASSERT_EQ(frame[i], want[i]) << (synthetic ? "synthetic row 0, " : "") << "pixel " << i;
    }
    coltab_fill_default();
    picture_free(&pic);
}

TEST(DrawAlphaRuns, NoRunsForAPictureWithoutPixelsOrOfAnotherType)
{
    picture none{};
    EXPECT_TRUE(img_alpha_runs(none).empty());
    picture grey{1, 4, 1, nullptr, nullptr, nullptr, 0};
    uint8_t bytes[4] = {255, 255, 255, 255};
    grey.pixels = bytes;
    EXPECT_TRUE(img_alpha_runs(grey).empty());
}
