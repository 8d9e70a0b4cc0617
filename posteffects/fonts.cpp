// The posteffects fonts: raw 1-bit glyph files named by a list, each with a table that
// picks a glyph for a brightness.
#include "core/files.h"
#include "posteffects/list_file.h"
#include "posteffects/module_data.h"

#include <cstdlib>
#include <cstring>
#include <string>

pfx_font pfx_fonts[pfx_font_max] = {};
int32_t pfx_font_count = 0;

namespace {

constexpr const char *font_folder = "wendarolith\\posteffects\\font\\";

// Cell size of a size text, false for any other text.
bool cell_size(const char *text, int32_t &width, int32_t &height)
{
    if (std::strcmp(text, "8x8") == 0) {
        width = 8, height = 8;
    } else if (std::strcmp(text, "16x16") == 0) {
        width = 16, height = 16;
    } else if (std::strcmp(text, "8x16") == 0) {
        width = 8, height = 16;
    } else {
        return false;
    }
    return true;
}

// The file name up to its first '.' within the first 8 characters, else its first 8.
void short_name(const char *file, char (&name)[9])
{
    int i = 0;
    while (i < 8 && file[i] && file[i] != '.') {
        name[i] = file[i];
        ++i;
    }
    name[i] = '\0';
}

} // namespace

void pfx_fonts_release()
{
    for (pfx_font &font : pfx_fonts) {
        std::free(font.glyphs);
        font = pfx_font{};
    }
    pfx_font_count = 0;
}

// Glyph values are the integer means of their bytes. Each value names the first glyph that
// has it (a glyph 0 names nothing, so a later glyph may take its value); values between
// named ones take the glyph below them. Brightness m then reads the value
// min + m x (max - min) / 255 between the smallest non-zero and the largest glyph value.
void pfx_font_luma_table(const uint8_t *glyphs, int32_t glyph_bytes, int32_t count, uint8_t *luma_to_glyph)
{
    int32_t table[256] = {};
    int32_t min = 255, max = 0;
    for (int32_t k = 0; k < count; ++k) {
        int32_t sum = 0;
        for (int32_t i = 0; i < glyph_bytes; ++i)
            sum += glyphs[static_cast<size_t>(k) * glyph_bytes + i];
        const int32_t value = sum / glyph_bytes;
        if (table[value] == 0)
            table[value] = k;
        if (value > max)
            max = value;
        if (value != 0 && value < min)
            min = value;
    }
    if (max > 0)
        for (int32_t i = 0; i < max; ++i)
            if (table[i] == 0)
                table[i] = i > 0 ? table[i - 1] : 0;
    for (int32_t m = 0; m < 256; ++m)
        luma_to_glyph[m] = static_cast<uint8_t>(table[min + m * (max - min) / 255]);
}

void pfx_fonts_load()
{
    pfx_fonts_release();
    char file[260];
    char size[16];
    const confman_field fields[] = {
        {confman_quoted_text, "file", file, 0, 0, sizeof file},
        {confman_text, "size", size, 0, 0, sizeof size},
        {confman_end, nullptr, nullptr, 0, 0, 0},
    };
    pfx_list_read("POSTEFFECTS-FONT", font_folder, pfx_font_max, fields, [&] {
        int32_t width = 0, height = 0;
        if (pfx_font_count >= pfx_font_max || !cell_size(size, width, height))
            return;
        const std::string path = std::string(font_folder) + file;
        uint8_t *data = nullptr;
        const int32_t bytes = file_load(path.c_str(), &data, 0);
        if (bytes < 0)
            return;
        pfx_font &font = pfx_fonts[pfx_font_count];
        font.glyphs = data;
        font.size = bytes;
        font.cell_width = width;
        font.cell_height = height;
        const int32_t glyph_bytes = width / 8 * height;
        font.glyph_count = bytes / glyph_bytes;
        short_name(file, font.name);
        pfx_font_luma_table(data, glyph_bytes, font.glyph_count, font.luma_to_glyph);
        ++pfx_font_count;
    });
}
