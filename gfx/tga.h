// tga.h: reading and writing TGA pictures.
//
// Readers take uncompressed files only: image type 2 (true colour, 24 or 32 bits), 3 (grey,
// 8 bits) and 1 (colour-mapped, 8 bits, a map of 256 entries of 24 bits from entry 0). The
// pixel data (for type 1 the colour map) follow the header and its identification field; a
// colour map that a type 2 or 3 file carries is skipped. The origin bits are not
// interpreted: rows are taken as stored bottom-up. Pictures come out top down: 24-bit as
// B, G, R, 255; 32-bit as B, G, R, A; grey as one byte a pixel (type 1 of the record). A
// colour-mapped file keeps each index i as the byte 255 - i; its colour map becomes the
// record's two palettes (in the same reversed order: entry k is the colour of stored value k)
// only for a caller that asks for them (tga_palettes::keep), which then owns them (release
// with std::free). No picture of the program draws from them, so by default the readers drop
// them and the record gets none: picture loading never hands them out, and no caller has
// palettes to forget.
//
// A file of another type, depth or colour map, one with a zero width or height, or one
// shorter than its header says fails (-1) with an "ERROR (tga_load) >> ..." log line and
// leaves the record as it was. Readers install new, uncounted blocks without releasing what
// the record held: callers pass a record without pixels and count what they keep (picture
// loading does).
//
// Paths are engine names ('\' separators allowed). A distance from end of 0 means the
// picture is the whole file; otherwise it starts that many bytes before the file's end.
// No state is kept between calls: threads may load and save different files at once.
#pragma once

#include "gfx/held_block.h"
#include "gfx/picture.h"

#include <cstdint>

// Whether a reader gives the record a colour-mapped file's palettes.
enum class tga_palettes : uint8_t { drop, keep };

// Reads only the header: width and height, type 2 for image type 2 and 1 for any other,
// alpha_kind 0. 0, or -1 when the file cannot be opened or holds no whole header.
int tga_read_header(const char *path, int32_t distance, picture *pic);

// Loads a picture from a file. 32-bit files keep their alpha (alpha_kind 2). 0 or -1.
// With held blocks, the file's bytes and the pixels go into held->file and held->pixels
// (grown when too small) instead of new blocks: the record's pixels then point into
// held->pixels, which stays the holder's; the palettes of a colour-mapped file are still
// new blocks of the record when asked for. The pixels are the same bytes either way.
int tga_load(const char *path, int32_t distance, picture *pic, decode_blocks *held = nullptr,
             tga_palettes palettes = tga_palettes::drop);

// Loads a picture entry of the data pack in the file pack_path: the entry starts distance
// bytes before the end and holds size bytes with its 4-byte size word. The same kinds as on
// disk, but alpha_kind is always 0. 0, or -1 when the pack cannot be read, the entry does
// not unpack or the picture inside is not one the readers take. Held blocks as for
// tga_load, the stored bytes also going into held->packed.
int tga_load_datapack(const char *pack_path, int32_t distance, int32_t size, picture *pic,
                      decode_blocks *held = nullptr, tga_palettes palettes = tga_palettes::drop);

// A picture the readers take, read and checked as they do but not decoded: its file's
// bytes (unpacked for a pack entry) stay in the holder's file block.
struct tga_stored {
    const uint8_t *file = nullptr; // the header's first byte
    const uint8_t *body = nullptr; // the pixel data (type 1: its colour map)
    int32_t width = 0, height = 0;
    uint8_t image_type = 0, depth = 0;
    bool keep_alpha = false; // from disk: a 32-bit picture keeps its alpha (alpha_kind 2)
};

// tga_load and tga_load_datapack without the decode: the same checks, results and log lines,
// the bytes in held->file (and held->packed); *stored describes them. 0 or -1.
int tga_load_stored(const char *path, int32_t distance, tga_stored *stored, decode_blocks *held);
int tga_load_datapack_stored(const char *pack_path, int32_t distance, int32_t size, tga_stored *stored,
                             decode_blocks *held);

// Decodes stored bytes into pic as the reader that read them would (pixels into the held
// block when given). 0, or -1 when a block cannot be allocated.
int tga_decode_stored(const tga_stored &stored, picture *pic, held_block *pixels = nullptr,
                      tga_palettes palettes = tga_palettes::drop);

// Row r (0 the top) of a stored picture as 32-bit pixels, the pixels of that row of the
// decoded picture as img_grey_to_rgba would make them 32-bit: B, G, R of a true-colour
// picture, v * 0x010101 of a grey value or stored colour-mapped index v. With alpha the A
// bytes are the decoded picture's (255 from a 24-bit file, the file's from a 32-bit one, 0
// for 8-bit pictures); without, they are 0.
void tga_stored_row(const tga_stored &stored, int32_t r, uint32_t *out, bool alpha);

// Saves pixels as a TGA file replacing any file of that name: kind 2 takes 32-bit pixels
// (B, G, R, A, top down) and writes a 24-bit true-colour file, kind 1 takes 8-bit pixels
// and writes a grey file. A nonzero prefix puts the file below the data folder ("dat\" +
// name). The name must stay inside its folder (sys_name_stays_inside): no full path, no
// ".." part. 0 when the whole file was written; -1 otherwise, with "error saving %s" (the
// name as given) logged when the file cannot be created, is cut short, or its name is too
// long or leaves its folder.
int tga_save(const char *name, const uint8_t *pixels, int32_t width, int32_t height, int32_t kind,
             uint8_t prefix);

// Saves an 8-bit picture as a colour-mapped file replacing any file of that name; palette
// holds 256 R, G, B triples of 6-bit components (0..63), written as B*4, G*4, R*4. The
// path must stay inside its folder, as for tga_save. 0 when the whole file was written,
// else -1.
int tga_save_palettised(const char *path, const uint8_t *pixels, int32_t width, int32_t height,
                        const uint8_t *palette);
