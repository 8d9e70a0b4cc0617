// Formatting, field cutting, conversions and option lists for the engine's text lines.
#include "core/fields.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr char blank = ' ';
constexpr char quote = '"';
constexpr char option_separator = '|';
// Option items are compared in a work buffer of this size (63 characters and a zero).
constexpr size_t option_item_size = 64;

// A piece of someone else's text, with end one past its last byte. It has no terminator of its own
// and is valid only as long as that text.
struct text_range {
    const char *begin;
    const char *end;
};

constexpr text_range empty_range{"", ""};

// Plain ASCII whatever the locale: bytes above 127 pass through unchanged.
char lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

char upper_ascii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The range from tab to carriage return also takes in newline, vertical tab and form feed. Only
// number conversion skips these; trimming removes nothing but spaces.
bool is_white(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Leaves a range without its leading and trailing blanks.
text_range trimmed(text_range r)
{
    while (r.begin < r.end && *r.begin == blank)
        ++r.begin;
    // The test against begin stops a range made of blanks alone at length zero.
    while (r.end > r.begin && r.end[-1] == blank)
        --r.end;
    return r;
}

// Copies the range into dest, cut to dest_size - 1 characters and terminated; lowercased
// when asked. The copy runs forward, so dest may be the start of the source's own buffer.
void copy_range(text_range r, char *dest, size_t dest_size, bool lower)
{
    if (!dest || dest_size == 0)
        return;
    size_t length = static_cast<size_t>(r.end - r.begin);
    // One byte is kept for the terminator: a dest_size of 8 takes at most 7 characters.
    if (length > dest_size - 1)
        length = dest_size - 1;
    for (size_t i = 0; i < length; ++i)
        dest[i] = lower ? lower_ascii(r.begin[i]) : r.begin[i];
    dest[length] = '\0';
}

void copy_field(text_range r, char *dest, size_t dest_size, bool normalise)
{
    // Trimming comes before the cut to dest_size, so leading blanks use up no room in a short
    // buffer.
    if (normalise)
        r = trimmed(r);
    copy_range(r, dest, dest_size, normalise);
}

// The bytes of field n of source, cut at delimiter.
text_range find_field(const char *source, int n, char delimiter)
{
    if (!source || !*source)
        return empty_range;
    const char *p = source;
    for (int k = 0; k < n; ++k) {
        while (*p && *p != delimiter)
            ++p;
        // Reaching the end while still skipping means that there are too few fields. "a,b" has no
        // field 2 and gives an empty range, just as field 1 of "a,,c" does, so callers cannot tell
        // a missing field from an empty one.
        if (!*p)
            return empty_range;
        ++p;
    }
    const char *begin = p;
    while (*p && *p != delimiter)
        ++p;
    return {begin, p};
}

// Decimal conversion of a range: white space, sign, digits; saturates at the int range.
int decimal_value(text_range r)
{
    const char *p = r.begin;
    while (p < r.end && is_white(*p))
        ++p;
    bool negative = false;
    if (p < r.end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; p < r.end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // The cap is one above INT_MAX so that "-2147483648" still comes out exactly, while the
        // same digits without a sign end at INT_MAX. Capping after each digit keeps any length of
        // number from overflowing.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

text_range whole(const char *text)
{
    if (!text)
        return empty_range;
    return {text, text + std::strlen(text)};
}

// True for an empty text as well, since no byte fails the test.
bool all_digits(const char *text)
{
    for (const char *p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

} // namespace

int str_vformat(char *dest, size_t dest_size, const char *format, va_list args)
{
    if (!dest || dest_size == 0)
        return -1;
    int length = std::vsnprintf(dest, dest_size, format, args);
    if (length < 0) {
        dest[0] = '\0';
        return -1;
    }
    // vsnprintf reports the length the full text would have had. The callers get what is really in
    // dest: 20 characters into a buffer of 8 return 7.
    if (static_cast<size_t>(length) >= dest_size)
        return static_cast<int>(dest_size - 1);
    return length;
}

int str_format(char *dest, size_t dest_size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int length = str_vformat(dest, dest_size, format, args);
    va_end(args);
    return length;
}

void field_nth(const char *source, char *dest, size_t dest_size, int n, char delimiter,
               uint8_t normalise)
{
    copy_field(find_field(source, n, delimiter), dest, dest_size, normalise != 0);
}

// Field numbers start at 0, so the five named forms pass 0 to 4. All cut at commas, trim and
// lowercase: the second field of "Load, Down ,x" is "down".
void field_first(const char *source, char *dest, size_t dest_size)
{
    field_nth(source, dest, dest_size, 0, ',', 1);
}

void field_second(const char *source, char *dest, size_t dest_size)
{
    field_nth(source, dest, dest_size, 1, ',', 1);
}

void field_third(const char *source, char *dest, size_t dest_size)
{
    field_nth(source, dest, dest_size, 2, ',', 1);
}

void field_fourth(const char *source, char *dest, size_t dest_size)
{
    field_nth(source, dest, dest_size, 3, ',', 1);
}

void field_fifth(const char *source, char *dest, size_t dest_size)
{
    field_nth(source, dest, dest_size, 4, ',', 1);
}

void field_nth_quoted(const char *source, char *dest, size_t dest_size, int n, char delimiter,
                      char closing_quote)
{
    if (!source || !*source) {
        copy_field(empty_range, dest, dest_size, true);
        return;
    }
    const char *p = source;
    for (int k = 0; k < n; ++k) {
        // A quote counts only as the very first byte of a field; after a blank or a letter it is
        // ordinary text. Skipping field 0 of "a,b",c passes the comma inside the quotes and lands
        // on c.
        if (*p == quote) {
            ++p;
            while (*p && *p != closing_quote)
                ++p;
            // An unclosed quote in a skipped field swallows the rest of the text, so there is no
            // later field to find.
            if (!*p) {
                copy_field(empty_range, dest, dest_size, true);
                return;
            }
            // The closing quote and the byte after it (normally the delimiter); never the
            // terminator.
            ++p;
            if (*p)
                ++p;
        } else {
            while (*p && *p != delimiter)
                ++p;
            if (!*p) {
                copy_field(empty_range, dest, dest_size, true);
                return;
            }
            ++p;
        }
    }
    const char *begin = p;
    char stop = delimiter;
    // The opening quote is fixed while the closing one is the caller's choice. If it never comes,
    // the field runs to the end of the text. Quoted contents are trimmed and lowercased like the
    // rest.
    if (*p == quote) {
        begin = ++p;
        stop = closing_quote;
    }
    while (*p && *p != stop)
        ++p;
    copy_field({begin, p}, dest, dest_size, true);
}

int field_nth_int(const char *source, int n, char delimiter)
{
    // A missing field gives 0, the same as a field without digits; "12ab" gives 12.
    return decimal_value(find_field(source, n, delimiter));
}

void str_trim_lower(char *text)
{
    if (!text)
        return;
    text_range r = trimmed(whole(text));
    size_t length = static_cast<size_t>(r.end - r.begin);
    // The source lies inside the same buffer and may overlap the target, so memcpy would not do.
    // The terminator is written after the move, as it could otherwise hit bytes still to be moved.
    std::memmove(text, r.begin, length);
    text[length] = '\0';
    for (size_t i = 0; i < length; ++i)
        text[i] = lower_ascii(text[i]);
}

int char_lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

int str_is_int(const char *text)
{
    if (!text)
        return 0;
    // Only a minus is accepted, so "+5" is refused here although str_to_int reads it as 5.
    if (*text == '-')
        ++text;
    return all_digits(text) ? 1 : 0;
}

int clamp_int(int value, int low, int high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

int str_to_int(const char *text)
{
    return decimal_value(whole(text));
}

int str_to_int_clamped(const char *text, int low, int high)
{
    return clamp_int(str_to_int(text), low, high);
}

int str_to_bool(const char *text)
{
    if (!text)
        return 0;
    if (std::strcmp(text, "off") == 0)
        return 0;
    if (std::strcmp(text, "on") == 0)
        return 1;
    // Any other text goes by its number: "-1" and "2" are on, and "ON" is off because the words
    // are matched in lower case only.
    return str_to_int(text) != 0 ? 1 : 0;
}

// Stricter than str_to_bool: any text but the four known ones returns -1, so "2" is unknown here
// and not on.
int str_on_off(const char *text)
{
    if (!text)
        return -1;
    if (std::strcmp(text, "on") == 0 || std::strcmp(text, "1") == 0)
        return 1;
    if (std::strcmp(text, "off") == 0 || std::strcmp(text, "0") == 0)
        return 0;
    return -1;
}

// Changes the caller's text to upper case, even when the length makes it return 0.
uint32_t str_hex_to_uint(char *text)
{
    if (!text)
        return 0;
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i)
        text[i] = upper_ascii(text[i]);
    // Eight digits fill the 32 bits, and the limit keeps the shift below at 28 or less.
    if (length == 0 || length > 8)
        return 0;
    uint32_t value = 0;
    for (size_t k = 0; k < length; ++k) {
        char c = text[length - 1 - k];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        // Works from the last digit up: "1F" gives 15 + (1 << 4) = 31. A character that is no hex
        // digit counts as 0 but keeps its place, so "1G" gives 16.
        value |= digit << (4 * k);
    }
    return value;
}

int option_list_item(char *dest, size_t dest_size, const char *key, uint8_t index,
                     const char *list)
{
    char item[option_item_size];
    field_nth(list, item, sizeof item, index, option_separator, 1);
    // With key "fade", index 1 of "off|on" gives "fade,on" and returns 7. An index past the list
    // leaves the part after the comma empty.
    if (key)
        return str_format(dest, dest_size, "%s,%s", key, item);
    copy_range(whole(item), dest, dest_size, false);
    return dest && dest_size > 0 ? static_cast<int>(std::strlen(dest)) : 0;
}

int option_list_index(uint8_t *target, const char *value, const char *list)
{
    if (!value)
        return 0;
    char item[option_item_size];
    if (all_digits(value)) {
        int n = str_to_int(value);
        field_nth(list, item, sizeof item, n, option_separator, 1);
        // A number past the end of the list leaves the target alone, yet the call still returns 1:
        // with three items, "7" changes nothing.
        if (item[0] && target)
            *target = static_cast<uint8_t>(n);
        return 1;
    }
    for (int i = 0;; ++i) {
        field_nth(list, item, sizeof item, i, option_separator, 1);
        // The items are trimmed and lowercased but the value is not, so it has to arrive in that
        // form to match.
        if (std::strcmp(item, value) == 0) {
            if (target)
                *target = static_cast<uint8_t>(i);
            return 1;
        }
        // field_nth gives an empty item past the last one, which ends the search. An empty item
        // inside the list ends it too, hiding those after it.
        if (!item[0])
            return 0;
    }
}
