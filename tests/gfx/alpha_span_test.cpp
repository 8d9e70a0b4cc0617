// A clipped row segment drawn by img_draw_alpha_span against img_draw_alpha_checked drawing the
// same segment of the picture with its coordinates.
#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Segments of every length up to 40 (the short ones below any vector step, the long ones
// past two), from both ends of a picture row to both ends of a frame row, through the
// picture's own alpha and without it, at alphas that take each row of the mode (0, 255 and
// between), with the built-in table and one whose rows all differ, at every lane width.
TEST(DrawAlphaSpan, TheSegmentAsTheCheckedDrawingDrawsIt)
{
    constexpr int fw = 48, fh = 3, pw = 44, ph = 2;
    render_size_scope size(fw, fh);
    struct restore {
        ~restore()
        {
            coltab_fill_default();
            vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
        }
    } restore_after;
    picture pic{};
    img_alloc_rgba(&pic, pw, ph);
    auto *src = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int i = 0; i < pw * ph; ++i)
        src[i] = uint32_t(i + 3) * 2654435761u;
    src[5] |= 0xFF000000u; // opaque and clear pixels, which the wide bodies take apart
    src[6] &= 0x00FFFFFFu;
    for (int i = 8; i < 16; ++i)
        src[pw + i] |= 0xFF000000u;
    for (const bool loaded : {false, true}) {
        coltab_fill_default();
        if (loaded)
            for (int r = 0; r < 384; ++r)
                for (int x = 0; x < 256; ++x)
                    coltab[r][x] = static_cast<uint8_t>(r * x + 1);
        const alpha_table table = alpha_table_check();
        for (const vector_lanes::lanes most :
             {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
            vector_lanes::set_widest_lanes(most);
            for (const uint8_t own : {0, 1})
                for (const uint8_t alpha : {0, 1, 100, 128, 254, 255})
                    for (int n = 1; n <= 40; ++n)
                        for (const int x : {0, fw - n})
                            for (const int sx : {0, pw - n}) {
                                const int y = 1 + n % 2, sy = n % 2;
                                std::vector<uint32_t> want(fw * fh);
                                for (int i = 0; i < fw * fh; ++i)
                                    want[i] = uint32_t(i) * 40503u * 40503u + 12345u;
                                std::vector<uint32_t> frame = want;
                                img_draw_alpha_checked(table, want.data(), x, y, n, 1, &pic, sx, sy, own, alpha);
                                img_draw_alpha_span(table, frame.data() + y * fw + x, src + sy * pw + sx, n, own,
                                                    alpha);
                                ASSERT_EQ(frame, want) << "n " << n << " at " << x << " from " << sx << ", own "
                                                       << int(own) << ", alpha " << int(alpha)
                                                       << (loaded ? ", changed table" : "") << ", lanes "
                                                       << int(most);
                            }
        }
    }
    picture_free(&pic);
}

} // namespace
