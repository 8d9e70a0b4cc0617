// gen_poemviz: writes the poemviz source's list and the short texts it names.
//
//   gen_poemviz OUTPUT KIND
//
// KIND "list" writes "poemviz\list.txt"; the others write one text each, as UTF-16
// little-endian units behind the byte-order mark FF FE:
//   night    night.txt    two sentences, 8-bit letters only
//   river    river.txt    three short lines, with a question and an exclamation
//   winter   winter.txt   one sentence with letters beyond ASCII
// The fonts the list names are DejaVu files packed under "fonts\" (data/CMakeLists.txt).
#include "tools/kind_generator.h"
#include "tools/text_output.h"

#include <cstring>
#include <string>

namespace {

const char *const list_text =
    "; poemviz texts: key, text file, then options separated by single blanks\n"
    "; (name=, font=, size=, spacing=, shift=, unicode)\n"
    "n night.txt name=night font=poemviz_serif.ttf size=32\n"
    "r river.txt name=river font=poemviz_sans.ttf size=28 spacing=1.2\n"
    "w winter.txt name=winter font=poemviz_serif.ttf size=36\n";

std::string utf16(const char16_t *text)
{
    std::string out = "\xFF\xFE";
    for (; *text; ++text) {
        out += static_cast<char>(*text & 0xFF);
        out += static_cast<char>(*text >> 8);
    }
    return out;
}

int write(const char *output, const char *kind)
{
    std::string text;
    if (std::strcmp(kind, "list") == 0)
        text = list_text;
    else if (std::strcmp(kind, "night") == 0)
        text = utf16(u"The night folds its pages slowly. Every star is a word we forgot.");
    else if (std::strcmp(kind, "river") == 0)
        text = utf16(u"Where does the river write?\r\nOn stones, on roots, on light!\r\nIt never signs its name.");
    else if (std::strcmp(kind, "winter") == 0)
        text = utf16(u"Zim\u00E1 p\u00ED\u0161e b\u00EDl\u00FDm inkoustem na \u010Dern\u00E9 okno.");
    else
        return kind_unknown;
    return write_text_file(output, text) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_poemviz", "list|night|river|winter", write);
}
