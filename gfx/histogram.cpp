// Sparse colour counts and their normalisation.
#include "gfx/histogram.h"

#include "gfx/picture.h"

#include <algorithm>

void frame_histogram_bgr(bgr_histogram hist, const uint32_t *frame)
{
    std::fill(hist, hist + 768, 0);
    const int32_t fw = render_size.width, fh = render_size.height;
    // A frame under 160 x 120 would give a step of 0: step by one pixel instead.
    const int32_t sx = std::max(fw / 160, 1), sy = std::max(fh / 120, 1);
    // A 1280 x 720 frame steps by 8 and 6, which gives 160 columns by 120 rows, 19200 samples.
    for (int32_t y = 2; y < fh; y += sy) {
        const uint32_t *row = frame + int64_t{y} * fw;
        for (int32_t x = 2; x < fw; x += sx) {
            const uint32_t p = row[x];
            ++hist[p & 0xFF];
            ++hist[256 + ((p >> 8) & 0xFF)];
            ++hist[512 + ((p >> 16) & 0xFF)];
        }
    }
}

void histogram_normalize(bgr_histogram hist, int32_t bar_height)
{
    for (int c = 0; c < 3; ++c) {
        int32_t *b = hist + 256 * c;
        int64_t m = 0;
        for (int i = 1; i <= 254; ++i)
            m = std::max<int64_t>(m, b[i]);
        // With the middle bins all empty, the mean of the two end bins sets the scale; the 1 keeps
        // the divisions below defined.
        if (m == 0) {
            m = (int64_t{b[0]} + b[255]) / 2;
            if (m == 0)
                m = 1;
        }
        b[0] = static_cast<int32_t>(std::min<int64_t>(b[0], m));
        b[255] = static_cast<int32_t>(std::min<int64_t>(b[255], m));
        // Going upwards, b[i + 1] is still unscaled when read, and the end bins are scaled last
        // because bin 254 reads b[255]. Counts 50 and 20 with m = 50 and bar_height = 100 give 35
        // * 100 / 50 = 70.
        for (int i = 1; i <= 254; ++i)
            b[i] = static_cast<int32_t>((int64_t{b[i]} + b[i + 1]) / 2 * bar_height / m);
        b[0] = static_cast<int32_t>(int64_t{b[0]} * bar_height / m);
        b[255] = static_cast<int32_t>(int64_t{b[255]} * bar_height / m);
    }
}
