// The stretches of a row's blends that come round are those a blend-by-blend search finds,
// whichever vector lanes look for the round lengths and however far apart the blends' fields
// lie.
#include <gtest/gtest.h>

#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_blend_stretches.h"
#include "tests/sources/picliner/picliner_stretch_model.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Rows of blend names (0, 1, 2, ...): stretches each a round of a few names over and over,
// some as long as the longest round looked for, and in every other row a name off here and there,
// between stretches of names at random, each row from name 0 on. Few names, so that many round
// lengths find a blend back and their walks cross the stretches found.
std::vector<std::vector<int>> named_rows()
{
    uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    std::vector<std::vector<int>> rows;
    for (int r = 0; r < 60; ++r) {
        const int names = 2 + r % 4;
        std::vector<int> row{0};
        while (row.size() < 300 + static_cast<size_t>(r) * 10) {
            if (next(3) == 0) {
                for (int k = next(20); k > 0; --k)
                    row.push_back(next(names));
                continue;
            }
            const int period = r % 5 == 0 ? 60 + next(5) : 1 + next(12);
            std::vector<int> round;
            for (int k = 0; k < period; ++k)
                round.push_back(next(names));
            for (int k = period * (2 + next(6)); k > 0; --k)
                row.push_back(r % 2 == 1 && next(40) == 0 ? next(names) : round[static_cast<size_t>(k) % round.size()]);
        }
        rows.push_back(row);
    }
    return rows;
}

struct field_choice {
    const char *what;
    std::function<picliner_row_blend(int)> blend; // the blend of a name
};

TEST(PiclinerBlendStretches, StretchesAreThoseOfTheBlendByBlendSearch)
{
    // Each way gives the names blends that differ in one field only, near or far apart.
    const field_choice fields[] = {
        {"near photo places", [](int n) { return picliner_row_blend{4000 + n, 2, 100, 1}; }},
        {"photo places 2^31 apart",
         [](int n) { return picliner_row_blend{-5 + n * (int64_t{1} << 31), 2, 100, 1}; }},
        {"photo places up to 2^30 back and on",
         [](int n) { return picliner_row_blend{(n % 2 == 0 ? 1 : -1) * (int64_t{1} << 30) + n, 2, 100, 1}; }},
        {"counts", [](int n) { return picliner_row_blend{77, 1 + n, 100, 1}; }},
        // Names 2 k and 2 k + 1 differ in their counts' bit 16 and in their places' last bit.
        {"counts past 16 bits",
         [](int n) { return picliner_row_blend{300 + n % 2, 1 + (n % 2 == 0 ? 65536 : 0) + n / 2 * 131072, 100, 1}; }},
        {"alphas", [](int n) { return picliner_row_blend{77, 2, static_cast<uint8_t>(10 + n), 1}; }},
        {"alpha and opaque",
         [](int n) { return picliner_row_blend{77, 2, static_cast<uint8_t>(100 + n / 2), static_cast<uint8_t>(n % 2)}; }},
    };
    const std::vector<std::vector<int>> rows = named_rows();
    using vector_lanes::lanes;
    int32_t found_in_all = 0;
    for (const auto widest : {lanes::avx512, lanes::avx2}) {
        vector_lanes::set_widest_lanes(widest);
        for (const field_choice &f : fields)
            for (size_t r = 0; r < rows.size(); ++r) {
                std::vector<picliner_row_blend> blends;
                for (const int n : rows[r])
                    blends.push_back(f.blend(n));
                const std::vector<picliner_blend_cycle> want = stretches_blend_by_blend(blends);
                std::vector<picliner_blend_cycle> found;
                picliner_find_blend_stretches(blends, picliner_paths_now().lanes, found);
                const std::string note = std::string(f.what) + ", row " + std::to_string(r) +
                                         (widest == lanes::avx2 ? ", AVX2 lanes" : "");
                ASSERT_EQ(found.size(), want.size()) << note;
                for (size_t k = 0; k < found.size(); ++k) {
                    EXPECT_EQ(found[k].start, want[k].start) << note << ", stretch " << k;
                    EXPECT_EQ(found[k].end, want[k].end) << note << ", stretch " << k;
                    EXPECT_EQ(found[k].period, want[k].period) << note << ", stretch " << k;
                }
                found_in_all += static_cast<int32_t>(want.size());
            }
    }
    vector_lanes::set_widest_lanes(lanes::avx512);
    // The rows have stretches to find: a search finding none would not pass for this one.
    EXPECT_GT(found_in_all, 1000);
}

} // namespace
