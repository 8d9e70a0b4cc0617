// The cipher-wheel chain: one wheel a call, recursing for its successor.
#include "sources/crypto/crypto.h"

#include "core/frames.h"
#include "gfx/text.h"
#include "sources/kit/kit.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double full_turn = 6.283185306;
constexpr uint8_t white[3] = {255, 255, 255};

struct point {
    float x, y;
};

// The point at distance d from (cx, cy) in direction theta from the ring's start, turned by
// the arrangement's angle: theta 0 points straight down.
point ring_point(float cx, float cy, float angle, float theta, float d)
{
    const float a = angle + theta;
    return {static_cast<float>(cx + std::sin(static_cast<double>(a)) * d),
            static_cast<float>(cy + std::cos(static_cast<double>(a)) * d)};
}

char mark_at(const crypto_chain &c, int index)
{
    if (!c.marks || strnlen(c.marks, static_cast<size_t>(index) + 1) <= static_cast<size_t>(index))
        return ' ';
    return c.marks[index];
}

void line(const crypto_chain &c, float x0, float y0, float x1, float y1)
{
    if (c.frame)
        source_draw.line_aa(c.frame, source_trunc(x0), source_trunc(y0), source_trunc(x1), source_trunc(y1), white, 255,
                            0);
}

void svg_line(crypto_chain &c, float x1, float y1, float x2, float y2)
{
    if (c.record && !crypto_svg_line(c.state->svg_text, x1, y1, x2, y2))
        c.svg_cut = true;
}

void print(const crypto_chain &c, int32_t x, int32_t y, const char *format, int value)
{
    if (c.frame)
        text_printf(c.frame, x, y, 0, format, value);
}

} // namespace

bool crypto_wheel_overlaps(const crypto_state &st, int32_t x, int32_t y, int32_t r)
{
    const float keep_off = static_cast<float>(2 * r + 5);
    const int32_t earlier = st.wheel_count - 1;
    for (int32_t i = 0; i < earlier && i < crypto_max_wheels; ++i) {
        const auto dx = static_cast<float>(static_cast<int64_t>(st.wheels[i].x) - x);
        const auto dy = static_cast<float>(static_cast<int64_t>(st.wheels[i].y) - y);
        if (std::sqrt(dx * dx + dy * dy) < keep_off)
            return true;
    }
    return false;
}

void crypto_draw_puzzle(crypto_chain &c, float cx, float cy, int index, int32_t skip, int32_t pos)
{
    crypto_state &st = *c.state;
    if (index < 0 || index >= crypto_max_wheels)
        return;
    const char mark = mark_at(c, index);
    const auto ch = static_cast<uint8_t>(c.message[index]);
    const int n = c.n < 1 ? 1 : (c.n > crypto_symbols ? crypto_symbols : c.n);

    // A "+" moves on to the next alphabet; there are three.
    if (index == 0)
        st.alphabet = 0;
    if (mark == '+' && st.alphabet < crypto_alphabet_count - 1)
        ++st.alphabet;

    st.wheels[index] = {source_trunc(cx), source_trunc(cy), skip};
    st.wheel_count = index + 1;

    if (ch)
        print(c, source_trunc(cx - 2), source_trunc((cy - 3) + 20), "%c", ch);

    // The ring: 2n points, alternately on the outer and the inner radius, closing the zigzag;
    // a symbol at every outer point of the first and the "+" wheels.
    const auto s = static_cast<float>(full_turn / (2 * n));
    float theta = 0;
    float theta_own = 0;
    point prev{};
    for (int k = 0; full_turn + s > theta; ++k) {
        const float d = (k & 1) ? c.r - 10 : c.r;
        const point p = ring_point(cx, cy, c.angle, theta, d);
        if (k > 0) {
            line(c, p.x, p.y, prev.x, prev.y);
            svg_line(c, p.x, p.y, prev.x, prev.y);
        }
        prev = p;
        if (!(k & 1) && k / 2 < n) {
            const uint8_t sym = st.alphabets[st.alphabet][k / 2];
            if (ch && sym == ch - 64)
                theta_own = theta;
            if (index == 0 || mark == '+') {
                const point q = ring_point(cx, cy, c.angle, theta, c.r - 10);
                print(c, source_trunc(q.x), source_trunc(q.y), "%c", 64 + sym);
            }
        }
        theta = theta + s;
    }
    if (!ch)
        return; // the blank wheel ends the chain

    // The successor: at the meshing distance in the direction of the own character, turned
    // on a tooth at a time while it comes too close to an earlier wheel.
    const float mesh = (1 + c.r) + (c.r - 10);
    const int32_t r_whole = source_trunc(c.r);
    const float tooth = s + s;
    auto b = static_cast<float>(theta_own + (2.0 * pos) * s);
    const double limit = full_turn + (2.0 * pos * s) + theta_own;
    int32_t p = pos;
    point q{};
    // The limit ends the search after a full turn; the count of tries bounds it also where a
    // far-off turn (a huge pos) no longer moves b in single precision.
    for (int tries = 0;; ++tries) {
        q = ring_point(cx, cy, c.angle, b, mesh);
        if (st.wheel_count <= 1 || !crypto_wheel_overlaps(st, source_trunc(q.x), source_trunc(q.y), r_whole))
            break;
        b = b + tooth;
        ++p;
        if (!(limit > b) || tries > 2 * n) {
            if (c.frame) {
                const int32_t w = render_size.width, h = render_size.height;
                source_draw.line_aa(c.frame, 0, 0, w - 1, h - 1, white, 255, 0);
                source_draw.line_aa(c.frame, 0, h - 1, w - 1, 0, white, 255, 0);
            }
            return;
        }
    }

    if (p != 0) {
        if (c.frame)
            source_draw.disc_aa(c.frame, source_trunc(cx), source_trunc(cy), 3 * p + 2, white, 255);
        print(c, source_trunc(cx), source_trunc(cy), "%d", p);
        if (c.record && !crypto_svg_circle(st.svg_text, cx, cy, static_cast<float>(3 * p + 2)))
            c.svg_cut = true;
    }
    if (mark == '_') {
        line(c, cx - 10, cy - 10, cx + 10, cy + 10);
        line(c, cx + 10, cy - 10, cx - 10, cy + 10);
        svg_line(c, cx - 10, cy - 10, cx + 10, cy + 10);
        svg_line(c, cx + 10, cy - 10, cx - 10, cy + 10);
    }
    crypto_draw_puzzle(c, q.x, q.y, index + 1, p, 0);
}
