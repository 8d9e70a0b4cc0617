/*
 * Checks what mixer_state_reset leaves in mixer_state, first with an empty configuration and then
 * with scanline settings. Both tests go through reset_with, which rebuilds config_table from the
 * given lines before it resets, because the reset reads its settings from there. The render size
 * has to be set before that call too, since it limits the scanline heights. After each test the
 * fixture puts the saved configuration back and clears the state.
 */
#include "core/config.h"
#include "mixer/mixer.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

class MixerReset : public testing::Test {
protected:
    config_store saved_config = config_table;

    void TearDown() override
    {
        config_table = saved_config;
        mixer_state = {};
    }

    static void reset_with(const std::vector<const char *> &lines)
    {
        // Starting from an empty table makes the result depend on the given lines alone; otherwise
        // the settings of one case would carry over to the next in the same test.
        config_table = config_store{};
        for (const char *line : lines)
            config_add_line(line);
        mixer_state_reset();
    }
};

bool all_zero(const void *p, size_t n)
{
    const auto *b = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

// Compares field by field, so padding bytes between the fields cannot make a zero generator fail.
bool all_zero(const param_gen &g)
{
    return g.rand == 0 && g.sin == 0 && g.freq == 0 && g.hold == 0 && g.phase == 0.0f && g.hold_elapsed == 0 &&
           g.out_a == 0 && g.out_b == 0 && g.base == 0;
}

TEST_F(MixerReset, Defaults)
{
    render_size_scope size{1280, 720};
    // Fills the state with a non-zero pattern first, so that a field the reset forgets shows up.
    // On an already cleared state the zero checks below would pass without any reset.
    std::memset(&mixer_state, 0xAB, sizeof mixer_state);
    reset_with({});
    const mixer_state_block &s = mixer_state;

    // The named values: these defaults, every other one 0.
    const std::map<std::string, int32_t> set = {
        {"brightness", 64},          {"fader_rotate_add", 32},        {"fader2_rotate_add", 32},
        {"fader3_rotate_add", 32},   {"fader_rotate_dir", 1},         {"fader2_rotate_dir", 1},
        {"fader3_rotate_dir", 1},    {"fader_outline_fade_dir", 1},   {"fader2_outline_fade_dir", 1},
        {"fader3_outline_fade_dir", 1}, {"cross_fade_gen", 1},        {"cross_fade2_gen", 1},
        {"cross_fade3_gen", 1},      {"master_levels", 255}};
    // The table ends at the entry with a null name. A value missing from the set must be 0, so a
    // new non-zero default has to be added there as well.
    for (const mixer_value *v = mixer_values; v->name; ++v) {
        const auto it = set.find(v->name);
        EXPECT_EQ(*v->value, it == set.end() ? 0 : it->second) << v->name;
    }

    for (const char *name : {s.fader_type_name, s.fader2_type_name, s.fader3_type_name})
        EXPECT_STREQ(name, "cross");
    for (const fader_block *b : {&s.fader, &s.fader2, &s.fader3}) {
        for (int i = 0; i < 8; ++i) {
            EXPECT_STREQ(b->seq_type[i], "cross");
            EXPECT_STREQ(b->seq_param[i], "");
        }
        EXPECT_EQ(b->rotate_angle, 0.0f);
        EXPECT_EQ(b->rotate_pos, 0);
        EXPECT_EQ(b->seq_rec, 0);
        EXPECT_EQ(b->seq_pos, 0.0f);
    }
    for (const char *param : {s.fader_param, s.fader2_param, s.fader3_param})
        EXPECT_STREQ(param, "");
    EXPECT_STREQ(s.blur_mode_name, "motion");
    for (const char *step : s.blur_seq)
        EXPECT_STREQ(step, "motion");
    EXPECT_EQ(s.blur_seq_rec, 0);
    EXPECT_EQ(s.blur_seq_pos, 0.0f);

    // The fields without a name.
    EXPECT_TRUE(all_zero(s.deck_rendered, sizeof s.deck_rendered));
    EXPECT_TRUE(all_zero(s.deck_uses, sizeof s.deck_uses));
    EXPECT_TRUE(all_zero(s.deck_needed, sizeof s.deck_needed));
    EXPECT_EQ(s.cross_fade_mix, 0);
    EXPECT_EQ(s.cross_fade2_mix, 0);
    EXPECT_EQ(s.cross_fade3_mix, 0);
    EXPECT_EQ(s.frame_ms, 0);
    for (int32_t gen_switch : {s.blur_gen, s.time_distort_gen, s.contrast_gen, s.brightness_gen, s.colorize_gen,
                               s.colorize_color_gen})
        EXPECT_EQ(gen_switch, 0);
    EXPECT_TRUE(all_zero(s.outline_rgb, sizeof s.outline_rgb));
    // These are the generator structs, not the named values above: "cross_fade_gen" starts at 1 in
    // the value table, while the struct member of that name starts all zero.
    for (const param_gen *g : {&s.cross_fade_gen, &s.cross_fade2_gen, &s.cross_fade3_gen, &s.mouse_gen, &s.shared_gen})
        EXPECT_TRUE(all_zero(*g));
    EXPECT_EQ(s.scanline_blank, 0);
    EXPECT_EQ(s.scanline_blank_top, 60);
    EXPECT_EQ(s.scanline_blank_bottom, 60);
}

TEST_F(MixerReset, ScanlineBlankingFromTheConfiguration)
{
    // Heights are held between 1 and half the render height: 1000 at 720 gives 360, 60 at 100
    // gives 50, and 0, -3 or "abc" give 1. Without a line the height is 60. The switch is
    // independent of them, so a height can be set while blanking stays 0.
    const struct {
        int32_t height;
        std::vector<const char *> lines;
        uint8_t blank;
        int32_t top, bottom;
    } cases[] = {
        {720, {}, 0, 60, 60},
        {720, {"output_scanline_blank"}, 1, 60, 60},
        {720, {"output_scanline_blank_top_hei=1000"}, 0, 360, 60},
        {720, {"output_scanline_blank_bottom_hei=25"}, 0, 60, 25},
        {720, {"output_scanline_blank_top_hei=abc", "output_scanline_blank_bottom_hei=0"}, 0, 1, 1},
        {100, {"output_scanline_blank", "output_scanline_blank_top_hei=60", "output_scanline_blank_bottom_hei=-3"},
         1, 50, 1},
    };
    for (const auto &c : cases) {
        render_size_scope size{64, c.height};
        reset_with(c.lines);
        EXPECT_EQ(mixer_state.scanline_blank, c.blank) << c.height;
        EXPECT_EQ(mixer_state.scanline_blank_top, c.top) << c.height;
        EXPECT_EQ(mixer_state.scanline_blank_bottom, c.bottom) << c.height;
    }
}

} // namespace
