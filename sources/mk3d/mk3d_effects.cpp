// The mk-3d vertex effects, each writing the deformed copy (model set 3) of one model for one
// render channel: keyframe playback, the shape morph (twist, pulse) and the spectrum
// distortion. All of them work on every vertex record, the face normals' records included.
#include "sources/mk3d/mk3d.h"

#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double two_pi = 6.283185306;

// The smallest and largest y of the object's records.
void height_range(const obj3d &o, float &lo, float &hi)
{
    // Both stay 0 for an object without records, so a caller computes a height of 0 and takes the
    // branch that does not divide by it.
    lo = hi = 0.0f;
    for (int32_t i = 0; i < o.record_count; ++i) {
        const float y = o.vertices[i].y;
        if (i == 0 || y < lo)
            lo = y;
        if (i == 0 || y > hi)
            hi = y;
    }
}

// The records that both objects hold.
int32_t shared_records(const obj3d &a, const obj3d &b)
{
    return std::max(0, std::min(a.record_count, b.record_count));
}

} // namespace

// Blends two neighbouring poses of the model's keyframe family into its set 3 copy. step_ms[k] is
// the time from pose k to pose k + 1, so the last pose's own step does not count. With three poses
// and steps of 100 and 200, a looping family 350 ms after its start is at 350 % 300 = 50, halfway
// from pose 0 to pose 1.
void mk3d_interpol_play(int32_t m, int c, int32_t now)
{
    if (m < 0 || m >= mk3d_model_count || mk3d_model_interpol[m] < 0)
        return;
    mk3d_interpolation &r = mk3d_interpol[mk3d_model_interpol[m]];
    // Decks playing the same family both store the time they start it at; the first wins.
    int32_t unset = -1;
    r.start.compare_exchange_strong(unset, now, std::memory_order_relaxed);
    const int32_t start = r.start.load(std::memory_order_relaxed);
    const int32_t n = std::clamp(r.count, 0, mk3d_keyframe_max);

    int64_t total = 0;
    for (int32_t k = 0; k + 1 < n; ++k)
        total += r.step_ms[k];
    // A start stored by another deck can lie later than this call's now; the time is then held at
    // 0 instead of going negative.
    const int64_t e = std::max<int64_t>(0, int64_t{now} - start);
    int32_t k = 0;
    int64_t t = 0;
    if (n >= 2 && total > 0) {
        // A family that does not loop stops at total - 1, so the search below ends on the last
        // pair: with steps of 100 and 200 it stays at t = 199 of 200, just short of the last pose.
        t = r.loop ? e % total : (e < total ? e : total - 1);
        while (k < n - 1 && t >= r.step_ms[k]) {
            t -= r.step_ms[k];
            ++k;
        }
    }
    // A family of one pose shows that pose.
    const obj3d *a = mk3d_model_object(0, r.model[k], c);
    const obj3d *b = n >= 2 && k + 1 < n ? mk3d_model_object(0, r.model[k + 1], c) : a;
    obj3d *d = mk3d_model_object(2, m, c);
    if (!a || !b || !d)
        return;
    const float f = b == a ? 0.0f : static_cast<float>(t);
    const auto step = static_cast<float>(r.step_ms[k] > 0 ? r.step_ms[k] : 1);
    // Records beyond the shortest of the three objects keep what the copy held before.
    const int32_t records = std::min(shared_records(*a, *b), d->record_count);
    for (int32_t i = 0; i < records; ++i) {
        const obj3d_vertex &va = a->vertices[i], &vb = b->vertices[i];
        obj3d_vertex &vd = d->vertices[i];
        vd.x = va.x + (vb.x - va.x) * f / step;
        vd.y = va.y + (vb.y - va.y) * f / step;
        vd.z = va.z + (vb.z - va.z) * f / step;
    }
}

// Type 0 twists the model about its y axis, type 1 scales it about the origin; another type leaves
// dest untouched.
void mk3d_shape_morph(const mk3d_deform &d, const obj3d &source, obj3d &dest, int32_t now)
{
    const int32_t records = shared_records(source, dest);
    // The speed is the length of one cycle in milliseconds. A speed of 0 counts as 1, as the
    // remainder below would otherwise divide by zero.
    const int64_t period = d.morph_speed != 0 ? d.morph_speed : 1;
    int64_t t = (int64_t{now} - d.morph_time) % period;
    const int64_t half = period >> 1;
    if (d.morph_type == 0) {
        float lo, hi;
        height_range(source, lo, hi);
        const float height = hi - lo;
        // The level is in thousandths of a full turn: 250 gives about 1.571, a quarter turn in
        // radians.
        const auto level = static_cast<float>(d.morph_level * two_pi / 1000);
        float sign = 1.0f;
        // Folds the cycle into a rise and fall, then the same with the sign turned. With a period
        // of 4000, t = 1500 becomes 500 with sign 1, and t = 2500 becomes 500 with sign -1. The
        // peak is a quarter period, so a longer period also twists further.
        if (t > half) {
            t -= half;
            sign = -1.0f;
        }
        if (t > (period >> 2))
            t = half - t;
        const float phase = static_cast<float>(t) / 1000.0f;
        for (int32_t i = 0; i < records; ++i) {
            const obj3d_vertex s = source.vertices[i];
            // A model of one height turns as its bottom does.
            const float up = height != 0.0f ? (s.y - lo) * (sign * level) / height : 0.0f;
            // The lowest records stay at -level / 2 throughout; the turn added to that grows with
            // height.
            const float a = up * phase - level / 2;
            const double sn = std::sin(a), cs = std::cos(a);
            obj3d_vertex &v = dest.vertices[i];
            v.x = static_cast<float>(cs * s.x + sn * s.z);
            v.z = static_cast<float>(cs * s.z - sn * s.x);
            v.y = s.y;
        }
    } else if (d.morph_type == 1) {
        // With a period of 1000, t = 250 gives a grow of 0.25 and t = 500 gives 0.5, one and a
        // half times the size.
        const int64_t f = t <= half ? t : half - t;
        // A period of 1 has no half to grow over: the model keeps its size.
        const float grow = half != 0 ? static_cast<float>(f) * 0.5f / static_cast<float>(half) : 0.0f;
        for (int32_t i = 0; i < records; ++i) {
            const obj3d_vertex s = source.vertices[i];
            obj3d_vertex &v = dest.vertices[i];
            v.x = s.x + s.x * grow;
            v.y = s.y + s.y * grow;
            v.z = s.z + s.z * grow;
        }
    }
}

void mk3d_fft_distort(const mk3d_state &st, int object, int32_t m, int c, bool from_morph, int32_t now)
{
    obj3d *dest = mk3d_model_object(2, m, c);
    // After a morph the copy is both read and written, so the distortion adds to the morph. The
    // loop therefore takes each record by value before it writes.
    const obj3d *source = from_morph ? dest : mk3d_model_object(object == 0 ? 0 : 1, m, c);
    if (!dest || !source)
        return;
    const mk3d_deform &d = object == 0 ? st.deform1 : st.deform2;
    if (d.type < 0 || d.type > 3)
        return;

    float lo, hi;
    height_range(*source, lo, hi);
    const float height = hi - lo;

    const float *spectrum = source_spectrum();
    float smin = spectrum[0], smax = spectrum[0];
    for (int i = 1; i < mk3d_spectrum_bands; ++i) {
        smin = std::min(smin, spectrum[i]);
        smax = std::max(smax, spectrum[i]);
    }
    const float range = smax - smin;
    // The third knob places the gate between the quietest and loudest band: with 0.1 and 0.9, a
    // knob of 64 gives 0.3. A nearly even spectrum puts the gate at the maximum, which no band
    // exceeds, so the lift is 0 and the tiny range is never divided by.
    const float gate =
        double{range} >= 0.005 ? static_cast<float>(smin + (st.distort_knob3 / 256.0) * range) : smax;
    const int32_t a = source_trunc(int64_t{st.distort_knob1} * d.level / 64);
    const auto af = static_cast<float>(a);
    const int32_t bands = std::clamp(st.distort_knob2, 1, 1024);
    // Moves on one band every 2 ms and starts again after 8 seconds.
    const int32_t scroll = (now / 2) % 4000;

    const int32_t records = shared_records(*source, *dest);
    for (int32_t i = 0; i < records; ++i) {
        const obj3d_vertex s = source->vertices[i];
        // A model of one height reads the lowest band.
        const int32_t by_height = height > 0.0f ? source_trunc((s.y - lo) * bands / height) : 0;
        // Both ends of the model read the low bands and its middle the high ones: of 256 bands,
        // 200 becomes 56.
        const int32_t mirrored = by_height > (bands >> 1) ? bands - by_height : by_height;
        int32_t band = 0;
        switch (d.style) {
        case 0: band = by_height; break;
        case 1: band = mirrored; break;
        case 2: band = source_rem(by_height + scroll, bands); break;
        case 3: band = source_rem(mirrored + scroll, bands); break;
        case 4: band = source_rem(s.index, bands); break;
        default: band = 0; break;
        }
        // The store holds mk3d_spectrum_bands values: the top band of a full spread reads the last.
        band = std::clamp(band, 0, mk3d_spectrum_bands - 1);
        const float v = spectrum[band];
        const float lift = v > gate ? v - smin : 0.0f;
        obj3d_vertex &out = dest->vertices[i];
        const float in[3] = {s.x, s.y, s.z};
        float *axes[3] = {&out.x, &out.y, &out.z};
        // The x, y and z bits, shared by component (which axes move) and dir (which way).
        static constexpr uint8_t bits[3] = {4, 2, 1};
        for (int k = 0; k < 3; ++k) {
            if (!(d.component & bits[k])) {
                *axes[k] = in[k];
                continue;
            }
            const float sg = (d.dir & bits[k]) ? 1.0f : -1.0f;
            const float sga = (d.dir & bits[k]) ? af : -af;
            float term = 0.0f;
            if (lift != 0.0f) {
                // Types 0 and 2 scale the term with the coordinate; types 1 and 3 use the amount
                // squared, the same for all records. Types 2 and 3 then drop the original
                // coordinate. For a coordinate of 10, an amount of 2, a lift of half the range and
                // the dir bit set, types 0 to 3 give 20, 12, 10 and 2.
                if (d.type == 0 || d.type == 2)
                    term = in[k] * af * lift * sg / range;
                else
                    term = af * lift * sga / range;
            }
            *axes[k] = (d.type <= 1 ? in[k] : 0.0f) + term;
        }
    }
}
