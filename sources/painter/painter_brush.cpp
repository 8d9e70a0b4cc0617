// The painter's brush: its table, the coloured brush and the stamp.
#include "sources/painter/painter.h"

#include <algorithm>
#include <iterator>

void painter_brush_table(const painter_state &st, uint32_t (&table)[256])
{
    // The ramp fills the top n entries; a size outside 1..256 never reaches outside the table.
    const int32_t n = std::clamp(st.size, 0, 256);
    const int32_t k = st.alfa;
    const bool erase = st.mode != painter_paint;
    std::fill(std::begin(table), std::end(table), erase ? 0x808080u : 0u);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t entry;
        if (st.alpha_mode) {
            entry = static_cast<uint32_t>(255 * i / n) << 24;
        } else if (!erase) {
            entry = static_cast<uint32_t>(i * st.red / n) << 16 | static_cast<uint32_t>(i * st.green / n) << 8 |
                    static_cast<uint32_t>(i * st.blue / n);
        } else {
            // Towards grey: x runs from 127 at the rim down to the colour's complement, and
            // alfa pulls it further towards 0; below 0 it would spill into the neighbouring
            // components of the packed entry, so each is held to 0..255.
            const auto component = [&](int32_t c) {
                const int32_t x = (255 - i * c / n) >> 1;
                const int32_t v = x + (k * x - 128 * k) / 255;
                return static_cast<uint32_t>(std::clamp(v, 0, 255));
            };
            entry = component(st.red) << 16 | component(st.green) << 8 | component(st.blue);
        }
        table[256 - n + i] = entry;
    }
}

void painter_build_brush_tables(const painter_state &st, picture &brush)
{
    const picture &grey = painter_brush_grey;
    if (!grey.pixels || !brush.pixels || brush.type != 2 || brush.width != grey.width || brush.height != grey.height)
        return;
    uint32_t table[256];
    painter_brush_table(st, table);
    uint32_t colour = 0;
    if (st.alpha_mode && st.mode == painter_paint)
        colour = static_cast<uint32_t>(st.red) << 16 | static_cast<uint32_t>(st.green) << 8 | static_cast<uint32_t>(st.blue);
    auto *out = reinterpret_cast<uint32_t *>(brush.pixels);
    const int64_t count = int64_t{grey.width} * grey.height;
    for (int64_t p = 0; p < count; ++p)
        out[p] = table[grey.pixels[p]] | colour;
}
