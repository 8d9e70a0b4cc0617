// The markup interpreter: grid_print, markup_length and markup_digits_to_codes.
#include "gui/draw_internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t print_buffer = 1024;
constexpr int32_t code_chars = 8; // characters a "~" or "#" code reads at most

// A "~" or "#" code starting at text[at], which holds the delimiter: the characters read
// after it (up to 8, up to the next delimiter), whether the delimiter closed them, and where
// reading goes on. An unclosed code also swallows the character after the 8 read, but never
// the end of the text.
struct code_scan {
    int32_t first;  // index of the first character read
    int32_t count;  // characters read
    bool closed;
    int32_t next;   // index after the code
};

code_scan scan_code(const char *text, int32_t at, char delimiter)
{
    code_scan s = {at + 1, 0, false, 0};
    int32_t j = at + 1;
    while (s.count < code_chars && text[j] != '\0' && text[j] != delimiter) {
        ++j;
        ++s.count;
    }
    s.closed = text[j] == delimiter;
    s.next = text[j] == '\0' ? j : j + 1;
    return s;
}

int32_t hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character code of a closed "~" code: its digits as a decimal number, modulo 256.
uint8_t code_value(const char *text, const code_scan &s)
{
    char digits[code_chars + 1] = {};
    std::memcpy(digits, text + s.first, static_cast<size_t>(s.count));
    return static_cast<uint8_t>(std::atoi(digits));
}

// The state of one print: where the next cell goes and how it is written.
struct print_pen {
    int32_t x, row;
    uint8_t attr = 0;
    bool no_background = false;
    uint8_t forced = 0;
    bool digit_codes = false;
    bool upper_case = false;

    // Writes one cell and moves on; cells left of the grid are passed over.
    void put(uint8_t c)
    {
        text_grid_block &g = text_grid;
        if (x >= 0) {
            const int32_t i = row * g.cols + x;
            g.cell_chars[i] = c;
            g.cell_attrs[i] = attr;
            g.cell_flags[i] = static_cast<uint8_t>((g.cell_flags[i] & 0x7F) | (no_background ? 0x80 : 0) | forced);
        }
        ++x;
    }
};

} // namespace

void grid_print_text(int32_t col, int32_t row, const char *text)
{
    text_grid_block &g = text_grid;
    if (row < 0 || row >= g.rows || !g.cell_chars)
        return;
    print_pen pen{col, row};
    int32_t i = 0;
    while (text[i] != '\0' && pen.x < g.cols) {
        const char c = text[i];
        if (c == '^') {
            const char code = text[i + 1];
            if (code == '\0')
                break;
            i += 2;
            switch (code) {
            case '+': pen.forced = static_cast<uint8_t>(gui_state.redraw_count); break;
            case '-': pen.forced = 0; break;
            case '0': pen.no_background = true; break;
            case '1': pen.no_background = false; break;
            case 'O': pen.digit_codes = true; break;
            case 'o': pen.digit_codes = false; break;
            case 'A': pen.upper_case = true; break;
            case 'a': pen.upper_case = false; break;
            case '^': pen.put('^'); break;
            default: break;
            }
        } else if (c == '~') {
            if (text[i + 1] == '~') {
                pen.put('~');
                i += 2;
                continue;
            }
            const code_scan s = scan_code(text, i, '~');
            pen.put(s.closed ? code_value(text, s) : 1);
            i = s.next;
        } else if (c == '#') {
            if (text[i + 1] == '#') {
                pen.put('#');
                i += 2;
                continue;
            }
            const code_scan s = scan_code(text, i, '#');
            if (s.count >= 2) {
                const int32_t background = hex_value(text[s.first]);
                const int32_t foreground = hex_value(text[s.first + 1]);
                const int32_t bg = background >= 0 ? background : (pen.attr & 0x0F);
                pen.attr = static_cast<uint8_t>(bg * 16 + (foreground >= 0 ? foreground : 0));
            }
            i = s.next;
        } else {
            uint8_t out = static_cast<uint8_t>(c);
            if (pen.digit_codes && c >= '0' && c <= '9')
                out = static_cast<uint8_t>(c - '0');
            if (pen.upper_case && c >= 'a' && c <= 'z')
                out = static_cast<uint8_t>(c - 'a' + 'A');
            pen.put(out);
            ++i;
        }
    }
}

void grid_print(int32_t col, int32_t row, const char *format, ...)
{
    char text[print_buffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    grid_print_text(col, row, text);
}

int32_t markup_length(const char *text)
{
    int32_t length = 0;
    int32_t i = 0;
    while (text[i] != '\0') {
        const char c = text[i];
        if ((c == '~' || c == '#') && text[i + 1] == c) {
            ++length;
            i += 2;
        } else if (c == '~' || c == '#') {
            if (c == '~')
                ++length;
            i = scan_code(text, i, c).next;
        } else {
            ++length;
            ++i;
        }
    }
    return length;
}

void markup_digits_to_codes(char *text)
{
    for (char *p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    bool inside = false;
    for (char *p = text; *p; ++p) {
        if (*p == '~')
            inside = !inside;
        else if (!inside && *p >= '1' && *p <= '9')
            *p = static_cast<char>(*p - '0');
        else if (!inside && *p == '0')
            *p = 10;
    }
}
