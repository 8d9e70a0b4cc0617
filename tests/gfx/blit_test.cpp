/*
 * Checks the blit functions in two ways: which frame pixels they change, and what value a pixel
 * gets. One table of clipping cases is first run against blit_rect_clip itself, then through every
 * entry of a list of drawing calls that share one signature, comparing the touched pixels with the
 * expected rectangle. The pixel tests then compare colours with hand-worked results or with a
 * simple rule applied byte by byte. The code under test depends on shared state, so the tests set
 * up a render size before drawing, swap work_frame in and out around the folding addition, and
 * refill coltab after changing it.
 */
#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The clipping table mixes these names with plain numbers worked out from them, so a new size
// means working the rows out again. For example, the "bottom edge" row starts at y = 100 and
// expects 120 - 100 = 20 rows.
constexpr int32_t W = 160, H = 120; // frame used by these tests
constexpr int32_t PW = 100, PH = 50;
// Fill value for untouched frame pixels. A drawn pixel must never come out equal to it, or the
// touched mask would miss it: grey copies write A = 0, and an addition changes at least B, since
// the source has B = 0x11 everywhere.
constexpr uint32_t sentinel = 0x40404040u;

// 32-bit source pixel (c, r): B = 0x11, G = c, R = r, A = 255 -- unique per position.
uint32_t colour_at(int c, int r) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(c) << 8 | 0x11u; }
// 8-bit source value (c, r): never 0x40 and never the keys used below.
uint8_t grey_at(int c, int r) { return static_cast<uint8_t>(0x80 | ((c * 7 + r * 13) & 0x7F)); }

// One colour and one grey picture of the same size, filled so that a drawn pixel can be traced to
// its source. The struct owns both pixel blocks from construction to destruction, so it has to
// outlive the calls that read them.
struct pictures {
    picture colour{};
    picture grey{};
    pictures()
    {
        img_alloc_rgba(&colour, PW, PH);
        img_alloc_grey(&grey, PW, PH);
        // The pixel block is addressed as bytes, so the colour picture is viewed as 32-bit words
        // to store whole pixels. Rows follow each other without padding, hence the index r * PW +
        // c for both pictures.
        auto *px = reinterpret_cast<uint32_t *>(colour.pixels);
        for (int r = 0; r < PH; ++r)
            for (int c = 0; c < PW; ++c) {
                px[r * PW + c] = colour_at(c, r);
                grey.pixels[r * PW + c] = grey_at(c, r);
            }
    }
    ~pictures()
    {
        picture_free(&colour);
        picture_free(&grey);
    }
};

using blit_call = std::function<void(uint32_t *, int32_t, int32_t, int32_t, int32_t,
                                     const picture *, int32_t, int32_t)>;

// One drawing function behind the common signature. The name is more than a label: the tests
// compare it with "img_blit", "img_blit_grey" and "img_blit_add_fold" to pick extra checks or skip
// a call, so renaming an entry silently changes what is tested. The grey flag selects which
// picture is passed.
struct member {
    std::string name;
    bool grey;
    blit_call call;
};

// Full tint for the tinted grey entry. It lives at namespace scope, so the lambda that uses it
// needs no capture and the pointer stays valid after all_members returns.
const uint8_t white[3] = {255, 255, 255};

// Every operation that clips by blit_rect_clip, with arguments that change every pixel
// they touch (so the touched-pixel mask shows exactly what was drawn).
std::vector<member> all_members()
{
    using P = const picture *;
    // Entries whose function already has the common signature are stored directly; the others are
    // wrapped in a lambda that fixes the extra arguments.
    return {
        {"img_blit", false, img_blit},
        {"img_blit_add", false, img_blit_add},
        {"img_blit_add_scaled", false,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             img_blit_add_scaled(d, x, y, w, h, p, sx, sy, 255);
         }},
        {"img_blit_coltab", false, img_blit_coltab},
        {"img_blit_add_fold", false,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             // img_blit_add_fold takes no destination and draws into the global work_frame, so the
             // wrapper points that at d for one call. Putting the old pointer back matters because
             // d belongs to a frame that is gone by the next case.
             uint32_t *saved = work_frame;
             work_frame = d;
             img_blit_add_fold(x, y, w, h, p, sx, sy);
             work_frame = saved;
         }},
        {"img_blit_keyed", false,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             // The key has B = 0x56 while the colour picture has B = 0x11 everywhere, so no pixel
             // is skipped and the whole clipped rectangle changes.
             img_blit_keyed(d, x, y, w, h, p, sx, sy, 0x123456);
         }},
        {"img_draw_alpha", false,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             img_draw_alpha(d, x, y, w, h, p, sx, sy, 1, 0, 255);
         }},
        {"img_draw_alpha_const", false,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             img_draw_alpha(d, x, y, w, h, p, sx, sy, 0, 0, 255);
         }},
        {"img_draw_alpha_tint", false,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             img_draw_alpha(d, x, y, w, h, p, sx, sy, 0, 0xFFFFFF, 0);
         }},
        {"img_composite", false,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             img_composite(d, x, y, w, h, p, sx, sy, 1, 0, 200);
         }},
        {"img_composite_copy", false,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             img_composite(d, x, y, w, h, p, sx, sy, 0, 0, 0);
         }},
        {"img_blit_grey", true, img_blit_grey},
        {"img_blit_grey_keyed", true,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             // The grey test values are at least 0x80, so key 5 never matches and nothing is left
             // out of the rectangle.
             img_blit_grey_keyed(d, x, y, w, h, p, sx, sy, 5);
         }},
        {"img_blit_grey_tinted", true,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             img_blit_grey_tinted(d, x, y, w, h, p, sx, sy, white);
         }},
        {"img_blit_grey_add_tinted", true,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             img_blit_grey_add_tinted(d, x, y, w, h, p, sx, sy, 255, nullptr);
         }},
        {"img_blit_grey_alpha", true,
         [](uint32_t *d, int32_t x, int32_t y, int32_t w, int32_t h, P p, int32_t sx, int32_t sy) {
             // 254 rather than 255, because 255 acts as the plain grey copy (see the pixel cases)
             // while 254 goes through the blend and keeps A. The grey values never equal 0x40, so
             // the change still shows.
             img_blit_grey_alpha(d, x, y, w, h, p, sx, sy, 254);
         }},
    };
}

// One request and the rectangle that should remain of it. Take "left and top cut": the 100 x 50
// picture at (-30, -10) loses 30 columns and 10 rows, which leaves 70 x 40 at (0, 0), read from
// picture position (30, 10).
struct clip_case {
    const char *what;
    // The request as passed to the blit. A w or h of -1 asks for the full picture size, which is
    // then cut: with sx = 80 only 100 - 80 = 20 columns are left. Some rows use values near
    // INT_MAX and INT_MIN, where a plain x + w would overflow 32 bits.
    int32_t x, y, w, h, sx, sy;
    // When false, the fields below are zero fillers and are not compared.
    bool draws;
    int32_t fx, fy, fw, fh; // drawn frame rectangle
    // A cut on the left or top moves this start by the same amount. A negative sx works the other
    // way: x = 10, w = 20, sx = -5 becomes x = 15, w = 15, starting at source column 0.
    int32_t px, py;         // its source start in the picture
};

// W = 160, H = 120; the picture is 100 x 50.
const clip_case clip_cases[] = {
    {"left and top cut", -30, -10, -1, -1, 0, 0, true, 0, 0, 70, 40, 30, 10},
    {"right edge", W - 20, 5, -1, -1, 0, 0, true, W - 20, 5, 20, 50, 0, 0},
    {"bottom edge", 0, 100, -1, -1, 0, 0, true, 0, 100, 100, 20, 0, 0},
    {"inner rectangle", 10, 20, 30, 15, 5, 7, true, 10, 20, 30, 15, 5, 7},
    {"cut to the picture", 0, 0, -1, -1, 80, 40, true, 0, 0, 20, 10, 80, 40},
    {"left cut before the picture cut", -10, 0, -1, -1, 80, 0, true, 0, 0, 10, 50, 90, 0},
    {"left cut past the picture", -30, 0, -1, -1, 80, 0, false, 0, 0, 0, 0, 0, 0},
    {"sx = pw", 10, 10, -1, -1, PW, 0, false, 0, 0, 0, 0, 0, 0},
    {"sx = pw + 1", 10, 10, -1, -1, PW + 1, 0, false, 0, 0, 0, 0, 0, 0},
    {"sy = ph", 10, 10, -1, -1, 0, PH, false, 0, 0, 0, 0, 0, 0},
    {"w = 0", 10, 10, 0, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"h = 0", 10, 10, 10, 0, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"x + w = 0", -40, 0, 40, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"x = W", W, 0, -1, -1, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"y = H", 0, H, -1, -1, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"above the frame", 0, -60, -1, -1, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"one pixel at the corner", W - 1, H - 1, -1, -1, 0, 0, true, W - 1, H - 1, 1, 1, 0, 0},
    {"negative sx is cut like a left edge", 10, 10, 20, 5, -5, 0, true, 15, 10, 15, 5, 0, 0},
    {"negative sy is cut like a top edge", 10, 10, 20, 5, 0, -3, true, 10, 13, 20, 2, 0, 0},
    {"negative sx pushes past the frame", W - 2, 0, 10, 5, -5, 0, false, 0, 0, 0, 0, 0, 0},
    {"far position", INT_MAX - 5, 0, 100, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"far negative position", INT_MIN + 1, 0, INT_MAX, 10, 0, 0, false, 0, 0, 0, 0, 0, 0},
    {"huge width from the left", -20, 0, INT_MAX, 10, 0, 0, true, 0, 0, 80, 10, 20, 0},
    {"far source start", 0, 0, 10, 10, INT_MAX, 0, false, 0, 0, 0, 0, 0, 0},
};

// Tests the clipping arithmetic alone, without drawing, so a failure here points at the rule
// itself rather than at one of the blits.
TEST(BlitClip, RuleTable)
{
    for (const clip_case &c : clip_cases) {
        SCOPED_TRACE(c.what);
        // blit_rect_clip works in place: the request goes in through r and the cut rectangle is
        // read back from it.
        blit_rect r{c.x, c.y, c.w, c.h, c.sx, c.sy};
        ASSERT_EQ(blit_rect_clip(r, PW, PH, W, H), c.draws);
        // For a rejected request only the return value is checked; what is left in r is not part
        // of the rule tested here.
        if (!c.draws)
            continue;
        EXPECT_EQ(r.x, c.fx);
        EXPECT_EQ(r.y, c.fy);
        EXPECT_EQ(r.w, c.fw);
        EXPECT_EQ(r.h, c.fh);
        EXPECT_EQ(r.sx, c.px);
        EXPECT_EQ(r.sy, c.py);
    }
}

// Runs the clipping table through every member: exactly the expected rectangle changes
// (the frame is exactly W x H, so a stray write outside it also trips the sanitizer).
TEST(BlitClip, EveryMemberTouchesExactlyTheClippedRectangle)
{
    // The drawing calls receive no frame size, so the render size has to be in place before the
    // first of them and must match the W * H frame allocated below.
    render_size_scope size(W, H);
    pictures pics;
    for (const member &m : all_members()) {
        for (const clip_case &c : clip_cases) {
            SCOPED_TRACE(m.name + ": " + c.what);
            // A fresh frame for each case, so pixels drawn by an earlier case cannot count as
            // touched.
            std::vector<uint32_t> frame(W * H, sentinel);
            m.call(frame.data(), c.x, c.y, c.w, c.h, m.grey ? &pics.grey : &pics.colour, c.sx, c.sy);
            // Mismatches are counted and reported once per case; an expectation per pixel could
            // print up to 160 * 120 = 19200 failures.
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // With draws false this is false everywhere, so such a case demands an
                    // untouched frame.
                    bool inside = c.draws && x >= c.fx && x < c.fx + c.fw && y >= c.fy && y < c.fy + c.fh;
                    bool touched = frame[y * W + x] != sentinel;
                    // Catches both kinds of error: a pixel missing inside the rectangle and a
                    // stray one outside it.
                    if (inside != touched)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0);
            // The plain copies also show which source pixel landed where.
            if (c.draws && (m.name == "img_blit" || m.name == "img_blit_grey")) {
                for (int y = c.fy; y < c.fy + c.fh; ++y)
                    for (int x = c.fx; x < c.fx + c.fw; ++x) {
                        // Maps a frame position back to the picture. In "left and top cut", frame
                        // pixel (0, 0) must hold source pixel (30, 10).
                        int sc = c.px + x - c.fx, sr = c.py + y - c.fy;
                        // Multiplying by 0x010101 repeats the grey byte in B, G and R and leaves A
                        // at 0: 200 (0xC8) becomes 0x00C8C8C8.
                        uint32_t want = m.grey ? grey_at(sc, sr) * 0x010101u : colour_at(sc, sr);
                        ASSERT_EQ(frame[y * W + x], want) << "at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(BlitClip, PictureWithoutPixelsOrNoFrameDrawsNothing)
{
    render_size_scope size(W, H);
    // Has a size but a null pixel pointer, so only a check of that pointer can stop the drawing;
    // the 20 x 20 size alone would pass the clipping.
    picture empty{};
    empty.type = 2;
    empty.width = 20;
    empty.height = 20;
    picture empty_grey = empty;
    empty_grey.type = 1;
    pictures pics;
    uint32_t *saved = work_frame;
    // Cleared so that the direct img_blit_add_fold call at the end meets a null frame. The member
    // wrapper still works meanwhile, since it sets work_frame itself and then puts this null back.
    work_frame = nullptr;
    for (const member &m : all_members()) {
        SCOPED_TRACE(m.name);
        std::vector<uint32_t> frame(W * H, sentinel);
        // A valid frame with a pixel-less picture must stay all sentinel. The second call turns
        // this round, a valid picture with a null frame, where passing means returning without a
        // crash.
        m.call(frame.data(), 0, 0, -1, -1, m.grey ? &empty_grey : &empty, 0, 0);
        EXPECT_EQ(frame, std::vector<uint32_t>(W * H, sentinel));
        if (m.name != "img_blit_add_fold") // that one draws into work_frame, null here
            m.call(nullptr, 0, 0, -1, -1, m.grey ? &pics.grey : &pics.colour, 0, 0);
    }
    img_blit_add_fold(0, 0, -1, -1, &pics.colour, 0, 0); // no work frame: nothing happens
    // The loop uses EXPECT and not ASSERT, so a failed comparison does not leave the test before
    // the global is restored.
    work_frame = saved;
}

// One pixel through a member: a 1 x 1 picture drawn at (0, 0) over a 1 x 1 frame.
struct pixel_case {
    const char *what;
    std::function<void(uint32_t *, const picture *)> call;
    bool grey;
    // For grey cases the low byte is what gets stored in the picture.
    uint32_t src; // a 32-bit pixel, or the grey value
    uint32_t dst;
    uint32_t want;
};

// Hand-worked results, one pixel each. The fixed arguments in the lambdas draw the whole 1 x 1
// picture at (0, 0), so clipping plays no part and the expected value depends on the pixel
// arithmetic alone.
TEST(BlitPixel, RuleTable)
{
    render_size_scope size(1, 1);
    // Tint bytes are in the order R, G, B: full grey with this tint gives 0x00FF8000. Grey 100
    // shows the rounding, as 100 * 128 / 255 = 50.2 becomes 50 (0x32).
    const uint8_t orange[3] = {255, 128, 0};
    const uint8_t red[3] = {255, 0, 0};
    // Some worked values. add: R 200 + 100 stops at 255. add_scaled uses the low byte of its
    // factor, so 256 adds nothing and 0x180 acts as 128: R 200 * 128 / 256 = 100, plus 20 gives
    // 0x78. add_fold: R 200 + 100 = 300 folds to 511 - 300 = 211 (0xD3). coltab: R 254 * 100 / 127
    // = 200. grey_alpha 128: R 254 * 64 / 127 = 128 from the source plus 0 from the frame.
    const pixel_case cases[] = {
        {"copy carries A", [](uint32_t *d, const picture *p) { img_blit(d, 0, 0, -1, -1, p, 0, 0); },
         false, 0x12345678, 0xFFFFFFFF, 0x12345678},
        {"add saturates and keeps A", [](uint32_t *d, const picture *p) { img_blit_add(d, 0, 0, -1, -1, p, 0, 0); },
         false, 0x00C80A01, 0x7F64F0FE, 0x7FFFFAFF},
        {"add_scaled f 256 adds nothing",
         [](uint32_t *d, const picture *p) { img_blit_add_scaled(d, 0, 0, -1, -1, p, 0, 0, 256); },
         false, 0xFFFFFFFF, 0x11223344, 0x11223344},
        {"add_scaled f 255 adds 254 for 255",
         [](uint32_t *d, const picture *p) { img_blit_add_scaled(d, 0, 0, -1, -1, p, 0, 0, 255); },
         false, 0x00FF8000, 0x22000001, 0x22FE7F01},
        {"add_scaled f 128 halves", [](uint32_t *d, const picture *p) { img_blit_add_scaled(d, 0, 0, -1, -1, p, 0, 0, 0x180); },
         false, 0x00C86402, 0x0014F000, 0x0078FF01},
        {"add_fold folds sums above 255",
         [](uint32_t *d, const picture *p) {
             // Same swap of the global as in all_members, since this function has no destination
             // argument.
             uint32_t *saved = work_frame;
             work_frame = d;
             img_blit_add_fold(0, 0, -1, -1, p, 0, 0);
             work_frame = saved;
         },
         false, 0x00C8FF10, 0x9964FF20, 0x99D30130},
        {"coltab reads row s, column d",
         [](uint32_t *d, const picture *p) { img_blit_coltab(d, 0, 0, -1, -1, p, 0, 0); },
         false, 0x00FE7F00, 0x55646464, 0x55C86400},
        {"keyed skips key with A 255",
         [](uint32_t *d, const picture *p) { img_blit_keyed(d, 0, 0, -1, -1, p, 0, 0, 0); },
         false, 0xFF000000, 0x01020304, 0x01020304},
        {"keyed copies key with A 0",
         [](uint32_t *d, const picture *p) { img_blit_keyed(d, 0, 0, -1, -1, p, 0, 0, 0); },
         false, 0x00000000, 0x01020304, 0x00000000},
        {"keyed copies other pixels whole",
         [](uint32_t *d, const picture *p) { img_blit_keyed(d, 0, 0, -1, -1, p, 0, 0, 0x123456); },
         false, 0x80123456, 0x01020304, 0x80123456},
        {"grey writes A 0", [](uint32_t *d, const picture *p) { img_blit_grey(d, 0, 0, -1, -1, p, 0, 0); },
         true, 200, 0xFFFFFFFF, 0x00C8C8C8},
        {"grey_keyed skips the key byte",
         [](uint32_t *d, const picture *p) { img_blit_grey_keyed(d, 0, 0, -1, -1, p, 0, 0, 0xAB7F); },
         true, 127, 0xFF010203, 0xFF010203},
        {"grey_keyed draws other values",
         [](uint32_t *d, const picture *p) { img_blit_grey_keyed(d, 0, 0, -1, -1, p, 0, 0, 127); },
         true, 128, 0xFF010203, 0x00808080},
        {"grey_tinted (255, 128, 0) at 255",
         [&](uint32_t *d, const picture *p) { img_blit_grey_tinted(d, 0, 0, -1, -1, p, 0, 0, orange); },
         true, 255, 0xFFFFFFFF, 0x00FF8000},
        {"grey_tinted rounds down",
         [&](uint32_t *d, const picture *p) { img_blit_grey_tinted(d, 0, 0, -1, -1, p, 0, 0, orange); },
         true, 100, 0xFFFFFFFF, 0x00643200},
        {"grey_add_tinted without colour",
         [](uint32_t *d, const picture *p) { img_blit_grey_add_tinted(d, 0, 0, -1, -1, p, 0, 0, 255, nullptr); },
         true, 255, 0x33010280, 0x33FFFFFF},
        {"grey_add_tinted with colour",
         [&](uint32_t *d, const picture *p) { img_blit_grey_add_tinted(d, 0, 0, -1, -1, p, 0, 0, 256 + 128, red); },
         true, 200, 0x33F00505, 0x33FF0505},
        {"grey_add_tinted with colour, low bytes",
         [&](uint32_t *d, const picture *p) { img_blit_grey_add_tinted(d, 0, 0, -1, -1, p, 0, 0, 255, orange); },
         true, 255, 0x00000000, 0x00FE7F00},
        {"grey_alpha 255 is the grey copy",
         [](uint32_t *d, const picture *p) { img_blit_grey_alpha(d, 0, 0, -1, -1, p, 0, 0, 255); },
         true, 90, 0xFF102030, 0x005A5A5A},
        {"grey_alpha 254 blends rows 127 and 0, A kept",
         [](uint32_t *d, const picture *p) { img_blit_grey_alpha(d, 0, 0, -1, -1, p, 0, 0, 254); },
         true, 90, 0xFF102030, 0xFF5A5A5A},
        {"grey_alpha 128 mixes rows 64 and 63",
         [](uint32_t *d, const picture *p) { img_blit_grey_alpha(d, 0, 0, -1, -1, p, 0, 0, 128); },
         true, 254, 0x7F00FE7F, 0x7F80FEBF},
    };
    for (const pixel_case &c : cases) {
        SCOPED_TRACE(c.what);
        picture pic{};
        if (c.grey) {
            img_alloc_grey(&pic, 1, 1);
            pic.pixels[0] = static_cast<uint8_t>(c.src);
        } else {
            img_alloc_rgba(&pic, 1, 1);
            // Copies the pixel as one 32-bit word, A included, because several cases depend on the
            // A of the source.
            std::memcpy(pic.pixels, &c.src, 4);
        }
        // This single variable is the whole 1 x 1 frame; its address is passed as the destination,
        // so a write past one pixel would land outside it.
        uint32_t frame = c.dst;
        c.call(&frame, &pic);
        EXPECT_EQ(frame, c.want) << std::hex << frame;
        picture_free(&pic);
    }
}

// Every pair of channel values (s, d) through the saturating and folding additions: a
// 256 x 256 picture whose B, G and R run through all values along a row in different orders,
// over a frame whose channels run through all values down a column.
TEST(BlitPixel, AdditionsOverEveryPairOfValues)
{
    render_size_scope size(256, 256);
    picture pic{};
    img_alloc_rgba(&pic, 256, 256);
    auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
    std::vector<uint32_t> base(256 * 256);
    for (uint32_t r = 0; r < 256; ++r)
        for (uint32_t c = 0; c < 256; ++c) {
            // Each channel takes all 256 values once along a row. For R this holds because 7 is
            // odd, so c * 7 modulo 256 never repeats within the row.
            px[r * 256 + c] = 0xAB000000u | ((c * 7) & 255) << 16 | (255 - c) << 8 | c;
            // The frame depends on r alone and the picture on c alone, so the 65536 positions give
            // every (s, d) pair once in each channel. The A bytes differ, 0xAB against 0x5C, so a
            // source A leaking into the result would show.
            base[r * 256 + c] = 0x5C000000u | (255 - r) << 16 | r << 8 | r;
        }
    // Reference result: applies rule to B, G and R separately and keeps A from the frame. The rule
    // must return at most 255, or its upper bits would spill into the next channel.
    auto lanes = [](uint32_t d, uint32_t s, auto rule) {
        uint32_t out = d & 0xFF000000u;
        for (int k = 0; k < 3; ++k)
            out |= uint32_t(rule((s >> (8 * k)) & 255, (d >> (8 * k)) & 255)) << (8 * k);
        return out;
    };
    // Pairs a drawing call with the rule for one channel. In add_scaled the product is rounded
    // down before the sum is limited: s = 255 adds 255 * 77 / 256 = 76. In add_fold the largest
    // sum, 510, gives 1.
    struct {
        const char *what;
        std::function<void(uint32_t *)> call;
        std::function<uint32_t(uint32_t, uint32_t)> rule; // (s, d) -> byte
    } members[] = {
        {"add", [&](uint32_t *f) { img_blit_add(f, 0, 0, -1, -1, &pic, 0, 0); },
         [](uint32_t s, uint32_t d) { return std::min(s + d, 255u); }},
        {"add_scaled 77", [&](uint32_t *f) { img_blit_add_scaled(f, 0, 0, -1, -1, &pic, 0, 0, 77); },
         [](uint32_t s, uint32_t d) { return std::min(((s * 77) >> 8) + d, 255u); }},
        {"add_fold",
         [&](uint32_t *f) {
             uint32_t *saved = work_frame;
             work_frame = f;
             img_blit_add_fold(0, 0, -1, -1, &pic, 0, 0);
             work_frame = saved;
         },
         [](uint32_t s, uint32_t d) { return s + d <= 255 ? s + d : 511 - (s + d); }},
    };
    for (const auto &m : members) {
        SCOPED_TRACE(m.what);
        // The calls draw in place, so each works on its own copy, and base keeps the original d
        // values for the reference.
        std::vector<uint32_t> frame = base;
        m.call(frame.data());
        for (int i = 0; i < 256 * 256; ++i)
            ASSERT_EQ(frame[i], lanes(base[i], px[i], m.rule)) << std::hex << base[i] << " + " << px[i];
    }
    picture_free(&pic);
}

// A picture drawn over its own pixels, shifted right: the copy runs forward pixel by
// pixel, never reading past either block.
TEST(BlitPixel, CopyOntoItsOwnPixels)
{
    // The render size matches the picture, because the picture's own pixel block serves as the
    // frame here.
    render_size_scope size(40, 1);
    picture pic{};
    img_alloc_rgba(&pic, 40, 1);
    auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int i = 0; i < 40; ++i)
        px[i] = i;
    img_blit(px, 0, 0, 40, 1, &pic, 0, 0); // onto itself: unchanged
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(px[i], uint32_t(i));
    // Pixels 10 to 39 move five places to the left, to 5 to 34. The source stays ahead of the
    // destination, so a forward copy reads every pixel before overwriting it; copying backward
    // would pick up pixels already replaced. Pixel 5 therefore ends up as 10.
    img_blit(px, 5, 0, 30, 1, &pic, 10, 0); // destination left of the source: a plain shift
    for (int i = 5; i < 35; ++i)
        EXPECT_EQ(px[i], uint32_t(i + 5));
    picture_free(&pic);
}

} // namespace

// A long row through the built-in table (worked out as min(255, floor(s d / 127))) and
// through a loaded table that differs, against the table looked up byte by byte; every
// pair of bytes (s, d) occurs, and the width leaves a tail after the groups of four.
TEST(BlitColtab, LongRowsFollowTheTable)
{
    // The width is 1031 = 4 * 257 + 3, and 1031 * 64 = 65984 pixels are enough for all 65536 byte
    // pairs.
    constexpr int w = 257 * 4 + 3, h = 64;
    render_size_scope size(w, h);
    for (bool loaded : {false, true}) {
        // Refilled on each pass so that both start from the same table, whatever was in coltab
        // before.
        coltab_fill_default();
        // Flips one entry away from the formula: 200 * 3 / 127 gives 4, and the table now says 5.
        // A blit that kept computing the formula instead of reading the table would fail at that
        // pair.
        if (loaded)
            coltab[200][3] ^= 1;
        picture pic{};
        img_alloc_rgba(&pic, w, h);
        auto *src = reinterpret_cast<uint32_t *>(pic.pixels);
        std::vector<uint32_t> frame(size_t(w) * h), want(frame.size());
        for (size_t i = 0; i < frame.size(); ++i) {
            // The low byte of i is s and the next byte is d, so pixel 968 = 3 * 256 + 200 tests s
            // = 200 against d = 3, the changed entry, in R.
            const uint32_t s = uint32_t(i) & 0xFF, d = uint32_t(i >> 8) & 0xFF;
            src[i] = 0x12000000u | s << 16 | (255 - s) << 8 | s;
            frame[i] = 0xAB000000u | d << 16 | d << 8 | (255 - d);
            // Read from coltab after any change above, so the expectation follows the table in
            // use. G looks up 255 - s and B looks up 255 - d, which gives the channels different
            // pairs and exposes a mix-up between them. A comes from the frame.
            want[i] = 0xAB000000u | uint32_t(coltab[s][d]) << 16 | uint32_t(coltab[255 - s][d]) << 8 | coltab[s][255 - d];
        }
        img_blit_coltab(frame.data(), 0, 0, -1, -1, &pic, 0, 0);
        for (size_t i = 0; i < frame.size(); ++i)
            ASSERT_EQ(frame[i], want[i]) << (loaded ? "loaded table, " : "") << "pixel " << i;
        picture_free(&pic);
    }
    // coltab is global; this removes the changed entry so that later tests see the default table.
    coltab_fill_default();
}
