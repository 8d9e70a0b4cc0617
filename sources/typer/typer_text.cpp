// The typer's text picture: the two panel lines set in the TrueType font.
#include "sources/typer/typer.h"

#include "core/config.h"
#include "core/fields.h"
#include "gfx/truetype.h"
#include "platform/platform.h"

#include <cstring>

char typer_lines[2][typer_line_bytes] = {};
picture typer_picture = {};
sys_lock typer_picture_lock;

namespace {

// Frees the picture's pixels; called with the lock held.
void drop_pixels()
{
    if (typer_picture.pixels)
        picture_free(&typer_picture);
    typer_picture = {};
}

} // namespace

void typer_load()
{
    typer_release();
    std::memset(typer_lines, 0, sizeof typer_lines);
    typer_working.size = 32;
}

void typer_release()
{
    sys_lock_guard hold(typer_picture_lock);
    drop_pixels();
}

void typer_text(char (&text)[2 * typer_line_bytes])
{
    str_format(text, "%.*s%.*s", typer_line_bytes - 1, typer_lines[0], typer_line_bytes - 1, typer_lines[1]);
    for (char &c : text)
        if (c == '^')
            c = '\n';
}

void typer_font(char (&font)[80])
{
    if (config_has("typer_font"))
        str_format(font, "typer\\%s", config_get("typer_font"));
    else
        str_format(font, "typer\\default.ttf");
}

void typer_render_text()
{
    char text[2 * typer_line_bytes];
    char font[80];
    typer_text(text);
    typer_font(font);
    sys_lock_guard hold(typer_picture_lock);
    // The old pixels go first: a text that then fails to render leaves no picture behind
    // (the truetype call keeps a failed record as it was, which must not be a freed block).
    drop_pixels();
    picture pic{};
    if (text_truetype_draw(text, 0, -1, font, static_cast<uint8_t>(typer_working.size), 1.0f, 1.3f, &pic, 0, 0, 0) ==
            0 &&
        pic.pixels)
        typer_picture = pic;
    else if (pic.pixels)
        picture_free(&pic);
}

int32_t typer_gui_get_size()
{
    return typer_working.size;
}

void typer_gui_set_size(int32_t size)
{
    typer_working.size = size;
    typer_render_text();
}
