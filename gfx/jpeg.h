// jpeg.h: decoding JPEG pictures through libjpeg into picture records.
//
// Colour pictures become 32-bit pictures (B, G, R, 255), one-component pictures 8-bit
// pictures, rows top down. Four-component (CMYK) and other streams are not taken. Chroma
// planes are enlarged by plain replication, not the library's smoothing filter. The
// library's messages (the reason a decode failed, or the first warning about damaged data
// it could step over) go to the log as "ERROR (jpeg_load_file) >> <message>"; a fatal
// library error never ends the process, it fails the load. A picture of more than
// jpeg_max_picture_pixels is refused before anything is made for it, and a stream that ends
// before a quarter of the rows it claims were decoded is damaged and fails; one cut short
// later decodes as far as it goes. No state is kept between calls.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// The most pixels a JPEG picture may have (4096 x 4096).
constexpr int64_t jpeg_max_picture_pixels = int64_t(1) << 24;

// Decodes the JPEG stream of the file path (an engine name, '\' separators allowed): the
// whole file when tail is 0, else the stream that starts tail bytes before the file's end
// (a picture stored unchanged in the data pack); bytes after its end-of-image marker are
// ignored. On success sets width, height, type (1 grey, 2 colour), alpha_kind 0 and a new
// pixel block that the record owns and nobody counted in mem_usage (the old pointer is
// overwritten, not freed), and returns 1. Returns 0 with the record untouched when the file
// cannot be opened or the stream cannot be decoded. The palettes are never touched.
int jpeg_load_file(const char *path, int32_t tail, picture *pic);
