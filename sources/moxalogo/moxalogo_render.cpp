// The moxalogo source's render: the discs fly into the logo along the eased curves, the
// near ones detach and grow without end; drawn white on black, farthest first, as one list
// of soft discs whose cost the frame bounds.
#include "sources/moxalogo/moxalogo.h"

#include "core/frames.h"
#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float focal = 4096.0f;
constexpr uint8_t white[3] = {255, 255, 255};

// A float radius as a whole pixel count, held within the 32-bit range.
int32_t radius_pixels(float r)
{
    return source_trunc(r);
}

} // namespace

int32_t moxalogo_anim_step(float scene_ms)
{
    // A clock before the reset (a seek back) stands at the first step.
    const int32_t step = source_trunc(scene_ms / 5.0f);
    return std::clamp(step, 0, 1024);
}

void moxalogo_render(const moxalogo_state &inst, uint32_t *frame, uint8_t row)
{
    if (!frame || row >= moxalogo_rows)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    std::memset(frame, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);

    moxalogo_row &deck = moxalogo_rows_data[row];
    const int32_t now = source_now_ms();
    deck.scene_ms = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(now) -
                                                            static_cast<uint32_t>(inst.start_ms)));
    const auto n = static_cast<int32_t>(deck.discs.size());
    if (n == 0)
        return;
    moxalogo_disc *discs = deck.discs.data();
    // The load depths never change, so the order sorted from 0 .. n-1 is the same every frame:
    // it is sorted at the row's first render after its discs were set.
    if (deck.order.size() != deck.discs.size()) {
        deck.order.resize(deck.discs.size());
        for (int32_t i = 0; i < n; ++i)
            deck.order[static_cast<size_t>(i)] = i;
        std::sort(deck.order.data(), deck.order.data() + n,
                  [discs](int32_t a, int32_t b) { return moxalogo_disc_depth_compare(discs, a, b) < 0; });
    }

    const int32_t j = moxalogo_anim_step(deck.scene_ms);
    const float weight = static_cast<float>(j) * 0.0009765625f;
    const float depth_blend = static_cast<float>(static_cast<double>(static_cast<float>(j) * (1.0f - weight)) +
                                                 static_cast<double>(weight) * moxalogo_curve_depth[2 * j + 1]);
    const auto dx = static_cast<float>(-moxalogo_curve_side[2 * j + 1] * 0.03125);
    const auto turn = static_cast<float>(moxalogo_curve_turn[2 * j + 1] * 0.0625);

    // Every disc turns by the same angle: its sine and cosine are taken once.
    const rotation_3d rotation = rotation_3d_of(0.0f, turn, 0.0f);
    float depth_offset = depth_blend;
    for (int32_t i = 0; i < n; ++i) {
        moxalogo_disc &d = discs[i];
        if (d.detach_ms != 0) {
            depth_offset = d.frozen_offset;
        } else if (d.z < 768.0f && static_cast<float>(i) + deck.scene_ms > 2500.0f) {
            d.frozen_offset = depth_offset;
            d.detach_ms = now;
        }
        // As rotate_3d_pivot with offset (dx, 0, depth_offset - 1024) and angles (0, turn, 0).
        rotate_3d_by(rotation, d.x + dx, d.y + 0.0f, d.z + (depth_offset - 1024.0f), &d.tx, &d.ty, &d.tz);
    }

    for (int32_t i = 0; i < n; ++i) {
        moxalogo_disc &d = discs[i];
        if (d.tz > 0.0f) {
            float x = d.tx, y = d.ty, z = d.tz;
            project_point(&x, &y, &z, focal);
            d.sx = x;
            d.sy = y;
        }
    }

    // The discs that are drawn, farthest first. Detached ones grow without end: the list
    // draws each at a cost bounded by the frame, and leaves to the later ones what they
    // cover again.
    std::vector<soft_disc> &drawn = deck.drawn;
    drawn.clear();
    drawn.reserve(deck.discs.size());
    for (const int32_t k : deck.order) {
        const moxalogo_disc &d = discs[k];
        if (!(d.tz > 0.0f))
            continue;
        float r = d.size * focal / d.tz;
        if (!(r < 256.0f))
            continue;
        if (d.detach_ms != 0)
            r = r + (static_cast<float>(int64_t{now} - d.detach_ms + 1) * r) / 200.0f;
        drawn.push_back({source_trunc(d.sx), source_trunc(d.sy), radius_pixels(r)});
    }
    source_draw.soft_discs(frame, drawn, white, 255);
}
