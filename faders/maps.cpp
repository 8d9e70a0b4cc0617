/*
 * Loads the grey fader maps, allocates the frame buffers the decks share, and resolves a source's
 * picture choice to one of those frames or to a given picture. faders_init drives the loading: it
 * releases what an earlier call left, fills fader_maps from the list file, appends the fallback
 * row and then allocates the buffers. Rows below fader_map_count are the ones in use, and a row
 * joins them only once it is complete. Sizes come from render_size, which must be set beforehand.
 */
#include "faders/maps.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/memory.h"
#include "faders/luma_key.h"
#include "faders/protocol.h"
#include "gfx/picture_load.h"
#include "gfx/scale.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

fader_map_row fader_maps[fader_map_list_max + 1];
int32_t fader_map_count = 0;
uint32_t *deck_image_buffers[9];
uint8_t *colour_key_set = nullptr;

fader_map_row *fader_map_held(int32_t index)
{
    if (fader_map_count <= 0)
        return nullptr;
    return &fader_maps[clamp_int(index, 0, fader_map_count - 1)];
}

namespace {

int64_t buffer_bytes_held = 0; // the size of each deck image buffer allocated last

int64_t frame_bytes()
{
    // The extra row is the spare one: 1920 x 1080 gives 1920 * 1081 * 4 = 8302080 bytes. The
    // 64-bit product lets faders_init detect a size beyond INT32_MAX.
    return int64_t{render_size.width} * (render_size.height + 1) * 4;
}

void release_picture(picture &pic)
{
    if (pic.pixels)
        picture_free(&pic);
    // Clearing the whole struct makes a second release harmless and hands the next load an empty
    // picture.
    pic = {};
}

// What an earlier faders_init loaded and allocated.
void release_all()
{
    for (int32_t i = 0; i < fader_map_count; ++i) {
        fader_map_row &row = fader_maps[i];
        release_picture(row.map);
        release_picture(row.thumbnail);
        if (row.name) {
            // The size is measured again from the text, matching what copy_name allocated, so a
            // name must not be changed in place and must be measured before it is freed.
            mem_usage.fetch_sub(int64_t(std::strlen(row.name)) + 1);
            std::free(row.name);
        }
        row = {};
    }
    fader_map_count = 0;
    for (uint32_t *&frame : deck_image_buffers)
        if (frame) {
            std::free(frame);
            mem_usage.fetch_sub(buffer_bytes_held);
            frame = nullptr;
        }
    // This pointer is an alias of deck_image_buffers[8], freed just above, so it is cleared and
    // not freed again.
    fader_tool_deck_frame = nullptr;
    if (colour_key_set) {
        std::free(colour_key_set);
        mem_usage.fetch_sub(colour_key_set_bytes);
        colour_key_set = nullptr;
    }
}

char *copy_name(const char *text)
{
    char *name = nullptr;
    const size_t size = std::strlen(text) + 1;
    if (alloc_mem(&name, static_cast<int32_t>(size), 1))
        std::memcpy(name, text, size);
    return name;
}

// The 32 x 24 thumbnail of a row whose map covers the render size (else left zero).
void make_thumbnail(fader_map_row &row)
{
    img_alloc_grey(&row.thumbnail, 32, 24);
    if (row.thumbnail.pixels && row.map.pixels && render_size.height > 0)
        img_thumb_grey_32x24(row.map.pixels, row.thumbnail.pixels);
}

// Loads one list line into the next row; false leaves the row free for the next line.
bool load_map(const char *line)
{
    // A list line has at most 127 characters, so either field fits, and the path with its
    // 22-character prefix needs at most 150 bytes.
    char key_field[128], file_field[128], path[256];
    field_nth(line, key_field, 0, ' ', 0);
    field_nth(line, file_field, 1, ' ', 0);
    str_format(path, "wendarolith\\fadermaps\\%s", file_field);
    fader_map_row &row = fader_maps[fader_map_count];
    row.key = static_cast<char>(std::toupper(static_cast<unsigned char>(key_field[0])));
    if (picture_load(path, &row.map, render_size.width, render_size.height) != 0) {
        // The row is not counted yet, so release_all would not reach it; whatever the failed load
        // left has to go here before the next line reuses the row.
        release_picture(row.map);
        return false;
    }
    img_fit_width(&row.map);
    if (!row.map.pixels) {
        release_picture(row.map);
        return false;
    }
    row.name = copy_name(path);
    make_thumbnail(row);
    ++fader_map_count;
    return true;
}

void load_list()
{
    char list[256];
    if (config_has("fader_list"))
        str_format(list, "wendarolith\\fadermaps\\%s", config_get("fader_list"));
    else
        str_format(list, "wendarolith\\fadermaps\\list.txt");
    uint8_t *text = nullptr;
    const int32_t length = file_load(list, &text, 0);
    if (length < 0) {
        log_printf("faders: load error");
        return;
    }
    int32_t cursor = 0;
    char line[128];
    // Stopping at 64 maps keeps the last element of fader_maps free for the fallback row.
    while (fader_map_count < fader_map_list_max && buffer_read_line(text, &length, &cursor, line, sizeof line, 1)) {
        if (line[0] == 0 || line[0] == '#' || line[0] == ';')
            continue;
        // The result can be ignored: after a failure fader_map_count is unchanged and the next
        // line takes the same row.
        load_map(line);
    }
    std::free(text);
}

// The row after the loaded maps: key 'q' and, at any render height above 0, an all-zero map
// of the render size named "missing-fader".
void add_missing_fader_row()
{
    static const char mask[] = "wendarolith\\motionblur\\mask.tga";
    fader_map_row &row = fader_maps[fader_map_count];
    // Keys from the list are upper-cased, so a listed q becomes 'Q' and does not clash with this
    // one.
    row.key = 'q';
    if (picture_load(mask, &row.map, -1, -1) != 0)
        release_picture(row.map);
    if (render_size.height != 0) {
        img_alloc_grey(&row.map, render_size.width, render_size.height);
        row.name = copy_name("missing-fader");
    } else {
        row.name = copy_name(mask);
    }
    make_thumbnail(row);
    ++fader_map_count;
}

} // namespace

void faders_init()
{
    log_printf("> faders < init");
    // Has to come before buffer_bytes_held is set below, because the old frames are subtracted
    // from mem_usage at their old size.
    release_all();
    fader_inputs = {noop_return_zero, noop_return_zero};
    load_list();
    add_missing_fader_row();
    const int64_t bytes = frame_bytes();
    buffer_bytes_held = bytes;
    // A size that does not fit is passed as -1, since a plain cast could turn it into a small,
    // plausible count.
    for (uint32_t *&frame : deck_image_buffers)
        alloc_mem(&frame, bytes > INT32_MAX ? -1 : static_cast<int32_t>(bytes), 1);
    fader_tool_deck_frame = deck_image_buffers[8];
    for (int32_t s = 0; s < 4; ++s)
        luma_key_tables_build(s, 0);
    alloc_mem(&colour_key_set, colour_key_set_bytes, 1);
}

int deck_picture_select(int32_t caller_deck, int32_t choice, picture *out, const picture *given, int have_given)
{
    if (choice >= 0) {
        if (!have_given || !given)
            return 0;
        *out = *given;
        return 1;
    }
    if (choice < -4)
        return 0;
    // Choice -1 gives deck 0 and -4 gives deck 3; choice -3 gives deck 2, whose previous frame is
    // buffer 6.
    const int32_t deck = -choice - 1;
    if (deck == caller_deck)
        return 0;
    // The mark is indexed by the caller's deck, so a caller outside 0..3 still gets the picture
    // but leaves no mark.
    if (caller_deck >= 0 && caller_deck < 4)
        fader_current().deck_uses[caller_deck][deck] = 1;
    *out = img_frame_picture(deck_image_buffers[4 + deck]);
    return 1;
}
