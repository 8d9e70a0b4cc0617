// The effect table's rows and enabled tests, and the state's reset defaults.
#include "posteffects/effect_table.h"
#include "posteffects/state.h"
#include "tests/posteffects/pfx_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The state can't be const: an enabled test takes a mutable pointer and may write to it, as the
// gapper row does when it is off. Rows come back in ascending order, which the vector comparisons
// below depend on.
std::vector<int> enabled_rows(pfx_state &s)
{
    std::vector<int> rows;
    for (int i = 0; i < pfx_effect_count; ++i)
        if (pfx_effect_table[i].enabled(&s))
            rows.push_back(i);
    return rows;
}

TEST(EffectTable, RowsHaveTheirNamesInTheirOrder)
{
    // The array is sized by pfx_effect_count, so more names than effects won't compile, while an
    // effect added without a name here leaves null pointers that fail the string comparison. The
    // position in this list is the row number that the other tests use, for example 34 for SHIFT
    // and 45 for GAPPER, so inserting a row in the middle shifts the numbers expected further
    // down. Spelling is compared exactly, including GRAP MAP beside grad_map.
    const char *rows[pfx_effect_count][2] = {
        {"ROTATE 90", "rotate_90"},   {"SCREENSHOT", "screenshot"},     {"MERGE IN", "merge_in"},
        {"MEDIAN", "median"},         {"FEEDBACK OUT", "feedback_out"}, {"RASTER", "raster"},
        {"LENS/TWIRL", "lens_twirl"}, {"FLIP", "flip"},                 {"MIRROR", "mirror"},
        {"MIRROR SMOOTH", "mirror_smooth"}, {"ZOOM2X", "zoom2x"},       {"ZOOM", "zoom"},
        {"MOSAIC", "mosaic"},         {"MOSAIC 8/16", "mosaic_8/16"},   {"VECTORIZE", "vectorize"},
        {"BLUR", "blur"},             {"GAUSIAN", "gausian"},           {"GRAY", "gray"},
        {"EMBOSS", "emboss"},         {"NEGA", "nega"},                 {"STROBO", "strobo"},
        {"MERGE SWAP", "merge_swap"}, {"THRESHOLD", "threshold"},       {"POSTERIZE", "posterize"},
        {"DITHER", "dither"},         {"FONT", "font"},                 {"MODULO", "modulo"},
        {"VERTICAL 3D", "vertical3d"}, {"LUMA PIXEL", "luma_pixel"},    {"LUMA BLUR", "luma_blur"},
        {"EMBOSS BLUR", "emboss_blur"}, {"PIX. INTERPOL", "pixelate_interpol"}, {"OFFSET", "offset"},
        {"TILE", "tile"},             {"SHIFT", "shift"},               {"DIFFERENCE", "difference"},
        {"HUE", "hue"},               {"SATURATION", "saturation"},     {"LEVELS", "levels"},
        {"3D SPHERE", "3dsphere"},    {"3D PLANE", "3dplane"},          {"STRETCH", "stretch"},
        {"COUNTOUR", "countour"},     {"HISTO DIST", "histo_dist"},     {"FEEDBACK IN", "feedback_in"},
        {"GAPPER", "gapper"},         {"ANAGLYPH", "anaglyph"},         {"GAMMA", "gamma"},
        {"KALEIDO", "kaleido"},       {"COPPER", "copper"},             {"CRT", "crt"},
        {"RGB SPLIT", "rgb_split"},   {"BLOCK SWAP", "block_swap"},     {"PIXEL SORT", "pixel_sort"},
        {"MERGE OUT", "merge_out"},   {"FADER SNAP", "fader_snap"},     {"SHARPEN", "sharpen"},
        {"GRAP MAP", "grad_map"},     {"OVERLAY", "overlay"},           {"hologram", "hologram"},
    };
    for (int i = 0; i < pfx_effect_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(pfx_effect_table[i].display_name, rows[i][0]);
        EXPECT_STREQ(pfx_effect_table[i].keyword, rows[i][1]);
        // enabled_rows() calls this pointer without a null check, so each row needs one, even an
        // effect that is rarely on.
        EXPECT_NE(pfx_effect_table[i].enabled, nullptr);
    }
}

TEST(EffectTable, AFreshlyResetStateEnablesOnlyShift)
{
    pfx_state s;
    pfx_state_set_defaults(&s, 640, 480);
    // A reset state is not an idle one, since SHIFT already reports enabled. The cases below
    // therefore start from quiet_state(), which enables no row at all: the zoom case with an empty
    // setter expects an empty list.
    EXPECT_EQ(enabled_rows(s), std::vector<int>{34});
}

// Each case switches one effect's fields on a quiet state; exactly the named rows test
// enabled afterwards.
struct enable_case {
    const char *what;
    // Each case has its own lambda type, and std::function lets them share one array. A setter
    // changes the state in place.
    std::function<void(pfx_state &)> set;
    // The complete list of enabled rows in ascending order, not just the one of interest, so a
    // field that also switches on an unrelated effect fails its case.
    std::vector<int> rows;
};

TEST(EffectTable, EachEffectTestsItsOwnFields)
{
    // Many effects need more than their flag. Some also want a level or a generator: merge on
    // alone gives row 2, and level 9 or generator 3 adds row 54; feedback on alone gives row 44,
    // and level 5 adds row 4. Others stay off while the level is neutral: saturation at 64,
    // stretch and gamma at 128, so the cases step one away, to 63, 129 and 127. The color levels
    // have no flag in their cases; blue at 254 is enough. Where the default level already counts,
    // as for gausian or posterize, the flag alone enables the row and level 0 turns it off.
    const enable_case cases[] = {
        {"rotate 90", [](pfx_state &s) { s.rotate_90_on = 1; }, {0}},
        {"screenshot request", [](pfx_state &s) { s.screenshot_request = 1; }, {1}},
        {"screenshot hold", [](pfx_state &s) { s.screenshot_hold = 1; }, {1}},
        {"merge on, level 0", [](pfx_state &s) { s.merge_on = 1; }, {2}},
        {"merge on, level 9", [](pfx_state &s) { s.merge_on = 1, s.merge_level = 9; }, {2, 54}},
        {"merge on, generator", [](pfx_state &s) { s.merge_on = 1, s.merge_level_gen = 3; }, {2, 54}},
        {"median", [](pfx_state &s) { s.median_on = 1; }, {3}},
        {"feedback on, level 0", [](pfx_state &s) { s.feedback_on = 1; }, {44}},
        {"feedback on, level 5", [](pfx_state &s) { s.feedback_on = 1, s.feedback_level = 5; }, {4, 44}},
        {"raster", [](pfx_state &s) { s.raster_on = 1; }, {5}},
        {"lens/twirl", [](pfx_state &s) { s.lens_twirl_on = 1; }, {6}},
        {"flip ver", [](pfx_state &s) { s.flip_ver = 1; }, {7}},
        {"mirror hor", [](pfx_state &s) { s.mirror_hor = 1; }, {8}},
        {"mirror ver cross", [](pfx_state &s) { s.mirror_ver_cross = 1; }, {9}},
        {"zoom2x fading out", [](pfx_state &s) { s.zoom2x_fade = 3; }, {10}},
        {"zoom on by default, size 0", [](pfx_state &) {}, {}},
        {"zoom size 10", [](pfx_state &s) { s.zoom_size = 10; }, {11}},
        {"zoom off, size 10", [](pfx_state &s) { s.zoom_on = 0, s.zoom_size = 10; }, {}},
        {"mosaic generator", [](pfx_state &s) { s.mosaic_size_gen = 2; }, {12}},
        {"mosaic 8/16", [](pfx_state &s) { s.mosaic816_on = 1; }, {13}},
        {"vectorize", [](pfx_state &s) { s.vectorize_on = 1; }, {14}},
        {"blur", [](pfx_state &s) { s.blur_on = 1; }, {15}},
        {"gausian at its default size", [](pfx_state &s) { s.gausian_on = 1; }, {16}},
        {"gausian size 0", [](pfx_state &s) { s.gausian_on = 1, s.gausian_size = 0; }, {}},
        {"gray", [](pfx_state &s) { s.gray_on = 1; }, {17}},
        {"emboss", [](pfx_state &s) { s.emboss_on = 1; }, {18}},
        {"nega", [](pfx_state &s) { s.nega_on = 1; }, {19}},
        {"strobo fading", [](pfx_state &s) { s.strobo_fade_step = 1; }, {20}},
        {"merge swap", [](pfx_state &s) { s.merge_swap_on = 1; }, {21}},
        {"threshold", [](pfx_state &s) { s.trashhold_on = 1; }, {22}},
        {"posterize level 0", [](pfx_state &s) { s.posterize_on = 1, s.posterize_level = 0; }, {}},
        {"posterize default level", [](pfx_state &s) { s.posterize_on = 1; }, {23}},
        {"dither", [](pfx_state &s) { s.dither_on = 1; }, {24}},
        {"font", [](pfx_state &s) { s.font_on = 1; }, {25}},
        {"modulo", [](pfx_state &s) { s.modulo_on = 1; }, {26}},
        {"vertical 3d size 0", [](pfx_state &s) { s.vertical3d_on = 1; }, {}},
        {"vertical 3d size 4", [](pfx_state &s) { s.vertical3d_on = 1, s.vertical3d_size = 4; }, {27}},
        {"luma pixel", [](pfx_state &s) { s.luma_pixel_on = 1, s.luma_pixel_size = 1; }, {28}},
        {"luma blur", [](pfx_state &s) { s.luma_blur_on = 1, s.luma_blur_size_gen = 1; }, {29}},
        {"emboss blur", [](pfx_state &s) { s.emboss_blur_on = 1, s.emboss_blur_size = 2; }, {30}},
        {"pix interpol", [](pfx_state &s) { s.pixelate_interpol_on = 1, s.pixelate_interpol_size = 2; }, {31}},
        {"offset at its default level", [](pfx_state &s) { s.offset_on = 1; }, {32}},
        {"tile", [](pfx_state &s) { s.tile_on = 1, s.tile_size = 3; }, {33}},
        {"shift position", [](pfx_state &s) { s.pos_y = 1; }, {34}},
        {"difference", [](pfx_state &s) { s.difference_on = 1; }, {35}},
        {"hue", [](pfx_state &s) { s.hue_on = 1, s.hue_level = 100; }, {36}},
        {"saturation at 64", [](pfx_state &s) { s.saturation_on = 1; }, {}},
        {"saturation at 63", [](pfx_state &s) { s.saturation_on = 1, s.saturation_level = 63; }, {37}},
        {"saturation generator", [](pfx_state &s) { s.saturation_on = 1, s.saturation_level_gen = 4; }, {37}},
        {"levels blue 254", [](pfx_state &s) { s.blue_level = 254; }, {38}},
        {"levels green generator", [](pfx_state &s) { s.green_level_gen = 1; }, {38}},
        {"3d sphere", [](pfx_state &s) { s.sphere3d_on = 1, s.sphere3d_size = 1; }, {39}},
        {"3d plane", [](pfx_state &s) { s.plane3d_on = 1; }, {40}},
        {"stretch at 128", [](pfx_state &s) { s.stretch_on = 1; }, {}},
        {"stretch at 129", [](pfx_state &s) { s.stretch_on = 1, s.stretch_level = 129; }, {41}},
        {"countour at its default step", [](pfx_state &s) { s.countour_on = 1; }, {42}},
        {"histo dist", [](pfx_state &s) { s.histodistort_on = 1, s.histodistort_level = 7; }, {43}},
        {"gapper", [](pfx_state &s) { s.gapper_on = 1; }, {45}},
        {"anaglyph", [](pfx_state &s) { s.anaglyph_on = 1; }, {46}},
        {"gamma at 128", [](pfx_state &s) { s.gamma_on = 1; }, {}},
        {"gamma at 127", [](pfx_state &s) { s.gamma_on = 1, s.gamma_level = 127; }, {47}},
        {"kaleido", [](pfx_state &s) { s.kaleido_on = 1; }, {48}},
        {"copper level 0", [](pfx_state &s) { s.copper_on = 1; }, {}},
        {"copper level 1", [](pfx_state &s) { s.copper_on = 1, s.copper_level = 1; }, {49}},
        {"crt", [](pfx_state &s) { s.crt_on = 1; }, {50}},
        {"rgb split", [](pfx_state &s) { s.rgb_split_on = 1; }, {51}},
        {"block swap", [](pfx_state &s) { s.block_swap_on = 1; }, {52}},
        {"pixel sort", [](pfx_state &s) { s.pixel_sort_on = 1; }, {53}},
        {"fader snap", [](pfx_state &s) { s.fader_snap = 1; }, {55}},
        {"sharpen", [](pfx_state &s) { s.sharpen_on = 1; }, {56}},
        {"grad map", [](pfx_state &s) { s.grad_map_on = 1; }, {57}},
        {"overlay", [](pfx_state &s) { s.overlay_on = 1; }, {58}},
        {"hologram", [](pfx_state &s) { s.hologram_on = 1; }, {59}},
    };
    for (const enable_case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new state for each case, so that fields set by one setter can't enable rows in the
        // next.
        pfx_state s = quiet_state(640, 480);
        c.set(s);
        EXPECT_EQ(enabled_rows(s), c.rows);
    }
}

TEST(EffectTable, GapperTestRestartsItsFrameCountWhileOff)
{
    // 12 and 3 differ from each other and from the default of 8, so the checks can tell a reload
    // of gapper_pending from a value left alone.
    pfx_state s = quiet_state(640, 480);
    s.gapper_frames = 12;
    s.gapper_pending = 3;
    // This call is more than a query: while the effect is off it copies gapper_frames into
    // gapper_pending, so the effect starts with a full count when it is switched on. Calling the
    // enabled test at other moments can therefore change the state.
    EXPECT_EQ(pfx_effect_table[45].enabled(&s), 0);
    EXPECT_EQ(s.gapper_pending, 12);

    s.gapper_on = 1;
    s.gapper_pending = 3;
    // With the effect on, the same call must leave the count alone; reloading it here would put it
    // back to 12 on each test. The result is compared with 0 and not with 1, as callers need only
    // a nonzero value.
    EXPECT_NE(pfx_effect_table[45].enabled(&s), 0);
    EXPECT_EQ(s.gapper_pending, 3);
}

TEST(State, ResetDefaults)
{
    pfx_state s;
    // Filling the state with a nonzero pattern first exposes a field the reset forgets: it would
    // hold 0x5A bytes, while untouched stack memory might happen to be 0 and pass.
    std::memset(&s, 0x5A, sizeof s);
    pfx_state_set_defaults(&s, 640, 480);
    EXPECT_EQ(s.allfx_on, 1);
    EXPECT_EQ(s.zoom_on, 1);
    EXPECT_EQ(s.mosaic_on, 1);
    // The zoom2x position starts at the middle of the size passed in: 640 / 2 and 480 / 2.
    EXPECT_EQ(s.zoom2x_pos_x, 320);
    EXPECT_EQ(s.zoom2x_pos_y, 240);
    EXPECT_EQ(s.zoom2x_mouse, 1);
    EXPECT_EQ(s.pos_gen, 12);
    EXPECT_EQ(s.vectorize_level, 200);
    EXPECT_EQ(s.vectorize_type, 1);
    EXPECT_EQ(s.blur_size, 1);
    EXPECT_EQ(s.trashhold_level, 128);
    EXPECT_EQ(s.high_color_g, 255);
    EXPECT_EQ(s.low_color_g, 0);
    // 255 is the neutral level. The enable cases show that 254 in one color is already enough to
    // switch on the LEVELS row, so a lower default would make a reset state enable it.
    EXPECT_EQ(s.red_level, 255);
    EXPECT_EQ(s.emboss_level, 127);
    EXPECT_EQ(s.offset_level, 255);
    EXPECT_EQ(s.offset_antialias, 1);
    EXPECT_EQ(s.gausian_size, 32);
    EXPECT_EQ(s.countour_step, 64);
    EXPECT_EQ(s.gapper_xfd, 1);
    EXPECT_EQ(s.gapper_frames, 8);
    EXPECT_EQ(s.gapper_pending, 8);
    // Gamma at 128 and saturation at 64 are neutral, so their rows stay off even with the flag
    // set, until the level moves or, for saturation, a generator is chosen.
    EXPECT_EQ(s.gamma_level, 128);
    EXPECT_EQ(s.saturation_level, 64);
    EXPECT_EQ(s.rgb_split_level, 127);
    EXPECT_EQ(s.grad_high_color_b, 255);
    EXPECT_EQ(s.grad_interval, 256);
    EXPECT_EQ(s.block_swap_size, 64);
    EXPECT_EQ(s.block_swap_rand_seed, 23);
    EXPECT_EQ(s.plane3d_angle_control, 2);
    EXPECT_EQ(s.kaleido_size, 256);
    EXPECT_EQ(s.plane3d_angle_y, 256);
    EXPECT_EQ(s.plane3d_scale, 64);
    EXPECT_EQ(s.stretch_level, 128);
    EXPECT_EQ(s.gpf_alfa, 255);
    EXPECT_EQ(s.gpf_pixel_similiar, 1);
    EXPECT_EQ(s.gpf_arc_length, 360);
    EXPECT_EQ(s.gpf_walk_steps, 50);
    // Clearing the state to zero isn't enough for these fields: 0 is a value a level can really
    // have, while -1 lies outside the 0 to 255 range of a byte level.
    for (int32_t key : {s.zoom_cache, s.emboss_cache_a, s.emboss_cache_b, s.emboss_cache_c, s.offset_level_cache,
                        s.offset_map_cache})
        EXPECT_EQ(key, -1);
    // Fields without a default are 0, the reserved bytes included.
    EXPECT_EQ(s.shift_x, 0);
    EXPECT_EQ(s.hologram_on, 0);
    EXPECT_EQ(s.reserved[0], 0);
    // The first and last bytes are checked, so a clear that stops short of the end of the reserved
    // block fails.
    EXPECT_EQ(s.reserved[sizeof s.reserved - 1], 0);
    for (const param_gen &g : s.gens) {
        EXPECT_EQ(g.rand, 0);
        EXPECT_EQ(g.out_a, 0);
    }
    // effect_order starts as the identity, entry i holding i, so a reset state lists the effects
    // in table order. A plain clear would leave 0 in each entry and name row 0 over and over.
    for (int i = 0; i < pfx_effect_count; ++i) {
        EXPECT_EQ(s.effect_order[i], i);
        EXPECT_EQ(s.pipeline[i].x, 0);
        EXPECT_EQ(s.pipeline[i].y, 0);
    }
}

TEST(State, ChannelRecordStartsWithItsDefaults)
{
    pfx_channel record;
    // The same approach as for the state: 0x33 bytes make a skipped field visible, since none of
    // the values expected below is built from that pattern.
    std::memset(&record, 0x33, sizeof record);
    pfx_channel_clear(&record);
    EXPECT_EQ(record.autochange_time, 1);
    // The starting mark is -1, not 0, so clearing the record to zero would not be enough.
    EXPECT_EQ(record.autochange_last, -1);
    EXPECT_EQ(record.fade_time, 5);
    EXPECT_EQ(record.fade_active, 0);
    EXPECT_EQ(record.combo_page, 0);
    // An index this far into the array shows that the clear reaches well beyond the first marks.
    EXPECT_EQ(record.combo_marks[449], 0);
    // The state held inside the record is cleared, not reset: pfx_state_set_defaults() would have
    // put 1 here. Code that needs a usable state in fade_from has to fill it first.
    EXPECT_EQ(record.fade_from.allfx_on, 0);
}

} // namespace
