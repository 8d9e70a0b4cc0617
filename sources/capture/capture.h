// capture.h: the capture source, which shows live video from a capture device in a deck.
//
// At load the source opens the capture driver (capture_driver.cpp: a V4L2 device
// "/dev/video<n>" by the keys "capture_device" / "capture", nine connect attempts, 25 frames
// a second and 10 buffers asked for) and streams at once. On the driver's thread every
// delivered frame is converted to 32-bit pixels (RGB 16/24/32, YUY2, UYVY, I420 through the
// BT.601 tables of capture_yuv.cpp) into the next buffer of a ring of recent frames (1..128,
// "capture_buffer_size", default 16) while at least one deck holds the source. Every render
// picks a ring frame (the newest, frame_delay back from it, a random one, or stepped back
// or forward from frozen_index), draws it at the render size (a 320x240 capture doubled in
// one of four display modes and a 640x480 capture copied when the render size is 640x480, a
// remap table otherwise), applies the module-wide flip, 16:9 and wide steps (scaled to the
// render size) and refreshes the shared picture "<live-capture>" at most once per clock
// value. The ring, the format and the flip / 16:9 / wide / pause toggles are module-wide;
// the display mode, the delay and the stepping belong to each deck.
//
// Limits: one device for the whole program; formats other than the six above are refused
// ("capture error: please use uncompressed 16,24,32 bit RGB, UYVY, YUY2 or I420 modes.").
// Linux drivers have no setting dialogs: the device's current format is used, as with
// "capture_nodialogs". A delivered frame shorter than its format is dropped.
//
// Keys (no Ctrl): 1..4 display mode, R random, B step back, F step forward, C pause (and
// freeze at the newest frame), V flip, W 16:9, Q wide; left Ctrl + 0..9 sets frame_delay 0,
// 1, 2, 3, 4, 6, 8, 12, 16, 32; any mouse event moves frame_delay by the wheel and holds it
// to the ring. State lines: the display mode's name alone ("320240_display_smooth") and
// "frame_delay,%d". One panel "CAPTURE" with an 80x60 thumbnail of the deck.
//
// Procedure capture_proc (sources/module_procs.h), registry row "capture", enabled by
// "source_capture". Threads: the driver's thread stores frames under capture_lock; renders
// (core thread and workers) draw under it too, one after the other.
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"
#include "platform/platform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// ---- The deck's state ------------------------------------------------------------------

struct capture_state {
    int32_t display_mode; // 0 norm, 1 smooth, 2 mesh 2x2, 3 mesh 4x4 (320x240 path only)
    int32_t frame_delay;  // ring frames back from the base, any value (taken mod ring_size)
    uint8_t random_pick;  // the base is a random ring position at every render
    uint8_t step_back;    // every render steps frozen_index back and uses it
    uint8_t step_forward; // every render steps frozen_index forward and uses it
    int32_t frozen_index; // the base while stepping
};
static_assert(sizeof(capture_state) == 16);
static_assert(offsetof(capture_state, frame_delay) == 4);
static_assert(offsetof(capture_state, random_pick) == 8);
static_assert(offsetof(capture_state, frozen_index) == 12);

// The working state: display_mode 1, the rest 0, frozen_index the ring's write_index.
extern capture_state capture_working;

// ---- The module-wide ring ----------------------------------------------------------------

constexpr int32_t capture_ring_max = 128;

// Format kinds by the driver's compression.
enum : int32_t { capture_kind_rgb = 0, capture_kind_yuy2 = 1, capture_kind_i420 = 2, capture_kind_uyvy = 3 };

// Display paths.
enum : uint8_t { capture_path_320x240 = 0, capture_path_640x480 = 1, capture_path_scaled = 2 };

struct capture_ring_block {
    std::atomic<uint8_t> running{0};    // load passed the format check and built the ring
    std::atomic<int32_t> instances{0};  // decks holding the source
    int32_t width = 0, height = 0;      // capture frame size
    int32_t bits = 0;                   // bits per delivered pixel
    int32_t pixel_count = 0;
    int32_t format_kind = -1;           // capture_kind_*, -1 any other
    uint8_t display_path = capture_path_scaled;
    int32_t ring_size = 16;             // 1..128
    std::atomic<uint8_t> paused{0};     // delivered frames are dropped (key C)
    std::atomic<uint8_t> flip{0};       // the shown frame upside down (key V)
    std::atomic<uint8_t> sixteen_nine{0}; // letterboxed to 16:9 (key W)
    std::atomic<uint8_t> wide{0};       // the central three quarters zoomed to the frame (key Q)
    std::atomic<int32_t> write_index{0}; // the newest stored frame; loading keeps it
    int32_t remap_width = 0, remap_height = 0; // the render size the display path was built for
    std::vector<int32_t> remap_table;   // scaled path: a byte offset into scratch per pixel
    std::vector<uint32_t> scratch;      // the deinterlaced frame of the scaled path
    std::vector<std::vector<uint32_t>> buffers; // ring_size frames of width x height pixels
};
extern capture_ring_block capture_ring;

// Keeps the driver's frame store and the renders apart. It lives as long as the program:
// shutting down deletes nothing, whether or not a load made the ring.
extern std::mutex capture_lock;

// The deck rows (bit per row 0..6) whose reset counted in capture_ring.instances.
extern uint8_t capture_counted_rows;

// "<live-capture>" in the picture registry (category "capture"): the last render's output at
// the render size, alpha 255, and the clock value of its last refresh (-1 before the first).
extern picture live_capture_image;
extern int32_t live_capture_clock;

// The panel's thumbnails of deck rows 0..3 and whether a render refreshed them since the
// panel last showed them.
extern picture capture_thumbs[4];
extern std::atomic<uint8_t> capture_thumb_fresh[4];

// ---- The driver ------------------------------------------------------------------------

// The driver operations the source uses: the platform's V4L2 layer (capture_driver_v4l2),
// which tests replace by a synthetic driver.
struct capture_driver_calls {
    bool (*connect)(int index);
    bool (*setup)(int32_t us_per_frame, int32_t buffers);
    bool (*get_format)(sys_capture_format *format);
    bool (*set_format)(const sys_capture_format &format);
    bool (*start)(sys_capture_receive_fn receive);
    void (*stop)();
    void (*disconnect)();
};
extern capture_driver_calls capture_driver;
extern const capture_driver_calls capture_driver_v4l2;

// 0 until a driver session was opened; stays set after it is closed.
extern int32_t capture_window;

// Connects the driver ("capture_device", else "capture", held to 0..15; the index, then eight
// more attempts with the index mod 8), sets 25 frames a second and 10 buffers, reads the
// format (logged "capture format %s (%d bits)" or "capture unknown format %x (%d bits)"),
// writes it back and starts streaming to capture_stream_callback. 1 when streaming, 0 on
// failure with "capture error init window", "error driver connect", "capture set setup
// error" or "capture unsupported video format" logged (a start that fails logs nothing).
int capture_window_open(int32_t *width, int32_t *height, int32_t *bits, int32_t *format_kind);

// Stops streaming and disconnects; nothing when no session is open.
void capture_window_close();

// The driver's frame receiver: hands the frame to capture_frame_store.
void capture_stream_callback(const uint8_t *data, uint32_t length);

// The format kind of a driver compression code, -1 for codes outside the table.
int32_t capture_format_kind(uint32_t compression);

// ---- Conversion ------------------------------------------------------------------------

// BT.601 studio range in 16.16 fixed point: the five tables of 256 entries and the clamp
// table for indexes -384..639 (clamp[i + 384]).
struct capture_yuv_tables_block {
    int32_t y_table[256];
    int32_t v_to_r[256];
    int32_t u_to_b[256];
    int32_t u_to_g[256];
    int32_t v_to_g[256];
    uint8_t clamp[1024];
};
extern capture_yuv_tables_block yuv_tables;

// Fills yuv_tables (every call writes the same values).
void yuv_tables_build();

// Packed 4:2:2, order 0 Y0 U Y1 V (YUY2), else U Y0 V Y1 (UYVY): width / 2 groups a row,
// rows in their order; writes B, G, R of each pixel and leaves its alpha.
void yuv_packed_to_rgb(const uint8_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t order);

// Planar I420: the Y plane, then U at width x height and V at width x height + (width / 4)
// x height; each chroma sample serves its 2x2 block; rows reversed (luma row 0 lands in
// the last destination row). Writes B, G, R and leaves alpha.
void yuv_planar_to_rgb(const uint8_t *src, uint32_t *dst, int32_t width, int32_t height);

// ---- The source ------------------------------------------------------------------------

// Message 0: opens the driver, checks the format, builds the display path and the ring,
// registers "<live-capture>". False (load error) when the source cannot work.
bool capture_load();
// Message 9: closes the driver.
void capture_shutdown();

// Message 1 from deck row: counts the row once and writes the defaults. Message 7: uncounts.
void capture_reset(uint32_t row);
void capture_close(uint32_t row);
void capture_rows_swapped(uint32_t a, uint32_t b);
void capture_rows_rotated(uint32_t row, uint8_t four);

// The bytes a delivered frame of the loaded format holds.
size_t capture_frame_bytes();

// Converts a delivered frame into the next ring buffer (driver's thread). Dropped while
// paused, not running, with no deck holding the source, or when length is short of the
// format.
void capture_frame_store(const uint8_t *data, uint32_t length);

// Message 4: the frame choice, the display path, flip / 16:9 / wide, the thumbnail and the
// live picture, into *msg->frame (whose pointer the 16:9 and wide steps exchange with the
// row's channel work frame).
void capture_render(capture_state &inst, module_msg *msg);

// Message 3 on the deck's instance.
void capture_input(const input_block &in, capture_state &inst);

// Messages 5 and 6.
void capture_lines_write(const module_msg *msg, const capture_state &inst);
void capture_line_read(const char *line, capture_state &inst);

// Message 11: the panel "CAPTURE" and the four thumbnails.
void capture_build_panels(module_msg *msg);

// The panel's update callback (type 12, update passes): the thumbnail of the deck row the
// GUI edits, rendered again when no render refreshed it.
void capture_panel_update();
