// The posteffects that move, coarsen, sort and keep pixels, each alone in a channel's chain
// on a 1280x720 frame, beside a memcpy of the frame (paired.h): LENS and TWIRL (mouse in the
// middle), FLIP, MIRROR and MIRROR SMOOTH (both parts each), ZOOM2X halfway and doubling,
// ZOOM by table and by Lanczos, MOSAIC, MOSAIC 8/16 flat and smooth, VECTORIZE at levels
// 200 and 1000 (filled, and outlined at 1000), RASTER with a 2 x 2, a fixed 4 x 4 and the
// random 8 x 8 permutation, MEDIAN at radius 1 and 16 along rows and down columns, and
// PIXEL SORT by value and by grey; OFFSET at full and half level (over a ripple map made
// here), SHIFT, VERTICAL 3D as bars and fading bars, 3D SPHERE, 3D PLANE, KALEIDO in both
// cell shapes, TILE; FEEDBACK (OUT and IN together) by cross-fade up and down and by
// offset, MERGE IN, SWAP and OUT, MERGE SWAP alone, GAPPER averaging, DIFFERENCE in colour
// and in grey (with GRAY on, which the grey mode needs), FADER SNAP; ROTATE 90 plain and
// scaled, STRETCH, BLOCK SWAP and ANAGLYPH (see bench/support/pfx_one_effect.h).
#include "bench/support/pfx_one_effect.h"

namespace {

EFFECT(lens, s.lens_twirl_on = 1; s.twirl_mode = 0);
EFFECT(twirl, s.lens_twirl_on = 1; s.twirl_mode = 1);
EFFECT(flip_both, s.flip_hor = s.flip_ver = 1);
EFFECT(mirror_both, s.mirror_hor = s.mirror_ver = 1);
EFFECT(mirror_smooth_both, s.mirror_hor_cross = s.mirror_ver_cross = 1);
EFFECT(zoom2x_halfway, s.zoom2x_on = s.zoom2x_target = 1; s.zoom2x_fade = 3);
EFFECT(zoom2x_doubling, s.zoom2x_on = s.zoom2x_target = 1; s.zoom2x_fade = 8);
EFFECT(zoom_table_160, s.zoom_on = 1; s.zoom_size = 160);
EFFECT(zoom_lanczos_160, s.zoom_on = 1; s.zoom_size = 160; s.zoom_aa = 1);
EFFECT(mosaic_sqr_8, s.mosaic_on = 1; s.mosaic_size = 8);
EFFECT(mosaic816_8, s.mosaic816_on = 1; s.mosaic816_type = 0);
EFFECT(mosaic816_16_smooth, s.mosaic816_on = 1; s.mosaic816_type = 5);
EFFECT(vectorize_flat_200, s.vectorize_on = 1; s.vectorize_level = 200);
EFFECT(vectorize_flat_1000, s.vectorize_on = 1; s.vectorize_level = 1000);
EFFECT(vectorize_wire_1000, s.vectorize_on = 1; s.vectorize_level = 1000; s.vectorize_type = 0);
EFFECT(raster_2x2_diagonal, s.raster_on = 1; s.raster_type = 0);
EFFECT(raster_4x4_scramble, s.raster_on = 1; s.raster_type = 5);
EFFECT(raster_8x8_random, s.raster_on = 1; s.raster_type = 7);
EFFECT(median_hor_1, s.median_on = 1; s.median_level = 1);
EFFECT(median_hor_16, s.median_on = 1; s.median_level = 16);
EFFECT(median_ver_1, s.median_on = 1; s.median_level = 1; s.median_type = 1);
EFFECT(median_ver_16, s.median_on = 1; s.median_level = 16; s.median_type = 1);
EFFECT(pixel_sort_rgb_asc, s.pixel_sort_on = 1; s.pixel_sort_type = 0);
EFFECT(pixel_sort_gray_asc, s.pixel_sort_on = 1; s.pixel_sort_type = 2);
EFFECT(offset_full, s.offset_on = 1; s.offset_level = 255);
EFFECT(offset_half, s.offset_on = 1; s.offset_level = 128);
EFFECT(shift, s.pos_x = 100; s.pos_y = 50);
EFFECT(vertical3d_bars_128, s.vertical3d_on = 1; s.vertical3d_size = 128);
EFFECT(vertical3d_fade_128, s.vertical3d_on = 1; s.vertical3d_size = 128; s.vertical3d_type = 4);
EFFECT(sphere3d_light_128, s.sphere3d_on = 1; s.sphere3d_size = 128);
EFFECT(plane3d_turned, s.plane3d_on = 1; s.plane3d_angle_z = 300; s.plane3d_angle_x = 230);
EFFECT(kaleido_square_256, s.kaleido_on = 1; s.kaleido_rot = 10);
EFFECT(kaleido_hex_256, s.kaleido_on = 1; s.kaleido_type = 1; s.kaleido_rot = 10);
EFFECT(tile_64, s.tile_on = 1; s.tile_size = 64);
EFFECT(feedback_cross_up, s.feedback_on = 1; s.feedback_level = 128);
EFFECT(feedback_cross_down, s.feedback_on = 1; s.feedback_level = 128; s.feedback_level_dir = 1);
EFFECT(feedback_offset_up_200, s.feedback_on = 1; s.feedback_level = 200; s.feedback_fader = 7);
EFFECT(merge_in_swap_out, s.merge_on = s.merge_swap_on = 1; s.merge_level = 128);
EFFECT(merge_swap_alone, s.merge_swap_on = 1);
EFFECT(gapper_mean_8, s.gapper_on = 1);
EFFECT(difference_colour, s.difference_on = 1);
EFFECT(difference_grey, s.difference_on = 1; s.gray_on = 1);
EFFECT(fader_snap, s.fader_snap = 1);
EFFECT(rotate_90, s.rotate_90_on = 1);
EFFECT(rotate_90_scaled, s.rotate_90_on = 1; s.rotate_90_scale = 1);
EFFECT(stretch_hor_192, s.stretch_on = 1; s.stretch_level = 192);
EFFECT(block_swap_64, s.block_swap_on = 1; s.block_swap_rand = 256);
EFFECT(anaglyph_160, s.anaglyph_on = 1; s.anaglyph_level = 160);

} // namespace
