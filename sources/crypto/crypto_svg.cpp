// The puzzle's SVG text and its file.
#include "sources/crypto/crypto.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// Builds the puzzle as SVG text in a caller's buffer of crypto_svg_capacity bytes and writes it to
// disk. The header, line and circle functions each format one element locally and pass it to
// append, which finds the end of the text by its terminating zero. The buffer must therefore begin
// with a zero byte before the header is added. The end tag goes in after the last element, and the
// save comes last. Because append keeps room for that tag, the document can still be closed after
// an element was refused.
constexpr char end_tag[] = "</svg>";

// Appends element when it leaves room for the end tag and the terminating zero.
bool append(char *text, const char *element, int length)
{
    // A negative length would turn into a huge count in the casts to size_t below.
    if (length < 0)
        return false;
    const size_t used = strnlen(text, crypto_svg_capacity - 1);
    // end_tag counts 7 bytes, its zero included. An element goes in whole or not at all, so the
    // text never stops inside a tag.
    if (used + static_cast<size_t>(length) + sizeof end_tag > static_cast<size_t>(crypto_svg_capacity))
        return false;
    // The extra byte is the element's own terminating zero, from which the next append starts.
    std::memcpy(text + used, element, static_cast<size_t>(length) + 1);
    return true;
}

// Files are numbered and written one at a time, so that two decks asking at once each get
// a name of their own.
sys_lock file_lock;

} // namespace

bool crypto_svg_header(char *text, int32_t width, int32_t height)
{
    char element[512];
    const int n = str_format(element,
                             "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                             "<svg width=\"%d\" height=\"%d\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n"
                             "<!--\n"
                             "cipher wheels: start at the wheel with no marker, read each wheel's letter\n"
                             "-->\n",
                             width, height);
    return append(text, element, n);
}

bool crypto_svg_line(char *text, float x1, float y1, float x2, float y2)
{
    char element[1024];
    const int n = str_format(element,
                             "<line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\" "
                             "style=\"stroke:black;stroke-width:1;stroke-linecap:round;opacity:1\"/>\n",
                             x1, y1, x2, y2);
    return append(text, element, n);
}

bool crypto_svg_circle(char *text, float cx, float cy, float r)
{
    char element[1024];
    const int n = str_format(element,
                             "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"%.3f\" "
                             "style=\"stroke:black;stroke-width:1;stroke-linecap:butt;fill:transparent;opacity:1\"/>\n",
                             cx, cy, r);
    return append(text, element, n);
}

void crypto_svg_end(char *text)
{
    const size_t used = strnlen(text, crypto_svg_capacity - 1);
    if (used + sizeof end_tag <= static_cast<size_t>(crypto_svg_capacity))
        std::memcpy(text + used, end_tag, sizeof end_tag);
}

bool crypto_svg_save(const char *text)
{
    sys_lock_guard hold(file_lock);
    const int handle = file_create("puzzle.svg", 0, 1);
    if (handle < 0)
        return false;
    const auto length = static_cast<int64_t>(strnlen(text, crypto_svg_capacity));
    const bool written = sys_file_write(handle, text, length) == length;
    // The close is a statement of its own, so the handle is given back even when the write fell
    // short.
    const bool closed = sys_file_close(handle) == 0;
    if (!written || !closed)
        log_printf("ERROR (crypto) >> puzzle.svg not written whole");
    return written && closed;
}
