// Parameter generators: hold, jitter, sine and the ways their output is added.
#include "core/param_gen.h"

#include "core/fields.h"
#include "platform/platform.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float full_turn = 6.283185306f;

// The jitter of one draw: s * rand - 2 * s * (draw mod rand).
int64_t jitter(int32_t rand, int32_t scale, int draw)
{
    return static_cast<int64_t>(scale) * rand - 2 * static_cast<int64_t>(scale) * (draw % rand);
}

// Brings v into low..high by whole multiples of high - low + 1, or clamps when the range
// is empty (low > high), where repeated adding would never end.
int32_t wrap_into(int64_t v, int32_t low, int32_t high)
{
    if (low > high)
        return high;
    int64_t span = static_cast<int64_t>(high) - low + 1;
    if (v < low || v > high)
        v = low + ((v - low) % span + span) % span;
    return static_cast<int32_t>(v);
}

int32_t clamp_into(int64_t v, int32_t low, int32_t high)
{
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    return static_cast<int32_t>(v);
}

} // namespace

void param_gen_clear(param_gen *gen)
{
    *gen = param_gen{};
}

void param_gen_step(param_gen *gen, int32_t dt, int32_t scale)
{
    if (gen->hold != 0) {
        int64_t elapsed = static_cast<int64_t>(gen->hold_elapsed) + dt;
        int64_t hold = static_cast<int64_t>(gen->hold) * scale;
        if (elapsed < hold) {
            gen->hold_elapsed = static_cast<int32_t>(elapsed);
            return;
        }
        // The remainder carries over into the next hold.
        gen->hold_elapsed = static_cast<int32_t>(elapsed - hold);
    }

    int64_t j1 = 0;
    int64_t j2 = 0;
    if (gen->rand != 0) {
        int r1 = sys_rand();
        int r2 = sys_rand();
        j1 = jitter(gen->rand, scale, r1);
        j2 = jitter(gen->rand, scale, r2);
    }

    // The outputs use the phase from before this step's advance.
    int64_t a = j1;
    int64_t b = j2;
    if (gen->sin != 0) {
        double amplitude = static_cast<double>(static_cast<int64_t>(gen->sin) * scale);
        double phase = gen->phase;
        a = static_cast<int64_t>(static_cast<double>(j1) + amplitude * std::sin(phase));
        b = static_cast<int64_t>(static_cast<double>(j2) + amplitude * std::cos(phase));
    }
    a += gen->base;
    b += gen->base;

    float rate = static_cast<float>(static_cast<int64_t>(gen->freq) * scale + 1) / 1000.0f;
    gen->phase = gen->phase + rate * static_cast<float>(dt);
    if (gen->phase > full_turn)
        gen->phase -= full_turn;

    gen->out_a = static_cast<int32_t>(a);
    gen->out_b = static_cast<int32_t>(b);
}

int param_gen_apply(int32_t value, const param_gen *gen, int32_t low, int32_t high, int wrap)
{
    int64_t v = static_cast<int64_t>(value) + gen->out_a;
    return wrap ? wrap_into(v, low, high) : clamp_into(v, low, high);
}

void param_gen_apply_pair(uint8_t selector, int32_t &x, int32_t &y,
                          std::span<const param_gen, 6> gens, int32_t low, int32_t high)
{
    int first;
    switch (selector) {
    case 12: first = 0; break;
    case 34: first = 2; break;
    case 56: first = 4; break;
    default: return;
    }
    x = wrap_into(static_cast<int64_t>(x) + gens[first].out_a, low, high);
    y = wrap_into(static_cast<int64_t>(y) + gens[first + 1].out_a, low, high);
}

uint8_t param_gen_select_parse(const char *text)
{
    if (std::strcmp(text, "off") == 0)
        return 0;
    const int n = str_to_int(text);
    if (n == 12 || n == 34 || n == 56)
        return static_cast<uint8_t>(n);
    return static_cast<uint8_t>(clamp_int(n, 1, 6));
}
