// copper.h: the copper source, which draws raster bars.
//
// Soft horizontal and/or vertical bars swing to and fro on sine paths, each in its own
// sine-cycling colour, blended into the deck's frame through the blend table inside a
// rectangle that itself moves and changes size on four sines. Around them the previous
// picture can be kept (in the row's channel work frame), faded by levels/256 a frame,
// cleared or erased, and the result can pass through the mixer's time distortion. All
// motion follows the engine clock (source_now_ms), so the deck's speed does not change it.
//
// Limits: at most 32 bars a pass (the colour table's size; a state line may ask for up to
// 20000). A period of 0, which only a state line can set, gives its sine the value 0. In a
// row without a work frame (the scratch row 6) keep_bg keeps nothing.
//
// The procedure is copper_proc (sources/module_procs.h): 1 reset, 4 render, 5 write and
// 6 read the 42 state lines, 11 the panel; its registry row "copper", enabled by
// "source_copper".
//
// Map of a pass of bars (copper_render_bars, sources/copper/copper_bars.cpp, the one file that
// reads the vector width: vbmi_lanes and the first thin run's test). Stages: the lines'
// segments (flat, or 65 shaded ones) and the runs of positions under the same segments; the
// bands of lines under the same bars at the same opacities; then, run by run, each band's
// chain of blends (bars in order, each over the run's segments in drawing order), drawn as a
// rectangle.
// The plain path is every line of every bar handed to line_coltab segment by segment.
//   | path                                   | condition                                     |
//   |----------------------------------------|-----------------------------------------------|
//   | rectangle filled with one value        | the chain's last bars pull 0 and 255 together |
//   |                                        | (one_value_pull) under order-keeping blends   |
//   | rectangle, values worked out one by one| its first six values                          |
//   | then the rest at once: 64 lanes (vbmi) | lanes avx512 with VBMI / otherwise            |
//   | or one lane at a time                  |                                               |
//   | thin run, 16 lines at a time           | positions x segments <= thin_run_blends, not  |
//   | (blend_thin_run_avx512)                | under the middle segment, lanes avx512 and the|
//   |                                        | built-in table                                |
//   | lines reaching one value filled first  | that, and the run holds >= 8 positions, or the|
//   | (fill_one_value_lines_avx512)          | bands are thin (4 x bands >= lines they span) |
//   | bands of equal chains joined           | neighbouring bands with the same blends       |
// Settings that reach them: the panel holds bar_cnt to 1..32, size to 128, samp to 64 and
// alfa to 128, so thick bars far past the frame (the rows "busy") and shade steps of a few
// pixels (thin runs) come from state lines and scripts (bar_size, amp2 up to 20000);
// shade and shade_size are on the panel. A table other than the built-in one comes from the
// blend table's loading.
// Held to the plain path by tests/sources/copper/copper_bars_test.cpp:
// BarsFarThickerThanTheFrameDrawWhatEveryLineWouldDraw and
// ManyBarsOverEveryPixelDrawWhatEveryLineWouldUnderAnyBlendTable (every width, sse2
// included, three blend tables, both orientations, flat and shaded).
#pragma once

#include "core/modules.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The state; the field names are the state-line keys. Flags are bytes, 0 off.
struct copper_state {
    uint8_t keep_bg;  // start from the picture kept in the row's work frame, and keep the result
    uint8_t clear_bg; // clear the frame before drawing
    uint8_t erase;    // clear the rectangle before each orientation's bars
    uint8_t time_ds;  // pass the finished frame through the mixer's time distortion
    uint8_t dir_h;    // draw horizontal bars
    uint8_t dir_v;    // draw vertical bars
    uint8_t shade;    // fade every bar line towards both ends
    int32_t levels;     // the old picture scaled by levels / 256 each frame; 255 leaves it
    int32_t shade_size; // length of the faded zone at each end; segments of shade_size >> 5
    int32_t bar_cnt;
    int32_t alfa;       // base opacity (blend weight)
    int32_t alfa_time;  // opacity sine: period ms
    int32_t alfa_amp;   // and peak-to-peak amplitude
    int32_t time1;      // the bars' swing: period ms
    int32_t mul1;       // ms of swing between neighbouring bars
    int32_t bar_size;   // thickness in pixels
    int32_t time2;      // thickness sine: period ms
    int32_t amp2;       // and amplitude in pixels
    int32_t x, y, w, h; // the rectangle's base values
    int32_t sx, ax;     // period ms and amplitude of the left edge's sine
    int32_t sy, ay;     // the top edge's
    int32_t sw, aw;     // the width's
    int32_t sh, ah;     // the height's
    int32_t col_r, col_rs, col_ra; // red: base, period ms, peak-to-peak amplitude
    int32_t col_g, col_gs, col_ga;
    int32_t col_b, col_bs, col_ba;
    int32_t col_rm, col_gm, col_bm; // ms of colour phase between neighbouring bars
};
static_assert(sizeof(copper_state) == 148);
static_assert(offsetof(copper_state, shade) == 6);
static_assert(offsetof(copper_state, levels) == 8);
static_assert(offsetof(copper_state, x) == 52);
static_assert(offsetof(copper_state, col_r) == 100);
static_assert(offsetof(copper_state, col_bm) == 144);

// The working state, the defaults after message 1 (w and h the render size then).
extern copper_state copper_working;

// The flag copper hands to time_distort_frame: 0 until its first call fills the mixer's
// frame history. Lives as long as the program; no reset clears it.
extern int32_t copper_ring_filled;

// Writes the defaults into st, the rectangle the whole frame of the render size.
void copper_defaults(copper_state &st);

// The rectangle of one frame, always inside the frame.
struct copper_rect {
    int32_t left, top, width, height;
};

// The rectangle at engine time t in a frame of width x height (both at least 1).
copper_rect copper_rect_at(const copper_state &st, int32_t t, int32_t width, int32_t height);

// Message 4: the background, the bars of each orientation that is on, the time distortion,
// into the frame (render size) of deck row row. Nothing without a frame.
void copper_render(const copper_state &st, uint32_t *frame, uint32_t row);

// The work tables of a pass of bars (its bands of lines, the bars laid out across the lines,
// the lines filled at once), kept from pass to pass so that a pass allocates nothing once one
// of its frame size has been drawn; release() (or the end of the record) frees them.
class copper_pass_work {
public:
    copper_pass_work();
    ~copper_pass_work();
    copper_pass_work(copper_pass_work &&) noexcept;
    copper_pass_work &operator=(copper_pass_work &&) noexcept;
    void release();
    struct tables;
    tables &get();

private:
    std::unique_ptr<tables> tables_;
};

// One set per deck row, which only the row's render touches; message 9 frees them
// (copper_release). A row past them draws with tables of its own frame.
constexpr int copper_work_rows = 8;
extern copper_pass_work copper_row_work[copper_work_rows];
void copper_release();

// Orientations of copper_render_bars.
enum : int { copper_horizontal = 0, copper_vertical = 1 };

// One pass of bars of one orientation into the frame, inside the rectangle (x, y, w, h),
// which the caller has clamped to the frame: erases the rectangle when erase is on, then
// draws min(bar_cnt, 32) bars as stacks of lines through the blend table, each line flat or,
// with shade on, in 65 segments that fade towards its ends. Reads the engine clock once.
void copper_render_bars(uint32_t *frame, const copper_state &st, int32_t x, int32_t y, int32_t w, int32_t h,
                        int orientation, uint8_t erase, uint8_t shade, int32_t shade_size, copper_pass_work &work);

// Message 5: the 42 state lines of st in their order.
void copper_lines_write(const module_msg *msg, const copper_state &st);

// Message 6: one state line into st, clamped to its key's range.
void copper_line_read(const char *line, copper_state &st);

// Message 11: one panel "YQ-COPPER" in the first slot, its 36 fader bars and seven toggles
// bound to the working state on shared descriptors; the faders of w and h reach the render
// size of the moment.
void copper_build_panel(module_msg *msg);
