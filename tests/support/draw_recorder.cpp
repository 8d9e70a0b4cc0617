/*
 * Records drawing calls by replacing the global source_draw table with functions of its own. A
 * call through the table reaches a rec_ function, which builds draw_call records, adds them to the
 * active recorder and, if draws() says so, passes the arguments on to source_draw_engine. Using
 * source_draw there would lead straight back here. The constructor installs the table and the
 * destructor restores the old one, so threads that draw must finish before the recorder goes.
 */
#include "tests/support/draw_recorder.h"

#include <gtest/gtest.h>

namespace {

// The table holds plain functions without an object argument, so they find their recorder here. It
// is set before the table goes in, which is why they use it without a null test.
draw_recorder *active = nullptr;

// The other builders start from this record and add their own fields. Fields without a value keep
// what draw_call{} gives them, as does the colour when rgb is null. The colour is copied, but
// frame is only the pointer, so the pixels behind it may change later.
draw_call line_call(draw_call::kind_t kind, uint32_t *frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    const uint8_t *rgb)
{
    draw_call c{};
    c.kind = kind;
    c.frame = frame;
    c.x0 = x0;
    c.y0 = y0;
    c.x1 = x1;
    c.y1 = y1;
    if (rgb) {
        c.rgb[0] = rgb[0];
        c.rgb[1] = rgb[1];
        c.rgb[2] = rgb[2];
    }
    return c;
}

// The centre goes into both end points, so x0, y0 equals x1, y1.
draw_call round_call(draw_call::kind_t kind, uint32_t *frame, int32_t cx, int32_t cy, int32_t r,
                     const uint8_t *colour, int32_t alpha)
{
    draw_call c = line_call(kind, frame, cx, cy, cx, cy, colour);
    c.r = r;
    c.alpha = alpha;
    return c;
}

// Copies the corners' screen positions at the time of the call, so later changes to the face don't
// reach the record. With a null face, or for a null corner, the entries keep their defaults.
draw_call triangle_call(draw_call::kind_t kind, uint32_t *frame, int channel, const obj3d_face *face,
                        const uint8_t *rgb, int alpha)
{
    draw_call c = line_call(kind, frame, 0, 0, 0, 0, rgb);
    c.channel = channel;
    c.alpha = alpha;
    for (int k = 0; k < 3 && face; ++k)
        if (face->corner[k]) {
            c.corners[k][0] = face->corner[k]->screen_x;
            c.corners[k][1] = face->corner[k]->screen_y;
        }
    return c;
}

// This call takes no alpha, so the record keeps the default, whereas circle_solid and tri_fill
// record 255.
void rec_line_solid(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb)
{
    active->add(line_call(draw_call::line_solid, dst, x0, y0, x1, y1, rgb));
    if (active->draws())
        source_draw_engine.line_solid(dst, x0, y0, x1, y1, rgb);
}

void rec_line_solid_dotted(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n,
                           const uint8_t *rgb)
{
    draw_call c = line_call(draw_call::line_solid_dotted, dst, x0, y0, x1, y1, rgb);
    c.step = n;
    active->add(c);
    if (active->draws())
        source_draw_engine.line_solid_dotted(dst, x0, y0, x1, y1, n, rgb);
}

void rec_line_aa(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb, uint8_t alpha,
                 uint8_t skip_first)
{
    draw_call c = line_call(draw_call::line_aa, dst, x0, y0, x1, y1, rgb);
    c.alpha = alpha;
    c.skip_first = skip_first;
    active->add(c);
    if (active->draws())
        source_draw_engine.line_aa(dst, x0, y0, x1, y1, rgb, alpha, skip_first);
}

void rec_line_aa_dotted(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n,
                        const uint8_t *rgb, uint8_t alpha, uint8_t skip_first)
{
    draw_call c = line_call(draw_call::line_aa_dotted, dst, x0, y0, x1, y1, rgb);
    c.step = n;
    c.alpha = alpha;
    c.skip_first = skip_first;
    active->add(c);
    if (active->draws())
        source_draw_engine.line_aa_dotted(dst, x0, y0, x1, y1, n, rgb, alpha, skip_first);
}

// A strip's piece recorded as the line_aa call it stands for (its first pixel left out).
void record_strip_piece(uint32_t *dst, line_point from, line_point to, const uint8_t *rgb, uint8_t alpha)
{
    draw_call c = line_call(draw_call::line_aa, dst, from.x, from.y, to.x, to.y, rgb);
    c.alpha = alpha;
    c.skip_first = 1;
    active->add(c);
}

// Records one piece fewer than there are points: 4 points give 3. With 0 or 1 points nothing is
// recorded, yet the engine is still called when drawing is on.
void rec_line_aa_strip(uint32_t *dst, std::span<const line_point> points, const uint8_t *rgb, uint8_t alpha)
{
    for (size_t i = 1; i < points.size(); ++i)
        record_strip_piece(dst, points[i - 1], points[i], rgb, alpha);
    if (active->draws())
        source_draw_engine.line_aa_strip(dst, points, rgb, alpha);
}

void rec_line_aa_strip_greys(uint32_t *dst, std::span<const line_point> points, std::span<const uint8_t> greys,
                             uint8_t alpha)
{
    // The piece ending at points[i] takes greys[i - 1], so the loop also stops when the greys run
    // out: 5 points with 3 greys give 3 records.
    for (size_t i = 1; i < points.size() && i <= greys.size(); ++i) {
        const uint8_t grey[3] = {greys[i - 1], greys[i - 1], greys[i - 1]};
        record_strip_piece(dst, points[i - 1], points[i], grey, alpha);
    }
    if (active->draws())
        source_draw_engine.line_aa_strip_greys(dst, points, greys, alpha);
}

// A batch's segments recorded as the line_aa calls they stand for.
void record_segments(uint32_t *dst, std::span<const line_segment> segments, const uint8_t *rgb, uint8_t alpha)
{
    for (const line_segment &s : segments) {
        // Unlike a strip's piece, a segment leaves skip_first at its default.
        draw_call c = line_call(draw_call::line_aa, dst, s.x0, s.y0, s.x1, s.y1, rgb);
        c.alpha = alpha;
        active->add(c);
    }
}

void rec_line_aa_batch(uint32_t *dst, std::span<const line_segment> segments, const uint8_t *rgb, uint8_t alpha)
{
    record_segments(dst, segments, rgb, alpha);
    if (active->draws())
        source_draw_engine.line_aa_batch(dst, segments, rgb, alpha);
}

// Leaves the same records as line_aa_batch, so a test can't tell from them which of the two was
// called.
void rec_line_aa_batch_widened(uint32_t *dst, std::span<const line_segment> segments, const uint8_t *rgb, uint8_t alpha)
{
    record_segments(dst, segments, rgb, alpha);
    if (active->draws())
        source_draw_engine.line_aa_batch_widened(dst, segments, rgb, alpha);
}

void rec_line_coltab(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb, uint8_t k)
{
    draw_call c = line_call(draw_call::line_coltab, dst, x0, y0, x1, y1, rgb);
    // The record keeps k in alpha, so for this kind alpha holds whatever the caller passed as k.
    c.alpha = k;
    active->add(c);
    if (active->draws())
        source_draw_engine.line_coltab(dst, x0, y0, x1, y1, rgb, k);
}

void rec_disc(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha)
{
    active->add(round_call(draw_call::disc, frame, cx, cy, r, colour, alpha));
    if (active->draws())
        source_draw_engine.disc(frame, cx, cy, r, colour, alpha);
}

void rec_disc_aa(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha)
{
    active->add(round_call(draw_call::disc_aa, frame, cx, cy, r, colour, alpha));
    if (active->draws())
        source_draw_engine.disc_aa(frame, cx, cy, r, colour, alpha);
}

// Each disc of a list recorded as the disc and the ring it draws.
void rec_soft_discs(uint32_t *frame, std::span<const soft_disc> discs, const uint8_t *colour, int32_t alpha)
{
    // Three discs give six records, disc before disc_aa each time. They are added one by one, so
    // records from another thread may fall in between.
    for (const soft_disc &d : discs) {
        active->add(round_call(draw_call::disc, frame, d.x, d.y, d.r, colour, alpha));
        active->add(round_call(draw_call::disc_aa, frame, d.x, d.y, d.r, colour, alpha));
    }
    if (active->draws())
        source_draw_engine.soft_discs(frame, discs, colour, alpha);
}

void rec_circle(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha)
{
    active->add(round_call(draw_call::circle, frame, cx, cy, r, colour, alpha));
    if (active->draws())
        source_draw_engine.circle(frame, cx, cy, r, colour, alpha);
}

void rec_circle_solid(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour)
{
    active->add(round_call(draw_call::circle_solid, frame, cx, cy, r, colour, 255));
    if (active->draws())
        source_draw_engine.circle_solid(frame, cx, cy, r, colour);
}

void rec_tri_fill(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3])
{
    active->add(triangle_call(draw_call::tri_fill, dst, channel, face, rgb, 255));
    if (active->draws())
        source_draw_engine.tri_fill(dst, channel, face, rgb);
}

void rec_tri_fill_alpha(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3], int alpha)
{
    active->add(triangle_call(draw_call::tri_fill_alpha, dst, channel, face, rgb, alpha));
    if (active->draws())
        source_draw_engine.tri_fill_alpha(dst, channel, face, rgb, alpha);
}

void rec_polygon_fill(uint32_t *dst, const uint8_t rgb[3], const float *points, int32_t n, uint8_t alpha)
{
    draw_call c = line_call(draw_call::polygon_fill, dst, 0, 0, 0, 0, rgb);
    c.alpha = alpha;
    c.count = n;
    // points holds x, y pairs, so corner k sits at 2k and 2k + 1. At most 8 corners are stored
    // while count keeps the full n: with n = 10 the record lacks the last two, but the engine
    // still gets them.
    for (int32_t k = 0; k < n && k < 8; ++k) {
        c.points[k][0] = points[2 * k];
        c.points[k][1] = points[2 * k + 1];
    }
    active->add(c);
    if (active->draws())
        source_draw_engine.polygon_fill(dst, rgb, points, n, alpha);
}

// Designated initialisers must follow the order in which source_draw_calls declares its members. A
// member added there needs a rec_ function and an entry here to be recorded.
constexpr source_draw_calls recording = {
    .line_solid = rec_line_solid,
    .line_solid_dotted = rec_line_solid_dotted,
    .line_aa = rec_line_aa,
    .line_aa_dotted = rec_line_aa_dotted,
    .line_aa_strip = rec_line_aa_strip,
    .line_aa_strip_greys = rec_line_aa_strip_greys,
    .line_aa_batch = rec_line_aa_batch,
    .line_aa_batch_widened = rec_line_aa_batch_widened,
    .line_coltab = rec_line_coltab,
    .disc = rec_disc,
    .disc_aa = rec_disc_aa,
    .soft_discs = rec_soft_discs,
    .circle = rec_circle,
    .circle_solid = rec_circle_solid,
    .tri_fill = rec_tri_fill,
    .tri_fill_alpha = rec_tri_fill_alpha,
    .polygon_fill = rec_polygon_fill,
};

} // namespace

// saved_ copies the table before the body overwrites it, so the destructor has the former one to
// put back.
draw_recorder::draw_recorder(bool draw) : draw_(draw), saved_(source_draw)
{
    // ADD_FAILURE fails the test without returning, so the newer recorder still takes over.
    if (active)
        ADD_FAILURE() << "one draw_recorder at a time";
    active = this;
    source_draw = recording;
}

draw_recorder::~draw_recorder()
{
    // The old table goes back before active is cleared, so a call looked up from here on no longer
    // reaches a function that needs active.
    source_draw = saved_;
    active = nullptr;
}

// Hands out a copy made under the lock, so the caller can walk through it while other threads go
// on recording.
std::vector<draw_call> draw_recorder::calls() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return calls_;
}

// Matches keep their recorded order. Strip pieces and batch segments are found under line_aa, and
// soft discs under disc and disc_aa.
std::vector<draw_call> draw_recorder::of(draw_call::kind_t kind) const
{
    const std::lock_guard<std::mutex> hold(lock_);
    std::vector<draw_call> out;
    for (const draw_call &c : calls_)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

// Drops the records but leaves the table installed, so later calls are still recorded.
void draw_recorder::clear()
{
    const std::lock_guard<std::mutex> hold(lock_);
    calls_.clear();
}

// The lock covers one record at a time, so calls from several threads are listed in the order in
// which they got it.
void draw_recorder::add(const draw_call &call)
{
    const std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back(call);
}
