/*
 * Connects the demo part to the deck through module messages. nuv_proc picks the action from the
 * code: state lines are parsed into an instance, written back out of it, or the instance is
 * rendered. A render takes one clock reading, derives part time and sliders from it, runs the part
 * and copies its picture into the deck frame. last_start ties two of these paths together: a row 0
 * render stores its clock start there, and a later "fx" line can pick it up to go on without a
 * jump.
 */
#include "demo/part/nuv.h"

#include "core/fields.h"
#include "core/frames.h"
#include "core/modules.h"
#include "demo/part/demo_part.h"
#include "faders/maps.h"
#include "gfx/scale.h"

#include <climits>
#include <cmath>
#include <cstring>

nuv_state nuv_default = {};
int32_t (*nuv_clock_ms)() = nullptr;

namespace {

// The start of the instance that rendered last; an "fx" line after "keep_time" takes it.
int32_t last_start = 0;

constexpr double two_pi = 6.283185306;

int32_t now_ms()
{
    return nuv_clock_ms ? nuv_clock_ms() : 0;
}

// amplitude * sin(2 pi (now mod period) / period); 0 for a period of 0.
double sine_wave(double amplitude, int32_t period, int32_t now)
{
    if (period == 0)
        return 0.0;
    // The remainder is taken in whole numbers before the cast to float, so the phase stays precise
    // however long the engine has run. With now = 2750 and a period of 1000 the phase is 750 and
    // the sine is at -1.
    const auto phase = static_cast<float>(static_cast<int64_t>(now) % period);
    return amplitude * std::sin(two_pi * phase / period);
}

void reset(nuv_state *st)
{
    for (int32_t &k : st->knob)
        k = 0;
    st->fx = 0;
    st->start = now_ms();
    st->time_wrap = 60;
    // A period of 1 ms makes the remainder 0 at every moment, so the slider sine rests at 0
    // whatever its amplitude.
    for (auto &pa : st->sld_per_amp)
        pa[0] = 1;
    st->time_per = 1;
    st->time2_per = 1;
    st->speed = 1000;
    st->scratch = 0;
    st->speed_mul = 1;
    st->keep_time = 0;
}

// 255 - the alpha byte of every frame pixel into fader map 1, and its thumbnail. Skipped
// when that map does not hold a grey picture of the render size.
void publish_alpha(const uint32_t *frame, int32_t w, int32_t h)
{
    if (fader_map_count < 2)
        return;
    fader_map_row &row = fader_maps[1];
    // The loop below writes w * h bytes, so a map of another size would be overrun or only partly
    // filled.
    if (row.map.type != 1 || !row.map.pixels || row.map.width != w || row.map.height != h)
        return;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // The top byte of the pixel is alpha: 255 becomes 0 and 127 becomes 128.
    for (size_t i = 0; i < n; ++i)
        row.map.pixels[i] = static_cast<uint8_t>(255 - (frame[i] >> 24));
    if (row.thumbnail.pixels)
        img_thumb_grey_32x24(row.map.pixels, row.thumbnail.pixels);
}

void render(module_msg *msg, const nuv_state &st)
{
    uint32_t *frame = msg->frame ? *msg->frame : nullptr;
    if (!frame)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    if (msg->row == 0) {
        // Read once, so that the part time and all three sliders belong to the same moment.
        const int32_t now = now_ms();
        const int64_t t = nuv_part_time_ms(st, now);
        demo_part_frame(st.fx, static_cast<float>(t) / 1000.0f, static_cast<float>(now) / 1000.0f,
                        nuv_slider_value(st, 0, now), nuv_slider_value(st, 1, now),
                        nuv_slider_value(st, 2, now));
    }
    const uint8_t *pixels = demo_part_pixels();
    // With no read-back to copy, the frame is cleared rather than left with old contents, and
    // neither last_start nor the fader map is touched.
    if (!pixels) {
        frame_clear(frame);
        return;
    }
    nuv_copy_picture(frame, w, h, pixels, demo_part_width, demo_part_height);
    // Other rows only show the picture again, so they must not replace the start time or the alpha
    // map that row 0 published.
    if (msg->row != 0)
        return;
    last_start = st.start;
    publish_alpha(frame, w, h);
}

void write_lines(module_msg *msg, const nuv_state &st)
{
    if (!msg->line_writer)
        return;
    char line[64];
    auto put = [&](const char *key, int32_t value) {
        str_format(line, "%s,%d", key, value);
        msg->line_writer(line);
    };
    // Has to come before "fx": when the lines are read back, the "fx" branch looks at this flag to
    // choose the start time.
    if (st.keep_time)
        msg->line_writer("keep_time");
    put("fx", st.fx);
    // time_wrap and time_shift have to follow "fx", because reading "fx" sets them to 60 and 0 and
    // would wipe values read earlier.
    put("time_wrap", st.time_wrap);
    put("time_shift", st.time_shift);
    put("slider1", st.slider[0]);
    put("slider2", st.slider[1]);
    put("slider3", st.slider[2]);
    put("sld1_per", st.sld_per_amp[0][0]);
    put("sld1_amp", st.sld_per_amp[0][1]);
    put("sld2_per", st.sld_per_amp[1][0]);
    put("sld2_amp", st.sld_per_amp[1][1]);
    put("sld3_per", st.sld_per_amp[2][0]);
    put("sld3_amp", st.sld_per_amp[2][1]);
    put("time_per", st.time_per);
    put("time_amp", st.time_amp);
    put("time2_per", st.time2_per);
    put("time2_amp", st.time2_amp);
    put("speed", st.speed);
    put("scratch", st.scratch);
    put("speed_mul", st.speed_mul);
}

// A field that a line sets to its decimal value held to the panel item's range. The periods
// only to 1 ms and up: the panel stops at 10000 ms, but the show's own timeline swings the
// sliders over four and eight bars (11292 and 22584 ms), and any period is safe (64-bit
// remainder, a float phase).
constexpr int32_t period_max = INT32_MAX;

// Where a value goes and the inclusive limits it is held to; a null field means that the key is
// unknown.
struct held_field {
    int32_t *field;
    int32_t lo, hi;
};

held_field plain_field(nuv_state *st, const char *key)
{
    struct entry {
        const char *key;
        int32_t nuv_state::*field;
        int32_t lo, hi;
    };
    // Pointers to members let one static table serve whichever state is passed in.
    static const entry fields[] = {
        {"time_per", &nuv_state::time_per, 1, period_max},   {"time_amp", &nuv_state::time_amp, 0, 1024},
        {"time2_per", &nuv_state::time2_per, 1, period_max}, {"time2_amp", &nuv_state::time2_amp, 0, 1024},
        {"speed", &nuv_state::speed, -2000, 2000},      {"scratch", &nuv_state::scratch, -2000, 2000},
        {"speed_mul", &nuv_state::speed_mul, 1, 255},
    };
    for (const entry &e : fields)
        if (std::strcmp(key, e.key) == 0)
            return {&(st->*e.field), e.lo, e.hi};
    static const char *const sliders[3] = {"slider1", "slider2", "slider3"};
    static const char *const periods[3] = {"sld1_per", "sld2_per", "sld3_per"};
    static const char *const amplitudes[3] = {"sld1_amp", "sld2_amp", "sld3_amp"};
    for (int k = 0; k < 3; ++k) {
        if (std::strcmp(key, sliders[k]) == 0)
            return {&st->slider[k], 0, 1024};
        if (std::strcmp(key, periods[k]) == 0)
            return {&st->sld_per_amp[k][0], 1, period_max};
        if (std::strcmp(key, amplitudes[k]) == 0)
            return {&st->sld_per_amp[k][1], 0, 1024};
    }
    return {nullptr, 0, 0};
}

// Applies one "key,value" line to the state. Unknown keys are ignored, and numbers outside a key's
// range are clamped rather than refused.
void read_line(module_msg *msg, nuv_state *st)
{
    if (!msg->line)
        return;
    char key[64], value[64];
    field_first(msg->line, key, sizeof key);
    field_second(msg->line, value, sizeof value);
    if (std::strcmp(key, "keep_time") == 0) {
        st->keep_time = 1;
    } else if (std::strcmp(key, "fx") == 0) {
        st->fx = str_to_int_clamped(value, 0, 255);
        // With keep_time set, the new scene takes over the clock start of the instance rendered
        // last and its time runs on; otherwise the clock starts from zero now.
        st->start = st->keep_time ? last_start : now_ms();
        st->time_shift = 0;
        st->time_wrap = 60;
    } else if (std::strcmp(key, "time_wrap") == 0) {
        st->time_wrap = str_to_int_clamped(value, 0, 255);
    } else if (std::strcmp(key, "time_shift") == 0) {
        st->time_shift = str_to_int_clamped(value, 0, 128000);
    } else if (const held_field f = plain_field(st, key); f.field) {
        *f.field = str_to_int_clamped(value, f.lo, f.hi);
    }
}

} // namespace

// Elapsed time is scaled first and wrapped afterwards, and the shift and sines are added after the
// wrap, so the result can lie outside 0 to time_wrap. At speed 1000 and multiplier 1, 75000 ms
// after the start with a wrap of 60 the clock gives 15000. A negative speed gives a negative
// clock, since the remainder keeps the sign of the dividend.
int64_t nuv_part_time_ms(const nuv_state &st, int32_t now)
{
    if (st.pause)
        return st.time_shift;
    // 128 bits hold the product of any state's values; the clock never overflows.
    __int128 clock = static_cast<__int128>(static_cast<int64_t>(st.speed) * st.speed_mul) *
                     (static_cast<int64_t>(now) - st.start) / 1000;
    // A wrap of 0 seconds wraps at every moment: the clock stays at 0.
    clock = st.time_wrap == 0 ? 0 : clock % (static_cast<int64_t>(st.time_wrap) * 1000);
    const double sum = st.time_shift + sine_wave(st.time_amp, st.time_per, now) +
                       sine_wave(st.time2_amp, st.time2_per, now) + static_cast<double>(clock);
    // The cast cuts towards zero, so fractions of a millisecond from the sines are dropped.
    return static_cast<int64_t>(sum);
}

float nuv_slider_value(const nuv_state &st, int k, int32_t now)
{
    // Slider 512 with amplitude 256 swings between 0.25 and 0.75. The sum is not clamped, so a
    // large amplitude takes it below 0 or above 1.
    const float base = static_cast<float>(st.slider[k]) / 1024.0f;
    return static_cast<float>(base + sine_wave(st.sld_per_amp[k][1] / 1024.0, st.sld_per_amp[k][0], now));
}

void nuv_copy_picture(uint32_t *frame, int32_t frame_w, int32_t frame_h, const uint8_t *picture,
                      int32_t part_w, int32_t part_h)
{
    if (frame_w <= 0 || frame_h <= 0)
        return;
    const auto *src = reinterpret_cast<const uint32_t *>(picture);
    if (frame_w == part_w && frame_h == part_h) {
        std::memcpy(frame, src, static_cast<size_t>(frame_w) * static_cast<size_t>(frame_h) * 4);
        return;
    }
    for (int32_t y = 0; y < frame_h; ++y) {
        // The division must come before the multiplication by part_w, so that the offset lands on
        // the start of a row. For frame row 100 of 480 and a part height of 720 it picks source
        // row 150. The 64-bit product cannot overflow, and y < frame_h keeps the row below part_h.
        const uint32_t *row = src + static_cast<int64_t>(y) * part_h / frame_h * part_w;
        uint32_t *out = frame + static_cast<size_t>(y) * static_cast<size_t>(frame_w);
        for (int32_t x = 0; x < frame_w; ++x)
            out[x] = row[static_cast<int64_t>(x) * part_w / frame_w];
    }
}

void nuv_proc(uint32_t code, module_msg *msg)
{
    auto *instance = static_cast<nuv_state *>(msg->instance);
    // Only the low byte of the code selects the action; higher bits are ignored.
    switch (code & 0xFF) {
    case module_msg_reset:
        // Reset works on the shared working state, not on the deck's instance, and so needs no
        // instance.
        reset(&nuv_default);
        break;
    case module_msg_render:
        if (instance)
            render(msg, *instance);
        break;
    case module_msg_write_state:
        if (instance)
            write_lines(msg, *instance);
        break;
    case module_msg_read_line:
        if (instance)
            read_line(msg, instance);
        break;
    default:
        break;
    }
    // Set for every code, even an unknown one, so the caller learns the address and size of the
    // working state from any message.
    msg->state = &nuv_default;
    msg->state_size = static_cast<int32_t>(sizeof(nuv_state));
}
