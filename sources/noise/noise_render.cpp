// The noise source's time step (message 2) and render (message 4).
#include "sources/noise/noise.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// rand() mod span + floor(-span / 2): a jitter centred on 0; nothing for a span of 0.
int64_t jitter(int32_t span)
{
    if (span == 0)
        return 0;
    return sys_rand() % static_cast<int64_t>(span) + ((-static_cast<int64_t>(span)) >> 1);
}

// The picture choice of one frame: the sequence, a random entry or the deck's own.
int32_t frame_choice(const noise_state &st, int32_t count)
{
    if (count == 0)
        return -1;
    if (st.pic_seq) {
        const int32_t p = st.seq[sys_rand() % 8];
        return p >= -4 && p < count ? p : st.pic; // a recorded entry the list cannot show
    }
    if (st.pic_rand) {
        const int r = sys_rand() % 4;
        return r != 3 ? sys_rand() % count : st.pic;
    }
    return st.pic;
}

} // namespace

void noise_time_step(noise_state &st, int32_t ms)
{
    const int32_t count = source_picture_count(noise_pictures);
    if (count == 0)
        return;
    int32_t h = render_size.height;
    if (st.pic >= 0) {
        const picture *entry = source_choice_entry(noise_pictures, st.pic);
        if (!entry)
            return;
        h = entry->height;
    }
    const double range = static_cast<double>(h - 8) * render_size.width;
    if (range <= 0) { // a frame of 8 rows or fewer: nothing to scroll through
        st.attr_pos = 0;
        return;
    }
    // The product of the two factors is a 32-bit product, wrapping as the original's did.
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(st.attr_add) * static_cast<uint32_t>(st.attr_addw));
    double pos = st.attr_pos + ms * (product / 19.0);
    if (!std::isfinite(pos))
        pos = 0;
    // The remainder, as repeated subtraction of the range would leave it, without the loop.
    if (pos >= range)
        pos = std::fmod(pos, range);
    if (pos < 0) {
        pos = std::fmod(pos, range) + range;
        if (pos >= range)
            pos = 0;
    }
    st.attr_pos = pos;
}

void noise_render(const noise_state &st, uint32_t *frame, uint32_t row)
{
    if (!frame)
        return;
    const int32_t W = render_size.width, H = render_size.height;
    const int32_t p = frame_choice(st, source_picture_count(noise_pictures));
    picture pic{};
    if (!source_choice_select(row, p, noise_pictures, pic))
        return;
    // Every read takes W pixels from a start at most (ph - 1) x W pixels in: the picture must
    // be the frame wide and hold two rows for the wrap range to be positive.
    if (pic.width < W || pic.height < 2 || (pic.type != 1 && pic.type != 2))
        return;

    // The blend rows of the previous output (a) and of the picture (b).
    int64_t a = st.attr_blur;
    int64_t b;
    if (st.attr_blur_type == 0) {
        if (st.attr_blur_rand)
            a += sys_rand() % static_cast<int64_t>(st.attr_blur_rand);
        a = std::clamp<int64_t>(a, 0, 127);
        b = 127 - a;
    } else {
        if (st.attr_blur_rand)
            a += sys_rand() % (2 * static_cast<int64_t>(st.attr_blur_rand));
        a = std::clamp<int64_t>(a, 0, 255);
        b = a;
    }
    const uint8_t *old_row = coltab[a];
    const uint8_t *pic_row = coltab[b];

    const int64_t s0 = st.attr_hadd + jitter(st.attr_hadd_rand);
    const int64_t pw = pic.width;
    const int64_t upper = (static_cast<int64_t>(pic.height) - 1) * W; // also the wrap range
    int64_t pos = 0;
    if (!st.attr_static && std::isfinite(st.attr_pos) && std::fabs(st.attr_pos) < 9.0e18)
        pos = static_cast<int64_t>(st.attr_pos);

    uint32_t *work = source_work_frame(row);
    if (!work)
        work = frame; // the scratch row keeps its output in its own frame
    const double wave = st.attr_hadd_amp * source_sine(source_now_ms(), st.attr_hadd_freq);
    int64_t frac = 0, acc = 0;
    for (int32_t y = 0; y < H; ++y) {
        if (pos < 0)
            pos = 0;
        if (pos > upper)
            pos = st.attr_solid ? (pos - upper) % upper : 0;
        int64_t s = source_trunc(wave + static_cast<double>(s0));
        s += jitter(st.attr_hadd_rand_line);

        auto *out = reinterpret_cast<uint8_t *>(work + static_cast<size_t>(y) * W);
        if (pic.type == 2) {
            const uint8_t *in = pic.pixels + pos * 4;
            for (int32_t x = 0; x < W; ++x, out += 4, in += 4) {
                out[0] = static_cast<uint8_t>(old_row[out[0]] + pic_row[in[0]]);
                out[1] = static_cast<uint8_t>(old_row[out[1]] + pic_row[in[1]]);
                out[2] = static_cast<uint8_t>(old_row[out[2]] + pic_row[in[2]]);
            }
        } else {
            const uint8_t *in = pic.pixels + pos;
            for (int32_t x = 0; x < W; ++x, out += 4, ++in) {
                const uint8_t v = pic_row[*in];
                out[0] = static_cast<uint8_t>(old_row[out[0]] + v);
                out[1] = static_cast<uint8_t>(old_row[out[1]] + v);
                out[2] = static_cast<uint8_t>(old_row[out[2]] + v);
            }
        }
        acc += st.attr_hadd_line;
        pos += pw + ((frac + s + acc) >> 8);
        frac = (frac + s) & 255;
    }
    if (work != frame)
        std::memcpy(frame, work, static_cast<size_t>(W) * H * 4);
}
