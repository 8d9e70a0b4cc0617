// RASTER: block permutations written into the work frame, which then takes the slot.
#include "posteffects/effects/raster.h"

#include "kernels/channel_frames.h"
#include "kernels/small.h"
#include "posteffects/effect_support.h"

#include <cstring>

namespace {

// Where output cell (x, y) of a block takes its pixel from, as (column, row) in the block.
struct cell {
    int x, y;
};

template <int E>
using block_map = cell[E][E];

// Type 0: the diagonal pixels exchanged.
constexpr block_map<2> diagonal = {{{1, 1}, {1, 0}}, {{0, 1}, {0, 0}}};
// Type 1: the two rows exchanged.
constexpr block_map<2> rows_swapped = {{{0, 1}, {1, 1}}, {{0, 0}, {1, 0}}};
// Type 2: the two columns exchanged.
constexpr block_map<2> columns_swapped = {{{1, 0}, {0, 0}}, {{1, 1}, {0, 1}}};
// Type 3: every 2 x 2 sub-block turned by half a turn, in(x xor 1, y xor 1).
constexpr block_map<4> quarters_turned = {{{1, 1}, {0, 1}, {3, 1}, {2, 1}},
                                          {{1, 0}, {0, 0}, {3, 0}, {2, 0}},
                                          {{1, 3}, {0, 3}, {3, 3}, {2, 3}},
                                          {{1, 2}, {0, 2}, {3, 2}, {2, 2}}};
// Type 4: the four 2 x 2 quadrants exchanged diagonally, in(x xor 2, y xor 2).
constexpr block_map<4> quadrants_swapped = {{{2, 2}, {3, 2}, {0, 2}, {1, 2}},
                                            {{2, 3}, {3, 3}, {0, 3}, {1, 3}},
                                            {{2, 0}, {3, 0}, {0, 0}, {1, 0}},
                                            {{2, 1}, {3, 1}, {0, 1}, {1, 1}}};
// Type 5: a fixed scramble.
constexpr block_map<4> scramble = {{{2, 0}, {2, 3}, {0, 0}, {3, 2}},
                                   {{0, 3}, {2, 2}, {1, 2}, {0, 2}},
                                   {{3, 1}, {2, 1}, {1, 1}, {3, 0}},
                                   {{0, 1}, {3, 3}, {1, 0}, {1, 3}}};

// Every whole block of dst from src by the map. The map is a constant, so the inner loops
// unroll into fixed moves.
template <int E, const block_map<E> &map>
void permute(uint32_t *dst, const uint32_t *src)
{
    const size_t w = static_cast<size_t>(render_size.width);
    const int blocks_across = render_size.width / E, blocks_down = render_size.height / E;
    for (int by = 0; by < blocks_down; ++by) {
        const size_t top = static_cast<size_t>(by) * E * w;
        for (int y = 0; y < E; ++y) {
            uint32_t *out = dst + top + y * w;
            const uint32_t *in = src + top;
            for (int bx = 0; bx < blocks_across; ++bx, out += E, in += E)
                for (int x = 0; x < E; ++x)
                    out[x] = in[map[y][x].y * w + map[y][x].x];
        }
    }
}

// The right strip beside the whole blocks and the bottom strip below them, copied.
void copy_strips(uint32_t *dst, const uint32_t *src, int e)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t covered_w = w / e * e, covered_h = h / e * e;
    if (covered_w < w)
        for (int32_t y = 0; y < covered_h; ++y) {
            const size_t row = static_cast<size_t>(y) * w;
            std::memcpy(dst + row + covered_w, src + row + covered_w, static_cast<size_t>(w - covered_w) * 4);
        }
    const size_t below = static_cast<size_t>(covered_h) * w;
    std::memcpy(dst + below, src + below, static_cast<size_t>(h - covered_h) * w * 4);
}

} // namespace

void pfx_apply_raster(module_msg *msg)
{
    const uint32_t *frame = pfx_msg_frame(msg);
    const pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(pfx_msg_channel(msg));
    const int type = s->raster_type;
    if (!frame || !*work || type > 7)
        return;
    uint32_t *out = *work;
    switch (type) {
    case 0: permute<2, diagonal>(out, frame); break;
    case 1: permute<2, rows_swapped>(out, frame); break;
    case 2: permute<2, columns_swapped>(out, frame); break;
    case 3: permute<4, quarters_turned>(out, frame); break;
    case 4: permute<4, quadrants_swapped>(out, frame); break;
    case 5: permute<4, scramble>(out, frame); break;
    case 6: pixel_shuffle_blocks(out, frame, 4); break;
    default: pixel_shuffle_blocks(out, frame, 8); break;
    }
    copy_strips(out, frame, type < 3 ? 2 : type < 7 ? 4 : 8);
    kernel_exchange_frames(msg->frame, work);
}
