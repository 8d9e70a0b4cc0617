// picliner's own composite rows: the pixels img_composite gives, A bytes included, with the
// built-in blend table and another, in vector lanes and without.
#include "tests/sources/picliner/picliner_fixture.h"

#include "gfx/alpha.h"
#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_composite.h"

#include <vector>

namespace {

class PiclinerComposite : public PiclinerTest {
protected:
    void TearDown() override
    {
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
        PiclinerTest::TearDown();
    }
};

TEST_F(PiclinerComposite, RowsBlendAsImgComposite)
{
    constexpr int32_t n = 45; // two steps of sixteen, one of eight and a tail
    struct {
        const char *what;
        uint32_t (*alpha_of)(int32_t x); // the photo pixel's A
    } photos[] = {
        {"opaque", [](int32_t) { return 255u; }},
        {"opaque but for one pixel in each step", [](int32_t x) { return x % 8 == 5 ? 7u : 255u; }},
        {"translucent", [](int32_t x) { return uint32_t(x * 37 % 256); }},
        {"opaque, then steps of A 254", [](int32_t x) { return x < 16 ? 255u : 254u; }},
    };
    for (const bool built_in : {true, false}) {
        coltab_fill_default();
        if (!built_in)
            other_table();
        for (const auto widest : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
            vector_lanes::set_widest_lanes(widest);
            for (const auto &photo : photos) {
                const picture *p = world.add(photo.what, "browser", n, 1, [&](int32_t x, int32_t) {
                    return photo.alpha_of(x) << 24 | uint32_t(x * 71 + 3) << 16 | uint32_t(x * 29) << 8 | uint32_t(255 - x);
                });
                for (const int alpha : {255, 254, 200, 100, 3, 2, 1, 0}) {
                    std::vector<uint32_t> expected(W * H), row(n);
                    for (int32_t x = 0; x < n; ++x)
                        expected[x] = row[x] = ground(x, 5);
                    img_composite(expected.data(), 0, 0, n, 1, p, 0, 0, 1, 0, static_cast<uint8_t>(alpha));
                    picliner_composite_row(row.data(), reinterpret_cast<const uint32_t *>(p->pixels), n,
                                           static_cast<uint8_t>(alpha), built_in);
                    int differ = 0;
                    for (int32_t x = 0; x < n; ++x)
                        differ += row[x] != expected[x];
                    EXPECT_EQ(differ, 0) << photo.what << " at alpha " << alpha << (built_in ? "" : ", another table")
                                         << (widest == vector_lanes::lanes::sse2   ? ", no vector lanes"
                                             : widest == vector_lanes::lanes::avx2 ? ", AVX2 lanes"
                                                                                   : "");
                }
            }
        }
    }
}

} // namespace
