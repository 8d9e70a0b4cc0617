// gen_fonts: writes gfx/font_data.cpp, the glyph tables of the six built-in bitmap fonts.
//
// Usage: gen_fonts <console-font-folder> <output.cpp>
//   e.g. gen_fonts /usr/share/consolefonts gfx/font_data.cpp
//
// Run by hand; its output is committed, so the build needs neither this program's input
// nor the package that ships it. The input folder is the PC console fonts of Debian's
// console-setup-linux package (installed with kbd or console-setup; public-domain VGA
// fonts, PSF1 with a Unicode table): FullGreek-VGA8/14/16 first, Uni2-VGA8/14/16 and
// FullGreek-TerminusBoldVGA14 for the few symbols those lack.
//
// - Fonts 2, 4 and 5 (8 x 8, 8 x 16, 8 x 14) take each of the 256 codes of code page 437
//   through its Unicode character from the console font; font 2's codes 1..4 are small
//   digits drawn here.
// - Font 3 (16 x 16, codes 32..127) doubles font 2's glyphs.
// - Fonts 0 and 1 (6 x 6) are drawn here: font 0 proportional (each glyph's width is its
//   drawing plus one blank column; control codes are blank and one column wide), font 1
// the same drawings centred in fixed 6-column cells.
#include "gfx/font.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Code page 437 to Unicode (code 0 maps to nothing).
constexpr uint16_t cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Second choices for characters a console font may lack.
const std::map<uint16_t, uint16_t> fallback = {
    {0x00DF, 0x03B2}, {0x00B5, 0x03BC}, {0x03A3, 0x2211}, {0x03A9, 0x2126}, {0x03B5, 0x2208},
    {0x2219, 0x00B7}, {0x00A0, 0x0020}, {0x20A7, 0x0050}, {0x25BA, 0x25B6}, {0x25C4, 0x25C0},
};

struct console_font {
    int height = 0;
    std::vector<uint8_t> glyphs;          // height bytes per glyph (8 pixels wide)
    std::map<uint16_t, int> by_character; // Unicode character to glyph
};

bool read_gz(const std::string &path, std::vector<uint8_t> &out)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return n == 0;
}

// Reads a PSF1 font of 8-pixel-wide glyphs with its Unicode table.
bool read_psf1(const std::string &path, console_font &font)
{
    std::vector<uint8_t> b;
    if (!read_gz(path, b) || b.size() < 4 || b[0] != 0x36 || b[1] != 0x04) {
        std::fprintf(stderr, "gen_fonts: %s is not a PSF1 font\n", path.c_str());
        return false;
    }
    const int mode = b[2];
    font.height = b[3];
    const int count = (mode & 1) ? 512 : 256;
    const size_t glyph_bytes = static_cast<size_t>(count) * font.height;
    if (b.size() < 4 + glyph_bytes || !(mode & 2)) {
        std::fprintf(stderr, "gen_fonts: %s is short or has no Unicode table\n", path.c_str());
        return false;
    }
    font.glyphs.assign(b.begin() + 4, b.begin() + 4 + static_cast<long>(glyph_bytes));
    size_t p = 4 + glyph_bytes;
    for (int g = 0; g < count && p + 1 < b.size(); ++g) {
        bool in_sequence = false;
        for (; p + 1 < b.size(); p += 2) {
            const uint16_t u = static_cast<uint16_t>(b[p] | (b[p + 1] << 8));
            if (u == 0xFFFF) {
                p += 2;
                break;
            }
            if (u == 0xFFFE)
                in_sequence = true;
            else if (!in_sequence && !font.by_character.count(u))
                font.by_character[u] = g;
        }
    }
    return true;
}

// Drawn here for the 8 x 8 font, whose sources lack them: one byte per row.
const std::map<int, std::array<uint8_t, 8>> drawn_8x8 = {
    {169, {0x00, 0x00, 0xfc, 0xc0, 0xc0, 0x00, 0x00, 0x00}}, // reversed not sign
    {236, {0x00, 0x00, 0x6c, 0x92, 0x92, 0x6c, 0x00, 0x00}}, // infinity
    {239, {0x00, 0x78, 0xcc, 0xcc, 0xcc, 0xcc, 0x00, 0x00}}, // intersection
    {240, {0x00, 0xfc, 0x00, 0xfc, 0x00, 0xfc, 0x00, 0x00}}, // identical to
};

// One 8-pixel-wide glyph per code page 437 code, height rows each, each taken from the
// first of the fonts that has its character (or, failing that, its second choice).
std::vector<uint8_t> cp437_glyphs(const std::vector<console_font> &fonts, int height)
{
    std::vector<uint8_t> out(256 * static_cast<size_t>(height), 0);
    for (int c = 1; c < 256; ++c) {
        bool found = false;
        for (int choice = 0; choice < 2 && !found; ++choice) {
            uint16_t u = cp437[c];
            if (choice == 1) {
                if (!fallback.count(u))
                    break;
                u = fallback.at(u);
            }
            for (const console_font &font : fonts) {
                const auto it = font.by_character.find(u);
                if (it == font.by_character.end())
                    continue;
                std::memcpy(&out[static_cast<size_t>(c) * height],
                            &font.glyphs[static_cast<size_t>(it->second) * height], height);
                found = true;
                break;
            }
        }
        if (!found && height == 8 && drawn_8x8.count(c)) {
            std::memcpy(&out[static_cast<size_t>(c) * 8], drawn_8x8.at(c).data(), 8);
            found = true;
        }
        if (!found)
            std::fprintf(stderr, "gen_fonts: no 8x%d glyph for code %d (U+%04X); left blank\n", height, c,
                         cp437[c]);
    }
    return out;
}

// Reads the named fonts of one height from the folder.
bool read_fonts(const std::string &folder, const std::vector<std::string> &names, int height,
                std::vector<console_font> &fonts)
{
    for (const std::string &name : names) {
        console_font font;
        if (!read_psf1(folder + "/" + name + ".psf.gz", font))
            return false;
        if (font.height != height) {
            std::fprintf(stderr, "gen_fonts: %s is not %d rows high\n", name.c_str(), height);
            return false;
        }
        fonts.push_back(std::move(font));
    }
    return true;
}

// The 6 x 6 drawings: the character, then six rows of equal length ('#' set, '.' clear).
// A drawing's length is its pixel width; the glyph's advance in font 0 is one more.
const char *const small_glyphs[] = {
    "  ... ... ... ... ... ...",
    "! # # # . # .",
    "\" #.# #.# ... ... ... ...",
    "# .#.#. ##### .#.#. ##### .#.#. .....",
    "$ .### ##.. .##. ..## ###. ....",
    "% ##..# ##.#. ..#.. .#.## #..## .....",
    "& .#.. #.#. .#.. #.#. .#.# ....",
    "' # # . . . .",
    "( .# #. #. #. .# ..",
    ") #. .# .# .# #. ..",
    "* ... #.# .#. #.# ... ...",
    "+ ... .#. ### .#. ... ...",
    ", .. .. .. .. .# #.",
    "- ... ... ### ... ... ...",
    ". . . . . # .",
    "/ ..# ..# .#. #.. #.. ...",
    "0 .#. #.# #.# #.# .#. ...",
    "1 .#. ##. .#. .#. ### ...",
    "2 ##. ..# .#. #.. ### ...",
    "3 ##. ..# .#. ..# ##. ...",
    "4 #.# #.# ### ..# ..# ...",
    "5 ### #.. ##. ..# ##. ...",
    "6 .## #.. ### #.# ### ...",
    "7 ### ..# .#. .#. .#. ...",
    "8 ### #.# ### #.# ### ...",
    "9 ### #.# ### ..# ##. ...",
    ": . # . # . .",
    "; .. .# .. .# #. ..",
    "< ..# .#. #.. .#. ..# ...",
    "= ... ### ... ### ... ...",
    "> #.. .#. ..# .#. #.. ...",
    "? ##. ..# .#. ... .#. ...",
    "@ .####. #....# #.##.# #.###. #..... .####.",
    "A .##. #..# #### #..# #..# ....",
    "B ###. #..# ###. #..# ###. ....",
    "C .### #... #... #... .### ....",
    "D ###. #..# #..# #..# ###. ....",
    "E #### #... ###. #... #### ....",
    "F #### #... ###. #... #... ....",
    "G .### #... #.## #..# .### ....",
    "H #..# #..# #### #..# #..# ....",
    "I ### .#. .#. .#. ### ...",
    "J ...# ...# ...# #..# .##. ....",
    "K #..# #.#. ##.. #.#. #..# ....",
    "L #... #... #... #... #### ....",
    "M #...# ##.## #.#.# #...# #...# .....",
    "N #..# ##.# #.## #..# #..# ....",
    "O .##. #..# #..# #..# .##. ....",
    "P ###. #..# ###. #... #... ....",
    "Q .##. #..# #..# #.#. .#.# ....",
    "R ###. #..# ###. #.#. #..# ....",
    "S .### #... .##. ...# ###. ....",
    "T ### .#. .#. .#. .#. ...",
    "U #..# #..# #..# #..# .##. ....",
    "V #..# #..# #..# .##. .##. ....",
    "W #...# #...# #.#.# ##.## #...# .....",
    "X #..# #..# .##. #..# #..# ....",
    "Y #.# #.# .#. .#. .#. ...",
    "Z #### ...# .##. #... #### ....",
    "[ ## #. #. #. ## ..",
    "\\ #.. #.. .#. ..# ..# ...",
    "] ## .# .# .# ## ..",
    "^ .#. #.# ... ... ... ...",
    "_ .... .... .... .... .... ####",
    "` #. .# .. .. .. ..",
    "a .... .### #..# #..# .### ....",
    "b #... ###. #..# #..# ###. ....",
    "c ... .## #.. #.. .## ...",
    "d ...# .### #..# #..# .### ....",
    "e .... .##. #### #... .### ....",
    "f .## #.. ### #.. #.. ...",
    "g .... .### #..# .### ...# .##.",
    "h #... ###. #..# #..# #..# ....",
    "i # . # # # .",
    "j .# .. .# .# .# #.",
    "k #.. #.# ##. #.# #.# ...",
    "l # # # # # .",
    "m ..... ####. #.#.# #.#.# #.#.# .....",
    "n .... ###. #..# #..# #..# ....",
    "o .... .##. #..# #..# .##. ....",
    "p .... ###. #..# ###. #... #...",
    "q .... .### #..# .### ...# ...#",
    "r ... #.# ##. #.. #.. ...",
    "s ... .## #.. ..# ##. ...",
    "t .#. ### .#. .#. ..# ...",
    "u .... #..# #..# #..# .### ....",
    "v ... #.# #.# #.# .#. ...",
    "w ..... #...# #.#.# #.#.# .#.#. .....",
    "x ... #.# .#. .#. #.# ...",
    "y ... #.# #.# .## ..# ##.",
    "z ... ### .## ##. ### ...",
    "{ .## .#. #.. .#. .## ...",
    "| # # # # # .",
    "} ##. .#. ..# .#. ##. ...",
    "~ .... .#.# #.#. .... .... ....",
    "\x7f .... .##. #..# #..# #### ....",
};

struct drawing {
    int width = 0;
    std::array<std::string, 6> rows;
};

bool parse_drawings(std::map<int, drawing> &out)
{
    for (const char *text : small_glyphs) {
        const int code = static_cast<unsigned char>(text[0]);
        std::istringstream in(text + 2);
        drawing d;
        for (auto &row : d.rows)
            in >> row;
        d.width = static_cast<int>(d.rows[0].size());
        for (const auto &row : d.rows)
            if (static_cast<int>(row.size()) != d.width || d.width > 6) {
                std::fprintf(stderr, "gen_fonts: bad drawing of code %d\n", code);
                return false;
            }
        out[code] = d;
    }
    return true;
}

void set_pixel(bitmap_font &f, int g, int column, int row)
{
    const size_t at = (static_cast<size_t>(g) * f.height + row) * f.row_bytes + column / 8;
    f.glyph_rows[at] |= static_cast<uint8_t>(0x80 >> (column % 8));
}

void put_drawing(bitmap_font &f, int g, const drawing &d, int left)
{
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < d.width; ++c)
            if (d.rows[r][c] == '#')
                set_pixel(f, g, left + c, r);
}

// Font 2's own small digits 1..4 at codes 1..4: 3 x 5 figures in the lower right.
const char *const small_digits[4][5] = {
    {".#.", "##.", ".#.", ".#.", "###"},
    {"##.", "..#", ".#.", "#..", "###"},
    {"##.", "..#", ".#.", "..#", "##."},
    {"#.#", "#.#", "###", "..#", "..#"},
};

void write_font(std::ostream &out, const bitmap_font &f, int n, const char *what)
{
    out << "    // font " << n << ": " << what << "\n";
    out << "    {" << int(f.width) << ", " << int(f.height) << ", " << int(f.row_bytes) << ", "
        << int(f.proportional) << ", " << int(f.first) << ", " << int(f.last) << ", " << f.widths_offset
        << ",\n     {";
    size_t used = sizeof f.glyph_rows;
    while (used > 0 && f.glyph_rows[used - 1] == 0)
        --used;
    char hex[8];
    for (size_t i = 0; i < used; ++i) {
        if (i % 20 == 0)
            out << "\n      ";
        std::snprintf(hex, sizeof hex, "0x%02x,", f.glyph_rows[i]);
        out << hex;
    }
    out << "\n     }},\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_fonts <console-font-folder> <output.cpp>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<console_font> vga8, vga14, vga16;
    std::map<int, drawing> drawings;
    if (!read_fonts(folder, {"FullGreek-VGA8", "Uni2-VGA8"}, 8, vga8) ||
        !read_fonts(folder, {"FullGreek-VGA14", "Uni2-VGA14", "FullGreek-TerminusBoldVGA14"}, 14, vga14) ||
        !read_fonts(folder, {"FullGreek-VGA16", "Uni2-VGA16"}, 16, vga16) || !parse_drawings(drawings))
        return 1;

    static bitmap_font fonts[bitmap_font_count] = {};

    // Font 0: proportional 6 x 6, codes 0..127, width table after the 128 glyphs.
    bitmap_font &f0 = fonts[0];
    f0 = {6, 6, 1, 1, 0, 127, 128 * 6, {}};
    for (int c = 0; c < 128; ++c) {
        const auto it = drawings.find(c);
        int width = 1; // control codes: blank, one column
        if (it != drawings.end()) {
            put_drawing(f0, c, it->second, 0);
            width = it->second.width + 1;
        }
        f0.glyph_rows[f0.widths_offset + c] = static_cast<uint8_t>(width);
    }

    // Font 1: fixed 6 x 6, codes 32..127, drawings centred in five columns.
    bitmap_font &f1 = fonts[1];
    f1 = {6, 6, 1, 0, 32, 127, 0, {}};
    for (int c = 32; c < 128; ++c) {
        const drawing &d = drawings.at(c);
        put_drawing(f1, c - 32, d, d.width >= 5 ? 0 : (5 - d.width) / 2);
    }

    // Fonts 2, 4, 5: code page 437 from the console fonts.
    const struct {
        int n, height;
        const std::vector<console_font> *src;
    } pc_fonts[] = {{2, 8, &vga8}, {4, 16, &vga16}, {5, 14, &vga14}};
    for (const auto &pc : pc_fonts) {
        bitmap_font &f = fonts[pc.n];
        f = {8, static_cast<uint8_t>(pc.height), 1, 0, 0, 255, 0, {}};
        const std::vector<uint8_t> glyphs = cp437_glyphs(*pc.src, pc.height);
        std::memcpy(f.glyph_rows, glyphs.data(), glyphs.size());
    }
    for (int d = 0; d < 4; ++d) {
        const int g = d + 1;
        std::memset(&fonts[2].glyph_rows[g * 8], 0, 8);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (small_digits[d][r][c] == '#')
                    set_pixel(fonts[2], g, 4 + c, 2 + r);
    }

    // Font 3: font 2's codes 32..127 with every pixel doubled.
    bitmap_font &f3 = fonts[3];
    f3 = {16, 16, 2, 0, 32, 127, 0, {}};
    for (int c = 32; c < 128; ++c)
        for (int r = 0; r < 16; ++r)
            for (int col = 0; col < 16; ++col)
                if ((fonts[2].glyph_rows[c * 8 + r / 2] >> (7 - col / 2)) & 1)
                    set_pixel(f3, c - 32, col, r);

    std::ostringstream out;
    out << "// font_data.cpp: glyph tables of the six built-in bitmap fonts (see gfx/font.h).\n"
           "// Generated by tools/gen_fonts.cpp from Debian's public-domain VGA console fonts and\n"
           "// its own 6 x 6 drawings; do not edit by hand.\n"
           "#include \"gfx/font.h\"\n\n"
           "const bitmap_font bitmap_fonts[bitmap_font_count] = {\n";
    const char *what[] = {"6 x 6 proportional, codes 0..127", "6 x 6, codes 32..127",
                          "8 x 8, code page 437",              "16 x 16, codes 32..127",
                          "8 x 16, code page 437",             "8 x 14, code page 437"};
    for (int n = 0; n < bitmap_font_count; ++n)
        write_font(out, fonts[n], n, what[n]);
    out << "};\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::fprintf(stderr, "gen_fonts: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
