// Every effect of the group on frames of a few pixels: each stays inside the frame (the
// sanitizers watch) and hands a frame back.
#include "core/input.h"
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the effect chain on six small frame sizes, once for each entry of a table of settings. An
// entry pairs a label with a function that switches on one effect, or a few together, often at an
// extreme level. For each pair of size and entry the test resets the channel's state, applies the
// entry, fills the frame and runs the chain nine times. The only thing asserted is that a frame
// comes back; a stray read or write shows up only in a sanitizer build.
struct setting {
    const char *what;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*set)(pfx_state &s);
};

// An entry writes only the fields that differ from quiet_state; the rest keep their quiet values.
// Distances such as -9999 and 9999 are far wider than the widest frame here, 21 pixels.
const setting settings[] = {
    {"lens", [](pfx_state &s) { s.lens_twirl_on = 1; }},
    {"twirl", [](pfx_state &s) { s.lens_twirl_on = s.twirl_mode = 1; }},
    {"flip", [](pfx_state &s) { s.flip_hor = s.flip_ver = 1; }},
    {"mirror", [](pfx_state &s) { s.mirror_hor = s.mirror_ver = 1; }},
    {"mirror smooth", [](pfx_state &s) { s.mirror_hor_cross = s.mirror_ver_cross = 1; }},
    {"zoom2x", [](pfx_state &s) { s.zoom2x_on = s.zoom2x_target = 1; s.zoom2x_pos_x = 7; s.zoom2x_pos_y = 7; }},
    {"zoom", [](pfx_state &s) { s.zoom_size = 640; }},
    {"zoom smooth", [](pfx_state &s) { s.zoom_size = 640; s.zoom_aa = 1; }},
    {"mosaic", [](pfx_state &s) { s.mosaic_size = 255; }},
    {"mosaic 8/16", [](pfx_state &s) { s.mosaic816_on = 1; s.mosaic816_type = 5; }},
    {"vectorize", [](pfx_state &s) { s.vectorize_on = 1; s.vectorize_level = 1000; }},
    {"raster", [](pfx_state &s) { s.raster_on = 1; s.raster_type = 7; }},
    {"median", [](pfx_state &s) { s.median_on = 1; s.median_level = 127; s.median_type = 1; }},
    {"pixel sort", [](pfx_state &s) { s.pixel_sort_on = 1; s.pixel_sort_type = 3; }},
    {"rgb split", [](pfx_state &s) { s.rgb_split_on = 1; s.rgb_split_level_type = 2; s.rgb_split_rx = -9999; s.rgb_split_gy = 9999; s.rgb_split_bx = 7; }},
    {"crt v1", [](pfx_state &s) { s.crt_on = 1; }},
    {"crt v3", [](pfx_state &s) { s.crt_on = 1; s.crt_type = 2; }},
    {"grad map", [](pfx_state &s) { s.grad_map_on = 1; s.grad_map_level = 200; s.grad_interval = 0; }},
    {"overlay", [](pfx_state &s) { s.overlay_on = 1; s.overlay_level = 200; s.overlay_pic_len = 999; s.overlay_pic_len_gen = 1; }},
    {"copper left_right", [](pfx_state &s) { s.copper_on = s.copper_shade = 1; s.copper_level = 255; s.copper_type = 5; }},
    {"copper top_bottom", [](pfx_state &s) { s.copper_on = s.copper_shade = 1; s.copper_level = 255; s.copper_type = 6; }},
    {"copper right", [](pfx_state &s) { s.copper_on = s.copper_shade = 1; s.copper_level = 255; s.copper_type = 1; }},
    {"hologram", [](pfx_state &s) { s.hologram_on = 1; }},
    {"sharpen", [](pfx_state &s) { s.sharpen_on = 1; }},
    {"offset", [](pfx_state &s) { s.offset_on = 1; s.offset_level = 100; }},
    {"shift", [](pfx_state &s) { s.pos_x = -3; s.pos_y = 5; s.gens[0].out_a = 9; }},
    {"vertical3d", [](pfx_state &s) { s.vertical3d_on = 1; s.vertical3d_size = 255; s.vertical3d_type = 4; }},
    {"3dsphere", [](pfx_state &s) { s.sphere3d_on = 1; s.sphere3d_size = 255; s.sphere3d_type = 1; }},
    {"3dplane", [](pfx_state &s) { s.plane3d_on = 1; s.plane3d_scale = 255; s.plane3d_angle_y = 300; }},
    {"kaleido", [](pfx_state &s) { s.kaleido_on = 1; s.kaleido_pos_x = 64; s.kaleido_rot = -64; }},
    {"kaleido v2", [](pfx_state &s) { s.kaleido_on = 1; s.kaleido_type = 1; s.kaleido_size = 32; }},
    {"tile", [](pfx_state &s) { s.tile_on = 1; s.tile_size = 255; }},
    {"feedback", [](pfx_state &s) { s.feedback_on = 1; s.feedback_level = 200; s.feedback_fader = 7; s.feedback_level_dir = 1; }},
    {"merge", [](pfx_state &s) { s.merge_on = s.merge_swap_on = 1; s.merge_level = 128; s.merge_fader = 1; }},
    {"gapper", [](pfx_state &s) { s.gapper_on = 1; s.gapper_frames = s.gapper_pending = 2; }},
    {"difference", [](pfx_state &s) { s.difference_on = 1; s.difference_type = 2; s.gray_on = 1; }},
    {"fader snap", [](pfx_state &s) { s.fader_snap = 1; }},
    {"rotate 90", [](pfx_state &s) { s.rotate_90_on = 1; s.rotate_90_dir = 1; }},
    {"rotate 90 scaled", [](pfx_state &s) { s.rotate_90_on = 1; s.rotate_90_scale = 1; }},
    {"stretch", [](pfx_state &s) { s.stretch_on = 1; s.stretch_level = 255; s.stretch_type = 3; }},
    {"block swap", [](pfx_state &s) { s.block_swap_on = 1; s.block_swap_size = 16; s.block_swap_rand = 512; }},
    {"anaglyph", [](pfx_state &s) { s.anaglyph_on = 1; s.anaglyph_level = 320; }},
    {"screenshot", [](pfx_state &s) { s.screenshot_request = 1; }},
    {"blur", [](pfx_state &s) { s.blur_on = 1; s.blur_size = 6; }},
    {"gausian", [](pfx_state &s) { s.gausian_on = 1; s.gausian_size = 255; s.gausian_type = 2; }},
    {"gray and nega", [](pfx_state &s) { s.gray_on = s.nega_on = 1; }},
    {"emboss", [](pfx_state &s) { s.emboss_on = 1; s.emboss_x = 32; s.emboss_y = -32; }},
    {"strobo", [](pfx_state &s) { s.strobo_on = s.strobo_phase = s.strobo_xfd = 1; s.strobo_delay = 255; }},
    {"threshold", [](pfx_state &s) { s.trashhold_on = 1; s.trashhold_mix = 1; s.trashhold_fade_mode = 2; }},
    {"posterize", [](pfx_state &s) { s.posterize_on = 1; s.posterize_level = 255; }},
    {"dither", [](pfx_state &s) { s.dither_on = 1; s.dither_type = 4; s.dither_fade_mode = 1; }},
    {"modulo", [](pfx_state &s) { s.modulo_on = 1; s.modulo_type = 2; }},
    {"luma pixel", [](pfx_state &s) { s.luma_pixel_on = 1; s.luma_pixel_size = 255; s.luma_pixel_type = 2; }},
    {"luma blur", [](pfx_state &s) { s.luma_blur_on = 1; s.luma_blur_size = 255; s.luma_blur_type = 3; }},
    {"emboss blur", [](pfx_state &s) { s.emboss_blur_on = 1; s.emboss_blur_size = 255; }},
    {"pixelate interpol", [](pfx_state &s) { s.pixelate_interpol_on = 1; s.pixelate_interpol_size = 255; }},
    {"hue, saturation, levels, gamma",
     [](pfx_state &s) {
         // LEVELS gets no switch here: the red level below is all that this entry changes for it.
         s.hue_on = s.saturation_on = s.gamma_on = 1;
         // A sector is 128 wide, so 300 is sector 2 at 44.
         s.hue_level = 300;
         // 64 is neutral; 127 nearly doubles each byte's distance from the luma, so results have
         // to be held to 0..255.
         s.saturation_level = 127;
         s.red_level = 10;
         // The steepest curve: bytes below 255 go to 0 and 255 stays.
         s.gamma_level = 0;
     }},
    {"countour", [](pfx_state &s) { s.countour_on = 1; s.countour_type = 3; }},
    {"histo dist", [](pfx_state &s) { s.histodistort_on = 1; s.histodistort_level = 320; }},
};

TEST(SmallFrames, EveryEffectStaysInsideTheFrame)
{
    // input_state is global, so it is copied here and put back at the end for the tests that
    // follow.
    const input_block saved = input_state;
    // A fixed pointer position keeps the result independent of what an earlier test left there.
    input_state.mouse_x = input_state.mouse_y = 1;
    // A single pixel, a single row and a single column come first. The larger sizes are no
    // multiples of 8 or 16: 9 = 8 + 1, 17 = 16 + 1 and 21 = 16 + 5, so blocks of those sizes would
    // be cut at the edges.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 3}, std::pair{5, 3}, std::pair{9, 17}, std::pair{21, 17}}) {
        // One channel serves all entries of a size; what it keeps outside the state and the frame
        // carries over from entry to entry.
        effect_channel ch(w, h);
        for (const setting &e : settings) {
            SCOPED_TRACE(std::string(e.what) + " on " + std::to_string(w) + "x" + std::to_string(h));
            // The reset must come before set(), or the effects of earlier entries would still be
            // on.
            ch.state() = quiet_state(w, h);
            e.set(ch.state());
            ch.fill_positions();
            // The frame is not filled again between runs. Several runs take effects with a memory
            // past their first call, such as the gapper, which is set to 2 frames.
            for (int run = 0; run < 9; ++run)
                ch.run();
            // ASSERT ends the whole test at the first null frame; the trace names the entry and
            // the size.
            ASSERT_NE(ch.frame, nullptr);
        }
    }
    input_state = saved;
}

} // namespace
