// Whole runs of the bands' last source bytes taken several at once, against each run's blends
// made one by one.
#include "sources/picslicer/picslicer_compose_band_runs.h"

#include "tests/sources/picslicer/picslicer_widths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// d run through the blend rows of seq for the source byte s, one by one.
uint32_t blends_one_by_one(const std::string &seq, uint32_t s, uint32_t d)
{
    for (const char c : seq) {
        const uint32_t h = static_cast<uint8_t>(c);
        d = h * s / 127 + (127 - h) * d / 127;
    }
    return d;
}

// n faint rows 1, 2, 3, 1, 2, 3 ...: each blend moves the ends a little, none forgets them.
std::string faint_rows(int32_t n)
{
    std::string out;
    for (int32_t j = 0; j < n; ++j)
        out.push_back(static_cast<char>(1 + j % 3));
    return out;
}

void expect_runs_as_each_alone(picslicer_width lanes)
{
    std::string every_row;
    for (int h = 1; h < 128; ++h)
        every_row.push_back(static_cast<char>(h));
    // Runs of many lengths, so that those taken together end at different blends, a few
    // blends before the others do, and the rest go on in fewer lanes; three groups of runs; a
    // run of no blends; row 127, which forgets the frame's byte, within runs; sources of each
    // count up to a whole vector.
    const std::string forget(1, '\x7f');
    const std::vector<std::string> seq = {forget + faint_rows(60),
                                          "",
                                          faint_rows(40),
                                          faint_rows(50) + forget + faint_rows(3),
                                          every_row + every_row,
                                          faint_rows(280),
                                          std::string(90, '\x7f'),
                                          faint_rows(3),
                                          faint_rows(700) + forget + faint_rows(20),
                                          faint_rows(5)};
    std::vector<picslicer_whole_run> runs(seq.size());
    for (size_t r = 0; r < seq.size(); ++r) {
        runs[r].rows = reinterpret_cast<const uint8_t *>(seq[r].data());
        runs[r].n = seq[r].size();
        runs[r].count = 32 - r * 3;
        for (size_t i = 0; i < runs[r].count; ++i)
            runs[r].sources[i] = static_cast<uint16_t>((r * 71 + i * 29 + 1) % 256);
    }
    picslicer_whole_runs(lanes, runs);
    for (size_t r = 0; r < seq.size(); ++r)
        for (size_t i = 0; i < runs[r].count; ++i) {
            const uint32_t s = runs[r].sources[i];
            ASSERT_EQ(runs[r].low[i], blends_one_by_one(seq[r], s, 0))
                << picslicer_width_name(lanes) << ": run " << r << ", s " << s;
            ASSERT_EQ(runs[r].high[i], blends_one_by_one(seq[r], s, 255))
                << picslicer_width_name(lanes) << ": run " << r << ", s " << s;
        }
}

} // namespace

TEST(PicslicerComposeBands, WholeRunsTakenTogetherAgainstEachAlone)
{
    for (const picslicer_width lanes : picslicer_widths_here())
        expect_runs_as_each_alone(lanes);
}
