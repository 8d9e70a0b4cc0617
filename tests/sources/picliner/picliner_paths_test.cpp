// The one choice of picliner's drawing bodies: the widest lanes the test allows, never wider,
// and the 512-bit strategies only on the built-in blend table, whose formula they multiply by.
#include "tests/sources/picliner/picliner_fixture.h"

#include "gfx/tables.h"
#include "sources/picliner/picliner_paths.h"
#include "tests/support/lanes_scope.h"

#include <string>

namespace {

using PiclinerPaths = PiclinerTest;

// Each case sets the blend table and the widest lanes, then takes the paths afresh, so every
// answer is checked against both settings together.
TEST_F(PiclinerPaths, FollowTheLanesAllowedAndTheTable)
{
    const test_lanes::widest_restored restore;
    struct expected {
        vector_lanes::lanes allowed;
        bool built_in;
        picliner_lanes lanes, repeat_lanes;
        bool avx512_built_in;
    };
    using L = picliner_lanes;
    // Another table leaves lanes at the width allowed but holds repeat_lanes to sse2: with avx512
    // allowed, lanes is avx512, repeat_lanes sse2 and avx512_built_in false.
    const expected cases[] = {
        {vector_lanes::lanes::sse2, true, L::sse2, L::sse2, false},
        {vector_lanes::lanes::avx2, true, L::avx2, L::avx2, false},
        {vector_lanes::lanes::avx512, true, L::avx512, L::avx512, true},
        {vector_lanes::lanes::sse2, false, L::sse2, L::sse2, false},
        {vector_lanes::lanes::avx2, false, L::avx2, L::sse2, false},
        {vector_lanes::lanes::avx512, false, L::avx512, L::sse2, false},
    };
    for (const expected &c : cases) {
        // The table outlives a case, so it is filled anew before each one; other_table() must come
        // after this, and both before picliner_paths_now().
        coltab_fill_default();
        if (!c.built_in)
            other_table();
        vector_lanes::set_widest_lanes(c.allowed);
        const picliner_paths paths = picliner_paths_now();
        const std::string what = std::string(test_lanes::name(c.allowed)) + (c.built_in ? "" : ", another table");
        EXPECT_EQ(paths.lanes, c.lanes) << what;
        EXPECT_EQ(paths.built_in, c.built_in) << what;
        EXPECT_EQ(paths.repeat_lanes(), c.repeat_lanes) << what;
        EXPECT_EQ(paths.avx512_built_in(), c.avx512_built_in) << what;
    }
    // The last case ends on the other table, which would otherwise stay in place after the loop.
    coltab_fill_default();
}

} // namespace
