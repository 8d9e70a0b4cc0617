// picliner's own composite blends, single and in runs of equal blends repeated in registers
// until each pixel settles, along rows and down columns: the pixels img_composite gives, A
// bytes included, with the built-in blend table and another, in vector lanes and without.
#include "tests/sources/picliner/picliner_fixture.h"

#include "gfx/alpha.h"
#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_composite.h"
#include "sources/picliner/picliner_repeat.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PiclinerComposite : public PiclinerTest {
protected:
    // The frame pixels the repeats start from: ground's, or (nearly settled) ground's colours
    // under A 255 but for the first pixel's A 16, so that at alpha 2, which only raises A, only
    // the first pixel does not settle.
    static uint32_t repeat_start(int32_t at, int32_t other, bool nearly_settled)
    {
        const uint32_t v = ground(at, other);
        if (!nearly_settled)
            return v;
        return (v & 0x00FFFFFFu) | (at == 0 ? 0x10000000u : 0xFF000000u);
    }

    void TearDown() override
    {
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
        PiclinerTest::TearDown();
    }
};

// What count blends of one photo pixel at alpha leave of each pixel of expected (img_composite
// pixel by pixel), and whether each pixel met a blend that left it as it was.
void blend_repeatedly(std::vector<uint32_t> &expected, const picture *p, int32_t x0, int32_t y0, bool down,
                      uint8_t alpha, int32_t count, std::vector<uint8_t> &settled)
{
    settled.assign(expected.size(), 0);
    for (size_t k = 0; k < expected.size(); ++k)
        for (int32_t c = 0; c < count && !settled[k]; ++c) {
            uint32_t v = expected[k];
            const auto at = static_cast<int32_t>(k);
            img_composite(&v, 0, 0, 1, 1, p, down ? x0 : x0 + at, down ? y0 + at : y0, 1, 0, alpha);
            settled[k] = v == expected[k];
            expected[k] = v;
        }
}

// Photos of 45 pixels along x (rows) or y (columns): opaque; opaque but for one pixel in each
// step of eight; translucent; opaque for one step of sixteen, then A 254.
struct repeat_photo {
    const char *what;
    uint32_t (*alpha_of)(int32_t at);
    bool opaque;
};
const repeat_photo repeat_photos[] = {
    {"opaque", [](int32_t) { return 255u; }, true},
    {"opaque but for one pixel in each step", [](int32_t at) { return at % 8 == 5 ? 7u : 255u; }, false},
    {"translucent", [](int32_t at) { return uint32_t(at * 37 % 256); }, false},
    {"opaque, then steps of A 254", [](int32_t at) { return at < 16 ? 255u : 254u; }, false},
};
uint32_t repeat_pixel_of(const repeat_photo &photo, int32_t at)
{
    return photo.alpha_of(at) << 24 | uint32_t(at * 71 + 3) << 16 | uint32_t(at * 29) << 8 | uint32_t(255 - at);
}

// Runs of blends: one, a few unwatched, a few watched (a blend at alpha 255 settles on the
// second, one at alpha 2 raises A by 1 each time), many watched.
struct repeat_run {
    int32_t count;
    bool watch;
};
constexpr repeat_run repeat_runs[] = {{1, false}, {3, false}, {3, true}, {300, true}};
constexpr int repeat_alphas[] = {255, 254, 200, 100, 3, 2, 1, 0};

const char *lanes_name(vector_lanes::lanes widest)
{
    return widest == vector_lanes::lanes::sse2 ? ", no vector lanes" : widest == vector_lanes::lanes::avx2 ? ", AVX2 lanes" : "";
}

// Every alpha, run and start of the repeat tests.
struct repeat_case {
    int alpha;
    repeat_run run;
    bool nearly_settled;
};
std::vector<repeat_case> repeat_cases()
{
    std::vector<repeat_case> cases;
    for (const int alpha : repeat_alphas)
        for (const repeat_run &run : repeat_runs)
            for (const bool nearly_settled : {false, true})
                cases.push_back({alpha, run, nearly_settled});
    return cases;
}

std::string repeat_name(const repeat_photo &photo, const repeat_case &c, bool built_in, vector_lanes::lanes widest)
{
    return std::string(photo.what) + " at alpha " + std::to_string(c.alpha) + ", " + std::to_string(c.run.count) +
           (c.run.watch ? " watched" : "") + " blends" + (c.nearly_settled ? ", nearly settled" : "") +
           (built_in ? "" : ", another table") + lanes_name(widest);
}

TEST_F(PiclinerComposite, RowRepeatsEndAsEveryBlendAndTellWhetherEveryPixelSettled)
{
    constexpr int32_t n = 45; // two steps of sixteen, one of eight and a tail
    for (const bool built_in : {true, false}) {
        coltab_fill_default();
        if (!built_in)
            other_table();
        for (const auto widest : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
            vector_lanes::set_widest_lanes(widest);
            for (const repeat_photo &photo : repeat_photos) {
                const picture *p = world.add(photo.what, "browser", n, 1,
                                             [&](int32_t x, int32_t) { return repeat_pixel_of(photo, x); });
                const auto *s = reinterpret_cast<const uint32_t *>(p->pixels);
                for (const repeat_case &c : repeat_cases())
                    for (const bool known_opaque : {false, photo.opaque}) {
                        std::vector<uint32_t> expected(n), row(n);
                        for (int32_t x = 0; x < n; ++x)
                            expected[x] = row[x] = repeat_start(x, 5, c.nearly_settled);
                        std::vector<uint8_t> pixel_settled;
                        blend_repeatedly(expected, p, 0, 0, false, static_cast<uint8_t>(c.alpha), c.run.count,
                                         pixel_settled);
                        const bool settled = c.run.watch && std::count(pixel_settled.begin(), pixel_settled.end(), 0) == 0;
                        EXPECT_EQ(picliner_composite_repeat(row.data(), s, n, static_cast<uint8_t>(c.alpha), c.run.count,
                                                            c.run.watch, picliner_paths_now().repeat_lanes(), known_opaque),
                                  settled)
                            << repeat_name(photo, c, built_in, widest);
                        EXPECT_EQ(row, expected) << repeat_name(photo, c, built_in, widest);
                    }
            }
        }
    }
}

TEST_F(PiclinerComposite, ColumnRepeatsEndAsEveryBlendAndLeaveTheOtherColumns)
{
    constexpr int32_t n = 21; // two steps of eight and a tail, rows W apart
    for (const bool built_in : {true, false}) {
        coltab_fill_default();
        if (!built_in)
            other_table();
        for (const auto widest : {vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
            vector_lanes::set_widest_lanes(widest);
            for (const repeat_photo &photo : repeat_photos) {
                // Three columns wide, the photo's rows apart by its width.
                const picture *p = world.add(photo.what, "browser", 3, n,
                                             [&](int32_t, int32_t y) { return repeat_pixel_of(photo, y); });
                const auto *s = reinterpret_cast<const uint32_t *>(p->pixels) + 1;
                for (const repeat_case &c : repeat_cases()) {
                    std::vector<uint32_t> frame(W * n);
                    for (int32_t y = 0; y < n; ++y)
                        for (int32_t x = 0; x < W; ++x)
                            frame[y * W + x] = repeat_start(y, x, c.nearly_settled);
                    std::vector<uint32_t> expected = frame, column(n);
                    for (int32_t y = 0; y < n; ++y)
                        column[y] = frame[y * W + 7];
                    std::vector<uint8_t> pixel_settled;
                    blend_repeatedly(column, p, 1, 0, true, static_cast<uint8_t>(c.alpha), c.run.count, pixel_settled);
                    for (int32_t y = 0; y < n; ++y)
                        expected[y * W + 7] = column[y];
                    const bool settled = c.run.watch && std::count(pixel_settled.begin(), pixel_settled.end(), 0) == 0;
                    EXPECT_EQ(picliner_composite_repeat_column(frame.data() + 7, W, s, 3, n, static_cast<uint8_t>(c.alpha),
                                                               c.run.count, c.run.watch, picliner_paths_now().repeat_lanes()),
                              settled)
                        << repeat_name(photo, c, built_in, widest);
                    EXPECT_EQ(frame, expected) << repeat_name(photo, c, built_in, widest);
                }
            }
        }
    }
}

} // namespace
