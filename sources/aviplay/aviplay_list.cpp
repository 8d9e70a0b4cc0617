// The clip lists: reading them into the clip table, the automatic choice of a free bank and
// key, the options of a clip line and the list hash.
#include "sources/aviplay/aviplay.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/platform.h"
#include "records/records.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

aviplay_clip aviplay_clips[aviplay_max_clips];
int32_t aviplay_clip_count = 0;
int32_t aviplay_bank_count[aviplay_banks];
int32_t aviplay_into_bank = -1;
int32_t aviplay_free_bank_start = 0;
uint32_t aviplay_list_hash = 0;
char aviplay_list_path[128];
const char aviplay_key_order[27] = "QWERTYUIOPASDFGHJKLZXCVBNM";

namespace {

constexpr int word_size = 128;   // words and option values
constexpr int line_size = 511;   // a list line: 510 characters
constexpr int file_word_size = 1024;

bool full_path(const char *name)
{
    return std::strchr(name, ':') != nullptr || name[0] == '/';
}

// Formats into dest; false (dest then empty) when the result does not fit.
template <size_t N>
__attribute__((format(printf, 2, 3))) bool format_whole(char (&dest)[N], const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(dest, N, format, args);
    va_end(args);
    if (length < 0 || size_t(length) >= N) {
        dest[0] = 0;
        return false;
    }
    return true;
}

// Copies src into dest, cut to fit.
template <size_t N>
void copy_cut(char (&dest)[N], const char *src)
{
    const size_t length = strnlen(src, N - 1);
    std::memcpy(dest, src, length);
    dest[length] = 0;
}

// The position after the last '\' or '/' of text.
const char *after_last_separator(const char *text)
{
    const char *at = text;
    for (const char *p = text; *p; ++p)
        if (*p == '\\' || *p == '/')
            at = p + 1;
    return at;
}

// Replaces what follows the last separator of text (size bytes) by name; false when the
// result does not fit.
bool replace_file_name(char *text, size_t size, const char *name)
{
    const size_t keep = size_t(after_last_separator(text) - text);
    const size_t length = std::strlen(name);
    if (keep + length + 1 > size)
        return false;
    std::memcpy(text + keep, name, length + 1);
    return true;
}

bool key_taken(int32_t bank, char key)
{
    for (int32_t i = 0; i < aviplay_clip_count; ++i)
        if (aviplay_clips[i].bank == bank && aviplay_clips[i].key == key)
            return true;
    return false;
}

// The first letter of the key order that no clip of the bank has; 0 when all are taken.
char free_key(int32_t bank)
{
    for (int i = 0; i < 26; ++i)
        if (!key_taken(bank, aviplay_key_order[i]))
            return aviplay_key_order[i];
    return 0;
}

// The bank and key of an automatic line; false when no bank has a free key.
bool automatic_place(uint8_t &bank, char &key)
{
    if (aviplay_into_bank >= 0) {
        bank = uint8_t(aviplay_into_bank % aviplay_banks);
        key = free_key(bank);
        if (!key)
            key = aviplay_key_order[25];
        return true;
    }
    for (int32_t b = aviplay_free_bank_start < 0 ? 0 : aviplay_free_bank_start; b < aviplay_banks; ++b) {
        if (aviplay_bank_count[b] >= 26)
            continue;
        if (char k = free_key(b)) {
            bank = uint8_t(b);
            key = k;
            return true;
        }
    }
    return false;
}

// Exactly the shape HH:MM:SS.mmm, every position a digit where the shape has one.
bool clock_text(const char *text)
{
    if (std::strlen(text) != 12)
        return false;
    for (int i = 0; i < 12; ++i) {
        const char want = i == 2 || i == 5 ? ':' : i == 8 ? '.' : '0';
        if (want == '0' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != want)
            return false;
    }
    return true;
}

// The value of a "holds" option word: after its first '=' up to the next '=' or the end.
void option_value(const char *word, char (&value)[word_size])
{
    const char *eq = std::strchr(word, '=');
    field_nth(eq ? eq + 1 : "", value, 0, '=', 1);
}

void option_apply(aviplay_clip &c, const char *word)
{
    // Whole words.
    struct flag {
        const char *word;
        uint8_t aviplay_clip::*field;
        uint8_t value;
    };
    static const flag flags[] = {
        {"nostretch", &aviplay_clip::nostretch, 1},   {"preload", &aviplay_clip::preload, 1},
        {"noloop", &aviplay_clip::loop, 0},           {"pingpong", &aviplay_clip::pingpong, 1},
        {"direct_stream", &aviplay_clip::direct_stream, 1}, {"deinterlace", &aviplay_clip::deinterlace, 1},
        {"odd_field", &aviplay_clip::field_select, 0}, {"even_field", &aviplay_clip::field_select, 1},
        {"zoom_all", &aviplay_clip::zoom_all, 1},
    };
    // "midi" alone names no controller; "midi=<n>" binds controller n (0..127).
    if (std::strncmp(word, "midi=", 5) == 0) {
        const char *digits = word + 5;
        bool number = *digits != 0 && std::strlen(digits) <= 3;
        for (const char *p = digits; *p; ++p)
            number = number && std::isdigit(static_cast<unsigned char>(*p));
        if (number && str_to_int(digits) <= 127)
            c.midi_controller = str_to_int(digits);
    }
    for (const flag &f : flags)
        if (std::strcmp(word, f.word) == 0)
            c.*(f.field) = f.value;

    char value[word_size];
    option_value(word, value);
    if (std::strstr(word, "start_frame="))
        c.start_frame = str_to_int(value);
    if (std::strstr(word, "start_time="))
        c.start_time = clock_text(value) ? time_parse(value) : -1;
    if (std::strstr(word, "end_frame="))
        c.end_frame = str_to_int(value);
    if (std::strstr(word, "end_time="))
        c.end_time = clock_text(value) ? time_parse(value) : -1;
    if (std::strstr(word, "name="))
        copy_cut(c.name, value);
    if (std::strstr(word, "group="))
        copy_cut(c.group, value);
    if (std::strstr(word, "next="))
        copy_cut(c.next, value);
    if (std::strstr(word, "prev="))
        copy_cut(c.prev, value);
    if (std::strstr(word, "sound=")) {
        if (full_path(value))
            copy_cut(c.sound_path, value);
        else
            copy_cut(c.sound_path, (std::string("dat\\") + "aviplay\\" + value).c_str());
        c.has_sound = 1;
    }
}

// The thumbnail beside the clip: its extension replaced by ".tga", or ".tga" appended when
// the file name has none. Never the clip's own path: a thumbnail written there would destroy
// the clip. Empty (no thumbnail) when the name would not fit.
bool same_text_any_case(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

void thumb_path_make(aviplay_clip &c)
{
    path_replace_ext(c.thumb_path, c.path, ".tga");
    if (same_text_any_case(c.thumb_path, c.path) && !format_whole(c.thumb_path, "%s.tga", c.path))
        c.thumb_path[0] = 0;
}

// The file word: path, check name, existence, bank counter and thumbnail path. False when
// the line adds no clip.
bool file_word(aviplay_clip &c, const char *word, const char *match_name)
{
    char check[128];
    bool fits = full_path(word) ? format_whole(c.path, "%s", word) && format_whole(check, "%s", word)
                                : format_whole(c.path, "dat\\aviplay\\%s", word) &&
                                      format_whole(check, "aviplay\\%s", word);
    if (fits && match_name)
        fits = replace_file_name(c.path, sizeof(c.path), match_name) &&
               replace_file_name(check, sizeof(check), match_name);
    if (!fits) {
        log_printf("AVIPLAY: file name too long: %.100s", word);
        return false;
    }
    if (!file_exists(check)) {
        log_printf("AVIPLAY: %s does not exists!", check);
        return false;
    }
    ++aviplay_bank_count[c.bank];
    thumb_path_make(c);
    return true;
}

// The default name: the file name without its last four characters (the extension), or
// the whole file name when it has four characters or fewer.
void default_name(aviplay_clip &c)
{
    const char *file = after_last_separator(c.path);
    size_t length = std::strlen(file);
    if (length > 4)
        length -= 4;
    if (length > sizeof(c.name) - 1)
        length = sizeof(c.name) - 1;
    std::memcpy(c.name, file, length);
    c.name[length] = 0;
}

// A control line ("into_bank=", "bank_free="); true when the line was one.
bool control_line(const char *line)
{
    const char *eq = std::strchr(line, '=');
    char first[word_size];
    char second[word_size];
    field_nth(line, first, 0, '=', 1);
    field_nth(eq ? eq + 1 : "", second, 0, '\0', 1);
    if (std::strcmp(first, "into_bank") == 0) {
        int32_t bank = str_to_int(second);
        aviplay_into_bank = (bank < 0 ? 0 : bank) % aviplay_banks;
        return true;
    }
    if (std::strcmp(first, "bank_free") == 0) {
        aviplay_into_bank = -1;
        aviplay_free_bank_start = second[0] ? str_to_int(second) : 0;
        return true;
    }
    return false;
}

} // namespace

uint32_t aviplay_list_hash_update(uint32_t hash, const char *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const uint32_t t = ((hash << 8) | (hash >> 24)) ^ uint8_t(bytes[i]);
        hash = uint32_t(int32_t(t) >> 1) ^ (t << 1);
    }
    return hash;
}

void aviplay_list_line_parse(const char *line, const char *match_name)
{
    if (aviplay_clip_count >= aviplay_max_clips || !line)
        return;
    aviplay_clip &c = aviplay_clips[aviplay_clip_count];
    std::memset(&c, 0, sizeof(c));
    c.loop = 1;
    c.start_frame = c.end_frame = c.start_time = c.end_time = c.midi_controller = -1;

    if (control_line(line))
        return;
    const bool automatic = line[0] == '_' && line[1] && line[2] == '_';
    if (automatic && !automatic_place(c.bank, c.key))
        return;

    for (int i = 0;; ++i) {
        char word[word_size];
        field_nth(line, word, i, ' ', 1);
        if (!word[0])
            break;
        if (i == 0 && !automatic) {
            const int32_t bank = str_to_int(word);
            if (bank < 0 || bank >= aviplay_banks) {
                log_printf("AVIPLAY: bank %d out of range (0..99)", bank);
                return;
            }
            c.bank = uint8_t(bank);
        } else if (i == 1 && !automatic) {
            c.key = char(std::toupper(static_cast<unsigned char>(word[0])));
        } else if (i == 2) {
            char file[file_word_size];
            field_nth_quoted(line, file, 2, ' ', '"');
            if (!file_word(c, file, match_name))
                return;
        } else if (i >= 3) {
            option_apply(c, word);
        }
    }
    if (!c.name[0])
        default_name(c);
    ++aviplay_clip_count;
}

void aviplay_list_read(int handle)
{
    bool in_block = false;
    char line[line_size];
    while (file_read_line(handle, line, line_size, 1)) {
        if (aviplay_clip_count >= aviplay_max_clips)
            return;
        const size_t length = std::strlen(line);
        if (length)
            aviplay_list_hash = aviplay_list_hash_update(aviplay_list_hash, line, length);
        if (!length || line[0] == '#' || line[0] == ';')
            continue;
        if (std::strncmp(line, "/*", 2) == 0) {
            in_block = true;
            continue;
        }
        if (std::strncmp(line, "*/", 2) == 0) {
            in_block = false;
            continue;
        }
        if (in_block)
            continue;

        char file[word_size];
        field_nth(line, file, 2, ' ', 0);
        if (!std::strchr(file, '*')) {
            aviplay_list_line_parse(line, nullptr);
            continue;
        }
        const uint8_t absolute = full_path(file) ? 1 : 0;
        char pattern[256];
        if (!(absolute ? format_whole(pattern, "%s", file) : format_whole(pattern, "aviplay\\%s", file)))
            continue;
        // Matches come in byte order of their names, so keys never depend on the order in
        // which the file system lists a folder.
        const int matches = file_count_matches(pattern, absolute);
        for (int n = 0; n < matches && aviplay_clip_count < aviplay_max_clips; ++n) {
            uint8_t folder = 0;
            const char *found = file_nth_match(pattern, n, absolute, &folder);
            if (!found)
                break;
            if (folder)
                continue;
            char name[word_size];
            copy_cut(name, found);
            str_trim_lower(name);
            aviplay_list_line_parse(line, name);
        }
    }
}

void aviplay_clip_lists_load()
{
    aviplay_clip_count = 0;
    aviplay_list_hash = 0;
    std::memset(aviplay_bank_count, 0, sizeof(aviplay_bank_count));
    aviplay_into_bank = -1;
    aviplay_list_path[0] = 0;

    if (config_has("aviplay_hd_list") && std::strcmp(config_get("aviplay_hd_list"), "<none>") != 0) {
        format_whole(aviplay_list_path, "aviplay\\%s", config_get("aviplay_hd_list"));
        log_printf("AVIPLAY loading HD list %s", aviplay_list_path);
        const int handle = file_open_read(aviplay_list_path);
        if (handle < 0) {
            log_printf("AVIPLAY_HD_LIST file %s NOT found!", aviplay_list_path);
        } else {
            aviplay_list_read(handle);
            sys_file_close(handle);
        }
    }
    const bool main_list = !config_has("aviplay_list") || std::strcmp(config_get("aviplay_list"), "<none>") != 0;
    if (main_list) {
        if (config_has("aviplay_list"))
            format_whole(aviplay_list_path, "aviplay\\%s", config_get("aviplay_list"));
        else
            format_whole(aviplay_list_path, "aviplay\\list.txt");
        const int handle = file_open_read(aviplay_list_path);
        if (handle < 0) {
            log_printf("AVIPLAY_LIST file %s NOT found!", aviplay_list_path);
        } else {
            aviplay_list_read(handle);
            sys_file_close(handle);
        }
    }
}
