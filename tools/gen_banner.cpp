// gen_banner: writes the banner source's list and the banner texts it names.
//
//   gen_banner OUTPUT KIND
//
// KIND "list" writes "banner\list.txt"; the others write one text file each:
//   welcome   welcome.txt   one line, 8-bit
//   credits   credits.txt   three lines, 8-bit
//   motto     motto.txt     two lines, 8-bit
//   greeting  greeting.txt  one line of 16-bit little-endian characters behind the
//                           byte-order mark FF FE, with letters beyond ASCII
// The fonts the list names are DejaVu files packed beside them (data/CMakeLists.txt).
#include "tools/kind_generator.h"
#include "tools/text_output.h"

#include <cstring>
#include <string>

namespace {

const char *const list_text =
    "; banners: key, text file, then options separated by single blanks\n"
    "; (name=, font=, size=, spacing=, shift=, unicode)\n"
    "1 welcome.txt name=welcome font=sans.ttf size=40\n"
    "2 credits.txt name=credits font=serif.ttf size=28 shift=1.4\n"
    "3 motto.txt name=motto font=mono.ttf size=24 spacing=1.2\n"
    "4 greeting.txt name=greeting font=sans.ttf size=36 unicode\n";

// "Dobrý večer, Quillevante!" as UTF-16 little-endian units behind the byte-order mark.
std::string greeting()
{
    const char16_t text[] = u"Dobr\u00FD ve\u010Der, Quillevante!";
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        if (!c)
            break;
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

int write(const char *output, const char *kind)
{
    std::string text;
    if (std::strcmp(kind, "list") == 0)
        text = list_text;
    else if (std::strcmp(kind, "welcome") == 0)
        text = "Welcome to Quillevante";
    else if (std::strcmp(kind, "credits") == 0)
        text = "Quillevante\r\nmusic, code and pictures\r\nby the Wendarolith crew";
    else if (std::strcmp(kind, "motto") == 0)
        text = "every frame\nis a new page";
    else if (std::strcmp(kind, "greeting") == 0)
        text = greeting();
    else
        return kind_unknown;
    return write_text_file(output, text) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_banner", "list|welcome|credits|motto|greeting", write);
}
