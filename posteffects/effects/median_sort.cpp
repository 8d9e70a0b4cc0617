// MEDIAN and PIXEL SORT over the median and row-sort kernels.
#include "posteffects/effects/median_sort.h"

#include "kernels/channel_frames.h"
#include "kernels/median_sort.h"
#include "posteffects/effect_support.h"

// MEDIAN filters from the frame into the channel's work buffer and then trades the two, while
// PIXEL SORT reorders the frame in place.
void pfx_apply_median(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!frame || !*work)
        return;
    const int32_t r = pfx_resolve_level(c, &s->median_level, s->median_level_gen, *s, 0, 127);
    // Leaving here also skips the exchange, which would otherwise put the unfilled work frame on
    // show.
    if (r == 0)
        return;
    median_filter_1d(*work, frame, r, s->median_type);
    kernel_exchange_frames(msg->frame, work);
}

void pfx_apply_pixel_sort(module_msg *msg)
{
    if (uint32_t *frame = pfx_msg_frame(msg))
        pixel_sort_rows(frame, pfx_msg_state(msg)->pixel_sort_type);
}
