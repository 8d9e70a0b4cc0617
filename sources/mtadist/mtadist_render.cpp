// The mtadist render (message 4): per column a slice height and a source column, then the
// slices stretched over the frame's height, row after row.
#include "sources/mtadist/mtadist.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t spectrum_bands = 1024;

// Columns are worked out in runs of this many, into tables on the stack.
constexpr int32_t run_columns = 4096;

// Band i / divisor of the spectrum; a column past the last band reads the last one.
float band(const float *spectrum, int32_t i, int32_t divisor)
{
    return spectrum[std::min(i / divisor, spectrum_bands - 1)];
}

} // namespace

int32_t mtadist_divisor(int32_t mul, int32_t add, float sum)
{
    const int32_t d = source_trunc(static_cast<float>(mul) * (1.0f / 256.0f) * sum + static_cast<float>(add));
    return d <= 0 ? 1 : d;
}

mtadist_slice mtadist_slice_at(const mtadist_state &st, int32_t i, int32_t now, int32_t pic_w, int32_t pic_h,
                               const float *spectrum, int32_t div1, int32_t div2)
{
    const double a = source_sine(int64_t{st.time1_mul} * i + now, st.time1);
    const int32_t q = source_trunc(band(spectrum, i, div1) * static_cast<float>(st.time2_fft_mul));
    const double b = source_sine(int64_t{q} + now, st.time2);
    int32_t h = source_trunc((a * st.time1_amp + (pic_h - render_size.height)) + b * st.time2_amp);
    h = std::max(h, 32);
    h = std::min(h, pic_h - 1); // after the lower bound: a picture of 33 rows or less gets pic_h - 1

    const int32_t shift = source_rem(source_div(now, st.hor_shift_speed), pic_w);
    const int64_t x = int64_t{i} + shift + source_trunc(band(spectrum, i, div2) * static_cast<float>(st.hor_fft_mul));
    const int64_t m = std::llabs(x);
    const auto column = static_cast<int32_t>(m < pic_w ? m : pic_w - 1 - m % pic_w);
    return {h, column};
}

void mtadist_render(const mtadist_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;
    picture pic{};
    if (source_picture_count(mtadist_pictures) == 0 || !source_choice_select(row, st.pic, mtadist_pictures, pic)) {
        frame_clear(frame);
        return;
    }
    const int32_t now = source_now_ms();
    const float *spectrum = source_spectrum();
    float sum = 0.0f;
    for (int32_t k = 0; k < spectrum_bands; ++k)
        sum += spectrum[k];
    const int32_t div1 = mtadist_divisor(st.div1_mul, st.div1_add, sum);
    const int32_t div2 = mtadist_divisor(st.div2_mul, st.div2_add, sum);
    const auto *pixels = reinterpret_cast<const uint32_t *>(pic.pixels);

    int32_t column[run_columns];
    int64_t start[run_columns], step[run_columns];
    for (int32_t i0 = 0; i0 < width; i0 += run_columns) {
        const int32_t n = std::min(run_columns, width - i0);
        for (int32_t k = 0; k < n; ++k) {
            const mtadist_slice s = mtadist_slice_at(st, i0 + k, now, pic.width, pic.height, spectrum, div1, div2);
            column[k] = s.column;
            step[k] = int64_t{s.height} * 65536 / height;
            start[k] = int64_t{(pic.height - s.height) / 2} * 65536;
        }
        // Row y of a slice reads picture row (start + y step) / 65536.
        for (int32_t y = 0; y < height; ++y) {
            uint32_t *out = frame + int64_t{y} * width + i0;
            for (int32_t k = 0; k < n; ++k)
                out[k] = pixels[((start[k] + y * step[k]) >> 16) * pic.width + column[k]];
        }
    }
}
