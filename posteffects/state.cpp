// The reset defaults of a posteffects state and a channel record.
#include "posteffects/state.h"

#include <cstring>
#include <type_traits>

// Fills chain states and channel records with their starting values by zeroing the whole block and
// then setting the fields that must not be zero. That, and the whole-record copying done
// elsewhere, is sound only while both types stay trivially copyable, which is asserted here.
static_assert(std::is_trivially_copyable_v<pfx_state>);
static_assert(std::is_trivially_copyable_v<pfx_channel>);

void pfx_state_invalidate_tables(pfx_state *state)
{
    // No single key covers EMBOSS: its three are dropped together, as are the two of OFFSET.
    state->zoom_cache = -1;
    state->emboss_cache_a = -1;
    state->emboss_cache_b = -1;
    state->emboss_cache_c = -1;
    state->offset_level_cache = -1;
    state->offset_map_cache = -1;
}

void pfx_state_set_defaults(pfx_state *state, int32_t width, int32_t height)
{
    // Must come first, since it wipes everything; a field not assigned below therefore defaults to
    // 0.
    std::memset(state, 0, sizeof *state);
    pfx_state &s = *state;
    s.allfx_on = 1;
    s.zoom_on = 1;
    // Integer halves centre the position: 1920 x 1080 gives 960, 540.
    s.zoom2x_pos_x = width / 2;
    s.zoom2x_pos_y = height / 2;
    s.zoom2x_mouse = 1;
    s.mosaic_on = 1;
    s.vectorize_level = 200;
    s.vectorize_type = 1;
    s.blur_size = 1;
    s.pos_gen = 12;
    s.trashhold_level = 128;
    s.high_color_r = s.high_color_g = s.high_color_b = 255;
    s.posterize_level = 64;
    s.red_level = s.green_level = s.blue_level = 255;
    s.emboss_level = 127;
    s.offset_antialias = 1;
    s.offset_level = 255;
    s.gausian_size = 32;
    s.countour_step = 64;
    s.gapper_xfd = 1;
    s.gapper_frames = 8;
    s.gapper_pending = 8;
    s.gamma_level = 128;
    s.saturation_level = 64;
    s.rgb_split_level = 127;
    s.grad_high_color_r = s.grad_high_color_g = s.grad_high_color_b = 255;
    s.grad_interval = 256;
    s.block_swap_size = 64;
    s.block_swap_rand_seed = 23;
    s.plane3d_angle_control = 2;
    s.kaleido_size = 256;
    s.plane3d_angle_x = s.plane3d_angle_y = s.plane3d_angle_z = 256;
    s.plane3d_scale = 64;
    s.stretch_level = 128;
    s.gpf_alfa = 255;
    s.gpf_pixel_start_dist = 8;
    s.gpf_pixel_dist = 64;
    s.gpf_pixel_similiar = 1;
    s.gpf_angle_start_rand = 359;
    s.gpf_arc_length = 360;
    s.gpf_dist_fade = 100;
    s.gpf_steps = 100;
    s.gpf_walk_steps = 50;
    // Zero could pass for a real parameter value, so the keys need -1 after the memset.
    pfx_state_invalidate_tables(state);
    for (param_gen &gen : s.gens)
        param_gen_clear(&gen);
    for (int i = 0; i < pfx_effect_count; ++i)
        s.effect_order[i] = i;
}

void pfx_channel_clear(pfx_channel *channel)
{
    // Also zeroes the embedded fade_from state, which does not get the reset defaults.
    std::memset(channel, 0, sizeof *channel);
    channel->autochange_time = 1;
    // With -1, step number 0 still counts as not yet acted on.
    channel->autochange_last = -1;
    channel->fade_time = 5;
}
