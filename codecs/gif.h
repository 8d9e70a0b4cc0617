// gif.h: GIF files as an in-memory tree, their reader and writer, and GIF to frames.
//
// A GIF file is held as a root (gif_file) with the logical screen (gif_screen) and the
// blocks in file order (gif_block), each holding either a picture (gif_picture: the image
// descriptor and its rows of palette indices, top row first, interlacing undone) or an
// extension (gif_extension: a label and its data sub-blocks, gif_data). Colour tables are
// gif_palette records whose entries are four bytes 255, R, G, B.
//
// Every record, array, row and byte buffer is its own heap allocation (std::malloc and
// friends) owned by exactly one parent; gif_free releases a whole tree. Nothing here is
// counted in the engine's memory total, and nothing keeps state between calls: different
// trees may be read or written on different threads at the same time.
//
// Reading: gif_read_file / gif_load_file (a file), gif_read_bytes (a buffer). Input is
// untrusted: a byte missing at the end reads as 0, so a cut file gives the tree read so far.
// Writing: gif_write_file and gif_write_file_in (1 when every byte reached the file, else 0).
// Frames: gif_to_frames turns a tree into screen-sized 32-bit pictures (B, G, R, A).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gfx/picture.h"

struct gif_palette {
    int32_t count;
    uint8_t *entries; // count entries of 4 bytes: marker 255, red, green, blue; null while empty
};

struct gif_screen {
    int32_t width;
    int32_t height;
    int32_t has_palette;      // 1 when a global colour table belongs to the file
    int32_t color_resolution; // 1..8
    int32_t sorted;
    int32_t palette_depth;    // 1..8: the global table holds 1 << palette_depth entries
    int32_t background;
    int32_t aspect;
    gif_palette *palette;     // always present; count 0 without a table
};

struct gif_data {
    int32_t length;
    uint8_t *bytes;
};

struct gif_extension {
    int32_t label; // 0xF9 graphic control, 0xFF application, ...
    int32_t data_count;
    gif_data **data;
};

struct gif_picture {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t has_palette;
    int32_t interlaced;    // rows are stored interlaced in the file (the tree holds display order)
    int32_t sorted;
    int32_t reserved;      // the two reserved bits of the packed byte, kept for the writer
    int32_t palette_depth; // 1..8 with a local table, else 0
    gif_palette *palette;  // always present; count 0 without a local table
    uint8_t **rows;        // height rows of width indices, each its own allocation; null until made
};

struct gif_block {
    int32_t intro;            // 0x2C picture, 0x21 extension
    gif_picture *image;
    gif_extension *extension;
};

struct gif_file {
    char signature[8]; // six header characters, then zero bytes
    gif_screen *screen;
    int32_t block_count;
    gif_block **blocks;
};

// ---- The tree ------------------------------------------------------------------------------

// A new tree: signature "GIF87a", a zeroed screen with an empty palette, no blocks. Null when
// the root cannot be allocated; a tree with a null screen when only the screen could not be.
gif_file *gif_new();
// Frees the whole tree (a null screen is accepted).
void gif_free(gif_file *gif);
// Appends a block: the array grows by exactly one slot.
void gif_add_block(gif_file *gif, gif_block *block);
gif_block *gif_block_new();
// Frees the block's picture, its extension, then the block.
void gif_block_free(gif_block *block);
// A zeroed picture with an empty palette, or null.
gif_picture *gif_picture_new();
// Null does nothing. Frees the palette, the rows (when rows is not null) and the picture.
void gif_picture_free(gif_picture *picture);
gif_extension *gif_extension_new();
// Null does nothing.
void gif_extension_free(gif_extension *extension);
// Appends a sub-block: the array grows by exactly one slot.
void gif_extension_add_data(gif_extension *extension, gif_data *data);
// A sub-block of n zero bytes, or null.
gif_data *gif_data_new(int32_t n);

// ---- Reading -------------------------------------------------------------------------------

// Bytes being read: a byte past the end reads as 0.
struct gif_input {
    const uint8_t *data;
    size_t size;
    size_t pos;
    int64_t pixels_read; // index bytes allocated for pictures so far
};

// Reads a whole file into a new tree. Null when the file cannot be read, the tree cannot be
// made, or the data does not start with "GIF". The path may use '\' separators.
gif_file *gif_read_file(const char *path);
// The picture-bank sources' name for gif_read_file.
gif_file *gif_load_file(const char *path);
// The same over bytes in memory.
gif_file *gif_read_bytes(const uint8_t *data, size_t size);

// Fills a new tree from input: signature, screen, global table and every block up to the
// trailer, another introducer or the end. When the signature is not "GIF" only the six
// signature bytes are read.
void gif_read_stream(gif_input *in, gif_file *gif);
// The same, but stops right after the first picture block has been appended.
void gif_read_stream_first(gif_input *in, gif_file *gif);
// Reads one introducer into a zeroed block, then the extension or picture it opens. Returns
// 0 when a picture could not be held (too large or out of memory; the block then holds
// nothing), else 1.
int gif_read_block(gif_input *in, gif_block *block);
// Reads a picture block after its introducer into a picture from gif_picture_new. Returns 0
// when its rows could not be allocated (nothing of the image data is read then), else 1.
int gif_read_picture(gif_input *in, gif_picture *picture);

// The largest picture the reader allocates rows for (16M pixels, 4096 x 4096) and the most
// index bytes one tree may hold (128M); a picture beyond either ends the reading, and the
// tree read before it is kept. A few bytes of a file could otherwise ask for gigabytes.
constexpr int64_t gif_max_picture_pixels = int64_t(1) << 24;
constexpr int64_t gif_max_tree_pixels = int64_t(1) << 27;

// ---- Writing -------------------------------------------------------------------------------

// Where written bytes go: a byte vector. failed becomes true when there is none.
struct gif_output {
    std::vector<uint8_t> *buffer;
    bool failed;
};

// Writes the tree to a new file at path (replaced if it exists). The path must stay inside
// its folder (sys_name_stays_inside): no full path, no ".." part. 1 when the file was
// opened and every byte written and closed, else 0. A null tree leaves an empty file and
// gives 1.
int gif_write_file(const char *path, const gif_file *gif);
// The same for the file name in a folder that the operator chose (a setting of the
// configuration, never a name from a script or a state file): the folder is used as it
// stands, a full path included; the name must stay inside it (sys_name_stays_inside).
int gif_write_file_in(const char *folder, const char *name, const gif_file *gif);
// Writes the whole tree; returns 0x3B (the trailer) when every write succeeded, else EOF.
int gif_write_stream(gif_output *out, const gif_file *gif);
// Writes one block: 0x2C and its picture, 0x21 and its extension (a block holding neither
// writes nothing).
void gif_write_block(gif_output *out, const gif_block *block);
// Writes a picture after its intro byte: descriptor, packed byte, local table, image data.
void gif_write_picture(gif_output *out, const gif_picture *picture);

// ---- Frames --------------------------------------------------------------------------------

// Turns the tree into one screen-sized 32-bit picture per GIF picture: each frame starts as
// a copy of the one before and gets the picture painted at its place, the graphic-control
// transparent index left unpainted. Writes the number of frames to *count. Null (count 0)
// for a null tree or no memory. A frame beyond the memory (or a screen of more than
// gif_max_picture_pixels, or frames of more than gif_max_tree_pixels in all) ends the list,
// logged as "gif alloc error %d %d"; a picture with no colour table ends it silently.
// Pixels outside the screen are dropped and indices without a palette entry paint black. The caller owns the array, each record and its pixels
// (all from std::malloc; release pixels, then records, then the array with std::free).
picture **gif_to_frames(int32_t *count, const gif_file *gif);
// Builds one frame; extension decides the transparent index and previous may be null.
picture *gif_picture_to_frame(const gif_picture *pic, const gif_extension *extension,
                              const gif_screen *screen, const picture *previous);
