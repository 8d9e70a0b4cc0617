// Fitting to the frame width from a picture handed over row by row.
#include "core/memory.h"
#include "gfx/scale.h"

#include "tests/support/lanes_scope.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct rows_given {
    const std::vector<uint32_t> *pixels;
    int32_t width;
    std::vector<int32_t> asked;
};

void give_row(const void *context, int32_t r, uint32_t *out)
{
    auto *given = static_cast<rows_given *>(const_cast<void *>(context));
    given->asked.push_back(r);
    std::memcpy(out, given->pixels->data() + int64_t{r} * given->width, size_t{4} * given->width);
}

} // namespace

// The bytes and fields of img_fit_width_from into a block a shown picture left, with every
// vector body: lower than the frame (bands), taller, narrower than the frame's width, much
// wider (a reduction), two pixels a side, and a frame-wide picture of another height. Rows
// are asked for top to bottom, none twice. Fitted in parts, the bytes are the same.
TEST(ScaleFitRows, GivesTheBytesOfAFitFromTheWholePicture)
{
    gfxlib_bilinear_weights_fill();
    render_size_scope rs(64, 36);
    struct fit_case {
        int pw, ph;
    };
    const fit_case cases[] = {{40, 12}, {16, 30}, {23, 17}, {200, 45}, {2, 2}, {64, 50}, {7, 200}};
    test_lanes::widest_restored restore;
    for (const vector_lanes::lanes lanes : test_lanes::all) {
        vector_lanes::set_widest_lanes(lanes);
        for (const fit_case &fc : cases) {
            SCOPED_TRACE(testing::Message() << test_lanes::name(lanes) << " " << fc.pw << "x" << fc.ph);
            picture whole{};
            ASSERT_EQ(img_alloc_rgba(&whole, fc.pw, fc.ph), 1);
            std::vector<uint32_t> source(size_t{1} * fc.pw * fc.ph);
            uint32_t seed = 777;
            for (uint32_t &p : source)
                p = (seed = seed * 1664525u + 1013904223u) & 0x00FFFFFFu;
            std::memcpy(whole.pixels, source.data(), source.size() * 4);
            const int64_t bytes = img_fit_width_bytes(&whole);
            ASSERT_EQ(bytes, int64_t{4} * 64 * img_fit_width_height(fc.pw, fc.ph));
            std::vector<uint8_t> want(static_cast<size_t>(bytes), 0xA5), got(static_cast<size_t>(bytes), 0xA5);
            picture from_whole{}, from_rows{};
            img_fit_width_from(&whole, want.data(), &from_whole);
            rows_given given{&source, fc.pw, {}};
            img_fit_width_rows(fc.pw, fc.ph, give_row, &given, got.data(), &from_rows);
            EXPECT_EQ(from_rows.pixels, got.data());
            EXPECT_EQ(from_rows.type, from_whole.type);
            EXPECT_EQ(from_rows.width, from_whole.width);
            EXPECT_EQ(from_rows.height, from_whole.height);
            EXPECT_EQ(from_rows.alpha_kind, 0);
            EXPECT_EQ(from_rows.palette_planes, nullptr);
            EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size()), 0);
            for (size_t k = 1; k < given.asked.size(); ++k)
                ASSERT_LT(given.asked[k - 1], given.asked[k]);
            ASSERT_FALSE(given.asked.empty());
            EXPECT_LT(given.asked.back(), fc.ph);

            // In three parts, the last first, cut inside the bands or the picture; the rows
            // outside a part stay as they were.
            const int32_t n = from_whole.height;
            for (const int32_t cut : {1, n / 3, n / 2 + 1}) {
                std::vector<uint8_t> parts(got.size(), 0xA5);
                const int32_t cuts[] = {0, cut, cut + n / 4, n};
                for (int k = 2; k >= 0; --k) {
                    img_fit_width_rows_part(fc.pw, fc.ph, give_row, &given, parts.data(), cuts[k], cuts[k + 1]);
                    const size_t done = size_t{4} * 64 * cuts[k];
                    ASSERT_EQ(std::memcmp(parts.data() + done, want.data() + done, parts.size() - done), 0) << cut;
                    for (size_t b = 0; b < done; ++b)
                        ASSERT_EQ(parts[b], 0xA5) << cut;
                }
            }
            picture fields{};
            fields.palette_rgb = got.data(); // cleared with the rest
            img_fit_width_rows_fields(fc.pw, fc.ph, got.data(), &fields);
            EXPECT_EQ(fields.type, from_rows.type);
            EXPECT_EQ(fields.width, from_rows.width);
            EXPECT_EQ(fields.height, from_rows.height);
            EXPECT_EQ(fields.pixels, from_rows.pixels);
            EXPECT_EQ(fields.palette_rgb, nullptr);
            EXPECT_EQ(fields.alpha_kind, 0);
            picture_free(&whole);
        }
    }
}
