// The poemviz list "poemviz\list.txt", its texts, their words and the rows' scratch pictures.
#include "sources/poemviz/poemviz.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/memory.h"
#include "gfx/truetype.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

poemviz_entry poemviz_entries[poemviz_max] = {};
int32_t poemviz_count = 0;
picture poemviz_scratch[poemviz_rows] = {};

namespace {

constexpr int line_size = 1023;

// prefix and name into dest, cut to the array; left empty, logged, when the name is a full
// path or climbs out of its folder.
template <size_t N>
void data_file(char (&dest)[N], const char *prefix, const char *name)
{
    // An empty result is what callers see for a refused name; poemviz_entry_load then loads no
    // text for that entry.
    dest[0] = 0;
    if (!sys_name_stays_inside(name)) {
        log_format("> poemviz < file name refused: %s", name);
        return;
    }
    str_format(dest, "%s%s", prefix, name); // cut to the array
}

// The order must match option_texts, since option_of turns the index of a text into the option.
// opt_none stays last because it also serves as the count.
enum option { opt_name, opt_font, opt_size, opt_spacing, opt_shift, opt_unicode, opt_none };
constexpr const char *option_texts[] = {"name=", "font=", "size=", "spacing=", "shift=", "unicode"};

option option_of(const char *field)
{
    // The option text may stand anywhere in the field, and the first in list order wins:
    // "name=size=3" is a name.
    for (int k = 0; k < opt_none; ++k)
        if (std::strstr(field, option_texts[k]))
            return static_cast<option>(k);
    return opt_none;
}

void read_options(const char *line, poemviz_entry &e)
{
    char field[line_size];
    char value[line_size];
    // Fields 0 and 1 are the key and the text file, so options start at 2. The first empty field
    // ends the line.
    for (int n = 2;; ++n) {
        field_nth(line, field, n, ' ', 1);
        if (!field[0])
            return;
        const option o = option_of(field);
        field_nth(field, value, 1, '=', 1);
        switch (o) {
        case opt_name:
            str_format(e.name, "%s", value); // cut to 31 characters
            break;
        case opt_font:
            data_file(e.font, "fonts\\", value);
            break;
        case opt_size:
            e.point_size = str_to_int(value);
            break;
        case opt_spacing:
            e.spacing = std::strtof(value, nullptr);
            break;
        case opt_shift:
            e.shift = std::strtof(value, nullptr);
            break;
        case opt_unicode:
            e.unicode = 1;
            break;
        case opt_none:
            break;
        }
    }
}

// The random walk that gives each new word of a text its first position.
struct walker {
    float x = 0, y = 0, z = 0;
    // One step is -64 to 63 on each axis, held within 512 of the origin, so words that follow each
    // other start close together.
    static float step(float c) { return std::clamp(c + static_cast<float>(sys_rand() % 128 - 64), -512.0f, 512.0f); }
    void move()
    {
        x = step(x);
        y = step(y);
        z = step(z);
    }
};

// Closes the n pending units as a word at the end of the chain; false when out of memory.
bool close_word(const poemviz_entry &e, const uint16_t *units, int32_t n, bool sentence_end, walker &walk,
                poemviz_word **&tail)
{
    poemviz_word *w = nullptr;
    if (!alloc_mem(&w, static_cast<int32_t>(sizeof(poemviz_word)), 1))
        return false;
    // If this fails the new word is freed again. The chain is unharmed, because the word is linked
    // only when it is complete.
    if (!alloc_mem(&w->chars, (n + 1) * 2, 1)) {
        std::free(w);
        return false;
    }
    std::memcpy(w->chars, units, static_cast<size_t>(n) * 2);
    // Counted in bytes: a word of 5 units has length 10.
    w->length = 2 * n;
    w->sentence_end = sentence_end ? 1 : 0;
    text_truetype_draw(w->chars, 1, w->length, e.font, static_cast<uint8_t>(e.point_size), e.spacing, e.shift,
                       &w->glyphs, 8, 8, 0);
    walk.move();
    w->x = walk.x;
    w->y = walk.y;
    w->z = walk.z;
    *tail = w;
    // tail always points at the link to fill next, first e.words and then the last word's next, so
    // adding a word needs no walk along the chain.
    tail = &w->next;
    return true;
}

bool separator(uint16_t u)
{
    // Anything else, such as an apostrophe or a hyphen, stays part of the word.
    return u == ' ' || u == ',' || u == '.' || u == '!' || u == '?' || u == '\r' || u == '\n';
}

void cut_words(poemviz_entry &e)
{
    static thread_local uint16_t pending[poemviz_word_max];
    int32_t n = 0;
    walker walk;
    poemviz_word **tail = &e.words;
    const auto *bytes = reinterpret_cast<const uint8_t *>(e.text);
    // Starts at byte 2, past the first unit, where a UTF-16 file has its byte order mark. Units
    // are read low byte first, and an odd last byte is ignored.
    for (int32_t at = 2; at + 1 < e.size; at += 2) {
        const auto u = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        if (!separator(u)) {
            // Units beyond the limit are dropped up to the next separator, so an overlong word is
            // cut and not split.
            if (n < poemviz_word_max)
                pending[n++] = u;
            continue;
        }
        // The test for n lets a run of separators pass without making empty words. The separator
        // directly behind a word decides whether it ends a sentence: in "one, two." only "two"
        // does.
        if (n > 0 && !close_word(e, pending, n, u == '.' || u == '!' || u == '?', walk, tail))
            return;
        n = 0;
    }
    // The last word may have no separator behind it, and then does not count as the end of a
    // sentence.
    if (n > 0)
        close_word(e, pending, n, false, walk, tail);
}

void free_words(poemviz_word *w)
{
    while (w) {
        // The link has to be read before its word is freed.
        poemviz_word *next = w->next;
        std::free(w->chars);
        if (w->glyphs.pixels)
            picture_free(&w->glyphs);
        std::free(w);
        w = next;
    }
}

} // namespace

void poemviz_entry_load(const char *line)
{
    if (!line || poemviz_count < 0 || poemviz_count >= poemviz_max)
        return;
    poemviz_entry &e = poemviz_entries[poemviz_count];
    // Clears the slot without freeing anything, so it must hold no words or text; poemviz_release
    // leaves the slots that way.
    e = {};
    // Defaults, set before read_options so that the line can replace them.
    e.spacing = 1.1f;
    e.shift = 1.6f;

    char field[line_size];
    field_nth(line, field, 0, ' ', 1);
    if (field[0]) {
        e.key = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
        field_nth(line, field, 1, ' ', 1);
        if (field[0]) {
            data_file(e.path, "poemviz\\", field);
            read_options(line, e);
        }
    }
    // The entry counts even when its file cannot be loaded, so entry numbers follow the list's
    // lines and not the files found.
    ++poemviz_count;
    if (!e.path[0])
        return;

    uint8_t *file = nullptr;
    const int32_t size = file_load(e.path, &file, 0);
    if (size < 0 || !file)
        return;
    // The entry keeps the file's buffer, which poemviz_release frees.
    e.text = reinterpret_cast<uint16_t *>(file);
    e.size = e.unicode ? size - 2 : size;
    if (e.size > 2)
        cut_words(e);
    e.loaded = 1;
}

bool poemviz_scratch_make()
{
    const int32_t w = 2 * render_size.width, h = render_size.height / 2;
    // Pictures that already have the right size are kept, so a repeated call is cheap. The first
    // failed allocation ends the loop and leaves the later rows as they were.
    for (picture &p : poemviz_scratch)
        if (!p.pixels || p.width != w || p.height != h)
            if (!img_alloc_grey(&p, w, h))
                return false;
    return true;
}

void poemviz_release()
{
    // Goes over all slots, not only the counted ones. Unused slots hold null pointers, for which
    // both frees do nothing.
    for (int32_t k = 0; k < poemviz_max; ++k) {
        free_words(poemviz_entries[k].words);
        std::free(poemviz_entries[k].text);
        poemviz_entries[k] = {};
    }
    poemviz_count = 0;
    for (picture &p : poemviz_scratch) {
        if (p.pixels)
            picture_free(&p);
        p = {};
    }
}

bool poemviz_load_list()
{
    // Frees the old texts and sets the count to 0, so a reload starts from the first slot. This
    // happens before the file is read, so a failed load leaves the list empty.
    poemviz_release();
    uint8_t *list = nullptr;
    const int32_t size = file_load("poemviz\\list.txt", &list, 0);
    if (size < 0 || !list) {
        log_printf("Poemviz: error load dat\\poemviz\\list.txt");
        return false;
    }
    // A failure is not passed on: a row without a scratch picture gets no words in the render.
    poemviz_scratch_make();
    char line[line_size];
    int32_t cursor = 0;
    while (poemviz_count < poemviz_max && buffer_read_line(list, &size, &cursor, line, sizeof line, 1)) {
        if (line[0] == ';' || line[0] == '#')
            continue;
        poemviz_entry_load(line);
    }
    std::free(list);
    return true;
}
