// The background frames kept per deck row.
#include "core/frames.h"
#include "core/memory.h"
#include "sources/kit/kit.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The expected numbers follow from the 12 x 5 size: 60 pixels and 240 bytes a frame. Memory is
// compared with the count taken at the start, so only what the frame calls allocate is measured.
TEST(SourceBackground, OneZeroedFramePerRowKeptUntilTheSizeChanges)
{
    source_env env(12, 5);
    const int64_t before = mem_usage.load();
    std::set<uint32_t *> frames;
    for (uint32_t row = 0; row < 7; ++row) {
        uint32_t *f = source_bg_frame(row);
        ASSERT_NE(f, nullptr) << row;
        EXPECT_TRUE(std::all_of(f, f + 60, [](uint32_t p) { return p == 0; }));
        // A set keeps each address once, so seven entries at the end prove that no two rows share
        // a frame.
        frames.insert(f);
    }
    EXPECT_EQ(frames.size(), 7u);
    // Rows 0 to 6 have frames; row 7 is the first past the end and gets null, with no memory added
    // to the count below.
    EXPECT_EQ(source_bg_frame(7), nullptr);
    EXPECT_EQ(mem_usage.load() - before, 7 * 12 * 5 * 4);

    // What a render leaves is there at the next.
    uint32_t *f = source_bg_frame(2);
    std::fill(f, f + 60, 0x01020304u);
    EXPECT_EQ(source_bg_frame(2), f);
    EXPECT_EQ(f[59], 0x01020304u);

    // Another render size makes a new zeroed frame of that size.
    env.resize(20, 9);
    uint32_t *g = source_bg_frame(2);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(std::all_of(g, g + 180, [](uint32_t p) { return p == 0; }));
    // Only the row asked for is remade: six rows keep their old 240 bytes and row 2 now has 720,
    // 2160 in all, so its old frame was released.
    EXPECT_EQ(mem_usage.load() - before, 6 * 12 * 5 * 4 + 20 * 9 * 4);

    source_bg_frames_free();
    EXPECT_EQ(mem_usage.load(), before);
}

TEST(SourceBackground, MadeAheadForTheRenderingRowsThenHandedOutAsTheyAre)
{
    source_env env(12, 5);
    // Frames still held from earlier would count in the starting figure and hide what the make
    // call allocates, so they go first.
    source_bg_frames_free();
    const int64_t before = mem_usage.load();
    source_bg_frames_make();
    EXPECT_EQ(mem_usage.load() - before, 4 * 12 * 5 * 4);
    source_bg_frames_make(); // made already: nothing new
    for (uint32_t row = 0; row < 4; ++row) {
        uint32_t *f = source_bg_frame(row);
        ASSERT_NE(f, nullptr) << row;
        EXPECT_TRUE(std::all_of(f, f + 60, [](uint32_t p) { return p == 0; })) << row;
    }
    EXPECT_EQ(mem_usage.load() - before, 4 * 12 * 5 * 4);
    EXPECT_NE(source_bg_frame(4), nullptr); // a higher row makes its own when asked
    EXPECT_EQ(mem_usage.load() - before, 5 * 12 * 5 * 4);
    source_bg_frames_free();
    EXPECT_EQ(mem_usage.load(), before);
}

TEST(SourceBackground, NoFrameWithoutARenderSize)
{
    source_env env(0, 0);
    EXPECT_EQ(source_bg_frame(0), nullptr);
}

} // namespace
