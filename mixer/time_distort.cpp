// Time distortion: every pixel shown as it was some frames earlier, the delay picked per
// pixel by a byte map (a fader map, or the frame's own brightness), from a ring of the last
// 17 frames pushed.
//
// The mixer frame distorts its output frame here, and the copper source its own frame, on
// whichever thread renders its deck. Both share the ring, its position, the map plane and
// the map cache, so one lock covers every call; the brightness map is built in the map
// plane itself, so no other frame (such as channel 0's work frame, which a deck may be
// rendering into at the same time) is touched.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/fields.h"
#include "core/frames.h"
#include "faders/maps.h"
#include "gfx/pixelops.h"
#include "platform/platform.h"

#include <cstring>

#include <emmintrin.h>

int32_t time_distort_pos = 0;
int32_t time_distort_filled = 0;
int32_t time_distort_cache[2] = {-1, -1};

namespace {

constexpr int ring_slots = 17;

sys_lock ring_lock;

size_t pixel_count()
{
    return static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height);
}

uint32_t *slot(int k)
{
    return time_distort_history + static_cast<size_t>(k) * pixel_count();
}

// The amount of this frame: through the shared generator held to 0..127, or as stored held
// to 0..255.
int32_t amount_now()
{
    const mixer_state_block &s = mixer_state;
    if (s.time_distort_gen)
        return clamp_int(s.time_distort + s.shared_gen.out_a, 0, 127);
    return clamp_int(s.time_distort, 0, 255);
}

// Each map byte becomes ((source x f) mod 65536) >> 8: source x amount / 128 for amounts
// up to 128; above, the 16-bit product wraps. dst may be src.
void scale_map(uint8_t *dst, const uint8_t *src, int32_t amount)
{
    const uint32_t f = static_cast<uint32_t>(2 * amount);
    const size_t n = pixel_count();
    for (size_t i = 0; i < n; ++i)
        dst[i] = static_cast<uint8_t>(((src[i] * f) & 0xFFFFu) >> 8);
}

// Builds the map plane for the type; false when there is no map to read.
bool build_map(int32_t amount, int32_t type)
{
    if (type == 3) {
        pix_luma_plane(time_distort_map_plane, slot(time_distort_pos));
        scale_map(time_distort_map_plane, time_distort_map_plane, amount);
        time_distort_cache[0] = time_distort_cache[1] = -1;
        return true;
    }
    // An index past the loaded maps reads the last row, "missing-fader".
    const fader_map_row *row = fader_map_held(mixer_state.time_distort_map);
    const picture &map = row ? row->map : picture{};
    if (!map.pixels || map.type != 1 || map.width != render_size.width || map.height != render_size.height) {
        time_distort_cache[0] = time_distort_cache[1] = -1;
        return false;
    }
    const int32_t index = static_cast<int32_t>(row - fader_maps);
    if (time_distort_cache[0] == amount && time_distort_cache[1] == index)
        return true;
    scale_map(time_distort_map_plane, map.pixels, amount);
    time_distort_cache[0] = amount;
    time_distort_cache[1] = index;
    return true;
}

// Four pixels at once: each byte a + floor((b - a) x lo / 16), lo being the low nibble of
// the pixel's map byte. In 16-bit lanes the difference times 16 lo, kept to 16 bits and
// shifted right by 8, is that floor modulo 256; adding a with 8-bit wrap-around gives the
// byte, which lies between a and b.
__m128i blend4(__m128i a, __m128i b, const uint8_t *map)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low_bytes = _mm_set1_epi16(255);
    const auto weight = [map](int k) { return static_cast<int16_t>((map[k] & 15) << 4); };
    const __m128i w01 = _mm_setr_epi16(weight(0), weight(0), weight(0), weight(0), weight(1), weight(1), weight(1),
                                       weight(1));
    const __m128i w23 = _mm_setr_epi16(weight(2), weight(2), weight(2), weight(2), weight(3), weight(3), weight(3),
                                       weight(3));
    const auto half = [&](__m128i a16, __m128i b16, __m128i w) {
        const __m128i step = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(b16, a16), w), 8);
        return _mm_and_si128(_mm_add_epi16(step, a16), low_bytes);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), w01);
    const __m128i hi = half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), w23);
    return _mm_packus_epi16(lo, hi);
}

// One pixel by the same rule.
uint32_t blend1(uint32_t a, uint32_t b, const uint8_t *map)
{
    uint32_t words[4] = {a, 0, 0, 0};
    uint32_t others[4] = {b, 0, 0, 0};
    const uint8_t weights[4] = {map[0], 0, 0, 0};
    _mm_storeu_si128(reinterpret_cast<__m128i *>(words),
                     blend4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(words)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(others)), weights));
    return words[0];
}

// Rewrites the frame from the ring by the map plane. Entry j of the ring table is the frame
// pushed j + 1 pushes back (15: the oldest), entry 16 the frame just pushed.
void time_distort_apply(int32_t amount, uint32_t *frame, int32_t type)
{
    if (!build_map(amount, type))
        return;
    const uint32_t *table[ring_slots];
    for (int j = 0; j < ring_slots; ++j)
        table[j] = slot((time_distort_pos + 16 - j) % ring_slots);
    const uint8_t *map = time_distort_map_plane;
    const size_t n = pixel_count();
    if (type == 2) {
        for (size_t i = 0; i < n; ++i)
            frame[i] = table[map[i] >> 4][i];
        return;
    }
    if (type != 0 && type != 1 && type != 3)
        return;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint8_t *m = map + i;
        const __m128i a = _mm_setr_epi32(static_cast<int>(table[m[0] >> 4][i]), static_cast<int>(table[m[1] >> 4][i + 1]),
                                         static_cast<int>(table[m[2] >> 4][i + 2]),
                                         static_cast<int>(table[m[3] >> 4][i + 3]));
        const __m128i b = _mm_setr_epi32(
            static_cast<int>(table[(m[0] >> 4) + 1][i]), static_cast<int>(table[(m[1] >> 4) + 1][i + 1]),
            static_cast<int>(table[(m[2] >> 4) + 1][i + 2]), static_cast<int>(table[(m[3] >> 4) + 1][i + 3]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(frame + i), blend4(a, b, m));
    }
    for (; i < n; ++i)
        frame[i] = blend1(table[map[i] >> 4][i], table[(map[i] >> 4) + 1][i], map + i);
}

// Pushes the frame into the ring (into every slot first while filled is 0) and distorts it.
void push_and_distort(uint32_t *frame, int32_t *filled, int32_t type)
{
    const size_t bytes = pixel_count() * 4;
    const int32_t amount = amount_now();
    if (!*filled) {
        for (int k = 0; k < ring_slots; ++k)
            std::memcpy(slot(k), frame, bytes);
        *filled = 1;
    }
    std::memcpy(slot(time_distort_pos), frame, bytes);
    if (amount != 0)
        time_distort_apply(amount, frame, type);
    time_distort_pos = (time_distort_pos + 1) % ring_slots;
}

} // namespace

void time_distort_stage()
{
    const sys_lock_guard hold(ring_lock);
    const int32_t type = mixer_state.time_distort_type;
    if (type == 0) {
        time_distort_filled = 0;
        return;
    }
    push_and_distort(output_frame, &time_distort_filled, type);
}

void time_distort_frame(uint32_t *frame, int32_t *filled)
{
    if (!frame || !filled || !mixer_buffers_ready())
        return;
    const sys_lock_guard hold(ring_lock);
    push_and_distort(frame, filled, mixer_state.time_distort_type);
}
