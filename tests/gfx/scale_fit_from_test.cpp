// Fitting to the frame width from a picture the caller keeps, into a block of any content.
#include "core/memory.h"
#include "gfx/scale.h"

#include "tests/support/lanes_scope.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The bytes of img_fit_width over a block a shown picture left (bands, alpha and all), with
// every vector body of the scaler; the source keeps its size and colours, its alpha bytes
// become 0, and the memory total stays.
TEST(ScaleFitFrom, AnyBlockGivesTheBytesOfAFreshFit)
{
    gfxlib_bilinear_weights_fill();
    render_size_scope rs(64, 36);
    struct fit_case {
        int pw, ph;
        uint8_t type;
    };
    // Lower than the frame (bands), taller, one column wide (the scaler's plain loop),
    // and an 8-bit one with bands.
    const fit_case cases[] = {{40, 12, 2}, {16, 30, 2}, {1, 5, 2}, {40, 12, 1}};
    test_lanes::widest_restored restore;
    for (const vector_lanes::lanes lanes : test_lanes::all) {
        vector_lanes::set_widest_lanes(lanes);
        for (const fit_case &fc : cases) {
            SCOPED_TRACE(testing::Message() << test_lanes::name(lanes) << " " << fc.pw << "x" << fc.ph << " type "
                                            << int(fc.type));
            const int bpp = fc.type == 2 ? 4 : 1;
            const size_t source_bytes = size_t{1} * fc.pw * fc.ph * bpp;
            picture fresh{}, kept{};
            for (picture *pic : {&fresh, &kept}) {
                ASSERT_EQ(fc.type == 2 ? img_alloc_rgba(pic, fc.pw, fc.ph) : img_alloc_grey(pic, fc.pw, fc.ph), 1);
                for (size_t k = 0; k < source_bytes; ++k)
                    pic->pixels[k] = static_cast<uint8_t>(k * 37 + k / 5 + 1); // alpha bytes not 0
            }
            const std::vector<uint8_t> colours(kept.pixels, kept.pixels + source_bytes);
            img_fit_width(&fresh);
            const int64_t bytes = img_fit_width_bytes(&kept);
            ASSERT_EQ(bytes, int64_t{64} * fresh.height * bpp);
            std::vector<uint8_t> block(static_cast<size_t>(bytes), 0xA5); // what a shown picture left
            picture fitted{};
            const int64_t before = mem_usage.load();
            img_fit_width_from(&kept, block.data(), &fitted);
            EXPECT_EQ(mem_usage.load(), before);
            EXPECT_EQ(fitted.pixels, block.data());
            EXPECT_EQ(fitted.type, fresh.type);
            EXPECT_EQ(fitted.width, 64);
            ASSERT_EQ(fitted.height, fresh.height);
            EXPECT_EQ(std::memcmp(block.data(), fresh.pixels, block.size()), 0);
            ASSERT_EQ(kept.width, fc.pw);
            ASSERT_EQ(kept.height, fc.ph);
            for (size_t k = 0; k < source_bytes; ++k)
                ASSERT_EQ(kept.pixels[k], fc.type == 2 && k % 4 == 3 ? 0 : colours[k]) << k;
            picture_free(&fresh);
            picture_free(&kept);
        }
    }
}
