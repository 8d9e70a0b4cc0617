// picture_load.h: loading a picture file by name.
//
// The one way the engine and its modules load a TGA or JPEG picture: from the data pack when
// it holds the name, else from the data folder "dat\". A colour-mapped TGA comes as its
// 8-bit pixels without palettes (gfx/tga.h): a loaded picture owns its pixels only, and
// picture_free releases all of it. Names are lowercased; the kind
// follows from the last three characters: "tga" is TGA, "jpg" or "peg" (also "jpeg") is
// JPEG, anything else fails. Every picture that comes from disk first logs
// "Datapack picture not found: %s" with the lowercased name, also when it then loads well.
// A name holding ':' or starting with '/' is a full path: it is read as it stands.
// No lock: modules load pictures on the core thread, the render workers and the loader
// thread at once; mem_usage and io_error_flag are shared atomics.
#pragma once

#include "gfx/held_block.h"
#include "gfx/picture.h"
#include "gfx/tga.h"

#include <cstdint>

// Loads the named picture into pic and returns 0, or 1 on failure. With a wanted height
// other than -1, a picture whose width or height differs from the wanted size is resampled
// to it bilinearly (32-bit or 8-bit as decoded); -1 for both keeps the file's size. The
// final pixel bytes are added to mem_usage. pic's previous pixel block is not released:
// free it first with picture_free when reusing a record.
// Failure (unknown kind, missing, unreadable or undecodable file, memory exhausted): logs
// "FILEREAD ERROR: %s" with the name as given, clears io_error_flag, returns 1. When only
// the resampling block could not be had, pic keeps the decoded pixels at their own size.
int picture_load(const char *name, picture *pic, int32_t width, int32_t height);

// picture_load at the file's own size into the caller's held blocks, for a caller that loads
// picture after picture: the same pixels, log lines and results, but a TGA's stored bytes,
// unpacked file bytes and pixels reuse blocks->packed, ->file and ->pixels (grown when too
// small) instead of new blocks. pic must come without pixels. On success its pixels point
// into blocks->pixels, which stay the holder's (never release them through pic). Nothing is
// added to mem_usage:
// the caller counts what it keeps. A JPEG is decoded into a new block, which the holder
// then keeps. On failure pic is left empty.
int picture_load_held(const char *name, picture *pic, decode_blocks *blocks);

// picture_load_held for a TGA picture, stopping before the decode: its bytes checked and kept
// in blocks->file, described by *stored. 0 when read; 1 when it fails, logged as
// picture_load_held logs; -1, with nothing read or logged, when the name is not a TGA picture.
int picture_load_stored(const char *name, tga_stored *stored, decode_blocks *blocks);

// The decode that picture_load_held would go on with (pixels into blocks->pixels), with its
// result and log line.
int picture_decode_stored(const char *name, const tga_stored &stored, picture *pic, decode_blocks *blocks);

// Learns a picture's type, width and height without keeping pixels and returns 0, or 1.
// A TGA file on disk has only its header read (pixels untouched); a TGA in the pack or any
// JPEG is decoded, released again, and pixels cleared; mem_usage does not change. Failure:
// logs "FILEREAD PIC HEADER ERROR: %s" with the name as given, clears io_error_flag, 1.
int picture_read_header(const char *name, picture *pic);
