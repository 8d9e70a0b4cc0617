#include "core/frames.h"
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"
#include "platform/platform.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t spare = 0xA5A5A5A5u;

// The row offset at 640 x 480 (or another size): pixel i of the work frame holds the number
// i, so every output pixel tells where it came from.
class RowOffset : public testing::Test {
protected:
    std::vector<uint32_t> work, scratch;
    uint32_t *saved_work = work_frame, *saved_scratch = channel_work_frames[0];
    int32_t w = 0, h = 0;

    void use_size(int32_t width, int32_t height)
    {
        w = width, h = height;
        render_size = {w, h};
        const size_t n = size_t(w) * h;
        work.assign(n + w, spare);
        scratch.assign(n + w, spare);
        for (size_t i = 0; i < n; ++i)
            work[i] = uint32_t(i);
        work_frame = work.data();
        channel_work_frames[0] = scratch.data();
    }
    void SetUp() override
    {
        use_size(640, 480);
        mixer_state_reset();
    }
    void TearDown() override
    {
        work_frame = saved_work;
        channel_work_frames[0] = saved_scratch;
        mixer_state = {};
    }
    render_size_scope size{640, 480};

    bool spare_rows_intact() const
    {
        for (size_t i = size_t(w) * h; i < work.size(); ++i)
            if (work[i] != spare || scratch[i] != spare)
                return false;
        return true;
    }
    // Every pixel moved on by k places in reading order, with wrap-around.
    bool rotated_by(int64_t k) const
    {
        const int64_t n = int64_t(w) * h;
        for (int64_t d = 0; d < n; ++d)
            if (work[d] != uint32_t(((d - k) % n + n) % n))
                return false;
        return true;
    }
};

TEST_F(RowOffset, AllValuesZeroLeaveBothFrames)
{
    row_offset_stage(40);
    EXPECT_TRUE(rotated_by(0));
    EXPECT_EQ(scratch[0], spare); // the scratch frame was not even written
}

TEST_F(RowOffset, OffsetsRunOnWithTimeAndWrap)
{
    const struct {
        const char *name;
        int32_t start, start_add, pos, pos_add, dt;
        int32_t start_after, pos_after;
    } cases[] = {
        {"rows down with the bottom at the top", 460, 1, 0, 0, 40, 20, 0},
        {"pixels on in reading order", 0, 0, 0, 3, 10, 0, 30},
        {"both", 10, 2, 600, 5, 10, 30, 10},
        {"a time step of 0 repeats the shift", 7, 1, 9, 1, 0, 7, 9},
        // The clock set back: the offsets turn back, still inside the frame.
        {"back in time", 10, 1, 0, 0, -40, 450, 0},
        {"columns back in time", 0, 0, 5, 3, -10, 0, 615},
        {"far back", 0, 255, 0, 255, -100000, 0, 160},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        use_size(640, 480);
        mixer_state_reset();
        mixer_state.effect_row_start = c.start;
        mixer_state.effect_row_start_add = c.start_add;
        mixer_state.effect_row_pos = c.pos;
        mixer_state.effect_row_pos_add = c.pos_add;
        row_offset_stage(c.dt);
        EXPECT_EQ(mixer_state.effect_row_start, c.start_after);
        EXPECT_EQ(mixer_state.effect_row_pos, c.pos_after);
        EXPECT_TRUE(rotated_by(int64_t(c.start_after) * 640 + c.pos_after));
        EXPECT_TRUE(spare_rows_intact());
    }
    // Far back: -100000 x 255 = -25,500,000 is 0 rows (480 divides it) and -480 columns.
}

TEST_F(RowOffset, OffsetsWithoutARateAreCleared)
{
    mixer_state.effect_row_start = 100;
    mixer_state.effect_row_pos = 17;
    row_offset_stage(40);
    EXPECT_TRUE(rotated_by(0));
    EXPECT_EQ(mixer_state.effect_row_start, 0);
    EXPECT_EQ(mixer_state.effect_row_pos, 0);
}

TEST_F(RowOffset, SkippedPixelsShearThePicture)
{
    mixer_state.effect_row_size = 5;
    row_offset_stage(40);
    for (int64_t d : {0, 639})
        EXPECT_EQ(work[d], uint32_t(d));
    EXPECT_EQ(work[640], 645u);
    EXPECT_EQ(work[1279], 1284u);
    EXPECT_EQ(work[1280], 1290u);
    EXPECT_EQ(work[1919], 1929u);
    // Run k starts 5 k pixels further on; the source starts again at its first pixel when it
    // runs out.
    const int64_t n = 640 * 480;
    int64_t s = 0;
    bool restarted = false;
    for (int64_t d = 0; d < n; ++d) {
        ASSERT_EQ(work[d], uint32_t(s)) << d;
        s += (d % 640 == 639) ? 6 : 1;
        if (s >= n) {
            s = 0;
            restarted = true;
        }
    }
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(spare_rows_intact());
}

TEST_F(RowOffset, RandomValuesComeInTheirOrder)
{
    // The engine's generator from state 12345: state = state x 214013 + 2531011, each draw
    // (state >> 16) & 32767.
    uint32_t state = 12345;
    auto draw = [&state] {
        state = state * 214013u + 2531011u;
        return int32_t((state >> 16) & 32767);
    };
    sys_srand(12345);
    const int32_t row_draw = draw(), column_draw = draw(), skip_draw = draw();
    mixer_state.effect_row_start_add_rand = 7;
    mixer_state.effect_row_pos_add_rand = 11;
    mixer_state.effect_row_size_rand = 13;
    mixer_state.effect_row_size = 99;
    row_offset_stage(3);
    EXPECT_EQ(mixer_state.effect_row_start, 3 * (row_draw % 7) % 480);
    EXPECT_EQ(mixer_state.effect_row_pos, 3 * (column_draw % 11) % 640);
    EXPECT_EQ(mixer_state.effect_row_size, skip_draw % 13);

    // A skip drawn from 1 is always 0, whatever the stored skip.
    use_size(640, 480);
    mixer_state_reset();
    mixer_state.effect_row_size = 5;
    mixer_state.effect_row_size_rand = 1;
    row_offset_stage(40);
    EXPECT_EQ(mixer_state.effect_row_size, 0);
    EXPECT_TRUE(rotated_by(0));
}

TEST_F(RowOffset, SmallAndOddFrames)
{
    // 5 x 3: fifteen pixels, all copied; after a skip of 4 past the second row the source
    // starts again at its first pixel.
    use_size(5, 3);
    mixer_state_reset();
    mixer_state.effect_row_size = 4;
    row_offset_stage(20);
    const std::vector<uint32_t> expected = {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 0, 1, 2, 3, 4};
    EXPECT_EQ(std::vector<uint32_t>(work.begin(), work.begin() + 15), expected);
    EXPECT_TRUE(spare_rows_intact());

    // A skip below 0, written directly, reads nothing before the frame.
    use_size(5, 3);
    mixer_state_reset();
    mixer_state.effect_row_size = -3;
    mixer_state.effect_row_pos_add = 1;
    row_offset_stage(1);
    EXPECT_TRUE(rotated_by(1));
}

} // namespace
