// gen_aviplay_pictures: writes the aviplay operator panel's pictures (24-bit TGA).
//
//   gen_aviplay_pictures OUTPUT.tga buttons|banks|icons|info|corrupt
//
//   buttons  128 x 44: the ten transport buttons of 11 x 11 at x = 0, 14, 28, 39, 50, 64, 78,
//            92, 106, 117, in four looks 11 rows apart: normal, lit, hovered, hovered and lit
//            (rewind back, rewind forward, play backward, play forward, scrub, step back,
//            step forward, stop, in point, out point)
//   banks    110 x 44: the bank digits 0..9 as buttons of 11 x 11 at x = 11 i, same looks
//   icons    29 x 19 on black (black is transparent where drawn): the out-point mark 6 x 19
//            at (0, 0), the in-point mark 6 x 19 at (10, 0), the position mark 9 x 16 at
//            (20, 0)
//   info     24 x 9 on white (white is transparent): sound 9 x 9 at (0, 0), previous clip
//            at (9, 0), next clip at (14, 0), group 6 x 7 at (18, 1)
//   corrupt  36 x 27: the key-grid cell of a clip that cannot be played
#include "tools/canvas.h"
#include "tools/kind_generator.h"

#include <cstring>

namespace {

constexpr rgb black = {0, 0, 0};
constexpr rgb white = {255, 255, 255};

// The looks of a button: face and ink for normal, lit, hovered, hovered and lit.
constexpr rgb faces[4] = {{52, 52, 58}, {200, 136, 32}, {84, 84, 96}, {236, 170, 60}};
constexpr rgb inks[4] = {{190, 190, 200}, {20, 20, 20}, {255, 255, 255}, {0, 0, 0}};

// 7 x 7 glyphs, one row a string, '#' inked.
const char *const transport_glyphs[10][7] = {
    {"...#..#", "..##.##", ".######", "#######", ".######", "..##.##", "...#..#"}, // rewind back
    {"#..#...", "##.##..", "######.", "#######", "######.", "##.##..", "#..#..."}, // rewind forward
    {"....##.", "..####.", "######.", "#######", "######.", "..####.", "....##."}, // play backward
    {".##....", ".####..", ".######", "#######", ".######", ".####..", ".##...."}, // play forward
    {".......", ".#...#.", "##...##", "#######", "##...##", ".#...#.", "......."}, // scrub
    {"#....#.", "#...##.", "#..###.", "#.####.", "#..###.", "#...##.", "#....#."}, // step back
    {".#....#", ".##...#", ".###..#", ".####.#", ".###..#", ".##...#", ".#....#"}, // step forward
    {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."}, // stop
    {"####...", "##.....", "##.....", "##.....", "##.....", "##.....", "####..."}, // in point
    {"...####", ".....##", ".....##", ".....##", ".....##", ".....##", "...####"}, // out point
};

void glyph(canvas &c, int32_t x, int32_t y, const char *const (&rows)[7], rgb ink)
{
    for (int32_t j = 0; j < 7; ++j)
        for (int32_t i = 0; i < 7; ++i)
            if (rows[j][i] == '#')
                c.set(x + i, y + j, ink);
}

void face(canvas &c, int32_t x, int32_t y, int look)
{
    c.fill(x, y, 11, 11, faces[look]);
    c.fill(x, y, 11, 1, black); // a dark rim keeps neighbouring buttons apart
    c.fill(x, y, 1, 11, black);
}

canvas transport()
{
    constexpr int32_t xs[10] = {0, 14, 28, 39, 50, 64, 78, 92, 106, 117};
    canvas c(128, 44);
    for (int look = 0; look < 4; ++look)
        for (int b = 0; b < 10; ++b) {
            face(c, xs[b], 11 * look, look);
            glyph(c, xs[b] + 2, 11 * look + 2, transport_glyphs[b], inks[look]);
        }
    return c;
}

canvas banks()
{
    canvas c(110, 44);
    for (int look = 0; look < 4; ++look)
        for (int d = 0; d < 10; ++d) {
            face(c, 11 * d, 11 * look, look);
            const char text[2] = {char('0' + d), 0};
            int32_t w = 0, h = 0;
            text_measure(&w, &h, 0, "%s", text);
            c.text(11 * d + (11 - w + 1) / 2, 11 * look + (11 - h + 1) / 2, 0, text, inks[look]);
        }
    return c;
}

canvas icons()
{
    canvas c(29, 19);
    constexpr rgb mark = {255, 220, 90};
    // Out point at (0, 0): its line on the left with a flag pointing into the range.
    c.fill(0, 0, 1, 19, mark);
    c.fill(1, 14, 5, 5, mark);
    // In point at (10, 0): its line on the right, the flag to the left.
    c.fill(15, 0, 1, 19, mark);
    c.fill(10, 14, 5, 5, mark);
    // Position at (20, 0): a head pointing down and a stem.
    for (int32_t j = 0; j < 5; ++j)
        c.fill(20 + j, j, 9 - 2 * j, 1, white);
    c.fill(24, 5, 1, 11, white);
    return c;
}

canvas info()
{
    canvas c(24, 9);
    c.fill(0, 0, 24, 9, white);
    constexpr rgb ink = {40, 200, 255};
    // Sound: a note.
    c.fill(5, 0, 1, 7, ink);
    c.fill(6, 0, 3, 1, ink);
    c.fill(2, 6, 3, 3, ink);
    // Previous and next: arrows pointing out of the cell.
    for (int32_t j = 0; j < 4; ++j) {
        c.fill(12 - j, 4 - j, 1, 2 * j + 1, {255, 120, 60});
        c.fill(14 + j, 4 - j, 1, 2 * j + 1, {255, 120, 60});
    }
    // Group: three linked squares.
    c.fill(18, 1, 2, 2, {120, 255, 120});
    c.fill(22, 1, 2, 2, {120, 255, 120});
    c.fill(20, 6, 2, 2, {120, 255, 120});
    c.fill(19, 3, 1, 3, {120, 255, 120});
    c.fill(22, 3, 1, 3, {120, 255, 120});
    return c;
}

canvas corrupt()
{
    canvas c(36, 27);
    c.fill(0, 0, 36, 27, {96, 16, 16});
    for (int32_t i = 0; i < 23; ++i) {
        c.fill(7 + i, 2 + i, 2, 1, white);
        c.fill(27 - i, 2 + i, 2, 1, white);
    }
    return c;
}

int write(const char *output, const char *kind)
{
    if (std::strcmp(kind, "buttons") == 0)
        return transport().save(output);
    if (std::strcmp(kind, "banks") == 0)
        return banks().save(output);
    if (std::strcmp(kind, "icons") == 0)
        return icons().save(output);
    if (std::strcmp(kind, "info") == 0)
        return info().save(output);
    if (std::strcmp(kind, "corrupt") == 0)
        return corrupt().save(output);
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_aviplay_pictures", "buttons|banks|icons|info|corrupt", write);
}
