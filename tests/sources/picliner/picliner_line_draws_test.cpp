// picliner's draws made from each line's frame place and drift: every field as the line's blit
// takes it, for both sets, at the photo's edges and at the ends of 32 bits.
#include "sources/picliner/picliner_line_draws.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string text_of(const picliner_draw &d)
{
    std::ostringstream s;
    s << "{" << d.x << ", " << d.y << ", " << d.w << ", " << d.h << ", " << d.sx << ", " << d.sy << ", "
      << int{d.alpha} << "}";
    return s.str();
}

// A 64 x 48 frame over an 80 x 40 photo. Each case is one line, made among others (its place and
// drift between two lines of other values), so that a draw made from the wrong line shows.
TEST(PiclinerLineDraws, EachDrawIsItsLinesBlit)
{
    constexpr int32_t fw = 64, fh = 48, pw = 80, ph = 40;
    struct {
        const char *what;
        bool columns;
        int32_t place;
        picliner_drift drift;
        picliner_draw want;
    } cases[] = {
        {"a column reads the photo column the drift puts under it", true, 5, {3, 0, 200}, {5, 0, 1, fh, 8, 0, 200}},
        {"a column past the photo's right edge reads from its left", true, 70, {15, 0, 255}, {70, 0, 1, fh, 5, 0, 255}},
        {"a column drifting left of the photo reads from its right", true, 2, {-5, 0, 7}, {2, 0, 1, fh, 77, 0, 7}},
        {"a column drifting down past the photo's foot reads from its top", true, 9, {0, 45, 100}, {9, 0, 1, fh, 9, 5, 100}},
        {"a column drifting up reads from the photo's foot", true, 9, {0, -1, 100}, {9, 0, 1, fh, 9, 39, 100}},
        {"a column whose drift is whole photos away", true, 63, {-161, 81, 0}, {63, 0, 1, fh, 62, 1, 0}},
        {"a strip drifting right reads the photo from that column", false, 7, {4, 0, 150}, {0, 7, fw, 11, 4, 7, 150}},
        {"a strip drifting left starts that far in and reads from the photo's first column", false, 7, {-6, 0, 150},
         {6, 7, fw, 11, 0, 7, 150}},
        {"a strip drifting down reads the rows that far below its own", false, 30, {0, 9, 255}, {0, 30, fw, 11, 0, 39, 255}},
        {"a strip drifting up past the photo's top reads above it (the blit cuts those rows)", false, 3, {0, -10, 1},
         {0, 3, fw, 11, 0, -7, 1}},
        {"drifts at the ends of 32 bits are held, not wrapped", false, 5, {INT32_MIN, INT32_MAX, 90},
         {INT32_MAX, 5, fw, 11, 0, INT32_MAX, 90}},
        {"a column's drifts at the ends of 32 bits wrap within the photo", true, 1, {INT32_MIN, INT32_MAX, 90},
         {1, 0, 1, fh, static_cast<int32_t>(((int64_t{1} + INT32_MIN) % pw + pw) % pw), INT32_MAX % ph, 90}},
    };
    for (const auto &c : cases) {
        const std::vector<int32_t> places{c.place + 1, c.place, c.place + 2};
        const std::vector<picliner_drift> drifts{{c.drift.xoff + 1, c.drift.yoff - 1, 17}, c.drift, {-3, 2, 33}};
        const picliner_line_draws draws{c.columns, places.data(), drifts.data(), places.size(), fw, fh, pw, ph};
        ASSERT_EQ(draws.size(), 3u) << c.what;
        EXPECT_EQ(text_of(draws[1]), text_of(c.want)) << c.what;
    }
}

} // namespace
