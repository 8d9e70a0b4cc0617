// Wu's colour quantizer over a 33^3 histogram of 5-bit colour cells. Cell 0 on each axis is
// an empty border, so that the cumulative tables need no bounds tests. The order of the
// floating-point operations is fixed: the same frame always gives the same palette.
#include "codecs/quantize.h"
#include "codecs/gif.h"
#include "core/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The 32 values of a 5-bit channel take indices 1..32; index 0 is the border.
constexpr int side = 33;
constexpr int plane = side * side; // 1089
constexpr int cells = side * plane; // 35937

// Integer sums are kept in unsigned words so that pictures beyond the exact range wrap
// instead of overflowing; read back as signed 32-bit they are the exact sums within it.
uint32_t quant_count[cells];
uint32_t quant_sum_r[cells];
uint32_t quant_sum_g[cells];
uint32_t quant_sum_b[cells];
float quant_sum_sq[cells];

// Low bounds are exclusive and high bounds inclusive: the box holds cells r0 < r <= r1, and
// likewise for g and b. Two boxes can therefore share a bound without sharing a cell. vol is the
// number of cells, not of pixels.
struct quant_box {
    int32_t r0, r1, g0, g1, b0, b1;
    int32_t vol;
};

enum axis { red_axis, green_axis, blue_axis };

// The largest index, at(32, 32, 32), is 34848 + 1056 + 32 = 35936, which fits the 16-bit cell
// numbers kept per pixel.
inline int at(int r, int g, int b)
{
    return r * plane + g * side + b;
}

// Inclusion and exclusion over the eight corners of the box. It holds only once quant_moments has
// made the table cumulative; before that the entries are single cells.
int32_t quant_box_sum(const quant_box &c, const uint32_t *t)
{
    uint32_t s = t[at(c.r1, c.g1, c.b1)] - t[at(c.r1, c.g1, c.b0)] - t[at(c.r1, c.g0, c.b1)] + t[at(c.r1, c.g0, c.b0)] -
                 t[at(c.r0, c.g1, c.b1)] + t[at(c.r0, c.g1, c.b0)] + t[at(c.r0, c.g0, c.b1)] - t[at(c.r0, c.g0, c.b0)];
    return int32_t(s);
}

float quant_box_sum(const quant_box &c, const float *t)
{
    return t[at(c.r1, c.g1, c.b1)] - t[at(c.r1, c.g1, c.b0)] - t[at(c.r1, c.g0, c.b1)] + t[at(c.r1, c.g0, c.b0)] -
           t[at(c.r0, c.g1, c.b1)] + t[at(c.r0, c.g1, c.b0)] + t[at(c.r0, c.g0, c.b1)] - t[at(c.r0, c.g0, c.b0)];
}

// Sum of squares less the squared sums over the count, so it grows with the pixel count as well as
// the spread. Two pixels with red 0 and 16 and no green or blue give 256 - 256 / 2 = 128. The box
// must hold pixels, which quant_split ensures by refusing cuts with an empty half.
float quant_variance(const quant_box &c)
{
    float dr = float(quant_box_sum(c, quant_sum_r));
    float dg = float(quant_box_sum(c, quant_sum_g));
    float db = float(quant_box_sum(c, quant_sum_b));
    float xx = quant_box_sum(c, quant_sum_sq);
    float squares = dr * dr + dg * dg + db * db;
    return xx - squares / float(quant_box_sum(c, quant_count));
}

// The best cut along one axis: the position whose two halves are most separated.
float quant_maximize(const quant_box &c, axis dir, int first, int last, int32_t wr, int32_t wg, int32_t wb,
                     int32_t ww, int *cut)
{
    // The sum of squares is the same for every cut, so the least variance left is found by
    // maximising squared sum over count for the two halves. With pure reds 0, 0 and 200 a cut
    // between them scores 0 / 2 + 40000 / 1 = 40000.
    float score = 0.0f;
    *cut = -1;
    for (int i = first; i < last; ++i) {
        quant_box lower = c;
        if (dir == red_axis)
            lower.r1 = i;
        else if (dir == green_axis)
            lower.g1 = i;
        else
            lower.b1 = i;
        int32_t lr = quant_box_sum(lower, quant_sum_r);
        int32_t lg = quant_box_sum(lower, quant_sum_g);
        int32_t lb = quant_box_sum(lower, quant_sum_b);
        int32_t lw = quant_box_sum(lower, quant_count);
        // An empty half would divide by zero and separate nothing; the upper half gets the same
        // test below.
        if (lw == 0)
            continue;
        // The upper half is the whole less the lower one, which saves eight look-ups per table.
        // Unsigned subtraction keeps wrapped sums consistent.
        int32_t ur = int32_t(uint32_t(wr) - uint32_t(lr));
        int32_t ug = int32_t(uint32_t(wg) - uint32_t(lg));
        int32_t ub = int32_t(uint32_t(wb) - uint32_t(lb));
        int32_t uw = int32_t(uint32_t(ww) - uint32_t(lw));
        if (uw == 0)
            continue;
        float flr = float(lr), flg = float(lg), flb = float(lb);
        float fur = float(ur), fug = float(ug), fub = float(ub);
        float low = (flr * flr + flg * flg + flb * flb) / float(lw);
        float high = (fur * fur + fug * fug + fub * fub) / float(uw);
        float value = low + high;
        // Strictly greater, so the first of equal cuts wins, and a box holding only black never
        // beats 0 and leaves the cut at -1.
        if (value > score) {
            score = value;
            *cut = i;
        }
    }
    return score;
}

int32_t box_volume(const quant_box &c)
{
    return (c.r1 - c.r0) * (c.g1 - c.g0) * (c.b1 - c.b0);
}

// Shrinks a to the part below the cut and makes b the part above it. On false a is unchanged,
// while b already has new high bounds; the caller fills the same slot again on its next try.
bool quant_split(quant_box &a, quant_box &b)
{
    int32_t wr = quant_box_sum(a, quant_sum_r);
    int32_t wg = quant_box_sum(a, quant_sum_g);
    int32_t wb = quant_box_sum(a, quant_sum_b);
    int32_t ww = quant_box_sum(a, quant_count);
    int cut_r, cut_g, cut_b;
    float max_r = quant_maximize(a, red_axis, a.r0 + 1, a.r1, wr, wg, wb, ww, &cut_r);
    float max_g = quant_maximize(a, green_axis, a.g0 + 1, a.g1, wr, wg, wb, ww, &cut_g);
    float max_b = quant_maximize(a, blue_axis, a.b0 + 1, a.b1, wr, wg, wb, ww, &cut_b);

    b.r1 = a.r1;
    b.g1 = a.g1;
    b.b1 = a.b1;
    // Ties go to red, then green. Only this branch needs the test for no cut: reaching the others
    // means that their score beat red's or green's, hence is above 0, and a score above 0 comes
    // with a cut.
    if (max_r >= max_g && max_r >= max_b) {
        if (cut_r < 0)
            return false;
        a.r1 = b.r0 = cut_r;
        b.g0 = a.g0;
        b.b0 = a.b0;
    } else if (max_g >= max_r && max_g >= max_b) {
        a.g1 = b.g0 = cut_g;
        b.r0 = a.r0;
        b.b0 = a.b0;
    } else {
        a.b1 = b.b0 = cut_b;
        b.r0 = a.r0;
        b.g0 = a.g0;
    }
    a.vol = box_volume(a);
    b.vol = box_volume(b);
    return true;
}

// Starts one past the low bounds because they are exclusive. The boxes never overlap, so the order
// of marking does not matter.
void quant_mark(const quant_box &c, uint8_t number, uint8_t *table)
{
    for (int r = c.r0 + 1; r <= c.r1; ++r)
        for (int g = c.g0 + 1; g <= c.g1; ++g)
            for (int b = c.b0 + 1; b <= c.b1; ++b)
                table[at(r, g, b)] = number;
}

void quant_histogram(const uint8_t *pixels, int32_t count, uint16_t *cell_of_pixel)
{
    static int32_t squares[256];
    for (int i = 0; i < 256; ++i)
        squares[i] = i * i;
    for (int32_t p = 0; p < count; ++p) {
        const uint8_t *px = pixels + size_t(p) * 4;
        int r = px[2], g = px[1], b = px[0];
        // A channel value of 200 falls in cell 200 >> 3 = 25, plus 1 for the border, so 26. The
        // sums below take the full 8-bit values, so a box's mean is finer than the cells.
        int c = at((r >> 3) + 1, (g >> 3) + 1, (b >> 3) + 1);
        cell_of_pixel[p] = uint16_t(c);
        quant_count[c] += 1;
        quant_sum_r[c] += uint32_t(r);
        quant_sum_g[c] += uint32_t(g);
        quant_sum_b[c] += uint32_t(b);
        quant_sum_sq[c] += float(squares[r] + squares[g] + squares[b]);
    }
    log_printf("Histogram done");
}

// Turns the tables, in place, into cumulative ones: each cell ends up with the sum over all cells
// whose three indices are no larger. line runs along b, area gathers the lines of one r, and the
// plane for r - 1 adds the rest.
void quant_moments()
{
    for (int r = 1; r < side; ++r) {
        uint32_t area[side] = {}, area_r[side] = {}, area_g[side] = {}, area_b[side] = {};
        float area_sq[side] = {};
        for (int g = 1; g < side; ++g) {
            uint32_t line = 0, line_r = 0, line_g = 0, line_b = 0;
            float line_sq = 0.0f;
            for (int b = 1; b < side; ++b) {
                int i = at(r, g, b);
                line += quant_count[i];
                line_r += quant_sum_r[i];
                line_g += quant_sum_g[i];
                line_b += quant_sum_b[i];
                line_sq += quant_sum_sq[i];
                area[b] += line;
                area_r[b] += line_r;
                area_g[b] += line_g;
                area_b[b] += line_b;
                area_sq[b] += line_sq;
                // The cell's own value must be read into line before this overwrites it. The plane
                // below is already cumulative because r rises; for r = 1 it is the empty border.
                quant_count[i] = quant_count[i - plane] + area[b];
                quant_sum_r[i] = quant_sum_r[i - plane] + area_r[b];
                quant_sum_g[i] = quant_sum_g[i - plane] + area_g[b];
                quant_sum_b[i] = quant_sum_b[i - plane] + area_b[b];
                quant_sum_sq[i] = quant_sum_sq[i - plane] + area_sq[b];
            }
        }
    }
    log_printf("Moments done");
}

} // namespace

void gif_quantize(const uint8_t *pixels, int32_t count, uint8_t *indices, gif_palette *palette)
{
    if (!palette || palette->count < 1 || count < 0)
        return;
    // Box numbers are stored in bytes, hence at most 256.
    int k_boxes = std::min(palette->count, 256);

    // The tables still hold the previous picture's cumulative sums.
    std::memset(quant_count, 0, sizeof quant_count);
    std::memset(quant_sum_r, 0, sizeof quant_sum_r);
    std::memset(quant_sum_g, 0, sizeof quant_sum_g);
    std::memset(quant_sum_b, 0, sizeof quant_sum_b);
    std::memset(quant_sum_sq, 0, sizeof quant_sum_sq);

    auto *cell_of_pixel = static_cast<uint16_t *>(std::malloc(size_t(count) * 2 + 2));
    if (!cell_of_pixel) {
        log_printf("Gif quantizer: out of memory");
        return;
    }
    quant_histogram(pixels, count, cell_of_pixel);
    quant_moments();

    quant_box boxes[256] = {};
    float variance[256] = {};
    // The first box spans the whole histogram: the low bounds are 0 from the initialiser, the high
    // ones 32.
    boxes[0].r1 = boxes[0].g1 = boxes[0].b1 = side - 1;
    boxes[0].vol = box_volume(boxes[0]);
    int next = 0;
    for (int i = 1; i < k_boxes; ++i) {
        if (quant_split(boxes[next], boxes[i])) {
            // A box of one cell cannot be cut, so its variance is set to 0 to keep it from being
            // chosen.
            variance[next] = boxes[next].vol > 1 ? quant_variance(boxes[next]) : 0.0f;
            variance[i] = boxes[i].vol > 1 ? quant_variance(boxes[i]) : 0.0f;
        } else {
            variance[next] = 0.0f; // never tried again
            // The slot was not used, so the loop's increment comes back to it with another box to
            // split.
            --i;
        }
        next = 0;
        float largest = variance[0];
        for (int k = 1; k <= i; ++k) {
            if (variance[k] > largest) {
                largest = variance[k];
                next = k;
            }
        }
        // Nothing left is worth splitting. For a picture of one colour the first split fails, i
        // drops to 0 and k_boxes becomes 1.
        if (largest <= 0.0f) {
            k_boxes = i + 1;
            log_printf("Only got %d boxes", k_boxes);
            break;
        }
    }
    log_printf("Partition done");

    auto *cell_to_box = static_cast<uint8_t *>(std::calloc(cells, 1));
    if (!cell_to_box) {
        log_printf("Not enough space");
        std::free(cell_of_pixel);
        return;
    }
    uint8_t colours[256][3] = {};
    for (int k = 0; k < k_boxes; ++k) {
        quant_mark(boxes[k], uint8_t(k), cell_to_box);
        int32_t weight = quant_box_sum(boxes[k], quant_count);
        // A box without pixels, as when count is 0, keeps black instead of dividing by zero. The
        // means are cut to whole numbers: a red sum of 301 over 2 pixels gives 150.
        if (weight != 0) {
            colours[k][0] = uint8_t(quant_box_sum(boxes[k], quant_sum_r) / weight);
            colours[k][1] = uint8_t(quant_box_sum(boxes[k], quant_sum_g) / weight);
            colours[k][2] = uint8_t(quant_box_sum(boxes[k], quant_sum_b) / weight);
        } else {
            log_printf("bogus box %d", k);
        }
    }
    for (int32_t p = 0; p < count; ++p)
        indices[p] = cell_to_box[cell_of_pixel[p]];
    if (palette->entries) {
        // Runs over the palette's full count, which may exceed the boxes made; the test on k keeps
        // colours from being read past them.
        for (int32_t k = 0; k < palette->count; ++k) {
            uint8_t *entry = palette->entries + size_t(k) * 4;
            static const uint8_t black[3] = {0, 0, 0};
            const uint8_t *c = k < k_boxes ? colours[k] : black;
            entry[1] = c[0];
            entry[2] = c[1];
            entry[3] = c[2];
        }
    }
    std::free(cell_to_box);
    std::free(cell_of_pixel);
}
