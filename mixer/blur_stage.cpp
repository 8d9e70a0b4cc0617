// The blur stage: six blur modes picked by name, three of them feedback blurs that blend the
// mix with the stage's previous picture in the blur frame, three box blurs of the mix alone.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/fields.h"
#include "core/frames.h"
#include "gfx/pixelops.h"
#include "gfx/tables.h"
#include "kernels/box_blur.h"
#include "platform/platform.h"

#include <cstring>

uint8_t blur_active = 0;

namespace {

size_t frame_pixel_count()
{
    return static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height);
}

// The blend-table row that weighs a pixel's previous picture, by the sum of its three colour
// bytes: (amount x (sum / 3)) / 255, from 0 to amount.
void build_weight_rows(int32_t amount, uint8_t rows[766])
{
    for (int32_t sum = 0; sum < 766; ++sum)
        rows[sum] = static_cast<uint8_t>(amount * (sum / 3) / 255);
}

void blur_motion(int32_t amount)
{
    const int32_t f = amount >= 127 ? 0 : 255 - 2 * amount;
    pix_crossfade(blur_frame, work_frame, f, -1);
    sys_swap_pointers(work_frame, blur_frame);
}

// The three colour bytes of a pixel (B, G, R) and their sum.
struct colour_bytes {
    uint32_t b, g, r;
    uint32_t sum() const { return b + g + r; }
};
colour_bytes bytes_of(uint32_t p)
{
    return {p & 255, (p >> 8) & 255, (p >> 16) & 255};
}

// The feedback blur of a pixel's brightness: each colour byte of the blur frame becomes
// blend(k, previous byte, mix byte), k the blend-table row of the previous pixel's
// brightness; alpha stays. Then the blur frame takes the work frame's role.
template <typename Blend>
void feedback_blur(int32_t amount, Blend blend)
{
    uint8_t rows[766];
    build_weight_rows(amount, rows);
    uint32_t *blurred = blur_frame;
    const uint32_t *mix = work_frame;
    const size_t n = frame_pixel_count();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t old = blurred[i];
        const colour_bytes p = bytes_of(old), m = bytes_of(mix[i]);
        const int k = rows[p.sum()];
        blurred[i] = (old & 0xFF000000u) | blend(k, p.r, m.r) << 16 | blend(k, p.g, m.g) << 8 | blend(k, p.b, m.b);
    }
    sys_swap_pointers(work_frame, blur_frame);
}

// The mix's byte plus the previous byte weighed by row k, saturating.
void blur_lumasatur(int32_t amount)
{
    feedback_blur(amount, [](int k, uint32_t previous, uint32_t current) {
        return uint32_t{mixer_sat_table[current + coltab[k][previous]]};
    });
}

// The previous byte and the mix's blended with the weights k and 127 - k.
void blur_luma(int32_t amount)
{
    feedback_blur(amount, [](int k, uint32_t previous, uint32_t current) {
        return (coltab[k][previous] + coltab[127 - k][current]) & 255u;
    });
}

void blur_horizontal(int32_t amount)
{
    box_blur_h(&work_frame, &channel_work_frames[0], amount);
}

void blur_vertical(int32_t amount)
{
    box_blur_v(&work_frame, &channel_work_frames[0], amount);
}

void blur_gausian(int32_t amount)
{
    box_blur_hv(&work_frame, &channel_work_frames[0], amount);
}

} // namespace

const blur_mode blur_modes[blur_mode_count + 1] = {
    {blur_motion, "motion", 'Z'},         {blur_lumasatur, "lumasatur", 'X'}, {blur_luma, "luma", 'C'},
    {blur_horizontal, "horizontal", 'V'}, {blur_vertical, "vertical", 'B'},   {blur_gausian, "gausian", 'N'},
    {nullptr, "", 0},
};

int blur_mode_find(const char *name)
{
    for (int row = 0; blur_modes[row].blur; ++row)
        if (std::strcmp(blur_modes[row].name, name) == 0)
            return row;
    return -1;
}

void blur_mode_select(const char *name, uint8_t record)
{
    mixer_state_block &s = mixer_state;
    str_format(s.blur_mode_name, "%s", name);
    const int32_t step = ((s.blur_seq_rec % 8) + 8) % 8;
    str_format(s.blur_seq[step], "%s", s.blur_mode_name);
    s.blur_seq_rec = (step + 1) % 8;
    if (record && mixer_calls.event_insert)
        mixer_calls.event_insert(mixer_clock_ms(), "blur", s.blur_mode_name, 1);
}

const char *blur_pick_name()
{
    mixer_state_block &s = mixer_state;
    if (!s.blur_seq_play)
        return s.blur_mode_name;
    const int step = sequence_step(s.blur_seq_pos);
    s.blur_seq_pos = s.blur_seq_pos + 1.0f;
    if (s.blur_seq_pos >= 8.0f)
        s.blur_seq_pos = s.blur_seq_pos - 8.0f;
    return s.blur_seq[step];
}

void blur_stage(const char *name)
{
    const mixer_state_block &s = mixer_state;
    const int32_t amount = clamp_int(s.blur_gen ? s.blur + s.shared_gen.out_a : s.blur, 0, 127);
    if (amount == 0) {
        blur_active = 0;
        return;
    }
    const int row = blur_mode_find(name);
    if (row >= 0) {
        // A feedback mode starts from the mix itself, without a trail.
        if (!blur_active)
            std::memcpy(blur_frame, work_frame, mixer_frame_bytes());
        blur_modes[row].blur(amount);
    }
    blur_active = 1;
}

void blur_stage_close()
{
    if (blur_active)
        sys_swap_pointers(work_frame, blur_frame);
}
