// picliner's render, which leaves out lines a later opaque line overwrites and draws the
// columns band by band, gives the frame, A bytes included, that drawing every line in turn
// gives.
#include "tests/sources/picliner/picliner_fixture.h"
#include "tests/sources/picliner/picliner_records.h"

#include "core/frames.h"
#include "gfx/alpha.h"
#include "sources/kit/kit.h"
#include "sources/picliner/picliner_hidden.h"

#include <cstring>
#include <vector>

namespace {

// A frame is made twice from the same ground and compared pixel by pixel. draw_every_line
// composites each line in order with img_composite, taking places and drifts from the per-line
// functions, while deck.render() runs the module itself. Both must see the same state, clock time
// and starting pixels, or the comparison means nothing. The last test skips rendering and hands
// picliner_find_hidden short handmade lists of draws, checking its flag for each one.
int32_t wrap(int64_t a, int32_t n) { return static_cast<int32_t>(((a % n) + n) % n); }

// Every line of both sets drawn in turn onto frame (the keep_bg restore already done).
void draw_every_line(const picliner_state &st, uint32_t *frame, const picture *p, int32_t now)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    // Columns go first and strips over them. Blending depends on order, so swapping the two loops
    // would change the expected frame wherever they cross.
    for (int32_t i = 0; st.hor && i < st.v1; ++i) {
        const picliner_drift d = picliner_drift_of(st, i, now, p->width, p->height);
        const int32_t c = picliner_column(st, i, now);
        // The source place wraps within the photo on both axes: column 2 with a drift of -5 over a
        // photo 88 wide reads photo column 85. The sum is taken in 64 bits so that a large drift
        // cannot overflow.
        img_composite(frame, c, 0, 1, fh, p, wrap(int64_t{c} + d.xoff, p->width), wrap(d.yoff, p->height), 1, 0,
                      static_cast<uint8_t>(d.alpha));
    }
    for (int32_t i = 0; st.ver && i < st.v1; ++i) {
        const picliner_drift d = picliner_drift_of(st, i, now, p->width, p->height);
        const int32_t y = picliner_strip_row(st, i, now);
        // Strips do not wrap. A drift of 4 starts at frame column 0 and reads from photo column 4;
        // a drift of -6 starts at frame column 6 and reads from photo column 0. The width stays fw
        // either way, so img_composite has to cut what runs over the edge.
        img_composite(frame, d.xoff >= 0 ? 0 : -d.xoff, y, fw, 11, p, d.xoff >= 0 ? d.xoff : 0, d.yoff + y, 1, 0,
                      static_cast<uint8_t>(d.alpha));
    }
}

class PiclinerHidden : public PiclinerTest {};

TEST_F(PiclinerHidden, LeavingOutHiddenLinesDrawsWhatEveryLineDraws)
{
    struct {
        const char *what;
        int32_t v1, v7, v5, v3, v9, v9_m, v10, v12, v13;
        uint8_t hor, ver, dirh, keep_bg;
        uint8_t photo_alpha; // of every fifth photo pixel; 255 = an opaque photo
    } cases[] = {
        {"defaults: every line on one column", 16, 0, 0, 1, 0, 0, 255, 128, 0, 1, 0, 0, 1, 255},
        {"one line short of the frame's width", W - 1, 1, 0, 1, 0, 0, 255, 128, 0, 1, 0, 0, 1, 255},
        {"as many lines as columns", W, 1, 0, 1, 0, 0, 255, 128, 0, 1, 0, 0, 0, 255},
        {"one line past the width, mirrored", W + 1, 1, 0, 1, 0, 0, 255, 128, 0, 1, 0, 1, 0, 255},
        {"many lines, wobbling, both sets", 300, 3, 13, 700, 0, 0, 255, 128, 0, 1, 1, 1, 1, 255},
        {"drifting lines, both sets", 200, 1, 7, 300, 300, 3, 255, 128, 0, 1, 1, 0, 0, 255},
        {"alpha swinging through 255 and below", 250, 1, 0, 1, 0, 0, 200, 255, 7, 1, 1, 0, 0, 255},
        {"faint lines only", 200, 1, 0, 1, 0, 0, 1, 2, 3, 1, 1, 1, 0, 255},
        {"strips alone", 100, 1, 0, 1, 40, 2, 255, 128, 0, 0, 1, 0, 1, 255},
        {"a photo with translucent pixels", 200, 1, 0, 1, 0, 0, 255, 128, 0, 1, 1, 0, 0, 200},
        {"many blending lines on one column, both sets", 300, 0, 0, 1, 0, 0, 100, 128, 0, 1, 1, 0, 1, 255},
        {"blending lines spread and drifting, both sets", 500, 3, 0, 1, 300, 2, 100, 200, 0, 1, 1, 1, 0, 200},
    };
    for (const auto &c : cases) {
        const uint8_t pa = c.photo_alpha;
        // Wider than the frame, so that the drift moves the lines' sources sideways.
        world.add(c.what, "browser", W + 24, H, [pa](int32_t x, int32_t y) {
            // Every fifth pixel along a row takes the case's alpha, and the place moves by one
            // from row to row, so with 200 each photo column mixes opaque and translucent pixels.
            const uint32_t a = (x + y) % 5 == 0 ? pa : 255u;
            return a << 24 | uint32_t(x * 11) << 16 | uint32_t(y * 5) << 8 | uint32_t(x ^ y);
        });
        // Comes after world.add, since loading is what collects the registered pictures into the
        // list.
        start();
        picliner_state &st = inst();
        // Pictures of earlier cases may still be listed, so the case takes the last entry, the one
        // just added.
        st.photo = picliner_photos.count - 1;
        st.v1 = c.v1, st.v7 = c.v7, st.v5 = c.v5, st.v3 = c.v3, st.v9 = c.v9, st.v9_m = c.v9_m;
        st.v8 = 900, st.v10 = c.v10, st.v12 = c.v12, st.v13 = c.v13;
        st.hor = c.hor, st.ver = c.ver, st.dirh = c.dirh, st.keep_bg = c.keep_bg;
        const picture *p = picliner_photos.entries[st.photo];
        for (int32_t now : {0, 250, 1337}) {
            // render() is given no time, so the clock must match the now passed to
            // draw_every_line.
            env.set_clock(now);
            std::vector<uint32_t> expected(W * H);
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    expected[y * W + x] = ground(x, y);
            uint32_t *bg = source_bg_frame(1);
            std::memcpy(bg, expected.data(), expected.size() * 4);
            // With keep_bg the frame is blanked, so the ground can only come back from the
            // background frame. Without it the ground is put straight into the frame.
            if (c.keep_bg)
                deck.fill(0);
            else
                std::memcpy(deck.frame(), expected.data(), expected.size() * 4);
            draw_every_line(st, expected.data(), p, now);
            deck.render();
            // Differences are counted so that a bad frame gives one failure instead of up to 3072.
            // Whole 32-bit pixels are compared, which takes in the A bytes.
            int differ = 0;
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    differ += deck.pixel(x, y) != expected[y * W + x];
            EXPECT_EQ(differ, 0) << c.what << " at " << now;
            if (c.keep_bg) {
                // With keep_bg the background must end up holding the finished frame, lines
                // included, and not the ground it held before.
                EXPECT_EQ(std::memcmp(bg, expected.data(), expected.size() * 4), 0) << c.what << " at " << now;
            }
        }
    }
}

// Which draws are left out: only those a later line of alpha 255 covers whole, and none of a
// set without such a line.
TEST_F(PiclinerHidden, OnlyLinesUnderALaterOpaqueLineAreLeftOut)
{
    // Every photo pixel is opaque, so the line's own alpha alone decides whether it covers what
    // lies under it.
    const picture *p =
        world.add("opaque", "browser", W, H, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 3 + y); });
    const auto column = [](int32_t x, uint8_t alpha) { return picliner_draw{x, 0, 1, H, x, 0, alpha}; };
    struct {
        const char *what;
        std::vector<picliner_draw> draws;
        std::vector<uint8_t> hidden;
    } cases[] = {
        {"a translucent line under an opaque one", {column(5, 100), column(5, 255)}, {1, 0}},
        {"an opaque line under an opaque one", {column(5, 255), column(7, 40), column(5, 255)}, {1, 0, 0}},
        {"under a line of alpha 254", {column(5, 100), column(5, 254)}, {0, 0}},
        {"an opaque line under a translucent one", {column(5, 255), column(5, 100)}, {0, 0}},
        {"translucent lines alone", {column(5, 100), column(5, 200), column(6, 1)}, {0, 0, 0}},
    };
    // Reused from case to case. The whole vector is compared, so a flag or a length left from the
    // case before would show.
    picliner_hidden out;
    for (const auto &c : cases) {
        // With column 5 at 255, column 7 at 40 and column 5 at 255 again, only the first is
        // flagged: the last covers it, while nothing later touches column 7.
        picliner_find_hidden(c.draws, *p, true, out);
        EXPECT_EQ(out.hidden, c.hidden) << c.what;
    }
}

} // namespace
