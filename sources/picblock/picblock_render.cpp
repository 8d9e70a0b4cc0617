// The picblock render (message 4): a new block at each period, its shape, opacity and place.
#include "sources/picblock/picblock.h"

#include "core/fields.h"
#include "core/frames.h"
#include "core/log.h"
#include "gfx/alpha.h"
#include "gfx/resample.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstring>

namespace {

// The mask can shape a round block only when it holds 320 x 320 grey pixels at least.
constexpr int32_t round_size = 320;

bool mask_usable()
{
    return picblock_mask.type == 1 && picblock_mask.pixels &&
           static_cast<int64_t>(picblock_mask.width) * picblock_mask.height >= int64_t{round_size} * round_size;
}

// A divisor of the block's placement: the photo's room around the piece, at least 1 (a
// photo changed under fade_pic may be no larger than the stored piece).
int32_t room(int32_t size, int32_t piece)
{
    return std::max(size - piece, 1);
}

// Cuts a new block from photo p into the row's buffer and records it in st.
void cut_block(picblock_state &st, const picture &p, picture &buffer, int32_t t, int32_t n)
{
    int32_t w = round_size, h = round_size;
    if (!st.round) {
        w = st.v1 + source_rem(sys_rand(), st.v3);
        h = st.v2 + source_rem(sys_rand(), st.v4);
    }
    w = std::clamp(w, 1, picblock_block_size);
    h = std::clamp(h, 1, picblock_block_size);
    const double s = source_sine(t, 7000);
    const int32_t q7 = st.v7 / 2, q8 = st.v8 / 2;
    const int32_t sw = std::min(source_trunc(q7 + q7 * s + (st.v5 + w)), p.width - 1);
    const int32_t sh = std::min(source_trunc(q8 + q8 * s + (st.v6 + h)), p.height - 1);
    const int32_t sx = source_rem(sys_rand(), p.width - sw);
    const int32_t sy = source_rem(sys_rand(), p.height - sh);

    auto *block = reinterpret_cast<uint32_t *>(buffer.pixels);
    const auto *photo = reinterpret_cast<const uint32_t *>(p.pixels);
    // A piece under one pixel (a photo one pixel wide or high) leaves the buffer as it was.
    resample_bilinear32(block, w, h, photo + int64_t{sy} * p.width + sx, sw, sh, p.width);

    const int64_t pixels = int64_t{w} * h;
    if (st.round) {
        if (mask_usable()) {
            picture shaped = buffer;
            shaped.width = w;
            shaped.height = h;
            img_alpha_from_grey(&shaped, &picblock_mask, 1);
            log_printf("alfa");
        }
    } else if (st.shad) {
        uint8_t ramp[picblock_block_size];
        const bool across = st.shad_dir == 0;
        picblock_ramp(ramp, across ? w : h);
        auto *bytes = buffer.pixels;
        for (int64_t i = 0; i < pixels; ++i)
            bytes[4 * i + 3] = ramp[across ? i % w : i / w];
    }

    st.period = n;
    st.block = {};
    st.block.type = 2;
    st.block.width = w;
    st.block.height = h;
    st.block.pixels = buffer.pixels;
    st.src_x = sx;
    st.src_y = sy;
    st.src_w = sw;
    st.src_h = sh;
}

} // namespace

int32_t picblock_opacity(const picblock_state &st, int32_t t)
{
    const int32_t m = source_rem(t, st.v9);
    const int32_t q = st.v12 / 2;
    int32_t a = clamp_int(source_trunc(q + q * source_sine(t, st.v11) + st.v10), 0, 255);
    if (st.fade_pic) {
        const int32_t half = st.v9 / 2 == 0 ? 1 : st.v9 / 2;
        if (m < half)
            a = static_cast<int32_t>(int64_t{a} * m / half);
        else
            a = a - static_cast<int32_t>((int64_t{m} - half) * a / half);
    }
    return a;
}

void picblock_ramp(uint8_t *table, int32_t length)
{
    length = std::clamp(length, 0, picblock_block_size);
    std::memset(table, 0, static_cast<size_t>(length));
    const int32_t k = length / 2;
    for (int32_t i = 0; i < k; ++i)
        table[i] = table[2 * k - 1 - i] = static_cast<uint8_t>(255 * i / k);
}

void picblock_render(picblock_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    uint32_t *kept = st.keep_bg ? source_bg_frame(row) : nullptr;
    if (kept)
        std::memcpy(frame, kept, bytes);
    if (st.clear_bg)
        frame_clear(frame);

    picture photo{};
    if (source_choice_select(row, st.photo, picblock_photos, photo)) {
        const int32_t t = source_now_ms();
        const int32_t n = source_div(t, st.v9);
        if (source_picture_count(picblock_photos) == 0) {
            frame_clear(frame);
        } else if ((st.fade_pic || n != st.period) && row < 4 && picblock_blocks[row].pixels) {
            const int32_t a = picblock_opacity(st, t);
            picture &buffer = picblock_blocks[row];
            if (n != st.period)
                cut_block(st, photo, buffer, t, n);
            // Blend from the row's own buffer, whatever buffer a copied state names.
            picture block = buffer;
            block.width = std::clamp(st.block.width, 0, picblock_block_size);
            block.height = std::clamp(st.block.height, 0, picblock_block_size);
            const int32_t dx = st.round ? block.width / 2 : block.width / 4;
            const int32_t dy = st.round ? block.height / 2 : block.height / 4;
            const auto x = static_cast<int32_t>(int64_t{st.src_x} * width / room(photo.width, st.src_w) - dx);
            const auto y = static_cast<int32_t>(int64_t{st.src_y} * height / room(photo.height, st.src_h) - dy);
            if (block.width > 0 && block.height > 0)
                img_draw_alpha(frame, x, y, -1, -1, &block, 0, 0, 1, 0, static_cast<uint8_t>(a));
        }
    }
    if (kept)
        std::memcpy(kept, frame, bytes);
}
