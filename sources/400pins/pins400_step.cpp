// One time step of a 400pins scene: the pins' current positions from the scene's layout,
// the particles' points (scenes 0, 1 and 4) and the camera of the deck.
#include "sources/400pins/pins400.h"

#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Places a scene's pins for one time step by scaling, shifting or waving their layout coordinates,
// and moves the camera with them. pins400_step picks the scene function; the layouts are only read
// and the results go into inst. Pin positions are worked out afresh each step, while camera drift,
// rotation and fly speed add up over dt, so skipped or repeated steps change them for good. The
// disc's wave amplitude lives in this global, outside inst, so it outlasts any one instance.
float pins400_wave_amplitude = 0.0f;

namespace {

// Adds in double and rounds once, so a small per-step increment is not rounded to float before the
// sum.
float add_double(float v, double d)
{
    return static_cast<float>(static_cast<double>(v) + d);
}

void copy_particles(pins400_state &inst, const pins400_layouts &t, int L)
{
    for (int i = 0; i < pins400_particle_count; ++i) {
        const pins400_particle &p = t.particles[i];
        pins400_particle_live &live = inst.particles[i];
        live.pos_x = p.a_x[L];
        live.pos_y = p.a_y[L];
        live.pos_z = p.a_z[L];
    }
}

// A travelling wave over the disc: phase from a pin's last view position and the engine time.
double disc_wave(float amplitude, float v, float divisor, int32_t now_ms, int32_t period)
{
    // The sum is 64-bit, so a large position or clock value cannot overflow it. A negative n is
    // harmless: with period 4000, n = -1000 gives r = -1000, the same phase as 3000.
    const int64_t n = int64_t{source_trunc(v / divisor)} + now_ms - 15000;
    const int64_t r = n % period;
    return static_cast<double>(amplitude) * std::sin(6.283185306 * static_cast<double>(r) / period);
}

void scene_disc(pins400_state &inst, const pins400_layouts &t, int32_t time, int32_t dt, int32_t now_ms)
{
    inst.cam_z = add_double(inst.cam_z, -0.4 * dt);
    inst.cam_x = add_double(inst.cam_x, 0.1 * dt);
    float A = pins400_wave_amplitude;
    // Up to 4500 ms the stored amplitude is used as it stands. After that the divisor falls from
    // 25 to its floor of 5: at time 8500, u is 4000 and A = 4000 / 15, about 267. The floor,
    // reached at time 12500, keeps the divisor from hitting zero at u = 10000.
    if (time > 4500) {
        const float u = static_cast<float>(time - 4500);
        A = u / std::max(5.0f, 25.0f - u / 400.0f);
        pins400_wave_amplitude = A;
    }
    for (int i = 0; i < pins400_pin_count; ++i) {
        const pins400_pin &pin = t.pins[i];
        pins400_pin_live &live = inst.pins[i];
        live.pos_x = pin.x[0];
        live.pos_y = pin.y[0];
        // Three waves with periods of 4, 5 and 8 seconds are summed, so the motion repeats after
        // 40 seconds for a fixed amplitude and view position, and z stays within about three times
        // A.
        float z = static_cast<float>(disc_wave(A, live.view_x, 7.0f, now_ms, 4000));
        z = add_double(z, disc_wave(A, live.view_y, 6.0f, now_ms, 5000));
        z = add_double(z, disc_wave(A, live.view_x + live.view_y, 6.0f, now_ms, 8000));
        live.pos_z = z;
    }
    copy_particles(inst, t, 0);
}

void scene_sphere(pins400_state &inst, const pins400_layouts &t, int32_t time, int32_t dt)
{
    const float T = static_cast<float>(time);
    // Each swing is smaller than its base speed, so the rotation speeds up and slows down but
    // never reverses.
    inst.rot_y = add_double(inst.rot_y, (0.0005 + 0.00035 * std::sin(T / 1400.0f)) * dt);
    inst.rot_x = add_double(inst.rot_x, (0.0003 + 0.00013 * std::cos(T / 900.0f)) * dt);
    inst.rot_z = add_double(inst.rot_z, (0.000175 + 0.0001 * std::sin(T / 1250.0f)) * dt);

    // The camera moves with the speed from before this step's decay, so swapping these two lines
    // would shorten the flight. It stops at 0, and the speed loses 1.1 per second until it too is
    // 0.
    inst.cam_y = std::min(0.0f, inst.cam_y + static_cast<float>(dt) * inst.fly_speed);
    inst.fly_speed = static_cast<float>(std::max(0.0, static_cast<double>(inst.fly_speed) - 0.0011 * dt));

    float k = 1.0f;
    if (time <= 7000) {
        inst.cam_z = -14000.0f;
    } else {
        const float U = static_cast<float>(time - 7000);
        k = 1.0f + U / 2200.0f;
        // The root is linear in U, about 4.47 × U: 1000 ms after the turn at 7000 the camera is
        // near -18472, while k has grown to about 1.45. The fill level gains 1 every 10 ms and
        // holds at 255 from time 9550.
        inst.cam_z = -14000.0f - std::sqrt(20.0f * U * U);
        inst.fill_level = std::min(255, (time - 7000) / 10);
    }

    // The sway's amplitude is 0 until 7000, so the sphere stays centred, then grows by 1 every 50
    // ms.
    const float g = time > 7000 ? (T - 7000.0f) / 50.0f : 0.0f;
    const float off_x = g * std::sin(T / ((T - 7000.0f) / 4000.0f + 170.0f));
    const float off_y = g * std::cos(T / ((T - 7000.0f) / 5000.0f + 220.0f));
    const float off_z = static_cast<float>(static_cast<double>(g) * std::sin(150.5 * static_cast<double>(T)));

    // The ripples tighten until time 23000 (w1 = 24) and deepen until 20000 (w2 = 4). With w2 at
    // least 4, m1 and m2 stay within 0.75 to 1.25, so no pin is pushed through the centre.
    const float w1 = std::max(24.0f, 70.0f - T / 500.0f);
    const float w2 = std::max(4.0f, 8.0f - T / 5000.0f);
    const float a = std::fabs(T) / 700.0f, b = std::fabs(T) / 1200.0f;
    for (int i = 0; i < pins400_pin_count; ++i) {
        const pins400_pin &pin = t.pins[i];
        const float m1 = 1.0f + std::sin(static_cast<float>(pin.angle_xy[1]) / w1 + a) / w2;
        const float m2 = 1.0f + std::sin(static_cast<float>(pin.angle_yz[1]) / w1 + b) / w2;
        const float F = k * m1 * m2;
        pins400_pin_live &live = inst.pins[i];
        live.pos_x = pin.x[1] * F + off_x;
        live.pos_y = pin.y[1] * F + off_y;
        live.pos_z = pin.z[1] * F + off_z;
    }
    copy_particles(inst, t, 1);
}

void scene_screen(pins400_state &inst, const pins400_layouts &t, int32_t time)
{
    const float T = static_cast<float>(time);
    const bool spread = time >= inst.fade_time;
    const float D = static_cast<float>(int64_t{time} - inst.fade_time);
    for (int i = 0; i < pins400_pin_count; ++i) {
        // Later pins run slightly ahead: pin 300 is 10 ms in front of pin 0. For type 0 the scale
        // shrinks from 1.3 to 1 in about 600 ms; from fade_time on it grows without a cap,
        // reaching 1.5 for pin 0 after 1000 ms.
        const float lag = static_cast<float>(i) / 30.0f;
        float s = 1.0f;
        if (spread)
            s = 1.0f + (lag + D) / 2000.0f;
        else if (inst.type == 0)
            s = std::max(1.0f, static_cast<float>(1.3 - static_cast<double>((lag + T) / 2000.0f)));
        const pins400_pin &pin = t.pins[i];
        pins400_pin_live &live = inst.pins[i];
        live.pos_x = pin.x[2] * s;
        live.pos_y = pin.y[2] * s;
        live.pos_z = pin.z[2];
    }
}

// The pins pushed by the spectrum's first 256 bands, scaled by their spread. A flat spectrum
// (and any that gives no finite position) leaves a pin at its layout position.
void scene_picture(pins400_state &inst, const pins400_layouts &t, int32_t dt, const float *S)
{
    inst.cam_z = add_double(inst.cam_z, 0.11 * dt);
    float lo = 999.0f, hi = -999.0f;
    for (int j = 0; j < 256; ++j) {
        // With the running value as first argument, a NaN band compares false and is passed over.
        lo = std::min(lo, S[j]);
        hi = std::max(hi, S[j]);
    }
    const float range = hi - lo;
    const float k = 512.0f / range;
    const float a = k / 512.0f;
    // Besides a flat spectrum, this rejects a range so small that 512 / range overflows to
    // infinity.
    const bool spread = range > 0.0f && std::isfinite(k) && std::isfinite(a);
    for (int i = 0; i < pins400_pin_count; ++i) {
        const pins400_pin &pin = t.pins[i];
        pins400_pin_live &live = inst.pins[i];
        live.pos_x = pin.x[3];
        live.pos_y = pin.y[3];
        live.pos_z = 0.0f;
        if (!spread)
            continue;
        // Bands repeat every 256 pins. The band sets the angle v at which the pin is pushed, and
        // a, which equals 1 / range, is the distance.
        const float v = (S[i & 255] - lo) * 10000.0f;
        const float x = pin.x[3] + a * std::sin(v);
        const float y = pin.y[3] + a * std::cos(v);
        // The pushed pin's distance from the origin picks the band for its depth: distance 640
        // gives band 20. The mask wraps far pins round and keeps the index within the 256 bands.
        const int q = source_trunc(std::sqrt(x * x + y * y) * 0.03125f) & 255;
        const float z = S[q] * k / 10.0f;
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
            live.pos_x = x;
            live.pos_y = y;
            live.pos_z = z;
        }
    }
}

void scene_sphere_two(pins400_state &inst, const pins400_layouts &t, int32_t time, int32_t dt)
{
    const float T = static_cast<float>(time);
    inst.rot_y = add_double(inst.rot_y, (-0.0004 - 0.00025 * std::sin(T / 1400.0f)) * dt);
    inst.rot_x = add_double(inst.rot_x, (-0.0002 - 0.00007 * std::cos(T / 900.0f)) * dt);
    inst.rot_z = add_double(inst.rot_z, (-0.000075 - 0.00005 * std::sin(T / 1250.0f)) * dt);
    // The sphere grows from half size to 1.5 times over the first 3000 ms, then holds.
    const float G = std::min(1.5f, T / 3000.0f + 0.5f);
    const float a = std::fabs(T) / 700.0f, b = std::fabs(T) / 1200.0f;
    for (int i = 0; i < pins400_pin_count; ++i) {
        const pins400_pin &pin = t.pins[i];
        const float m1 = 1.0f + 0.25f * std::sin(static_cast<float>(pin.angle_xy[4]) * 0.0625f + a);
        const float m2 = 1.0f + 0.25f * std::sin(static_cast<float>(pin.angle_yz[4]) * 0.0625f + b);
        const float F = G * m1 * m2;
        pins400_pin_live &live = inst.pins[i];
        live.pos_x = pin.x[4] * F;
        live.pos_y = pin.y[4] * F;
        live.pos_z = pin.z[4] * F;
    }
    copy_particles(inst, t, 4);
}

} // namespace

// The scene number is also the layout column its function reads. spectrum is used by scene 3 alone
// and must then hold at least 256 values. An unknown scene leaves inst unchanged.
void pins400_step(pins400_state &inst, const pins400_layouts &t, int32_t time, int32_t dt, int32_t now_ms,
                  const float *spectrum)
{
    switch (inst.scene) {
    case 0:
        scene_disc(inst, t, time, dt, now_ms);
        break;
    case 1:
        scene_sphere(inst, t, time, dt);
        break;
    case 2:
        scene_screen(inst, t, time);
        break;
    case 3:
        scene_picture(inst, t, dt, spectrum);
        break;
    case 4:
        scene_sphere_two(inst, t, time, dt);
        break;
    default:
        break;
    }
}
