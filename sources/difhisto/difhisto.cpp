// The difference histogram: frame-to-frame channel differences of a PNG sequence, charted.
#include "sources/difhisto/difhisto.h"

#include "core/log.h"
#include "core/fields.h"
#include "gfx/picture.h"
#include "gfx/tga.h"
#include "platform/platform.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct frame_block {
    uint8_t *pixels = nullptr;
    int64_t count = 0; // pixels
};

// Sums |a - b| of byte 0, 1 and 2 over count pixels and divides by count.
void channel_means(const uint8_t *a, const uint8_t *b, int64_t count, int32_t (&means)[3])
{
    int64_t sums[3] = {0, 0, 0};
    for (int64_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            sums[k] += std::abs(int32_t(a[i * 4 + k]) - int32_t(b[i * 4 + k]));
    for (int k = 0; k < 3; ++k)
        means[k] = count > 0 ? static_cast<int32_t>(sums[k] / count) : 0;
}

// Drawn row by row, so that every row is one pass over consecutive pixels.
void chart_draw(picture &chart, const std::vector<int32_t> &red, const std::vector<int32_t> &blue,
                const std::vector<int32_t> &green)
{
    const size_t row_bytes = static_cast<size_t>(difhisto_columns) * 4;
    // Each series sets one byte: red in R, blue in G, green in B. A bar of value v covers
    // rows 255 - v .. 255, so row y belongs to every bar whose value is at least 255 - y.
    for (int32_t y = 0; y < 256; ++y) {
        uint8_t *row = chart.pixels + static_cast<size_t>(y) * row_bytes;
        const int32_t level = 255 - y;
        for (size_t x = 0; x < static_cast<size_t>(difhisto_columns); ++x) {
            if (green[x] >= level)
                row[x * 4] = 255;
            if (blue[x] >= level)
                row[x * 4 + 1] = 255;
            if (red[x] >= level)
                row[x * 4 + 2] = 255;
        }
    }
    uint8_t *strip = chart.pixels + static_cast<size_t>(256) * row_bytes;
    for (size_t x = 0; x < static_cast<size_t>(difhisto_columns); ++x) {
        strip[x * 4] = static_cast<uint8_t>(green[x]);
        strip[x * 4 + 1] = static_cast<uint8_t>(blue[x]);
        strip[x * 4 + 2] = static_cast<uint8_t>(red[x]);
    }
    for (int32_t y = 257; y < difhisto_height; ++y)
        std::memcpy(chart.pixels + static_cast<size_t>(y) * row_bytes, strip, row_bytes);
}

} // namespace

void difhisto_run()
{
    std::vector<int32_t> red(difhisto_columns, 0), blue(difhisto_columns, 0), green(difhisto_columns, 0);
    red[0] = 255;
    stbi_set_unpremultiply_on_load(1);
    frame_block previous;

    for (int32_t i = 0; i < difhisto_columns; ++i) {
        char name[64];
        str_format(name, "difhisto\\plover_exp_%04d.png", i);
        log_format("process %s", name);
        int w = 0, h = 0, channels = 0;
        uint8_t *pixels = stbi_load(sys_native_path(name).c_str(), &w, &h, &channels, 4);
        if (!pixels) {
            log_format("errrorr %s", name);
            break;
        }
        log_printf("res %d %d", w, h);
        const frame_block current{pixels, static_cast<int64_t>(w) * h};
        if (!previous.pixels) {
            previous = current;
            continue;
        }
        int32_t means[3];
        channel_means(current.pixels, previous.pixels, std::min(current.count, previous.count), means);
        red[i] = means[0];
        green[i] = means[1];
        blue[i] = means[2];
        std::free(previous.pixels);
        log_printf("%d %d %d", red[i], blue[i], green[i]);
        previous = current;
    }
    std::free(previous.pixels);

    log_printf("saving results");
    picture chart{};
    if (!img_alloc_rgba(&chart, difhisto_columns, difhisto_height))
        return; // logged by the allocation
    chart_draw(chart, red, blue, green);
    log_printf("saving to disk");
    tga_save("difoutput.tga", chart.pixels, difhisto_columns, difhisto_height, 2, 0);
    picture_free(&chart);
}
