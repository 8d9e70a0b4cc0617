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
// finds, pixel by pixel, what each disc's successors settle in that sense, and the box around
// the pixels of the disc they leave open. The forward pass draws each disc's spans only over
// the columns not yet settled by a later disc, on the rows of that box, and its ring steps
// that reach the box (those in the last column and on the bottom row, which spans never set,
// whatever the box).
#include "gfx/disc.h"
#include "gfx/soft_discs.h"

#include "gfx/disc_walk.h"
#include "gfx/line.h"
#include "gfx/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct range {
    int64_t from, to;
};

// A few ranges of visits or steps, merged into ascending disjoint ones so that walking them
// keeps the walk's order.
struct range_list {
    std::array<range, 32> at; // the first count are set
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
        if (std::max(i_from, int64_t{0}) == std::min(i_to, last)) { // one step: no search
            const int64_t step = std::min(i_to, last), reach = disc_aa_reach(d.r, step);
            if (reach <= v_to && reach >= v_from)
                steps.add(step, step);
            continue;
        }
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

// Columns whose every later blend is a one-step darkening, count of them at least.
struct darkening_run {
    int32_t lo = 1, hi = 0, count = 0;
};

// A word of settled pixels as it was before the backward pass changed it.
struct settle_undo {
    size_t word;
    uint64_t before;
};

// floor(sqrt(v)) for 0 <= v < 2^62. Below 2^52 the correctly rounded square root of the
// exact double never reaches the next whole number.
int64_t floor_sqrt(int64_t v)
{
    auto s = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    if (v < int64_t{1} << 52)
        return s;
    while (s > 0 && s * s > v)
        --s;
    while ((s + 1) * (s + 1) <= v)
        ++s;
    return s;
}

// How far from its centre the disc may blend a pixel: the walk's spans lie within r + 1/2 of
// it and their pairs within r + 2; the ring's pixels within its single-precision radius + 1,
// give or take the rounding of its squares, which stays below a pixel until that radius
// reaches a million and is allowed for beyond.
int64_t disc_reach(const soft_disc &d)
{
    const double rf = std::abs(static_cast<double>(static_cast<float>(d.r)));
    return disc_extent(d) + static_cast<int64_t>(rf * 1e-6);
}

// The bits of 64-column word j that lie within columns x0 .. x1 (0 <= x0 <= x1), for a word
// j from x0 / 64 to x1 / 64.
uint64_t columns_mask(int64_t j, int64_t x0, int64_t x1)
{
    uint64_t mask = ~uint64_t{0};
    if (j == x0 / 64)
        mask <<= x0 % 64;
    if (j == x1 / 64)
        mask &= ~uint64_t{0} >> (63 - x1 % 64);
    return mask;
}

// The pixels that the discs after the one at hand settle, a bit per pixel in 64-column words
// row after row, in the forward pass as in the backward one. A word is full when every column
// of it left of the last column is settled; each row counts its full words, and each band of
// eight rows above the bottom one counts, per word, the rows on which it is full, so that a
// disc over settled bands is known to be covered without looking at its rows.
class settled_frame {
public:
    void start(int32_t w, int32_t h, size_t discs)
    {
        w_ = w;
        h_ = h;
        words_ = (static_cast<size_t>(w) + 63) / 64;
        inner_columns_.resize(words_);
        for (size_t j = 0; j < words_; ++j)
            inner_columns_[j] = static_cast<int64_t>(j) * 64 > w - 2 ? 0 : columns_mask(static_cast<int64_t>(j), 0, w - 2);
        bits_.assign(static_cast<size_t>(h) * words_, 0);
        full_words_.assign(static_cast<size_t>(h), 0);
        band_full_.assign((static_cast<size_t>(h) + 7) / 8 * words_, 0);
        full_rows_ = 0;
        open_inner_rows_.assign((static_cast<size_t>(h) + 63) / 64, 0);
        for (int32_t y = 0; y < h - 1; ++y)
            open_inner_rows_[static_cast<size_t>(y) / 64] |= uint64_t{1} << (y % 64);
        // A word of no column left of the last one (that of the last column alone, or every
        // word of a frame one pixel wide) is full from the start.
        for (size_t j = 0; j < words_; ++j)
            if (inner_columns_[j] == 0)
                for (size_t y = 0; y < static_cast<size_t>(h); ++y)
                    count_full(y * words_ + j, +1, true);
        runs_.assign(static_cast<size_t>(h), darkening_run{});
        undo_.clear();
        // Each entry adds a bit at least, so the log never needs more entries than the frame
        // has pixels: given that room once, it is never moved, and only the part a frame uses
        // is ever touched (moving it would touch fresh memory twice over, which costs more
        // than the frame's own work on its first frame).
        undo_.reserve(static_cast<size_t>(h) * words_ * 64);
        first_undo_.assign(discs, 0);
    }

    // Every row settled over columns 0 .. W-2, all that spans set: only the last column,
    // which spans never set, is left.
    bool all_rows_full() const { return full_rows_ == h_; }

    bool has(int32_t row, int32_t x) const
    {
        const size_t col = static_cast<size_t>(x);
        return (bits_[static_cast<size_t>(row) * words_ + col / 64] >> (col % 64)) & 1;
    }

    // The rows and columns of the pixels that the disc may blend above the bottom row and
    // left of the last column and that are not settled (a span on the bottom row is drawn on
    // the row above it, and one that starts in the last column from the column before it);
    // an empty box when every one is.
    pixel_box open_part(const soft_disc &d) const
    {
        pixel_box open{w_, -1, h_, -1};
        if (w_ < 2 || h_ < 2)
            return open;
        const int64_t reach = disc_reach(d), cy = d.y;
        const int64_t y0 = std::max<int64_t>(cy - reach, 0), y1 = std::min<int64_t>(cy + reach, h_ - 2);
        // Only the rows not yet full are looked at, band by band.
        for (int64_t top = first_open_row(y0 - 1, y1); top <= y1; top = first_open_row(top | 7, y1)) {
            const int64_t bottom = std::min(top | 7, y1);
            if (band_full(d, reach, top, bottom))
                continue;
            // The band's rows lie in one word of the bits of open rows.
            uint64_t rows = open_inner_rows_[static_cast<size_t>(top) / 64] >> (top % 64);
            rows &= (uint64_t{1} << (bottom - top + 1)) - 1;
            for (; rows != 0; rows &= rows - 1) {
                const int64_t y = top + std::countr_zero(rows);
                int64_t first = 0, last = 0;
                if (open_columns(d, reach, y, first, last))
                    open = {std::min(open.x0, first), std::max(open.x1, last), std::min(open.y0, y), y};
            }
        }
        return open;
    }

    // run(a, b) for each run of columns of x0 .. x1 not settled on the row, or, with below
    // not negative, not settled on both the row and the row below.
    template <typename Run>
    void open_runs(int32_t row, int32_t below, int32_t x0, int32_t x1, Run run) const
    {
        if (x1 <= w_ - 2 && full_row(row) && (below < 0 || full_row(below)))
            return;
        const uint64_t *on_row = &bits_[static_cast<size_t>(row) * words_];
        const uint64_t *on_below = below < 0 ? nullptr : &bits_[static_cast<size_t>(below) * words_];
        int64_t start = -1; // the open run under way
        for (int64_t j = x0 / 64; j <= x1 / 64; ++j) {
            const int64_t first = j * 64;
            uint64_t closed = on_row[j] & (on_below ? on_below[j] : ~uint64_t{0});
            const uint64_t open = ~closed & columns_mask(j, x0, x1);
            for (int64_t bit = 0; bit < 64;) {
                const uint64_t rest = (start < 0 ? open : ~open) >> bit;
                if (rest == 0)
                    break;
                bit += std::countr_zero(rest);
                if (start < 0) {
                    start = first + bit;
                } else {
                    run(static_cast<int32_t>(start), static_cast<int32_t>(first + bit - 1));
                    start = -1;
                }
            }
        }
        if (start >= 0)
            run(static_cast<int32_t>(start), x1);
    }

    // The backward pass, disc k (taken last to first).
    void begin_disc(size_t k) { first_undo_[k] = static_cast<uint32_t>(undo_.size()); }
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
            replace(u.word, u.before);
        }
    }

private:
    bool full(size_t j, uint64_t bits) const { return (bits & inner_columns_[j]) == inner_columns_[j]; }
    bool full_row(int32_t y) const { return full_words_[static_cast<size_t>(y)] == words_; }

    void count_full(size_t word, int32_t step, bool is_full)
    {
        if (!is_full)
            return;
        const size_t row = word / words_;
        full_rows_ -= full_words_[row] == words_ ? 1 : 0;
        full_words_[row] += static_cast<size_t>(step);
        const bool row_full = full_words_[row] == words_;
        full_rows_ += row_full ? 1 : 0;
        if (row + 2 <= static_cast<size_t>(h_)) {
            band_full_[row / 8 * words_ + word % words_] += static_cast<uint8_t>(step);
            const uint64_t bit = uint64_t{1} << (row % 64);
            uint64_t &open = open_inner_rows_[row / 64];
            open = row_full ? open & ~bit : open | bit;
        }
    }

    void replace(size_t word, uint64_t bits)
    {
        const size_t j = word % words_;
        const bool was = full(j, bits_[word]), is = full(j, bits);
        bits_[word] = bits;
        if (was != is)
            count_full(word, is ? +1 : -1, true);
    }

    void settle(int32_t row, int32_t x0, int32_t x1)
    {
        if (x1 <= w_ - 2 && full_row(row))
            return;
        const size_t base = static_cast<size_t>(row) * words_;
        for (int64_t j = x0 / 64; j <= x1 / 64; ++j) {
            const size_t word = base + static_cast<size_t>(j);
            const uint64_t add = columns_mask(j, x0, x1);
            if ((bits_[word] & add) == add)
                continue;
            undo_.push_back({word, bits_[word]});
            replace(word, bits_[word] | add);
        }
    }

    // The first row after `after` not yet full, or one past `last` when none is up to it.
    int64_t first_open_row(int64_t after, int64_t last) const
    {
        for (int64_t y = after + 1; y <= last; y = (y | 63) + 1) {
            const uint64_t open = open_inner_rows_[static_cast<size_t>(y) / 64] >> (y % 64);
            if (open != 0)
                return std::min(y + std::countr_zero(open), last + 1);
        }
        return last + 1;
    }

    // The columns of the disc's pixels on rows y0 .. y1 (y1 the bottom row's neighbour takes
    // the bottom row's too) cut to 0 .. W-2; false when there are none.
    bool disc_columns(const soft_disc &d, int64_t reach, int64_t y0, int64_t y1, int64_t &x0, int64_t &x1) const
    {
        if (y1 == h_ - 2)
            y1 = h_ - 1;
        const int64_t cy = d.y, cx = d.x;
        const int64_t nearest = cy < y0 ? y0 - cy : cy > y1 ? cy - y1 : 0;
        if (nearest > reach)
            return false;
        const int64_t half = floor_sqrt(reach * reach - nearest * nearest);
        if (cx + half < 0 || cx - half > w_ - 1)
            return false;
        x0 = std::min<int64_t>(std::max<int64_t>(cx - half, 0), w_ - 2);
        x1 = std::min<int64_t>(cx + half, w_ - 2);
        return true;
    }

    bool band_full(const soft_disc &d, int64_t reach, int64_t y0, int64_t y1) const
    {
        int64_t x0 = 0, x1 = 0;
        if (!disc_columns(d, reach, y0, y1, x0, x1))
            return true;
        const auto rows = static_cast<uint8_t>(std::min<int64_t>(y0 | 7, h_ - 2) - (y0 & ~int64_t{7}) + 1);
        const uint8_t *band = &band_full_[static_cast<size_t>(y0 / 8) * words_];
        for (int64_t j = x0 / 64; j <= x1 / 64; ++j)
            if (band[j] != rows)
                return false;
        return true;
    }

    // The first and last columns of the disc's pixels on row y not settled; false when none.
    bool open_columns(const soft_disc &d, int64_t reach, int64_t y, int64_t &first, int64_t &last) const
    {
        int64_t x0 = 0, x1 = 0;
        if (!disc_columns(d, reach, y, y, x0, x1))
            return false;
        const uint64_t *row = &bits_[static_cast<size_t>(y) * words_];
        first = -1;
        for (int64_t j = x0 / 64; j <= x1 / 64; ++j) {
            const uint64_t open = ~row[j] & columns_mask(j, x0, x1);
            if (open == 0)
                continue;
            if (first < 0)
                first = j * 64 + std::countr_zero(open);
            last = j * 64 + 63 - std::countl_zero(open);
        }
        return first >= 0;
    }

    int32_t w_ = 0, h_ = 0;
    size_t words_ = 0;                   // per row
    std::vector<uint64_t> inner_columns_; // per word: its columns left of the last one
    std::vector<uint64_t> bits_;     // a bit per pixel
    std::vector<size_t> full_words_; // per row
    std::vector<uint8_t> band_full_; // per band of eight rows above the bottom one and word: rows full there
    int32_t full_rows_ = 0;
    std::vector<uint64_t> open_inner_rows_; // a bit per row above the bottom one not yet full
    std::vector<darkening_run> runs_;
    std::vector<settle_undo> undo_;
    std::vector<uint32_t> first_undo_; // fits: the log has no more entries than the frame has pixels
};

pixel_box bottom_row(int32_t w, int32_t h)
{
    return {0, w - 1, h - 1, h - 1};
}

pixel_box last_column(int32_t w, int32_t h)
{
    return {w - 1, w - 1, 0, h - 1};
}

// visit(x) for each pixel of the row that the ring's steps blend, in their order.
template <typename Visit>
void ring_columns_on_row(const soft_disc &d, const range_list &steps, int64_t row, Visit visit)
{
    const int64_t cx = d.x, cy = d.y;
    for (int i = 0; i < steps.count; ++i)
        for (int64_t step = steps.at[i].from; step <= steps.at[i].to; ++step) {
            const int64_t v = disc_aa_reach(d.r, step);
            if (v < 0)
                continue;
            // Octants 0-3 on rows cy +- step, 4-7 on rows cy +- v and one further out.
            for (int64_t y : {cy + step, cy - step})
                if (y == row)
                    for (int64_t x : {cx + v, cx + v + 1, cx - v, cx - v - 1})
                        visit(x);
            for (int64_t y : {cy + v, cy + v + 1, cy - v, cy - v - 1})
                if (y == row)
                    for (int64_t x : {cx + step, cx - step})
                        visit(x);
        }
}

// walk(y0, y1) for the rows whose spans may change a pixel, the disc's open part being open:
// the rows over it, with the row above (whose spans darken its first row), and the bottom two
// rows (whose spans darken the bottom row). Ranges that meet are walked as one, so that no
// span is taken twice and spans on neighbouring rows keep their order.
template <typename Walk>
void span_rows(const pixel_box &open, int32_t h, Walk walk)
{
    const int32_t bottom = std::max(h - 2, 0);
    if (open.y0 > open.y1) {
        walk(bottom, h - 1);
    } else if (open.y1 + 1 >= bottom) {
        walk(static_cast<int32_t>(std::max<int64_t>(open.y0 - 1, 0)), h - 1);
    } else {
        walk(static_cast<int32_t>(std::max<int64_t>(open.y0 - 1, 0)), static_cast<int32_t>(open.y1));
        walk(bottom, h - 1);
    }
}

// The backward pass's look at one disc whose open part the discs after it leave: what its
// spans set there and darken on the bottom row, and where its ring blends the bottom row.
void settle_disc(settled_frame &settled, const soft_disc &d, const pixel_box &open, bool spans_set, int32_t w,
                 int32_t h)
{
    ring_columns_on_row(d, ring_steps_in(d, bottom_row(w, h)), h - 1, [&](int64_t x) { settled.blend_at(h - 1, x); });
    span_rows(spans_set ? open : pixel_box{0, -1, 0, -1}, h, [&](int32_t y0, int32_t y1) {
        spans_on_rows(d, y0, y1, [&](int32_t row, int64_t x0, int64_t x1) {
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
    });
}

// span(row, x0, x1) for each of the disc's spans that may leave a pixel in the last column,
// in draw_disc's order: those that are one pixel in column W-2 once cut, which start in
// column W-2 or W-1 (half width cx - W + 2 or cx - W + 1), so none of a disc centred further
// left. They come from the visits whose y is one of those half widths (on rows cy +- x) or
// whose x is (on rows cy +- y).
template <typename Span>
void last_column_spans(const soft_disc &d, int32_t w, int32_t h, Span span)
{
    if (d.r < 0 || d.x < w - 2)
        return;
    const int64_t r = d.r, last = midpoint_last_x(r), cx = d.x, cy = d.y;
    const int64_t half_lo = cx - w + 1, half_hi = half_lo + 1;
    range_list visits;
    // y never grows along the walk, so the visits whose y lies within the two are a range.
    const int64_t from = midpoint_first_x_below(r, half_hi);
    const int64_t to = half_lo <= 0 ? last : midpoint_last_x_above(r, half_lo);
    visits.add(std::max<int64_t>(from, 0), std::min(to, last));
    visits.add(std::max<int64_t>(half_lo, 0), std::min(half_hi, last));
    visits.merge();
    auto on_row = [&](int64_t row, int64_t half) {
        if (half >= half_lo && half <= half_hi && row >= 0 && row <= h - 1)
            span(static_cast<int32_t>(row), cx - half, cx + half);
    };
    for (int i = 0; i < visits.count; ++i)
        midpoint_walk_range(r, visits.at[i].from, visits.at[i].to, [&](int64_t x, int64_t y) {
            on_row(cy + y, x);
            on_row(cy - y, x);
            on_row(cy + x, y);
            on_row(cy - x, y);
        });
}

// The one-step darkenings of the frame's last row, gathered: no span sets a pixel of that
// row (line_aa keeps its spans above it), so between two ring blends on it its darkenings
// come one after another, and k of them take each of a pixel's B, G and R bytes down by k,
// to 0 at least. They are counted per column, as sums over a tree of the differences between
// neighbouring columns so that adding a run and reading a column take a few steps each, and
// applied to a column before a ring blends it, and to every column at the end.
class bottom_row_darkenings {
public:
    void start(int32_t w)
    {
        tree_.assign(static_cast<size_t>(w) + 2, 0);
        w_ = w;
        waiting_ = false;
    }
    void add(int32_t x0, int32_t x1)
    {
        change(x0, 1);
        change(int64_t{x1} + 1, -1);
        waiting_ = true;
    }
    // The darkenings waiting at column x of the last row.
    void apply_at(uint32_t *frame, int32_t h, int64_t x)
    {
        if (!waiting_ || x < 0 || x >= w_)
            return;
        const int64_t k = count(x);
        if (k == 0)
            return;
        uint32_t &px = frame[static_cast<size_t>(h - 1) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
        px = darkened(px, k);
        change(x, -k);
        change(x + 1, k);
    }
    // Every column's.
    void apply(uint32_t *frame, int32_t h)
    {
        if (!waiting_)
            return;
        uint32_t *row = frame + static_cast<size_t>(h - 1) * static_cast<size_t>(w_);
        for (int32_t x = 0; x < w_; ++x)
            if (const int64_t k = count(x); k > 0)
                row[x] = darkened(row[x], k);
        start(w_);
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
    // The difference at column x (0 .. W) changed by delta.
    void change(int64_t x, int64_t delta)
    {
        for (auto i = static_cast<size_t>(x) + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] += delta;
    }
    // The differences at columns 0 .. x summed: the darkenings waiting at x.
    int64_t count(int64_t x) const
    {
        int64_t sum = 0;
        for (auto i = static_cast<size_t>(x) + 1; i > 0; i -= i & (~i + 1))
            sum += tree_[i];
        return sum;
    }

    std::vector<int64_t> tree_; // partial sums of the differences, from index 1
    int32_t w_ = 0;
    bool waiting_ = false;
};

// One span of the disc on row (x0 .. x1 before the cut), over the columns that later discs
// leave open.
void draw_span(uint32_t *frame, const settled_frame &settled, bottom_row_darkenings &bottom, int32_t row, int64_t x0,
               int64_t x1, const uint8_t *colour, uint8_t alpha, int32_t w, int32_t h)
{
    auto clamp_column = [&](int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, -1, w)); };
    cut_span s{};
    if (!cut(row, x0, x1, w, h, s))
        return;
    if (s.single()) {
        if (!settled.has(s.row, s.x0) || !settled.has(s.row, s.x0 + 1))
            line_aa(frame, clamp_column(x0), row, clamp_column(x1), row, colour, alpha, 0);
        return;
    }
    // Where the span's own pixels are settled and their pairs in the last row are not, only
    // the pairs' darkening is left, which is gathered.
    const bool pairs_in_last_row = s.row + 1 == h - 1;
    int32_t next = s.x0; // the columns before it are drawn or gathered
    auto gather_to = [&](int32_t end) {
        if (pairs_in_last_row && next <= end)
            settled.open_runs(h - 1, -1, next, end, [&](int32_t a, int32_t b) { bottom.add(a, b); });
    };
    settled.open_runs(s.row, pairs_in_last_row ? -1 : s.row + 1, s.x0, s.x1, [&](int32_t a, int32_t b) {
        if (a == b) { // two pixels at least, so that line_aa still pairs them with the row below
            if (b < s.x1)
                ++b;
            else
                --a;
        }
        gather_to(a - 1);
        line_aa_row(frame, a, b, s.row, colour, alpha);
        next = std::max(next, b + 1);
    });
    gather_to(s.x1);
}

// A disc's open part as kept for the forward pass: its bounds lie in the frame (or mark an
// empty box), so 32 bits each keep half the memory that a frame's first pass touches anew.
struct kept_box {
    int32_t x0, x1, y0, y1;
};

// A drawing thread's work tables, kept from list to list (a list allocates nothing once one of
// its frame size has been drawn) and listed, so that soft_discs_release can free every
// thread's while none draws.
struct work_tables;
std::mutex &tables_lock()
{
    static std::mutex lock;
    return lock;
}
std::vector<work_tables *> &all_tables()
{
    static std::vector<work_tables *> tables;
    return tables;
}
struct work_tables {
    settled_frame settled;
    bottom_row_darkenings bottom;
    std::vector<kept_box> open_parts; // per disc: its open part, what the discs after it leave
    work_tables()
    {
        const std::lock_guard<std::mutex> hold(tables_lock());
        all_tables().push_back(this);
    }
    ~work_tables()
    {
        const std::lock_guard<std::mutex> hold(tables_lock());
        std::erase(all_tables(), this);
    }
    work_tables(const work_tables &) = delete;
    work_tables &operator=(const work_tables &) = delete;
};
thread_local work_tables work;

} // namespace

void soft_discs_release()
{
    const std::lock_guard<std::mutex> hold(tables_lock());
    for (work_tables *t : all_tables()) {
        t->settled = settled_frame{};
        t->bottom = bottom_row_darkenings{};
        std::vector<kept_box>().swap(t->open_parts);
    }
}

void draw_soft_discs(uint32_t *frame, std::span<const soft_disc> discs, const uint8_t *colour, int32_t alpha)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (!frame || w < 1 || h < 1)
        return;
    const auto span_alpha = static_cast<uint8_t>(alpha & 0xFF);
    settled_frame &settled = work.settled;
    settled.start(w, h, discs.size());
    std::vector<kept_box> &open_parts = work.open_parts;
    open_parts.assign(discs.size(), kept_box{0, -1, 0, -1});
    for (size_t k = discs.size(); k-- > 0;) {
        settled.begin_disc(k);
        if (!settled.all_rows_full()) {
            const pixel_box open = settled.open_part(discs[k]);
            open_parts[k] = {static_cast<int32_t>(open.x0), static_cast<int32_t>(open.x1),
                             static_cast<int32_t>(open.y0), static_cast<int32_t>(open.y1)};
            settle_disc(settled, discs[k], open, span_alpha == 255, w, h);
        }
    }
    bottom_row_darkenings &bottom = work.bottom;
    bottom.start(w);
    for (size_t k = 0; k < discs.size(); ++k) {
        settled.before_drawing(k);
        const soft_disc &d = discs[k];
        // Outside its open part, where later discs settle every pixel, only the disc's spans'
        // pairs in the bottom row, its spans of one pixel in column W-2 and its ring steps in
        // the bottom row or the last column can still change a pixel.
        const kept_box &kept = open_parts[k];
        const pixel_box open{kept.x0, kept.x1, kept.y0, kept.y1};
        auto draw = [&](int32_t row, int64_t x0, int64_t x1) {
            draw_span(frame, settled, bottom, row, x0, x1, colour, span_alpha, w, h);
        };
        std::array<std::pair<int32_t, int32_t>, 2> walked{{{0, -1}, {0, -1}}};
        int walks = 0;
        span_rows(open, h, [&](int32_t y0, int32_t y1) {
            spans_on_rows(d, y0, y1, draw);
            walked[static_cast<size_t>(walks++)] = {y0, y1};
        });
        // On the other rows only the last column is left to change: by the spans whose pair
        // lies there, which blend nothing else that is not settled, and come in any order
        // with the other spans, as they meet no pixel of those.
        last_column_spans(d, w, h, [&](int32_t row, int64_t x0, int64_t x1) {
            for (const auto &[y0, y1] : walked)
                if (row >= y0 && row <= y1)
                    return;
            draw(row, x0, x1);
        });
        const range_list bottom_steps = ring_steps_in(d, bottom_row(w, h));
        // A small ring whose disc is partly open is drawn wherever it meets the frame: its
        // steps would take about as long to search as to draw.
        const bool small = open.x0 <= open.x1 && disc_aa_last_step(d.r) <= 64;
        range_list steps = ring_steps_in(d, small ? pixel_box{0, w - 1, 0, h - 1} : open);
        const range_list last_column_steps = ring_steps_in(d, last_column(w, h));
        for (int i = 0; i < last_column_steps.count; ++i)
            steps.add(last_column_steps.at[i].from, last_column_steps.at[i].to);
        if (!settled.all_rows_full())
            for (int i = 0; i < bottom_steps.count; ++i)
                steps.add(bottom_steps.at[i].from, bottom_steps.at[i].to);
        steps.merge();
        // The darkenings gathered for the bottom row come before the ring's blends there.
        if (steps.count > 0)
            ring_columns_on_row(d, bottom_steps, h - 1, [&](int64_t x) { bottom.apply_at(frame, h, x); });
        for (int i = 0; i < steps.count; ++i)
            draw_disc_aa_steps(frame, d.x, d.y, d.r, colour, alpha, steps.at[i].from, steps.at[i].to);
    }
    bottom.apply(frame, h);
}
