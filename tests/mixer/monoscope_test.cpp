#include "core/frames.h"
#include "gfx/font.h"
#include "gfx/picture.h"
#include "gfx/scale.h"
#include "mixer/mixer.h"
#include "platform/platform.h"
#include "tests/support/mixer_frames.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t CW = 640, CH = 480;
constexpr uint32_t marker = 0x5A5A5A5Au;

// Every frame the mixer frame touches, of one render size, each with a marked spare row, and
// the mixer started for that size.
class card_world {
public:
    card_world(int32_t w, int32_t h) : size_(w, h), w_(w), h_(h)
    {
        for (auto &b : buffers_)
            b.assign(size_t(w) * size_t(h + 1), marker);
        mixer_frames_attach(buffers_);
        EXPECT_TRUE(mixer_init());
        mixer_state_reset();
    }
    ~card_world()
    {
        mixer_frames_detach();
        mixer_state = {};
    }
    card_world(const card_world &) = delete;
    card_world &operator=(const card_world &) = delete;

    // No buffer was written past its picture.
    bool spare_rows_untouched() const
    {
        for (const auto &b : buffers_)
            for (size_t i = size_t(w_) * size_t(h_); i < b.size(); ++i)
                if (b[i] != marker)
                    return false;
        return true;
    }

private:
    render_size_scope size_;
    int32_t w_, h_;
    std::array<std::vector<uint32_t>, mixer_frame_buffer_count> buffers_;
};

class Monoscope : public testing::Test {
protected:
    void SetUp() override { monoscope_on = 1; }
    void TearDown() override
    {
        monoscope_on = 0;
        sys_fix_local_time(nullptr);
        render_size_scope size{16, 8};
        mixer_init(); // small buffers again for the other tests
    }

    static void at_time(int hour, int minute, int second)
    {
        static sys_local_time fixed;
        fixed = {2026, 3, 14, hour, minute, second};
        sys_fix_local_time(&fixed);
    }

    // What the card shows when the generator starts at seed: the card picture, the noise
    // patch from the generator's rule (state * 214013 + 2531011, draw bits 16..30, low 8 bits
    // of the draw as grey, the card's alpha kept), then the glyph cells keyed at 127.
    static std::vector<uint32_t> expected_card(uint32_t seed, const std::vector<std::pair<int, int>> &glyphs)
    {
        const uint32_t *card = reinterpret_cast<const uint32_t *>(monoscope_card.pixels);
        std::vector<uint32_t> out(card, card + size_t(CW) * CH);
        uint32_t state = seed;
        for (int y = 0; y < 120; ++y)
            for (int x = 480; x < 640; ++x) {
                state = state * 214013u + 2531011u;
                const uint32_t v = ((state >> 16) & 32767u) & 0xFFu;
                uint32_t &p = out[size_t(y) * CW + size_t(x)];
                p = (p & 0xFF000000u) | v * 0x010101u;
            }
        for (const auto &[x, cell] : glyphs)
            for (int r = 0; r < 40; ++r)
                for (int c = 0; c < 24; ++c) {
                    const uint8_t v = monoscope_digits.pixels[size_t(cell * 50 + r) * 24 + size_t(c)];
                    if (v != 127)
                        out[size_t(40 + r) * CW + size_t(x + c)] = v * 0x010101u;
                }
        return out;
    }

    static std::vector<std::pair<int, int>> clock_glyphs(int h1, int h2, bool colon, int m1, int m2)
    {
        std::vector<std::pair<int, int>> g = {{510, h1}, {530, h2}};
        if (colon)
            g.emplace_back(550, 10);
        g.insert(g.end(), {{570, m1}, {590, m2}});
        return g;
    }

    // The card resampled to the render size as the bilinear scaler does it.
    static std::vector<uint32_t> scaled(const std::vector<uint32_t> &card, uint32_t alpha_fill)
    {
        const int32_t w = render_size.width, h = render_size.height;
        std::vector<uint32_t> out(size_t(w) * size_t(h), alpha_fill);
        img_scale_bilinear(out.data(), w, h, card.data(), CW, CH, CW, w);
        return out;
    }

    static std::vector<uint32_t> picture_of(const uint32_t *frame)
    {
        return {frame, frame + size_t(render_size.width) * size_t(render_size.height)};
    }
};

TEST_F(Monoscope, PicturesHaveTheirShapeAndElevenDistinctGlyphCells)
{
    card_world world(16, 6);
    EXPECT_EQ(monoscope_card.type, 2);
    EXPECT_EQ(monoscope_card.width, 640);
    EXPECT_EQ(monoscope_card.height, 480);
    ASSERT_EQ(monoscope_digits.type, 1);
    EXPECT_EQ(monoscope_digits.width, 24);
    ASSERT_GE(monoscope_digits.height, 540);
    std::vector<std::vector<uint8_t>> cells;
    for (int cell = 0; cell < 11; ++cell) {
        const uint8_t *p = monoscope_digits.pixels + size_t(cell) * 50 * 24;
        cells.emplace_back(p, p + 40 * 24);
        int keyed = 0;
        for (uint8_t v : cells.back())
            keyed += v == 127;
        EXPECT_GT(keyed, 0) << cell;          // transparent around the glyph
        EXPECT_LT(keyed, 40 * 24 - 20) << cell; // and a glyph in it
    }
    for (int a = 0; a < 11; ++a)
        for (int b = a + 1; b < 11; ++b)
            EXPECT_NE(cells[size_t(a)], cells[size_t(b)]) << a << " " << b;
}

TEST_F(Monoscope, GlyphCellsShowTheDigitsAndTheColonInTheirOrder)
{
    card_world world(16, 6);
    // Cell d is the 8 x 16 font's character '0' + d (cell 10 ':') enlarged to 24 x 40: at the
    // middle of each font pixel's block the cell is white where the font is set and not
    // white (its black edge or transparent) where it is clear.
    const bitmap_font &font = *bitmap_font_get(4);
    ASSERT_EQ(font.width, 8);
    ASSERT_EQ(font.height, 16);
    for (int cell = 0; cell < 11; ++cell) {
        const int glyph = (cell == 10 ? ':' : '0' + cell) - font.first;
        for (int fr = 0; fr < 16; ++fr)
            for (int fc = 0; fc < 8; ++fc) {
                const int c = (2 * fc + 1) * 3 / 2, r = (2 * fr + 1) * 5 / 4;
                const uint8_t v = monoscope_digits.pixels[size_t(cell * 50 + r) * 24 + size_t(c)];
                EXPECT_EQ(v == 255, bitmap_font_pixel(font, glyph, fc, fr)) << cell << " at " << fc << "," << fr;
            }
    }
}

TEST_F(Monoscope, WithoutItsPicturesTheCardIsBlackAndNothingIsRead)
{
    const struct {
        const char *missing;
        int32_t w, h;
    } cases[] = {{"card", CW, CH}, {"digits", CW, CH}, {"card", 1280, 720}, {"digits", 320, 240}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.missing << " " << c.w << "x" << c.h);
        card_world world(c.w, c.h);
        picture &gone = std::string(c.missing) == "card" ? monoscope_card : monoscope_digits;
        picture_free(&gone);
        gone.pixels = nullptr; // the next start draws it again
        at_time(12, 34, 5);
        uint32_t *work = work_frame, *output = output_frame;
        mixer_frame(20);
        EXPECT_EQ(work_frame, work);
        EXPECT_EQ(output_frame, output);
        EXPECT_EQ(picture_of(output_frame), std::vector<uint32_t>(size_t(c.w) * size_t(c.h), 0u));
        EXPECT_EQ(work[0], marker);
        EXPECT_TRUE(world.spare_rows_untouched());
    }
}

TEST_F(Monoscope, AtTheCardSizeTheCardIsComposedInTheOutputBuffer)
{
    const struct {
        int hour, minute, second;
        std::vector<std::pair<int, int>> glyphs;
    } cases[] = {
        {12, 34, 5, clock_glyphs(1, 2, true, 3, 4)},
        {12, 34, 6, clock_glyphs(1, 2, false, 3, 4)}, // the colon's place shows the noise
        {9, 5, 0, clock_glyphs(0, 9, false, 0, 5)},   // hours with a leading zero
        {23, 59, 59, clock_glyphs(2, 3, true, 5, 9)},
    };
    card_world world(CW, CH);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second);
        at_time(c.hour, c.minute, c.second);
        sys_srand(77);
        uint32_t *work = work_frame, *output = output_frame, *scratch = channel_work_frames[0];
        mixer_frame(20);
        EXPECT_EQ(work_frame, work);
        EXPECT_EQ(output_frame, output);
        EXPECT_EQ(picture_of(output_frame), expected_card(77, c.glyphs));
        EXPECT_EQ(work[0], marker); // the work frame and the scratch frame are not touched
        EXPECT_EQ(scratch[0], marker);
    }
    EXPECT_TRUE(world.spare_rows_untouched());
}

TEST_F(Monoscope, Above640x480TheCardIsComposedInTheScratchFrameAndScaled)
{
    card_world world(1280, 720);
    at_time(12, 34, 5);
    sys_srand(5);
    uint32_t *work = work_frame, *output = output_frame;
    mixer_frame(20);
    const std::vector<uint32_t> card = expected_card(5, clock_glyphs(1, 2, true, 3, 4));
    EXPECT_EQ(work_frame, work);
    EXPECT_EQ(output_frame, output);
    // The scratch frame holds the card with rows 640 pixels apart.
    EXPECT_TRUE(std::equal(card.begin(), card.end(), channel_work_frames[0]));
    // Scaled by 2 across and 1.5 down; B, G and R written, the buffer's own alpha kept.
    EXPECT_EQ(picture_of(output_frame), scaled(card, marker & 0xFF000000u));
    EXPECT_EQ(work[0], marker);
    EXPECT_TRUE(world.spare_rows_untouched());
}

TEST_F(Monoscope, OtherRenderSizesGetTheCardScaledAndNoFrameIsOverrun)
{
    const struct {
        int32_t w, h;
        bool in_scratch; // channel 0's work frame holds a card
    } cases[] = {
        {16, 6, false}, {320, 240, false}, {639, 480, false}, {800, 480, true}, {640, 720, true}, {2000, 100, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        card_world world(c.w, c.h);
        at_time(9, 5, 1);
        sys_srand(3);
        uint32_t *output = output_frame;
        mixer_frame(20);
        const std::vector<uint32_t> card = expected_card(3, clock_glyphs(0, 9, true, 0, 5));
        EXPECT_EQ(output_frame, output);
        EXPECT_EQ(picture_of(output_frame), scaled(card, marker & 0xFF000000u));
        EXPECT_EQ(channel_work_frames[0][0] == marker, !c.in_scratch);
        EXPECT_TRUE(world.spare_rows_untouched());
    }
}

TEST_F(Monoscope, ConsecutiveFramesDifferOnlyInTheNoise)
{
    card_world world(CW, CH);
    at_time(10, 0, 2);
    mixer_frame(20);
    const std::vector<uint32_t> first = picture_of(output_frame);
    mixer_frame(20);
    const std::vector<uint32_t> second = picture_of(output_frame);
    int noise_changes = 0;
    for (int y = 0; y < CH; ++y)
        for (int x = 0; x < CW; ++x) {
            const size_t i = size_t(y) * CW + size_t(x);
            const bool in_noise = x >= 480 && y < 120;
            if (!in_noise)
                ASSERT_EQ(first[i], second[i]) << x << "," << y;
            else
                noise_changes += first[i] != second[i];
        }
    EXPECT_GT(noise_changes, 160 * 120 / 2);
}

} // namespace
