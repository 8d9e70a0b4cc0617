// The poemviz source's render (message 4): the selected text's words projected, sized,
// faded and tinted by depth, joined by lines and backed by discs.
#include "sources/poemviz/poemviz.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/disc.h"
#include "gfx/line.h"
#include "gfx/resample.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <climits>
#include <cmath>

// One picture per row, made by poemviz_scratch_make. Its pixels may be null when that failed,
// which the drawing loop tests.
extern picture poemviz_scratch[poemviz_rows];

namespace {

constexpr double two_pi = 6.283185306;

// The wave sin(2 pi (p mod period) / period); periods below 1 switch it off.
double wave(int64_t p, int32_t period)
{
    // The guard also keeps a zero period out of the modulo. With a period of 1000, p = 250 is a
    // quarter of the way round and gives 1.
    return period < 1 ? 0.0 : source_sine(p, period);
}

// A whole turn every add ms (the other way round for a negative add), 0 for none.
double turn(int64_t t, int32_t add)
{
    // The remainder keeps the sign of t, so dividing by a negative add makes the angle negative:
    // at t = 500 an add of 2000 gives a quarter turn and -2000 gives minus a quarter. Zero is
    // tested first, as a remainder by 0 is undefined.
    return add == 0 ? 0.0 : two_pi * static_cast<double>(t % add) / add;
}

uint8_t byte_of(int32_t v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

uint8_t mix(uint8_t from, uint8_t to, int64_t g)
{
    // g counts 256ths of the way, so 128 between 0 and 200 gives 100. The product is 64 bits wide
    // because g may be as large as a 32-bit opacity.
    return static_cast<uint8_t>(from + (((to - from) * g) >> 8));
}

} // namespace

// Works in two passes over the word chain. The first projects every word into its slot for this
// row and collects the ranges of depth and position; the second needs the finished ranges for
// size, opacity and gradient while it draws. Drawing follows the order of the chain, not the
// depth. The ranges, offsets and angles are written back into st.
void poemviz_render(poemviz_state &st, uint32_t *frame, uint32_t row, int32_t now_ms)
{
    if (!frame)
        return;
    // Cleared before the checks, so a missing text or a row out of range gives an empty frame and
    // not the old picture.
    frame_clear(frame);
    if (st.entry < 0 || st.entry >= poemviz_count || row >= poemviz_rows)
        return;
    const int64_t t = now_ms;

    st.offset_x = static_cast<float>(st.pos_x / 10.0 + wave(t, st.pos_xs) * st.pos_xa);
    st.offset_y = static_cast<float>(st.pos_y / 10.0 + wave(t, st.pos_ys) * st.pos_ya);
    st.offset_z = static_cast<float>(st.pos_z / 10.0 + wave(t, st.pos_zs) * st.pos_za);
    st.angle_x = static_cast<float>(turn(t, st.rot_xadd) + (st.rot_x * two_pi + wave(t, st.rot_xs) * st.rot_xa) / 1024);
    st.angle_y = static_cast<float>(turn(t, st.rot_yadd) + (st.rot_y * two_pi + wave(t, st.rot_ys) * st.rot_ya) / 1024);
    st.angle_z = static_cast<float>(turn(t, st.rot_zadd) + (st.rot_z * two_pi + wave(t, st.rot_zs) * st.rot_za) / 1024);

    poemviz_word *const first = poemviz_entries[st.entry].words;
    picture &scratch = poemviz_scratch[row];
    if (!first)
        return;
    // Started the wrong way round, at the far and the near end, so that the first word inside the
    // range replaces both.
    st.zmin = static_cast<float>(st.hor_e);
    st.zmax = static_cast<float>(st.hor_s);
    st.xmin = st.ymin = 999999;
    st.xmax = st.ymax = -999999;

    const double sax = std::sin(st.angle_x), cax = std::cos(st.angle_x);
    const double say = std::sin(st.angle_y), cay = std::cos(st.angle_y);
    const double saz = std::sin(st.angle_z), caz = std::cos(st.angle_z);
    // The word's number in the chain. It shifts the phase of each wave, so with a factor of 100
    // word 3 runs 300 ms ahead of word 0.
    int64_t k = 0;
    for (poemviz_word *w = first; w; w = w->next, ++k) {
        poemviz_projection &p = w->at[row];
        const int32_t cx = source_trunc(st.mid_x + st.mid_x_amp * wave(k * st.mid_x_fmul + t, st.mid_x_freq));
        const int32_t cy = source_trunc(st.mid_y + st.mid_y_amp * wave(k * st.mid_y_fmul + t, st.mid_y_freq));
        st.persp = static_cast<float>(st.scale + st.scale_amp * wave(k * st.scale_fmul + t, st.scale_time));
        // Turns the word about the y axis, then x, then z. The order matters, since other orders
        // give other positions. The offsets are added afterwards, so the text turns about its own
        // origin and is then moved.
        const double tz = w->x * say + w->z * cay;
        const double x1 = w->x * cay - w->z * say;
        const double z1 = tz * cax - w->y * sax;
        const double y1 = tz * sax + w->y * cax;
        const double x2 = x1 * caz + y1 * saz;
        const double y2 = y1 * caz - x1 * saz;
        p.rx = static_cast<float>(x2 + st.offset_x);
        p.ry = static_cast<float>(y2 + st.offset_y);
        p.rz = static_cast<float>(z1 + st.offset_z);
        // A depth of exactly 0 is moved slightly off, because the projection divides by it.
        if (p.rz == 0)
            p.rz = 0.001f;
        // Perspective: with a factor of 512, a word at x = 100 and depth 256 lands 200 pixels
        // right of the centre. The y term is subtracted because frame rows count downwards.
        p.sx = static_cast<float>(source_trunc(cx + static_cast<double>(st.persp) * p.rx / p.rz));
        p.sy = static_cast<float>(source_trunc(cy - static_cast<double>(p.ry) * st.persp / p.rz));
        // Only words inside the depth range count for the nearest and farthest depth, but all
        // words count for the x and y ranges, so a gradient across the text also spans words that
        // are not drawn.
        if (p.rz >= st.hor_s && p.rz <= st.hor_e) {
            st.zmin = std::min(st.zmin, p.rz);
            st.zmax = std::max(st.zmax, p.rz);
        }
        st.xmin = std::min(st.xmin, p.rx);
        st.xmax = std::max(st.xmax, p.rx);
        st.ymin = std::min(st.ymin, p.ry);
        st.ymax = std::max(st.ymax, p.ry);
    }

    // The fades use either the whole set range or the range the words really fill: words from 100
    // to 299 give 200, the set range 0 to 512 gives 513. When no word lies in the range the second
    // can come out negative, hence the floor of 1.
    double depth = st.global_z ? static_cast<double>(st.hor_e) - st.hor_s + 1 : st.zmax + 1.0 - st.zmin;
    if (depth <= 0)
        depth = 1;
    // The added 1 keeps the spans above 0 when there is a single word, as they are divisors below.
    const double span_x = st.xmax + 1.0 - st.xmin;
    const double span_y = st.ymax + 1.0 - st.ymin;
    const int32_t idepth = std::max(source_trunc(depth), 1);

    bool have_prev = false;
    int32_t px = 0, py = 0;
    k = 0;
    for (poemviz_word *w = first; w; w = w->next, ++k) {
        const poemviz_projection &p = w->at[row];
        if (p.rz < st.hor_s || p.rz > st.hor_e) {
            // A skipped word breaks the line, so its neighbours are not joined across the gap.
            have_prev = false;
            continue;
        }
        const double zr = st.global_z ? p.rz - st.hor_s : p.rz - st.zmin;
        const int32_t fs = std::clamp(
            source_trunc(st.font_scale + st.font_scale_amp * wave(k * st.font_scale_fmul + t, st.font_scale_freq)), 0,
            512);
        // The size falls evenly with depth, from 3 times at the near end over 2 in the middle to 1
        // at the far end, times fs / 256, and never below a quarter.
        const double f = std::max(0.25, (3 - zr / (depth / 2)) * fs / 256);

        int32_t w_px = 0, h_px = 0;
        if (scratch.pixels && w->glyphs.pixels) {
            w_px = source_trunc(w->glyphs.width * f);
            h_px = source_trunc(w->glyphs.height * f);
            // The resampler writes w_px times h_px bytes into the scratch picture, so neither side
            // may exceed it. Width and height are cut separately, so a word that is too large
            // loses its proportions.
            if (w_px > scratch.width)
                w_px = scratch.width - 1;
            if (h_px > scratch.height)
                h_px = scratch.height - 1;
            w_px = std::max(w_px, 0);
            h_px = std::max(h_px, 0);
            if (w_px > 0 && h_px > 0)
                resample_avg2x2_gray8(scratch.pixels, w_px, h_px, w->glyphs.pixels, w->glyphs.width,
                                      w->glyphs.height, w->glyphs.width);
        }

        // Depth as 0 for the nearest to 255 for the farthest: 100 out of 200 gives 127.
        const int32_t tz = static_cast<int32_t>(static_cast<int64_t>(source_trunc(zr)) * 255 / idepth);
        // 64 bits, whatever alfa_max the state holds.
        int64_t near_a = static_cast<int64_t>(255 - tz) * st.alfa_max / 255;
        int64_t far_a = static_cast<int64_t>(tz) * st.alfa_max / 255;
        if (st.alfa_inv)
            std::swap(near_a, far_a);
        int64_t a;
        if (!st.alfa_mid) {
            // Blends from the near opacity towards the far one. v swings between 0 and about
            // alfa_amp: an amplitude of 256 goes all the way over and back, while 0, or a period
            // below 1, leaves the near opacity alone.
            const int32_t h2 = st.alfa_amp / 2;
            const int32_t v = st.alfa_freq < 1 ? 0 : source_trunc(h2 + wave(t - k * st.alfa_fmul, st.alfa_freq) * h2);
            a = near_a + (((far_a - near_a) * v) >> 8);
        } else {
            const int32_t v = source_trunc(wave(k * st.alfa_fmul + t, st.alfa_freq) * st.alfa_amp);
            // The middle fade is half a sine over the depth: 0 at both ends and full halfway, with
            // the wave added before the limit is applied.
            a = std::clamp<int64_t>(static_cast<int64_t>(source_trunc(std::sin(zr * M_PI / depth) * 255 + v)) *
                                        st.alfa_max / 255,
                                    0, 255);
        }
        const auto a8 = static_cast<int32_t>(std::clamp<int64_t>(a, 0, 255));

        uint8_t tint[3] = {st.col1.r, st.col1.g, st.col1.b};
        if (st.col_grad) {
            // Gradient type 0 follows the opacity just found. The other types replace it with the
            // word's place in the x or y range, scaled to 0..255.
            int64_t g = std::clamp<int64_t>(a, INT32_MIN, INT32_MAX);
            if (st.grad_type == 1)
                g = source_trunc((p.rx - st.xmin) / span_x * 255);
            else if (st.grad_type >= 2)
                g = source_trunc((p.ry - st.ymin) / span_y * 255);
            const poemviz_rgb &from = st.grad_swap ? st.col2 : st.col1;
            const poemviz_rgb &to = st.grad_swap ? st.col1 : st.col2;
            tint[0] = mix(from.r, to.r, g);
            tint[1] = mix(from.g, to.g, g);
            tint[2] = mix(from.b, to.b, g);
        }

        // The centre keys take any 32-bit value, so a projection may lie at the ends of the
        // range (2^31 as a float): held to it, and widened wherever it is moved.
        const int32_t sx = source_trunc(p.sx), sy = source_trunc(p.sy);
        // A line needs a previous word that was drawn and did not end its sentence.
        if (st.line && have_prev) {
            int64_t la = st.line_alfa;
            if (st.line_alfa_glob)
                la = la * a8 / 255;
            const int64_t dx = (static_cast<int64_t>(sx) - px) * st.line_scale;
            const int64_t dy = (static_cast<int64_t>(sy) - py) * st.line_scale;
            int64_t x0, y0, x1, y1;
            if (st.line_scale > 0) {
                // Both ends move inwards by line_scale 256ths of the distance: with 64 and words
                // 100 pixels apart, the line starts 25 pixels in and stops 25 short.
                x0 = px + (dx >> 8), y0 = py + (dy >> 8), x1 = sx - (dx >> 8), y1 = sy - (dy >> 8);
            } else {
                x0 = px - (dx >> 7), y0 = py - (dy >> 7), x1 = sx - (dx >> 7), y1 = sy - (dy >> 7);
            }
            const uint8_t col3[3] = {st.col3.r, st.col3.g, st.col3.b};
            const auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
            if (st.line_n == 0)
                line_aa(frame, c(x0), c(y0), c(x1), c(y1), col3, byte_of(static_cast<int32_t>(std::clamp<int64_t>(la, 0, 255))), 0);
            else
                line_aa_dotted(frame, c(x0), c(y0), c(x1), c(y1), st.line_n, col3, byte_of(static_cast<int32_t>(std::clamp<int64_t>(la, 0, 255))), 0);
        }
        // Set after the line is drawn, so the last word of a sentence is still joined to the one
        // before it but not to the next.
        have_prev = !w->sentence_end;
        px = sx, py = sy;

        // Drawn after the line and before the word, so the disc covers the line's end and lies
        // under its own word.
        if (st.circ) {
            int64_t ca = st.circ_alfa;
            if (st.circ_alfa_glob)
                ca = ca * a8 / 255;
            // Half the word's width scaled by (256 + circ_scale) / 256: a word 80 pixels wide
            // gives 40 at 0, 80 at 256 and nothing at -256. The cap holds the radius within 32
            // bits.
            const int64_t r = std::min<int64_t>(
                (static_cast<int64_t>(w_px >> 1) * (static_cast<int64_t>(st.circ_scale) + 256)) >> 8, 1 << 20);
            const int32_t cy = source_trunc(sy - 8 * f);
            const uint8_t col4[3] = {st.col4.r, st.col4.g, st.col4.b};
            // A disc wholly off the frame draws nothing: it is left out, so that a centre at
            // the ends of the 32-bit range never reaches the disc's arithmetic. The outline
            // reaches a pixel past the radius.
            const int64_t reach = r + 2;
            if (int64_t{sx} + reach >= 0 && int64_t{sx} - reach < render_size.width && int64_t{cy} + reach >= 0 &&
                int64_t{cy} - reach < render_size.height) {
                if (st.circ_full)
                    draw_disc(frame, sx, cy, static_cast<int32_t>(r), col4, byte_of(static_cast<int32_t>(std::clamp<int64_t>(ca, 0, 255))));
                else
                    draw_disc_aa(frame, sx, cy, static_cast<int32_t>(r), col4, byte_of(static_cast<int32_t>(std::clamp<int64_t>(ca, 0, 255))));
            }
        }

        // The word's top left corner, widened: a word wholly off the frame draws nothing and
        // is left out, so the corner passed on always lies within a word of the frame.
        const int64_t left = int64_t{sx} - (w_px >> 1), top = int64_t{sy} - (h_px >> 1);
        const bool on_frame =
            left < render_size.width && left + w_px > 0 && top < render_size.height && top + h_px > 0;
        if (st.alfa_max != 0 && w_px > 0 && h_px > 0 && on_frame) {
            // The resampled word fills the scratch picture's first w x h bytes, w to a row.
            picture sized = scratch;
            // The copy shares the scratch pixels and must not be freed. The scratch picture keeps
            // its own size, which limits the next word and tells poemviz_scratch_make whether it
            // still fits.
            sized.width = w_px;
            sized.height = h_px;
            img_blit_grey_add_tinted(frame, static_cast<int32_t>(left), static_cast<int32_t>(top), w_px, h_px, &sized,
                                     0, 0, a8, tint);
        }
    }
}
