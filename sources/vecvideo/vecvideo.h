// vecvideo.h: the vector-video format (".vec" files), its writers, its frame index and the
// recorder that aviplay's stroke painting feeds.
//
// A vector video is the plain concatenation of its frames, each frame being its records
// followed by one frame end; there is no header, trailer or frame count, and every field is
// one byte. Pixel coordinates are stored as bytes x * 255 / W (W, H the render size when
// recording), so they lie in 0..254 and the byte 0xFF serves as the marker; a reader maps a
// byte back with b * W / 255 at its own render size.
//
//   line recording ("lowtide.vec"):  line start  FF FF x0 y0 x1 y1 R G B A   (10 bytes)
//                                    continuation x y                          (2 bytes)
//                                    frame end   FF x7, w, h, w*h cells B G R  (9 + 3wh bytes)
//   triangle recording ("aviplay.vec"): triangle x0 y0 x1 y1 x2 y2 colour     (7 bytes)
//                                    frame end   FF x7                         (7 bytes)
//
// A continuation adds a segment from the end point of the record before it to its point, in
// the colour and alpha of the last line start. Triangle recordings carry no colour grid:
// their readers take a record of seven 0xFF as the end of a frame and the next record as the
// start of the next one. The recorder writes a grid of 30 x 17 cells.
//
// Reading: vector_video_index_lines builds the frame index of a line recording. It indexes
// only complete frames (their records whole and their frame end with its whole grid inside
// the data), at most 512, and never reads past the data.
//
// Recording: one vector_recorder serves the whole engine (aviplay's painter callback has no
// user pointer); its lock makes each primitive and each frame end whole, so two slots that
// record at once share the one file without tearing records. The first primitive after an
// open creates the file under the data folder ("lowtide.vec" for a segment, "aviplay.vec"
// for a triangle, numbered "lowtide001.vec", ... when the name is taken); the recording
// stays open until vector_recorder_close. A new file and every frame end forget the last
// point, so no file and no frame starts with a continuation.
//
// The recorder gathers a frame's records (aviplay's painter makes some 30,000 a frame, of 2
// and 10 bytes) and writes them with the frame end in one write; what is gathered also goes
// out at the close, and once vector_recorder_flush_bytes are waiting. The file's bytes are
// those of one write per record. A failed or short write is logged "ERROR (vector video) >>
// write failed, the recording stops here" by the call that wrote, which answers false, and
// nothing more goes into that file; what the file holds then ends inside a frame at worst,
// which its readers leave out.
//
// Threads: the index reader and the scaling helpers keep no state; the recorder's calls may
// come from any render thread at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// ---- Records -------------------------------------------------------------------------------

constexpr uint8_t vector_video_marker = 0xFF;
constexpr int32_t vector_video_grid_width = 30;  // colour grid cells a row, as recorded
constexpr int32_t vector_video_grid_height = 17; // rows of cells, as recorded
constexpr int32_t vector_video_grid_cells = vector_video_grid_width * vector_video_grid_height;
constexpr int32_t vector_video_max_frames = 512; // frames an index holds

// A segment that starts a stroke: two marker bytes, its start and end point, its colour and
// the alpha it was painted with.
struct vector_line_start {
    uint8_t marker[2];
    uint8_t x0, y0, x1, y1;
    uint8_t red, green, blue;
    uint8_t alpha;
};
static_assert(sizeof(vector_line_start) == 10);
static_assert(offsetof(vector_line_start, x0) == 2 && offsetof(vector_line_start, red) == 6);
static_assert(offsetof(vector_line_start, alpha) == 9);

// The next point of the current stroke.
struct vector_continuation {
    uint8_t x, y;
};
static_assert(sizeof(vector_continuation) == 2);

// A filled triangle: three corners and the first (red) byte of its colour.
struct vector_triangle {
    uint8_t x0, y0, x1, y1, x2, y2;
    uint8_t colour;
};
static_assert(sizeof(vector_triangle) == 7);
static_assert(offsetof(vector_triangle, colour) == 6);

// The head of a line recording's frame end; the grid's w * h cells of blue, green, red
// follow it, row by row from the top.
struct vector_frame_end {
    uint8_t marker[7];
    uint8_t grid_width, grid_height;
};
static_assert(sizeof(vector_frame_end) == 9);
static_assert(offsetof(vector_frame_end, grid_width) == 7);

// The byte of pixel coordinate v on an axis of size pixels: v * 255 / size, truncated, with v
// held to 0..size - 1 first so that no coordinate becomes the marker 0xFF. 0 for a size
// below 1.
uint8_t vector_video_scale(int32_t v, int32_t size);

// The pixel coordinate of byte b on an axis of size pixels: b * size / 255, truncated.
int32_t vector_video_unscale(uint8_t b, int32_t size);

// ---- Record bytes ----------------------------------------------------------------------------
// Each appends its record's bytes to out.

void vector_video_put_line_start(std::vector<uint8_t> &out, const vector_line_start &r);
void vector_video_put_continuation(std::vector<uint8_t> &out, const vector_continuation &r);
void vector_video_put_triangle(std::vector<uint8_t> &out, const vector_triangle &r);

// A line recording's frame end: the head (seven markers, 30, 17), then the 510 cells of grid
// (30 x 17 pixels 0x00RRGGBB, rows of 30; bytes 0, 1, 2 of each, that is blue, green, red). A
// null grid gives black cells.
void vector_video_put_frame_end(std::vector<uint8_t> &out, const uint32_t *grid);

// A triangle recording's frame end: seven markers, no grid.
void vector_video_put_triangle_frame_end(std::vector<uint8_t> &out);

// ---- Reading a line recording -------------------------------------------------------------

// One indexed frame.
struct vector_video_frame {
    const uint8_t *records; // the frame's first record
    const uint8_t *grid;    // the first cell of its colour grid (3 bytes a cell)
    int32_t record_bytes;   // bytes of its records, the frame end not counted
    int32_t grid_cells;     // cells its grid holds (its frame end's w * h)
};

// A loaded line recording with its frame index. data is the caller's and must outlive it.
struct vector_video {
    const uint8_t *data;
    int32_t size;
    int32_t frame_count; // 0..512
    vector_video_frame frames[vector_video_max_frames];
};

// Builds the index of size bytes at data (null or a size below 1: no frames), walking from the
// start: two markers and five more make a frame end, which closes the frame and is skipped
// with its grid; two markers alone a 10-byte line start; anything else a 2-byte
// continuation. The walk stops at the end of the data, after 512 frames, or at a record or
// frame end that the data cuts short; records after the last frame end belong to no frame.
// Returns the frame count.
int32_t vector_video_index_lines(vector_video &video, const uint8_t *data, int32_t size);

// ---- The recorder -------------------------------------------------------------------------

enum class vector_recording : uint8_t {
    none,      // no file open
    lines,     // "lowtide.vec": opened by a segment
    triangles, // "aviplay.vec": opened by a triangle
};

// The primitive kinds of the stroke painter's callback.
constexpr int32_t vector_kind_triangle = 1;
constexpr int32_t vector_kind_segment = 4;

// The engine's one recording. Use only through the calls below, which take the lock.
struct vector_recorder {
    std::mutex lock;
    int32_t handle = -1;        // the open file, -1 when none
    vector_recording kind = vector_recording::none;
    int32_t last_x = -1;        // end point of the last recorded segment, pixels; -1 none
    int32_t last_y = -1;
    uint8_t last_rgb[3] = {};   // colour and alpha of the last line start
    uint8_t last_alpha = 0;
    int32_t frames_written = 0; // frame ends written into the open file
    bool failed = false;        // a write failed: nothing more goes into this file
    std::vector<uint8_t> pending; // records gathered and not yet written
};

// Gathered bytes that are written before the frame ends: a recorder that is never sent a
// frame end holds no more than this.
constexpr size_t vector_recorder_flush_bytes = size_t{1} << 20;

// Records one primitive of the painter, in pixels of a render_size frame: kind 4 a segment
// (x0, y0)-(x1, y1), kind 1 a triangle (x0, y0), (x1, y1), (x2, y2); rgb the colour (R, G,
// B), value the alpha painted with. Any other kind does nothing. Creates the file when none
// is open (nothing is recorded when that fails; the next primitive tries again). A segment
// that starts at the last recorded end point, in the colour and alpha of the last line
// start, is recorded as a continuation, any other as a line start. Returns true when the
// primitive was taken into the recording; false when it was not, or when the write that it
// set off failed.
bool vector_recorder_primitive(vector_recorder &rec, int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, const uint8_t *rgb, int32_t value);

// Appends a frame end to the open recording (nothing when none is open): counts it, adds it
// with grid (30 x 17 pixels; null: black) in a line recording, as seven markers in a
// triangle recording, writes the frame with it, logs "frame %d" with the count and forgets
// the last point. Returns true when the write went into the file whole.
bool vector_recorder_frame_end(vector_recorder &rec, const uint32_t *grid);

// Writes what is gathered and closes the open recording, if any: the next primitive creates a
// new file.
void vector_recorder_close(vector_recorder &rec);

// True while a file is open.
bool vector_recorder_open(vector_recorder &rec);
