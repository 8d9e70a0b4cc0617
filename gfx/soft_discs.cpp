// Lists of soft discs (draw_disc then draw_disc_aa each), drawn at a cost bounded by the
// frame: the walks are entered where they reach the frame, and what a later disc of the list
// makes over again is left to it.
//
// What draw_disc does to a pixel, through line_aa's horizontal spans (both ends of a span cut
// to columns 0 .. W-2 and its row to 0 .. H-2, as line_aa keeps a pixel pair inside): each of
// a span's pixels is blended at the alpha, which at alpha 255 sets B, G and R to the colour's
// bytes less one whatever they were, and its pair pixel (the one below, or the one to the
// right for a span of one pixel) is blended at weight 0, which lowers each non-zero B, G and
// R byte by one. So once a pixel has been set by a span, or lowered 255 times with no other
// blend between, its value no longer depends on what it was: a backward pass over the list
// finds, row by row, the columns each disc's successors settle in that sense, and the forward
// pass draws each disc's spans only over the columns not yet settled by a later disc (its
// ring in full: a ring reaches the frame in few pixels).
#include "gfx/disc.h"

#include "gfx/disc_walk.h"
#include "gfx/line.h"
#include "gfx/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace {

struct range {
    int64_t from, to;
};

// A few ranges of visits or steps, merged into ascending disjoint ones so that walking them
// keeps the walk's order.
struct range_list {
    std::array<range, 16> at; // the first count are set
    int count = 0;

    void add(int64_t from, int64_t to)
    {
        if (from <= to)
            at[count++] = {from, to};
    }
    void merge()
    {
        std::sort(at.begin(), at.begin() + count, [](const range &a, const range &b) { return a.from < b.from; });
        int n = 0;
        for (int i = 0; i < count; ++i) {
            if (n > 0 && at[i].from <= at[n - 1].to + 1)
                at[n - 1].to = std::max(at[n - 1].to, at[i].to);
            else
                at[n++] = at[i];
        }
        count = n;
    }
};

// The visits of the midpoint walk whose spans lie on rows y0 .. y1: rows cy +- x carry spans
// of half width y, rows cy +- y spans of half width x.
range_list visits_on_rows(const soft_disc &d, int64_t y0, int64_t y1)
{
    range_list visits;
    if (d.r < 0 || y0 > y1 || int64_t{d.y} - d.r > y1 || int64_t{d.y} + d.r < y0)
        return visits;
    const int64_t r = d.r, cy = d.y, last = midpoint_last_x(r);
    auto add_clipped = [&](int64_t from, int64_t to) { visits.add(std::max<int64_t>(from, 0), std::min(to, last)); };
    add_clipped(y0 - cy, y1 - cy);
    add_clipped(cy - y1, cy - y0);
    // y never grows along the walk, so the visits whose y lies within lo .. hi are a range.
    auto add_y = [&](int64_t lo, int64_t hi) {
        if (hi < 0 || lo > hi)
            return;
        const int64_t from = midpoint_first_x_below(r, hi);
        const int64_t to = lo <= 0 ? last : midpoint_last_x_above(r, lo);
        add_clipped(from, to);
    };
    add_y(y0 - cy, y1 - cy);
    add_y(cy - y1, cy - y0);
    visits.merge();
    return visits;
}

// A rectangle of pixels, bounds included.
struct pixel_box {
    int64_t x0, x1, y0, y1;
};

// How far from the centre, on either axis, a pixel of the disc's spans or ring may lie: the
// ring's reach is at most its single-precision radius, and it blends one pixel further out.
int64_t disc_extent(const soft_disc &d)
{
    const auto rf = static_cast<int64_t>(std::ceil(std::abs(static_cast<double>(static_cast<float>(d.r)))));
    return std::max<int64_t>(d.r, rf) + 2;
}

// The ring steps of draw_disc_aa that blend a pixel of the box.
range_list ring_steps_in(const soft_disc &d, const pixel_box &box)
{
    range_list steps;
    const int64_t last = disc_aa_last_step(d.r);
    if (last < 0 || box.x0 > box.x1 || box.y0 > box.y1)
        return steps;
    const int64_t extent = disc_extent(d);
    if (int64_t{d.x} + extent < box.x0 || int64_t{d.x} - extent > box.x1 || int64_t{d.y} + extent < box.y0 ||
        int64_t{d.y} - extent > box.y1)
        return steps;
    if (int64_t{d.x} - extent >= box.x0 && int64_t{d.x} + extent <= box.x1 && int64_t{d.y} - extent >= box.y0 &&
        int64_t{d.y} + extent <= box.y1) { // the whole ring
        steps.add(0, last);
        return steps;
    }
    // Every pixel of the ring lies within a pixel or two of the circle (the single-precision
    // radius less its rounding, which grows with it): a box wholly inside or wholly outside
    // that band has none of them.
    const double cx = d.x, cy = d.y, rf = std::abs(static_cast<double>(static_cast<float>(d.r)));
    const double bx0 = static_cast<double>(box.x0), bx1 = static_cast<double>(box.x1);
    const double by0 = static_cast<double>(box.y0), by1 = static_cast<double>(box.y1);
    const double band = 3.0 + rf * 1e-6;
    const double nx = std::clamp(cx, bx0, bx1) - cx, ny = std::clamp(cy, by0, by1) - cy;
    const double fx = std::max(std::abs(cx - bx0), std::abs(bx1 - cx)), fy = std::max(std::abs(cy - by0), std::abs(by1 - cy));
    if (std::sqrt(nx * nx + ny * ny) > rf + band || std::sqrt(fx * fx + fy * fy) < rf - band)
        return steps;
    // The reach never grows with the step: the steps whose reach lies within a .. b are a range.
    auto first_at_most = [&](int64_t b) {
        int64_t lo = 0, hi = last + 1;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (disc_aa_reach(d.r, mid) <= b)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    auto last_at_least = [&](int64_t a) {
        int64_t lo = -1, hi = last;
        while (lo < hi) {
            const int64_t mid = hi - (hi - lo) / 2;
            if (disc_aa_reach(d.r, mid) >= a)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    };
    // Octant k blends (c + s i) on one axis and (e + t v), (e + t (v + 1)) on the other: rows
    // along i in octants 0-3, columns in 4-7 (the order of draw_disc_aa's pairs).
    static constexpr int64_t sign_i[8] = {1, 1, -1, -1, 1, -1, -1, 1};
    static constexpr int64_t sign_v[8] = {1, -1, -1, 1, 1, 1, -1, -1};
    for (int k = 0; k < 8; ++k) {
        const bool rows_along_i = k < 4;
        const int64_t s = sign_i[k], t = sign_v[k];
        const int64_t c = rows_along_i ? d.y : d.x, e = rows_along_i ? d.x : d.y;
        const int64_t lo_i = rows_along_i ? box.y0 : box.x0, hi_i = rows_along_i ? box.y1 : box.x1;
        const int64_t lo_v = rows_along_i ? box.x0 : box.y0, hi_v = rows_along_i ? box.x1 : box.y1;
        const int64_t i_from = s > 0 ? lo_i - c : c - hi_i, i_to = s > 0 ? hi_i - c : c - lo_i;
        const int64_t v_from = t > 0 ? lo_v - e - 1 : e - hi_v - 1, v_to = t > 0 ? hi_v - e : e - lo_v;
        if (std::max(i_from, int64_t{0}) > std::min(i_to, last) || v_to < 0)
            continue;
        const int64_t from = std::max({i_from, int64_t{0}, first_at_most(v_to)});
        const int64_t to = std::min({i_to, last, last_at_least(v_from)});
        steps.add(from, to);
    }
    steps.merge();
    return steps;
}

// visit(row, x0, x1) for each span of the disc on rows y0 .. y1, in draw_disc's order.
template <typename Span>
void spans_on_rows(const soft_disc &d, int32_t y0, int32_t y1, Span span)
{
    const range_list visits = visits_on_rows(d, y0, y1);
    const int64_t cx = d.x, cy = d.y;
    auto on_row = [&](int64_t row, int64_t half) {
        if (row >= y0 && row <= y1)
            span(static_cast<int32_t>(row), cx - half, cx + half);
    };
    for (int i = 0; i < visits.count; ++i)
        midpoint_walk_range(d.r, visits.at[i].from, visits.at[i].to, [&](int64_t x, int64_t y) {
            on_row(cy + y, x);
            on_row(cy - y, x);
            on_row(cy + x, y);
            on_row(cy - x, y);
        });
}

// A span as line_aa draws it: pixels x0 .. x1 of row (after the cut to the frame and the
// pulls inward), their pairs below, or, for a span of one pixel, the pixel to its right.
struct cut_span {
    int32_t row, x0, x1;
    bool single() const { return x0 == x1; }
};

bool cut(int32_t row, int64_t x0, int64_t x1, int32_t w, int32_t h, cut_span &out)
{
    if (w < 2 || h < 2 || x1 < 0 || x0 > w - 1)
        return false;
    out.row = std::min(row, h - 2);
    out.x0 = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(x0, 0), w - 2));
    out.x1 = static_cast<int32_t>(std::min<int64_t>(x1, w - 2));
    return true;
}

// Columns settled on one row: a single range (empty while lo > hi), which grows only where
// that keeps it one range.
struct settled_row {
    int32_t lo = 1, hi = 0;
    bool has(int32_t x) const { return x >= lo && x <= hi; }
};

// Columns whose every later blend is a one-step darkening, count of them at least.
struct darkening_run {
    int32_t lo = 1, hi = 0, count = 0;
};

struct settle_undo {
    int32_t row;
    settled_row before;
};

class settled_frame {
public:
    void start(int32_t w, int32_t h, size_t discs)
    {
        w_ = w;
        h_ = h;
        rows_.assign(static_cast<size_t>(h), settled_row{});
        runs_.assign(static_cast<size_t>(h), darkening_run{});
        undo_.clear();
        first_undo_.assign(discs, 0);
        full_rows_ = 0;
        open_inner_rows_.assign((static_cast<size_t>(h) + 63) / 64, 0);
        for (int32_t y = 0; y < h - 1; ++y)
            mark_open(y, true);
    }

    // Every row settled over columns 0 .. W-2, all that spans set: only the last column,
    // which spans never set, is left.
    bool all_rows_full() const { return full_rows_ == h_; }

    // Whether every row of the box, rows above the bottom one, is settled over the box's
    // columns (an empty box is). Only the rows not yet settled over all columns up to W-2
    // are looked at.
    bool covers(const pixel_box &box) const
    {
        if (box.x0 > box.x1 || box.y0 > box.y1)
            return true;
        const auto y0 = static_cast<size_t>(box.y0), y1 = static_cast<size_t>(box.y1);
        for (size_t word = y0 / 64; word <= y1 / 64; ++word) {
            uint64_t open = open_inner_rows_[word];
            if (word == y0 / 64)
                open &= ~uint64_t{0} << (y0 % 64);
            if (word == y1 / 64 && y1 % 64 != 63)
                open &= (uint64_t{1} << (y1 % 64 + 1)) - 1;
            for (; open != 0; open &= open - 1) {
                const settled_row &s = rows_[word * 64 + static_cast<size_t>(std::countr_zero(open))];
                if (s.lo > box.x0 || s.hi < box.x1)
                    return false;
            }
        }
        return true;
    }

    // The backward pass, disc k (taken last to first).
    void begin_disc(size_t k) { first_undo_[k] = undo_.size(); }
    void set(int32_t row, int32_t x0, int32_t x1) { settle(row, x0, x1); }
    // Only the bottom row's darkenings are followed: the rows above it are set by spans.
    void darken(int32_t row, int32_t x0, int32_t x1)
    {
        if (row != h_ - 1)
            return;
        darkening_run &run = runs_[static_cast<size_t>(row)];
        if (run.count == 0) {
            run = {x0, x1, 1};
        } else if (std::max(run.lo, x0) <= std::min(run.hi, x1)) {
            run = {std::max(run.lo, x0), std::min(run.hi, x1), run.count + 1};
        }
        if (run.count >= 255) { // every byte has come down to 0
            settle(row, run.lo, run.hi);
            run = {};
        }
    }
    // Another blend (the ring's) on a pixel ends the runs there: the run keeps the longer of
    // its two sides.
    void blend_at(int64_t row, int64_t x)
    {
        if (row < 0 || row >= h_)
            return;
        darkening_run &run = runs_[static_cast<size_t>(row)];
        if (run.count == 0 || x < run.lo || x > run.hi)
            return;
        const auto col = static_cast<int32_t>(x);
        if (col - run.lo >= run.hi - col)
            run.hi = col - 1;
        else
            run.lo = col + 1;
        if (run.lo > run.hi)
            run = {};
    }

    // The forward pass: back to what the discs after k settled.
    void before_drawing(size_t k)
    {
        const size_t end = k == 0 ? undo_.size() : first_undo_[k - 1];
        for (size_t i = end; i > first_undo_[k]; --i) {
            const settle_undo &u = undo_[i - 1];
            replace(u.row, u.before);
        }
    }
    const settled_row &row(int32_t y) const { return rows_[static_cast<size_t>(y)]; }

private:
    bool full(const settled_row &s) const { return s.lo <= 0 && s.hi >= w_ - 2; }

    void replace(int32_t y, const settled_row &s)
    {
        settled_row &now = rows_[static_cast<size_t>(y)];
        full_rows_ += (full(s) ? 1 : 0) - (full(now) ? 1 : 0);
        if (y < h_ - 1)
            mark_open(y, !full(s));
        now = s;
    }

    void settle(int32_t y, int32_t x0, int32_t x1)
    {
        const settled_row &now = rows_[static_cast<size_t>(y)];
        settled_row next = now;
        if (now.lo > now.hi)
            next = {x0, x1};
        else if (x0 <= now.hi + 1 && x1 >= now.lo - 1)
            next = {std::min(now.lo, x0), std::max(now.hi, x1)};
        else if (x1 - x0 > now.hi - now.lo)
            next = {x0, x1};
        if (next.lo == now.lo && next.hi == now.hi)
            return;
        undo_.push_back({y, now});
        replace(y, next);
    }

    void mark_open(int32_t y, bool open)
    {
        uint64_t &word = open_inner_rows_[static_cast<size_t>(y) / 64];
        const uint64_t bit = uint64_t{1} << (y % 64);
        word = open ? word | bit : word & ~bit;
    }

    int32_t w_ = 0, h_ = 0;
    std::vector<settled_row> rows_;
    std::vector<darkening_run> runs_;
    std::vector<settle_undo> undo_;
    std::vector<size_t> first_undo_;
    int32_t full_rows_ = 0;
    std::vector<uint64_t> open_inner_rows_; // a bit per row above the bottom one not yet full
};

// The pixels the disc may blend above the bottom row and left of the last column: rows and
// columns that spans set.
pixel_box inner_box(const soft_disc &d, int32_t w, int32_t h)
{
    const int64_t e = disc_extent(d);
    return {std::max<int64_t>(int64_t{d.x} - e, 0), std::min<int64_t>(int64_t{d.x} + e, w - 2),
            std::max<int64_t>(int64_t{d.y} - e, 0), std::min<int64_t>(int64_t{d.y} + e, h - 2)};
}

pixel_box bottom_row(int32_t w, int32_t h)
{
    return {0, w - 1, h - 1, h - 1};
}

pixel_box last_column(int32_t w, int32_t h)
{
    return {w - 1, w - 1, 0, h - 1};
}

// The backward pass's look at one disc: what its spans set and darken, and where its ring
// blends the bottom row. Spans over rows that later discs settled already are passed by.
void settle_disc(settled_frame &settled, const soft_disc &d, bool spans_set, int32_t w, int32_t h)
{
    const range_list steps = ring_steps_in(d, bottom_row(w, h));
    const int64_t cx = d.x, cy = d.y;
    for (int i = 0; i < steps.count; ++i)
        for (int64_t step = steps.at[i].from; step <= steps.at[i].to; ++step) {
            const int64_t v = disc_aa_reach(d.r, step);
            if (v < 0)
                continue;
            // Octants 0-3 on rows cy +- step, 4-7 on rows cy +- v and one further out.
            for (int64_t row : {cy + step, cy - step})
                for (int64_t x : {cx + v, cx + v + 1, cx - v, cx - v - 1})
                    settled.blend_at(row, x);
            for (int64_t row : {cy + v, cy + v + 1, cy - v, cy - v - 1})
                for (int64_t x : {cx + step, cx - step})
                    settled.blend_at(row, x);
        }
    const bool only_bottom = !spans_set || settled.covers(inner_box(d, w, h));
    spans_on_rows(d, only_bottom ? std::max(h - 2, 0) : 0, h - 1, [&](int32_t row, int64_t x0, int64_t x1) {
        cut_span s{};
        if (!cut(row, x0, x1, w, h, s))
            return;
        if (s.single()) {
            settled.darken(s.row, s.x0 + 1, s.x0 + 1);
        } else {
            settled.darken(s.row + 1, s.x0, s.x1);
        }
        if (spans_set)
            settled.set(s.row, s.x0, s.x1);
    });
}

// Appends the columns of x0 .. x1 that a row has not settled.
void open_columns(const settled_row &s, int32_t x0, int32_t x1, range_list &out)
{
    if (s.lo > s.hi || s.hi < x0 || s.lo > x1) {
        out.add(x0, x1);
        return;
    }
    out.add(x0, s.lo - 1);
    out.add(s.hi + 1, x1);
}

// Whether any of the disc's spans leaves a pixel in the last column: a span of one pixel in
// column W-2, which starts in column W-2 or W-1 (its half width is cx - W + 2 or cx - W + 1),
// so never one of a disc centred further left. Rows are not looked at: a visit whose half
// width fits counts.
bool spans_touch_last_column(const soft_disc &d, int32_t w, int32_t h)
{
    if (d.x < w - 2)
        return false;
    const range_list visits = visits_on_rows(d, 0, h - 1);
    const int64_t half_lo = int64_t{d.x} - w + 1, half_hi = half_lo + 1;
    for (int i = 0; i < visits.count; ++i) {
        const range &v = visits.at[i];
        // Rows cy +- x: half width y, which steps down by at most one from visit to visit.
        if (midpoint_y(d.r, v.to) <= half_hi && midpoint_y(d.r, v.from) >= half_lo)
            return true;
        // Rows cy +- y: half width x.
        if (v.to >= half_lo && v.from <= half_hi)
            return true;
    }
    return false;
}

// The one-step darkenings of the frame's last row, gathered: no span sets a pixel of that
// row (line_aa keeps its spans above it), so between two ring blends on it its darkenings
// come one after another, and k of them take each of a pixel's B, G and R bytes down by k,
// to 0 at least. They are counted per column and applied before the next ring reaches the
// frame and at the end.
class bottom_row_darkenings {
public:
    void start(int32_t w)
    {
        steps_.assign(static_cast<size_t>(w) + 1, 0);
        lo_ = w;
        hi_ = -1;
    }
    void add(int32_t x0, int32_t x1)
    {
        ++steps_[static_cast<size_t>(x0)];
        --steps_[static_cast<size_t>(x1) + 1];
        lo_ = std::min(lo_, x0);
        hi_ = std::max(hi_, x1);
    }
    // Over the columns that have darkenings waiting.
    void apply(uint32_t *frame, int32_t w, int32_t h)
    {
        if (lo_ > hi_)
            return;
        uint32_t *row = frame + static_cast<size_t>(h - 1) * static_cast<size_t>(w);
        int64_t k = 0;
        for (int32_t x = lo_; x <= hi_; ++x) {
            k += steps_[static_cast<size_t>(x)];
            steps_[static_cast<size_t>(x)] = 0;
            if (k > 0)
                row[x] = darkened(row[x], k);
        }
        steps_[static_cast<size_t>(hi_) + 1] = 0;
        lo_ = w;
        hi_ = -1;
    }

private:
    static uint32_t darkened(uint32_t px, int64_t k)
    {
        uint32_t out = px & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int64_t v = std::max<int64_t>(static_cast<int64_t>((px >> shift) & 0xFF) - k, 0);
            out |= static_cast<uint32_t>(v) << shift;
        }
        return out;
    }

    std::vector<int64_t> steps_;
    int32_t lo_ = 0, hi_ = -1; // the columns waiting, none while lo_ > hi_
};

// The disc's spans on rows y0 .. H-1, over the columns that later discs leave open.
void draw_spans(uint32_t *frame, const settled_frame &settled, bottom_row_darkenings &bottom, const soft_disc &d,
                const uint8_t *colour, uint8_t alpha, int32_t w, int32_t h, int32_t y0)
{
    auto clamp_column = [&](int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, -1, w)); };
    spans_on_rows(d, y0, h - 1, [&](int32_t row, int64_t x0, int64_t x1) {
        cut_span s{};
        if (!cut(row, x0, x1, w, h, s))
            return;
        if (s.single()) {
            if (!settled.row(s.row).has(s.x0) || !settled.row(s.row).has(s.x0 + 1))
                line_aa(frame, clamp_column(x0), row, clamp_column(x1), row, colour, alpha, 0);
            return;
        }
        // Where the span's own pixels are settled and their pairs in the last row are not,
        // only the pairs' darkening is left, which is gathered.
        const bool pairs_in_last_row = s.row + 1 == h - 1;
        range_list drawn;
        open_columns(settled.row(s.row), s.x0, s.x1, drawn);
        if (!pairs_in_last_row)
            open_columns(settled.row(s.row + 1), s.x0, s.x1, drawn);
        drawn.merge();
        int32_t next = s.x0; // the columns before it are drawn or gathered
        auto gather_to = [&](int32_t end) {
            if (pairs_in_last_row && next <= end) {
                range_list darkened;
                open_columns(settled.row(s.row + 1), next, end, darkened);
                for (int i = 0; i < darkened.count; ++i)
                    bottom.add(static_cast<int32_t>(darkened.at[i].from), static_cast<int32_t>(darkened.at[i].to));
            }
        };
        for (int i = 0; i < drawn.count; ++i) {
            int64_t a = drawn.at[i].from, b = drawn.at[i].to;
            if (a == b) { // two pixels at least, so that line_aa still pairs them with the row below
                if (b < s.x1)
                    ++b;
                else
                    --a;
            }
            gather_to(static_cast<int32_t>(a) - 1);
            line_aa(frame, static_cast<int32_t>(a), row, static_cast<int32_t>(b), row, colour, alpha, 0);
            next = std::max(next, static_cast<int32_t>(b) + 1);
        }
        gather_to(s.x1);
    });
}

thread_local settled_frame settled_work;
thread_local bottom_row_darkenings bottom_work;

} // namespace

void draw_soft_discs(uint32_t *frame, std::span<const soft_disc> discs, const uint8_t *colour, int32_t alpha)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (!frame || w < 1 || h < 1)
        return;
    const auto span_alpha = static_cast<uint8_t>(alpha & 0xFF);
    settled_frame &settled = settled_work;
    settled.start(w, h, discs.size());
    for (size_t k = discs.size(); k-- > 0;) {
        settled.begin_disc(k);
        if (!settled.all_rows_full())
            settle_disc(settled, discs[k], span_alpha == 255, w, h);
    }
    bottom_row_darkenings &bottom = bottom_work;
    bottom.start(w);
    for (size_t k = 0; k < discs.size(); ++k) {
        settled.before_drawing(k);
        const soft_disc &d = discs[k];
        // Where later discs settle every pixel the disc could blend above the bottom row and
        // left of the last column, only its spans' pairs in the bottom row, its spans of one
        // pixel in column W-2 and its ring steps in the bottom row or the last column can
        // still change a pixel.
        const bool hidden = settled.covers(inner_box(d, w, h));
        const bool all_spans = !hidden || spans_touch_last_column(d, w, h);
        draw_spans(frame, settled, bottom, d, colour, span_alpha, w, h, all_spans ? 0 : std::max(h - 2, 0));
        range_list steps;
        if (!hidden) {
            steps = ring_steps_in(d, {0, w - 1, 0, h - 1});
        } else {
            steps = ring_steps_in(d, last_column(w, h));
            if (!settled.all_rows_full()) {
                const range_list bottom_steps = ring_steps_in(d, bottom_row(w, h));
                for (int i = 0; i < bottom_steps.count; ++i)
                    steps.add(bottom_steps.at[i].from, bottom_steps.at[i].to);
                steps.merge();
            }
        }
        // The darkenings gathered for the bottom row come before the ring's blends there.
        if (steps.count > 0 && ring_steps_in(d, bottom_row(w, h)).count > 0)
            bottom.apply(frame, w, h);
        for (int i = 0; i < steps.count; ++i)
            draw_disc_aa_steps(frame, d.x, d.y, d.r, colour, alpha, steps.at[i].from, steps.at[i].to);
    }
    bottom.apply(frame, w, h);
}
