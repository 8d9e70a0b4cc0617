// fields.h: building and cutting the engine's text lines.
//
// Configuration lines, record events and above all state lines ("red_level,12",
// "gen,1,hold,300", "mosaic_type,hor") are short zero-terminated byte strings. These helpers
// format such lines, cut them into fields at a delimiter, normalise the fields, convert
// them to numbers and switches, and write numeric settings as words of an option list.
//
// Rules shared by all of them:
// - A blank is the space character only; tabs are ordinary characters.
// - Normalising a field removes blanks from both ends and lowercases A..Z (no other byte
//   changes). A field of blanks only becomes empty.
// - Fields are numbered from 0. Two delimiters in a row enclose an empty field, a delimiter
//   at the end is followed by an empty field, and a field number past the last field gives
//   an empty field.
// - Every helper that fills a buffer takes the buffer's size (the overloads taking a char
//   array take it from the array). It never writes more than that many bytes and always
//   terminates the text when the size is at least 1. A field or line longer than
//   size - 1 characters is cut to its first size - 1 characters (for a normalised field,
//   the first characters after the leading blanks). A size of 0 writes nothing.
// - Decimal conversion (str_to_int and the helpers that convert): leading white space
//   (space, \t, \n, \v, \f, \r) is skipped, then an optional sign, then decimal digits up to
//   the first other character; a text without digits gives 0 and a number beyond the signed
//   32-bit range gives the nearest of INT32_MIN and INT32_MAX.
// None of them allocates memory or keeps state: all are safe to call from any thread on
// buffers that thread owns.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---- Formatting ---------------------------------------------------------------------------

// Formats the arguments by a printf-style format into dest (dest_size bytes). Returns the
// number of characters written, terminator not counted: the formatted length, or
// dest_size - 1 when the result was cut to fit. Returns -1 when the formatting fails or
// dest_size is 0.
int str_format(char *dest, size_t dest_size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// str_format with the arguments as a va_list.
int str_vformat(char *dest, size_t dest_size, const char *format, va_list args);

template <size_t N>
__attribute__((format(printf, 2, 3))) int str_format(char (&dest)[N], const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int length = str_vformat(dest, N, format, args);
    va_end(args);
    return length;
}

// ---- Tokenizers ---------------------------------------------------------------------------

// Writes field n of source, cut at each delimiter byte, into dest; normalised when
// normalise is not 0. n below 0 counts as 0.
void field_nth(const char *source, char *dest, size_t dest_size, int n, char delimiter,
               uint8_t normalise);

// The comma fields of a state line, normalised: the key (field 0), the first value
// (field 1) and the values after it (fields 2, 3, 4).
void field_first(const char *source, char *dest, size_t dest_size);
void field_second(const char *source, char *dest, size_t dest_size);
void field_third(const char *source, char *dest, size_t dest_size);
void field_fourth(const char *source, char *dest, size_t dest_size);
void field_fifth(const char *source, char *dest, size_t dest_size);

// Field n cut at the delimiter, where a field that begins with a double quote runs to the
// closing quote byte and may hold delimiters (the quotes are dropped). Always normalised.
// Used with the blank and the double quote to split lines into words, a quoted word
// holding blanks: 'a "My File.txt" c' gives 'a', 'my file.txt', 'c'. When the closing
// double quote of a skipped field is followed directly by another character instead of
// the delimiter, that character is skipped with it. Source ending inside the quotes of a
// skipped field gives an empty field.
void field_nth_quoted(const char *source, char *dest, size_t dest_size, int n, char delimiter,
                      char closing_quote);

// Field n cut at the delimiter, converted to an integer (not normalised: the conversion
// skips leading white space). Fields of any length are read.
int field_nth_int(const char *source, int n, char delimiter);

template <size_t N>
void field_nth(const char *source, char (&dest)[N], int n, char delimiter, uint8_t normalise)
{
    field_nth(source, dest, N, n, delimiter, normalise);
}
template <size_t N>
void field_first(const char *source, char (&dest)[N])
{
    field_first(source, dest, N);
}
template <size_t N>
void field_second(const char *source, char (&dest)[N])
{
    field_second(source, dest, N);
}
template <size_t N>
void field_third(const char *source, char (&dest)[N])
{
    field_third(source, dest, N);
}
template <size_t N>
void field_fourth(const char *source, char (&dest)[N])
{
    field_fourth(source, dest, N);
}
template <size_t N>
void field_fifth(const char *source, char (&dest)[N])
{
    field_fifth(source, dest, N);
}
template <size_t N>
void field_nth_quoted(const char *source, char (&dest)[N], int n, char delimiter,
                      char closing_quote)
{
    field_nth_quoted(source, dest, N, n, delimiter, closing_quote);
}

// ---- Normalising and conversions ---------------------------------------------------------

// Normalises text in place: blanks off both ends, A..Z lowercased.
void str_trim_lower(char *text);

// c + 32 for an ASCII capital A..Z, else c unchanged.
int char_lower(int c);

// 1 when text is an optional minus sign followed only by digits 0..9 up to its end (the
// empty text and a lone minus count), else 0 (a plus sign, a blank, a dot...).
int str_is_int(const char *text);

// low when value < low, otherwise high when value > high, otherwise value. The lower bound
// is tested first, so crossed bounds give low.
int clamp_int(int value, int low, int high);

// The decimal value of text (see the rules above).
int str_to_int(const char *text);

// The decimal value of text clamped as by clamp_int.
int str_to_int_clamped(const char *text, int low, int high);

// 0 for exactly "off", 1 for exactly "on" (case-sensitive), otherwise 1 when the decimal
// value of text is not 0, else 0.
int str_to_bool(const char *text);

// 1 for exactly "on" or "1", 0 for exactly "off" or "0", -1 for anything else.
int str_on_off(const char *text);

// Reads up to eight hexadecimal digits (0 for an empty text or more than eight
// characters; a character that is no hex digit counts as 0). Uppercases text in place.
uint32_t str_hex_to_uint(char *text);

// ---- Option lists -------------------------------------------------------------------------
// An option list is one text of items separated by '|' ("sqr|hor|ver"), numbered from 0
// and compared normalised. An item holds at most 63 characters; a longer one is cut to
// its first 63 (after its leading blanks).

// Item number index of list, normalised (empty past the list's end). With a key, writes
// the state line "key,item" into dest and returns the length str_format returns; without
// a key (null), writes the bare item and returns its length.
int option_list_item(char *dest, size_t dest_size, const char *key, uint8_t index,
                     const char *list);

template <size_t N>
int option_list_item(char (&dest)[N], const char *key, uint8_t index, const char *list)
{
    return option_list_item(dest, N, key, index, list);
}

// Stores into *target the number of the item that value names and returns 1, or returns 0
// with *target untouched when no item matches.
// - A value of digits only (or empty) is a number n: when item n exists and is not empty,
//   *target becomes n (its low 8 bits); the result is 1 even when it does not.
// - Any other value is compared byte for byte with the normalised items in order; the
//   search ends at the first empty item. Values with capitals match nothing.
int option_list_index(uint8_t *target, const char *value, const char *list);
