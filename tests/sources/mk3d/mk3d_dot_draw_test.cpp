// The dot sprites drawn over their rows above 0, band by band, against img_draw_alpha_checked
// sprite by sprite.
#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "sources/mk3d/mk3d.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A dot of colour j and size k centred on (cx, cy), as the renderer places it.
mk3d_dot_place sprite_dot_at(int32_t cx, int32_t cy, int32_t j, int32_t k, uint8_t alpha)
{
    const int32_t index = j * dot_size_count + k;
    const picture &sprite = dot_sprites[index];
    return {cx - sprite.width / 2, cy - sprite.height / 2, index, alpha};
}

// Random dots over the frame and a sprite's size past each edge, of any colour and size.
std::vector<mk3d_dot_place> scattered_dots(int32_t w, int32_t h, int count, std::vector<uint8_t> alphas, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    std::vector<mk3d_dot_place> dots;
    for (int i = 0; i < count; ++i)
        dots.push_back(sprite_dot_at(in(-70, w + 70), in(-70, h + 70), in(0, dot_colour_count - 1), in(0, dot_size_count - 1),
                              alphas[static_cast<size_t>(i) % alphas.size()]));
    return dots;
}

struct drawn_dots {
    const char *what;
    std::vector<mk3d_dot_place> dots;
};

std::vector<drawn_dots> drawn_dot_cases(int32_t w, int32_t h)
{
    std::vector<drawn_dots> cases;
    cases.push_back({"one largest dot in the middle at the dots' alpha", {sprite_dot_at(w / 2, h / 2, 3, 39, 16)}});
    cases.push_back({"largest dots on one another, each pixel taking them in order",
                     {sprite_dot_at(w / 2, h / 2, 1, 39, 16), sprite_dot_at(w / 2 + 3, h / 2 + 1, 20, 39, 16),
                      sprite_dot_at(w / 2 - 5, h / 2 + 7, 9, 38, 16), sprite_dot_at(w / 2, h / 2, 1, 39, 16)}});
    cases.push_back({"alpha 255, the row A >> 1", {sprite_dot_at(w / 3, h / 3, 5, 39, 255), sprite_dot_at(w / 2, h / 2, 6, 12, 255)}});
    cases.push_back({"alpha 5: rows above 0 only where A is 103 or more",
                     {sprite_dot_at(w / 2, h / 2, 7, 39, 5), sprite_dot_at(w / 4, h / 2, 7, 0, 5)}});
    cases.push_back({"alpha 2 and 0: no row above 0", {sprite_dot_at(w / 2, h / 2, 8, 39, 2), sprite_dot_at(w / 2, h / 2, 8, 30, 0)}});
    cases.push_back({"dots past every edge and corner",
                     {sprite_dot_at(0, 0, 2, 39, 16), sprite_dot_at(w - 1, 0, 2, 39, 200), sprite_dot_at(0, h - 1, 2, 20, 16),
                      sprite_dot_at(w - 1, h - 1, 2, 39, 40), sprite_dot_at(-60, h / 2, 2, 39, 16), sprite_dot_at(w / 2, h + 61, 2, 39, 16),
                      sprite_dot_at(w + 62, -62, 2, 39, 16)}});
    cases.push_back({"dots far off the frame",
                     {{INT32_MIN / 2, 3, 39, 16}, {3, INT32_MAX / 2, 39, 16}, {INT32_MAX - 200, INT32_MIN + 200, 39, 16}}});
    cases.push_back({"the same size at two alphas, taking turns", scattered_dots(w, h, 40, {16, 200}, 1)});
    cases.push_back({"more alphas than a size keeps rows of", scattered_dots(w, h, 60, {16, 30, 60, 90, 120, 255}, 2)});
    cases.push_back({"many dots at the dots' alpha", scattered_dots(w, h, 200, {16}, 3)});
    return cases;
}

// The frame (random bytes, A included) after the dots: drawn by mk3d_draw_dots on channel c,
// or sprite by sprite.
std::vector<uint32_t> frame_after_dots(int32_t w, int32_t h, const std::vector<mk3d_dot_place> &dots, bool together, int c)
{
    test_frame f(w, h);
    std::mt19937 rng(11);
    for (uint32_t &p : f.px)
        p = static_cast<uint32_t>(rng());
    const alpha_table table = alpha_table_check();
    if (together) {
        mk3d_pass_settings[c].lanes = mk3d_widest_lanes(); // as the render sets it
        mk3d_draw_dots(table, f.data(), c, dots);
    } else {
        for (const mk3d_dot_place &d : dots)
            img_draw_alpha_checked(table, f.data(), d.x, d.y, -1, -1, &dot_sprites[d.sprite], 0, 0, 1, d.alpha);
    }
    return f.px;
}

TEST(Mk3dDotDraw, DotsDrawnThroughTheirRowsAboveZeroEqualTheSpritesDrawnOneByOne)
{
    using vector_lanes::lanes;
    gfxlib_init(false);
    // The built-in table at each vector width, and a table with changed entries, looked up.
    for (bool built_in : {true, false}) {
        coltab_fill_default();
        if (!built_in)
            for (int v = 1; v < 256; v += 2)
                coltab[3][v] ^= 1;
        for (lanes widest : {lanes::sse2, lanes::avx2, lanes::avx512}) {
            vector_lanes::set_widest_lanes(widest);
            for (auto [w, h] : {std::pair{300, 200}, std::pair{37, 53}}) {
                for (const drawn_dots &c : drawn_dot_cases(w, h))
                    EXPECT_EQ(frame_after_dots(w, h, c.dots, true, 2), frame_after_dots(w, h, c.dots, false, 2))
                        << c.what << ", built-in " << built_in << ", lanes " << static_cast<int>(widest) << ", " << w
                        << " x " << h;
            }
        }
    }
    vector_lanes::set_widest_lanes(lanes::avx512);
    coltab_fill_default();
}

// Each of a dot's pixels outside its drawn columns leaves the frame as it is, and the drawn
// columns hold every pixel that changes it: a dot at the dots' alpha of 16 over a white frame
// (which any row above 0 darkens) changes exactly the pixels whose A x 16 reaches 512.
TEST(Mk3dDotDraw, ADotChangesExactlyThePixelsOfARowAboveZero)
{
    gfxlib_init(false);
    coltab_fill_default();
    const int32_t k = 39, side = 3 * k + 8;
    test_frame f(side, side, 0x00FFFFFFu);
    const mk3d_dot_place d{0, 0, 4 * dot_size_count + k, 16};
    mk3d_pass_settings[1].lanes = mk3d_widest_lanes(); // as the render sets it
    mk3d_draw_dots(alpha_table_check(), f.data(), 1, std::span(&d, 1));
    const auto *px = reinterpret_cast<const uint32_t *>(dot_sprites[d.sprite].pixels);
    int32_t lit = 0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const uint32_t a = px[y * side + x] >> 24;
            const bool changes = (a * 16) >> 9 != 0;
            lit += changes;
            EXPECT_EQ(f.at(x, y) != 0x00FFFFFFu, changes) << x << ", " << y << ", A " << a;
        }
    EXPECT_GT(lit, 0);
}

// The rows come from the sprites' own A bytes: sprites lit to their edges (every colour's
// sprite of one size alike, as the built sprites are) draw their first and last rows too,
// wherever those fall against the bands of frame rows.
TEST(Mk3dDotDraw, SpritesLitToTheirEdgesDrawEveryRowWhereverTheBandsFall)
{
    gfxlib_init(false);
    coltab_fill_default();
    const int32_t k = 5, side = 3 * k + 8;
    for (int32_t j = 0; j < dot_colour_count; ++j) {
        auto *px = reinterpret_cast<uint32_t *>(dot_sprites[j * dot_size_count + k].pixels);
        for (int32_t i = 0; i < side * side; ++i)
            px[i] = 0xC8000000u | (px[i] & 0x00FFFFFFu); // A 200 everywhere
    }
    const int32_t w = 64, h = 120;
    std::vector<mk3d_dot_place> dots;
    for (int32_t y = -side; y < h + 1; y += 5) // first and last rows on every row of a band
        dots.push_back({(y * 7) % (w - side), y, (y & 31) * dot_size_count + k, 77});
    // Channel 3 at alpha 77: rows no other test made for this size.
    EXPECT_EQ(frame_after_dots(w, h, dots, true, 3), frame_after_dots(w, h, dots, false, 3));
    gfxlib_init(false);
}

} // namespace
