// The plasma source's two tables of sine sums: their fill, load, rebuild and release.
#include "sources/plasma/plasma.h"
#include "sources/plasma/plasma_internal.h"

#include "sources/kit/kit.h"

#include <cmath>
#include <mutex>
#include <vector>

picture plasma_tables[2] = {};

std::shared_mutex &plasma_tables_lock()
{
    static std::shared_mutex lock;
    return lock;
}

plasma_params plasma_load_params(int n)
{
    if (n == 0)
        return {1.5207959f, 3.141593f, 0.785398f, 4.86239f, 0.02f, 0.011f, 0.009f, 0.019f};
    return {2.0943949f, 3.7833691f, 0.950607f, 1.791177f, 0.0143f, 0.0201f, 0.00023f, 0.001f};
}

namespace {

// The sines of one column phase sequence: the columns in pairs starting at (first, s + p),
// both advancing by 2p a pair in single precision.
void column_sines(std::vector<double> &out, float s, float p, bool from_state)
{
    const float step = 2.0f * p;
    float even = from_state ? (s + p) - p : s;
    float odd = s + p;
    for (int32_t c = 0; c < plasma_table_size; c += 2) {
        out[static_cast<size_t>(c)] = std::sin(static_cast<double>(even));
        out[static_cast<size_t>(c) + 1] = std::sin(static_cast<double>(odd));
        even += step;
        odd += step;
    }
}

} // namespace

void plasma_table_fill(uint8_t *table, const plasma_params &p, bool from_state)
{
    // The column sines are the same in every row: taken once, with the first two terms of
    // each byte's sum, which is added left to right in double precision.
    const size_t n = plasma_table_size;
    std::vector<double> x1(n), x2(n), head(n);
    column_sines(x1, p.s1x, p.p1x, from_state);
    column_sines(x2, p.s2x, p.p2x, from_state);
    for (size_t c = 0; c < n; ++c)
        head[c] = 16.0 * x1[c] + 64.0 + 16.0 * x2[c];

    float y1 = p.s1y, y2 = p.s2y;
    for (size_t j = 0; j < n; ++j) {
        const double row1 = 16.0 * static_cast<double>(std::sin(y1));
        const double row2 = 16.0 * static_cast<double>(std::sin(y2));
        uint8_t *out = table + j * n;
        for (size_t c = 0; c < n; ++c)
            out[c] = static_cast<uint8_t>(source_trunc(head[c] + row1 + row2) & 0xFF);
        y1 += p.p1y;
        y2 += p.p2y;
    }
}

bool plasma_tables_load()
{
    const std::unique_lock<std::shared_mutex> alone(plasma_tables_lock());
    for (int n = 0; n < 2; ++n) {
        if (!img_alloc_grey(&plasma_tables[n], plasma_table_size, plasma_table_size) || !plasma_tables[n].pixels)
            return false;
        plasma_table_fill(plasma_tables[n].pixels, plasma_load_params(n), false);
    }
    return true;
}

void plasma_tables_free()
{
    const std::unique_lock<std::shared_mutex> alone(plasma_tables_lock());
    for (picture &t : plasma_tables) {
        if (t.pixels)
            picture_free(&t);
        t = {};
    }
}

void plasma_table_rebuild(int n, const plasma_params &p)
{
    const std::unique_lock<std::shared_mutex> alone(plasma_tables_lock());
    if (plasma_tables[n].pixels)
        plasma_table_fill(plasma_tables[n].pixels, p, true);
}
