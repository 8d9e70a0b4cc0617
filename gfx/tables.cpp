// The start-up tables: the blend table, factorials, dot colours and dot sprites, and
// gfxlib_init, which builds them together with the scalers' and kernels' weight tables.
#include "gfx/tables.h"

#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/picture_load.h"
#include "gfx/resample.h"
#include "gfx/scale.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

uint8_t coltab[384][256];
double factorial_table[33];
picture dot_colour_picture;
picture dot_sprites[dot_colour_count * dot_size_count];

namespace {

struct coltab_default_init {
    coltab_default_init() { coltab_fill_default(); }
} coltab_at_start;

void coltab_mirror()
{
    for (int i = 0; i < 128; ++i)
        std::memcpy(coltab[256 + i], coltab[127 - i], 256);
}

// The largest v with v * v <= n (the floating root, corrected by at most a step).
int isqrt(int n)
{
    int v = static_cast<int>(std::sqrt(static_cast<double>(n)));
    while (v * v > n)
        --v;
    while ((v + 1) * (v + 1) <= n)
        ++v;
    return v;
}

// The alpha of pixel (r, c) of a d x d dot: full (128) inside, fading over an edge of
// d/4 + 8 steps, a one-step checkerboard dither on the distance, 0 past the radius d/2.
uint8_t dot_alpha(int d, int r, int c)
{
    constexpr int peak = 128;
    const int f = d / 2;
    const int g = d / 4 + 8;
    const int inner = f - g;
    const int centre = d - 1 - f;
    const int dx = c - centre, dy = r - centre;
    const int dist = isqrt(dx * dx + dy * dy) + ((r + c) & 1);
    if (dist > f)
        return 0;
    if (dist < inner)
        return peak;
    const int a = peak - peak * (dist - inner) / g;
    return static_cast<uint8_t>(a > 0 ? a : 0);
}

void dot_sprites_build()
{
    // The colours come from the first 32 pixels of a 32-bit dot colour picture; a missing,
    // 8-bit or too small picture gives the built-in colours instead of reading past it.
    const picture &pal = dot_colour_picture;
    const bool usable = pal.pixels && pal.type == 2 &&
                        int64_t(pal.width) * pal.height >= dot_colour_count && pal.width > 0;
    uint32_t colours[dot_colour_count];
    for (int j = 0; j < dot_colour_count; ++j) {
        colours[j] = dot_colour_default(j);
        if (usable)
            std::memcpy(&colours[j], pal.pixels + 4 * j, 4);
        colours[j] &= 0x00FFFFFFu;
    }
    // Each size's alpha profile is worked out once and shared by the 32 colours.
    std::vector<uint32_t> alpha;
    for (int k = 0; k < dot_size_count; ++k) {
        const int d = 3 * k + 8;
        alpha.resize(static_cast<size_t>(d) * d);
        for (int r = 0; r < d; ++r)
            for (int c = 0; c < d; ++c)
                alpha[static_cast<size_t>(r) * d + c] = uint32_t(dot_alpha(d, r, c)) << 24;
        for (int j = 0; j < dot_colour_count; ++j) {
            picture &s = dot_sprites[j * dot_size_count + k];
            if (s.pixels)
                picture_free(&s);
            s = picture{};
            alloc_mem(&s.pixels, d * d * 4, 1);
            s.type = 2;
            s.width = d;
            s.height = d;
            if (!s.pixels)
                continue;
            auto *px = reinterpret_cast<uint32_t *>(s.pixels);
            for (size_t i = 0; i < alpha.size(); ++i)
                px[i] = alpha[i] | colours[j];
        }
    }
}

// 0! .. 32!, each literal the double nearest to the exact value.
constexpr double factorials[33] = {
    1.0,
    1.0,
    2.0,
    6.0,
    24.0,
    120.0,
    720.0,
    5040.0,
    40320.0,
    362880.0,
    3628800.0,
    39916800.0,
    479001600.0,
    6227020800.0,
    87178291200.0,
    1307674368000.0,
    20922789888000.0,
    355687428096000.0,
    6402373705728000.0,
    121645100408832000.0,
    2432902008176640000.0,
    51090942171709440000.0,
    1124000727777607680000.0,
    25852016738884976640000.0,
    620448401733239439360000.0,
    15511210043330985984000000.0,
    403291461126605635584000000.0,
    10888869450418352160768000000.0,
    304888344611713860501504000000.0,
    8841761993739701954543616000000.0,
    265252859812191058636308480000000.0,
    8222838654177922817725562880000000.0,
    263130836933693530167218012160000000.0,
};

} // namespace

namespace {

void fill_built_in(uint8_t (*table)[256])
{
    for (int r = 0; r < 256; ++r)
        for (int x = 0; x < 256; ++x) {
            int v = r * x / 127;
            table[r][x] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
}

} // namespace

void coltab_fill_default()
{
    fill_built_in(coltab);
    coltab_mirror();
}

namespace {

const uint8_t (&built_in_table())[256][256]
{
    static const struct built_in {
        uint8_t rows[256][256];
        built_in() { fill_built_in(rows); }
    } table;
    return table.rows;
}

} // namespace

bool coltab_rows_built_in(int rows)
{
    return std::memcmp(coltab, built_in_table(), static_cast<size_t>(rows) * 256) == 0;
}

bool coltab_row_built_in(int row)
{
    return std::memcmp(coltab[row], built_in_table()[row], 256) == 0;
}

bool coltab_ends_exact()
{
    for (int v = 0; v < 256; ++v)
        if (coltab[0][v] != 0 || coltab[127][v] != v)
            return false;
    return true;
}

uint32_t dot_colour_default(int j)
{
    // 32 fully saturated hues around the colour wheel, red first: six sectors of 256 steps,
    // 48 steps apart.
    const int h = (j & 31) * 48;
    const uint32_t f = static_cast<uint32_t>(h % 256);
    uint32_t r = 0, g = 0, b = 0;
    switch (h / 256) {
    case 0: r = 255, g = f; break;
    case 1: r = 255 - f, g = 255; break;
    case 2: g = 255, b = f; break;
    case 3: g = 255 - f, b = 255; break;
    case 4: r = f, b = 255; break;
    default: r = 255, b = 255 - f; break;
    }
    return r << 16 | g << 8 | b;
}

void gfxlib_init(bool gui_shown)
{
    log_printf("> gfxlib < init");
    // The table keeps its built-in contents where the file gives no bytes (missing, or
    // shorter than 256 rows); rows past 255 are always the mirror.
    coltab_fill_default();
    uint8_t *file = nullptr;
    const int32_t size = file_load("wendarolith\\coltab.dat", &file, 0);
    if (size > 0 && file)
        std::memcpy(coltab, file, size < 256 * 256 ? size : 256 * 256);
    std::free(file);
    coltab_mirror();
    if (gui_shown && !thumb_sample_grid)
        thumb_sample_grid_build();
    gfxlib_bilinear_weights_fill();
    std::memcpy(factorial_table, factorials, sizeof factorial_table);
    if (dot_colour_picture.pixels)
        picture_free(&dot_colour_picture);
    dot_colour_picture = picture{};
    if (picture_load("wendarolith\\dotcol.tga", &dot_colour_picture, -1, -1) != 0) {
        std::free(dot_colour_picture.pixels); // nothing usable: the built-in colours serve
        dot_colour_picture.pixels = nullptr;
    }
    dot_sprites_build();
    bilinear_weights_init();
}
