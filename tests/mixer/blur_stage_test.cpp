#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/frames.h"
#include "gfx/tables.h"
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"
#include "tests/mixer/frame_fixture.h"
#include "tests/mixer/upcall_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The mixer frame with the blur stage at work. Each frame's mix is what the test puts into
// the work frame before it (the render workers' deck 0 at the first fader's position 0).
class BlurStage : public MixerFrame {
protected:
    void SetUp() override
    {
        MixerFrame::SetUp();
        coltab_fill_default(); // row r weighs a byte by r / 127, rounded down
        blur_active = 0;
    }
    void TearDown() override
    {
        blur_active = 0;
        MixerFrame::TearDown();
    }

    // One mixing frame whose mix is grey level v (alpha 0xFF).
    static void frame_of_grey(int v)
    {
        fill(work_frame, 0xFF000000u | uint32_t(v) * 0x010101u);
        mixer_frame(20);
    }
    static int shown() { return output_frame[0] & 255; }
    static void blur_with(const char *mode, int32_t amount)
    {
        str_format(mixer_state.blur_mode_name, "%s", mode);
        mixer_state.blur = amount;
    }
};

TEST_F(BlurStage, TheAmountWithTheGeneratorIsHeldToItsRange)
{
    const struct {
        int32_t blur, gen_switch, offset;
        bool runs;
        bool frozen; // amount 127 of "motion": the picture stays
    } cases[] = {
        {0, 0, 0, false, false},     {60, 1, -80, false, false}, {100, 1, 50, true, true},
        {127, 0, 0, true, true},     {500, 0, 0, true, true},    {20, 0, -80, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.blur << " + " << c.offset);
        mixer_state.blur = c.blur;
        mixer_state.blur_gen = c.gen_switch;
        mixer_state.shared_gen.out_a = c.offset;
        blur_active = 0;
        frame_of_grey(100);
        uint32_t *const work = work_frame, *const blur = blur_frame;
        frame_of_grey(200);
        EXPECT_EQ(blur_active, c.runs ? 1 : 0);
        if (!c.runs) {
            EXPECT_EQ(work_frame, work); // no pointer changed hands
            EXPECT_EQ(blur_frame, blur);
            EXPECT_EQ(shown(), 200);
        } else if (c.frozen) {
            EXPECT_EQ(shown(), 100);
        } else {
            EXPECT_NE(shown(), 100);
            EXPECT_NE(shown(), 200);
        }
    }
}

TEST_F(BlurStage, FeedbackModes)
{
    const struct {
        const char *mode;
        int32_t amount;
        std::vector<std::pair<int, int>> mix_shown; // consecutive frames
    } cases[] = {
        // b + floor((w - b) x f / 256) with f = 255 - 2a: 253 at a = 1.
        {"motion", 1, {{0, 0}, {200, 197}, {0, 2}}},
        {"motion", 64, {{0, 0}, {200, 99}}},
        // 127 freezes the picture: f = 0, not 255 - 254 = 1, which would let a darker mix
        // pull it down by one a frame (100 + floor(-100 / 256) = 99).
        {"motion", 127, {{100, 100}, {0, 100}, {0, 100}}},
        // k = a x (sum / 3) / 255 from the previous picture. The first frame is seeded with
        // the mix itself: 120 + T[59][120] = 120 + 55; then 0 + T[87][175] = 119; then
        // 250 + T[59][119] = 250 + 55 saturates.
        {"lumasatur", 127, {{120, 175}, {0, 119}, {250, 255}}},
        // T[k][previous] + T[127 - k][mix]: 55 + 64, then T[59][119] + T[68][0] = 55 + 0.
        {"luma", 127, {{120, 119}, {0, 55}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.amount);
        blur_with(c.mode, c.amount);
        blur_active = 0;
        for (const auto &[mix, expected] : c.mix_shown) {
            frame_of_grey(mix);
            EXPECT_EQ(shown(), expected) << "mix " << mix;
            EXPECT_EQ(output_frame[0] & 0xFFFFFF, uint32_t(expected) * 0x010101u);
        }
    }
}

TEST_F(BlurStage, LumaModesKeepTheAlphaOfTheirPicture)
{
    blur_with("luma", 100);
    fill(work_frame, 0x7F646464u);
    mixer_frame(20);
    EXPECT_EQ(blur_frame[5] >> 24, 0x7Fu);
}

TEST_F(BlurStage, BoxModesBlurTheMixAlone)
{
    const struct {
        const char *mode;
        bool across, down;
    } cases[] = {{"horizontal", true, false}, {"vertical", false, true}, {"gausian", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        blur_with(c.mode, 3);
        // One bright pixel at (8, 2); a window of 3 spreads it to its neighbours, a third each.
        fill(work_frame, 0xFF000000u);
        work_frame[2 * W + 8] = 0xFFF0F0F0u;
        mixer_frame(20);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int weight_x = c.across ? (x >= 7 && x <= 9 ? 1 : 0) : (x == 8 ? 3 : 0);
                // Down, rows 1..3 take a third; the kernel refills rows 0, 4 and 5 from rows
                // 2, 3 and 2, which hold a third too.
                const int weight_y = c.down ? 1 : (y == 2 ? 3 : 0);
                const uint32_t v = uint32_t(0xF0 * weight_x / 3 * weight_y / 3);
                ASSERT_EQ(output_frame[y * W + x] & 0xFFFFFF, v * 0x010101u) << x << "," << y;
            }
        EXPECT_TRUE(spare_rows_untouched());
    }
}

TEST_F(BlurStage, WhereEachPictureIsAfterTheClosingExchange)
{
    const struct {
        const char *mode;
        const char *blur_holds;    // "blurred", "mix"
        const char *work_names;    // "mix" (its own buffer), "old blur"
        const char *channel_names; // "own", "mix"
    } cases[] = {
        {"motion", "blurred", "mix", "own"},      {"lumasatur", "blurred", "mix", "own"},
        {"luma", "blurred", "mix", "own"},        {"horizontal", "blurred", "old blur", "mix"},
        {"vertical", "blurred", "old blur", "mix"}, {"gausian", "blurred", "old blur", "own"},
        {"no such mode", "mix", "old blur", "own"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        blur_with(c.mode, 3);
        blur_active = 1; // no seeding: the blur frame holds the last picture
        fill(blur_frame, 0xFF808080u);
        fill(work_frame, 0xFF000000u);
        work_frame[2 * W + 8] = 0xFFF0F0F0u;
        const std::vector<uint32_t> mix(work_frame, work_frame + W * H);
        uint32_t *const work = work_frame, *const blur = blur_frame, *const channel = channel_work_frames[0];
        mixer_frame(20);
        const std::vector<uint32_t> blurred(blur_frame, blur_frame + W * H);
        // The colour stage read the picture that is now under the blur frame.
        for (int i = 0; i < W * H; ++i)
            ASSERT_EQ(output_frame[i] & 0xFFFFFF, blurred[i] & 0xFFFFFF) << i;
        EXPECT_EQ(blurred == mix, std::string(c.blur_holds) == "mix");
        if (std::string(c.work_names) == "mix") {
            EXPECT_EQ(work_frame, work);
            EXPECT_EQ(blur_frame, blur);
            EXPECT_TRUE(std::equal(mix.begin(), mix.end(), work_frame));
        } else {
            EXPECT_EQ(work_frame, blur);
        }
        EXPECT_EQ(channel_work_frames[0], std::string(c.channel_names) == "mix" ? work : channel);
        // Put the buffers back in their roles for the next case.
        work_frame = work;
        blur_frame = blur;
        channel_work_frames[0] = channel;
    }
}

TEST_F(BlurStage, TheSequencePlaysOneStepAMixingFrame)
{
    mixer_state.blur_seq_play = 1;
    str_format(mixer_state.blur_seq[1], "%s", "luma");
    str_format(mixer_state.blur_seq[2], "%s", "gausian");
    const std::vector<std::string> expected = {"motion", "luma", "gausian", "motion", "motion", "motion",
                                               "motion", "motion", "motion", "luma"};
    for (const std::string &name : expected)
        EXPECT_EQ(blur_pick_name(), name);
    // Played through the mixer frame; frames that do not mix leave the position alone.
    mixer_state.blur_seq_pos = 0.0f;
    mixer_frame(20);
    EXPECT_EQ(mixer_state.blur_seq_pos, 1.0f);
    about_screen_on = 1;
    mixer_frame(20);
    EXPECT_EQ(mixer_state.blur_seq_pos, 1.0f);
    about_screen_on = 0;
    // Switched off, the mode's own name; positions from outside are held to the steps.
    mixer_state.blur_seq_play = 0;
    EXPECT_EQ(std::string(blur_pick_name()), "motion");
    mixer_state.blur_seq_play = 1;
    mixer_state.blur_seq_pos = -3.0f;
    EXPECT_EQ(std::string(blur_pick_name()), "motion");
    mixer_state.blur_seq_pos = 1e9f;
    EXPECT_EQ(std::string(blur_pick_name()), "motion");
}

TEST_F(BlurStage, ChoosingAModeByHand)
{
    const char *modes[9] = {"motion", "luma", "vertical", "luma", "gausian", "lumasatur", "horizontal", "motion",
                            "vertical"};
    for (int i = 0; i < 9; ++i)
        blur_mode_select(modes[i], i == 8);
    EXPECT_EQ(std::string(mixer_state.blur_mode_name), "vertical");
    EXPECT_EQ(std::string(mixer_state.blur_seq[0]), "vertical"); // the ninth over the first
    EXPECT_EQ(std::string(mixer_state.blur_seq[1]), "luma");
    EXPECT_EQ(mixer_state.blur_seq_rec, 1);
    // Only the recorded choice became an event, already carried out.
    EXPECT_EQ(upcalls::events, (std::vector<upcalls::event>{{0, "blur", "vertical", 1}}));

    // Any name is taken, cut to its field; a step index from outside is held to the ring.
    mixer_state.blur_seq_rec = 42;
    blur_mode_select("a-name-of-forty-characters-from-a-script", 0);
    EXPECT_EQ(std::string(mixer_state.blur_mode_name), "a-name-of-forty-characters-fr");
    EXPECT_EQ(std::string(mixer_state.blur_seq[2]), "a-name-of-forty-characters-fr");
    EXPECT_EQ(mixer_state.blur_seq_rec, 3);
}

TEST_F(BlurStage, ModeNames)
{
    const struct {
        const char *name;
        int row;
    } cases[] = {{"motion", 0}, {"lumasatur", 1}, {"luma", 2}, {"horizontal", 3}, {"vertical", 4},
                 {"gausian", 5}, {"gaussian", -1}, {"Motion", -1}, {"", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(blur_mode_find(c.name), c.row) << c.name;
    const char keys[] = "ZXCVBN";
    for (int row = 0; row < blur_mode_count; ++row)
        EXPECT_EQ(blur_modes[row].key, keys[row]);
    EXPECT_EQ(blur_modes[blur_mode_count].blur, nullptr);
}

} // namespace
