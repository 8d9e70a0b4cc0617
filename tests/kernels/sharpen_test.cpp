#include "kernels/sharpen.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

namespace {

// Steps of grey 100 to grey 200 (alpha 77): 5 x 100 - (100 + 200 + 100 + 100) = 0 just
// before the step and 5 x 200 - (100 + 200 + 200 + 200) = 300, held to 255, just after it;
// flat parts keep their value (5 v - 4 v), the frame's edges repeating themselves.
TEST(FrameSharpen, StepsAcrossAndDownAtEveryWidth)
{
    for (int w : {1, 2, 5, 8, 13, 17})
        for (int h : {1, 3, 6})
            for (bool across : {true, false})
                for (int step = 1; step < (across ? w : h); ++step) {
                    SCOPED_TRACE(testing::Message()
                                 << w << "x" << h << (across ? " column" : " row") << " step " << step);
                    kernel_fixture fx(w, h);
                    auto grey = [](int v) { return make_pixel(v, v, v, 77); };
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            fx.at(fx.frame, x, y) = grey((across ? x : y) < step ? 100 : 200);
                    frame_sharpen(fx.work[0], fx.frame);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const int k = across ? x : y;
                            const int v = k == step - 1 ? 0 : k == step ? 255 : k < step ? 100 : 200;
                            ASSERT_EQ(fx.at(fx.work[0], x, y), grey(v)) << x << "," << y;
                        }
                    EXPECT_TRUE(fx.spare_row_intact(fx.work[0]));
                }
}

TEST(FrameSharpen, ChannelsAreFilteredApartAndAlphaIsCopied)
{
    // A dot (B 50, G 10, R 0, alpha 9) on B 10, G 30, R 0 (alpha 200), in the vector part of a row.
    kernel_fixture fx(9, 3);
    fx.fill(fx.frame, make_pixel(10, 30, 0, 200));
    fx.at(fx.frame, 4, 1) = make_pixel(50, 10, 0, 9);
    frame_sharpen(fx.work[0], fx.frame);
    // Dot: B 250 - 40 = 210, G 50 - 120 < 0; its four neighbours: B 50 - 80 < 0, G 150 - 100 = 50.
    EXPECT_EQ(fx.at(fx.work[0], 4, 1), make_pixel(210, 0, 0, 9));
    for (auto [x, y] : {std::pair{3, 1}, std::pair{5, 1}, std::pair{4, 0}, std::pair{4, 2}})
        EXPECT_EQ(fx.at(fx.work[0], x, y), make_pixel(0, 50, 0, 200)) << x << "," << y;
    EXPECT_EQ(fx.at(fx.work[0], 3, 0), make_pixel(10, 30, 0, 200));
    EXPECT_EQ(fx.at(fx.work[0], 0, 0), make_pixel(10, 30, 0, 200));
}

} // namespace
