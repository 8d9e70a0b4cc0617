// strings_cover.h: the pixels the single string's spike triangles cover, built from the last
// spike back, so that what a later spike hides is not drawn (internal to the strings source).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "gfx/grey_plane.h"

namespace strings_detail {

// A box of frame pixels, first and last column and row included.
struct pixel_box {
    int64_t x0, y0, x1, y1;
};

// A run of pixels: columns first..last of row y.
struct fill_span {
    int32_t y, first, last;
};

// The pixels that the spike triangles of a frame cover, built from the last spike back: bit
// x of row y set once a triangle drawn later covers the pixel. Per row, bit k of a summary
// marks the 64-pixel words not yet wholly covered, and the wholly covered rows are skipped
// through links to the next row that is not. Bands of eight rows keep the same summary for
// all their rows, so that a box over covered words passes over a band in one test.
class cover_map {
public:
    static constexpr int32_t widest = 64 * 64; // the summary's 64 words

    void reset(int32_t w, int32_t h)
    {
        w_ = w;
        h_ = h;
        words_ = (w + 63) / 64;
        // The bits past the last column count as covered, so that a row can be whole.
        const uint64_t tail = w % 64 == 0 ? 0 : ~uint64_t{0} << (w % 64);
        bits_.assign(static_cast<size_t>(words_) * h, 0);
        for (int32_t y = 0; y < h; ++y)
            set_bits(y, words_ - 1, tail);
        const uint64_t all_words = words_ == 64 ? ~uint64_t{0} : (uint64_t{1} << words_) - 1;
        open_words_.assign(static_cast<size_t>(h), all_words);
        band_open_.assign(static_cast<size_t>((h + band_rows - 1) / band_rows), all_words);
        next_open_.resize(static_cast<size_t>(h) + 1);
        for (int32_t y = 0; y <= h; ++y)
            next_open_[static_cast<size_t>(y)] = y;
    }

    // True when a pixel of the box (cut to the frame) is not covered.
    bool any_open(pixel_box b)
    {
        const int64_t x0 = std::max<int64_t>(b.x0, 0), x1 = std::min<int64_t>(b.x1, w_ - 1);
        const int64_t y0 = std::max<int64_t>(b.y0, 0), y1 = std::min<int64_t>(b.y1, h_ - 1);
        if (x0 > x1 || y0 > y1)
            return false;
        const auto k0 = static_cast<int32_t>(x0 >> 6), k1 = static_cast<int32_t>(x1 >> 6);
        const uint64_t words = word_mask(0, k0, k1);
        for (int32_t y = open_row(static_cast<int32_t>(y0)); y <= y1; y = open_row(y + 1)) {
            if ((band_open_[static_cast<size_t>(y / band_rows)] & words) == 0) {
                y += band_rows - 1 - y % band_rows; // the rest of the band is covered in the box's words
                continue;
            }
            const uint64_t *row = bits_.data() + static_cast<size_t>(y) * words_;
            if (~row[k0] & word_mask(k0, x0, x1))
                return true;
            if (k1 > k0 && (~row[k1] & word_mask(k1, x0, x1)))
                return true;
            if (k1 > k0 + 1 && (open_words_[static_cast<size_t>(y)] & word_mask(0, k0 + 1, k1 - 1)))
                return true;
        }
        return false;
    }

    // True when a pixel of the box (in the frame) may not be covered: some band of rows of
    // the box has a 64-pixel word among the box's words that one of its rows does not wholly
    // cover. Coarser than any_open and cheaper: a false answer is exact.
    bool tiles_open(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
    {
        const uint64_t words = word_mask(0, x0 >> 6, x1 >> 6);
        for (int32_t b = y0 / band_rows; b <= y1 / band_rows; ++b)
            if (band_open_[static_cast<size_t>(b)] & words)
                return true;
        return false;
    }

    // Covers columns first..last of row y: the runs of them not covered before are added to
    // fresh (a span within one 64-pixel word whole, when any of it was not covered).
    void cover(int32_t y, int32_t first, int32_t last, std::vector<fill_span> &fresh)
    {
        uint64_t &open_words = open_words_[static_cast<size_t>(y)];
        if ((open_words & word_mask(0, first >> 6, last >> 6)) == 0)
            return; // every word of the columns is wholly covered
        const int32_t k0 = first >> 6;
        if (k0 == last >> 6) {
            // Within one word (most spans): the whole span when any of it is fresh, as
            // filling its covered pixels as well costs less than finding its runs.
            const uint64_t bits = ~bits_[static_cast<size_t>(y) * words_ + k0] & word_mask(k0, first, last);
            if (bits == 0)
                return;
            fresh.push_back({y, first, last});
            if (set_bits(y, k0, bits)) {
                open_words &= ~(uint64_t{1} << k0);
                word_closed(y);
            }
            return;
        }
        const size_t fresh_before = fresh.size();
        for (int32_t k = k0; k <= last >> 6; ++k) {
            const uint64_t bits = ~bits_[static_cast<size_t>(y) * words_ + k] & word_mask(k, first, last);
            add_runs(y, k, bits, fresh, fresh_before);
            if (bits != 0 && set_bits(y, k, bits)) {
                open_words &= ~(uint64_t{1} << k);
                word_closed(y);
            }
        }
    }

private:
    static constexpr int32_t band_rows = 8;

    // After a word of row y became whole: the row's link and its band's summary.
    void word_closed(int32_t y)
    {
        if (open_words_[static_cast<size_t>(y)] == 0)
            next_open_[static_cast<size_t>(y)] = y + 1;
        const int32_t top = y - y % band_rows, end = std::min(top + band_rows, h_);
        uint64_t open = 0;
        for (int32_t r = top; r < end; ++r)
            open |= open_words_[static_cast<size_t>(r)];
        band_open_[static_cast<size_t>(y / band_rows)] = open;
    }

    // The bits of word k that lie in columns x0..x1.
    static uint64_t word_mask(int64_t k, int64_t x0, int64_t x1)
    {
        const int64_t lo = std::max<int64_t>(x0 - 64 * k, 0), hi = std::min<int64_t>(x1 - 64 * k, 63);
        return (~uint64_t{0} << lo) & (~uint64_t{0} >> (63 - hi));
    }

    // Adds the runs of set bits of word k of row y to fresh; a run that goes on from the word
    // before lengthens the last run added since fresh held fresh_before runs.
    static void add_runs(int32_t y, int32_t k, uint64_t bits, std::vector<fill_span> &fresh, size_t fresh_before)
    {
        for (uint64_t rest = bits; rest != 0;) {
            const int lo = std::countr_zero(rest), n = std::countr_one(rest >> lo);
            const int32_t x0 = 64 * k + lo, x1 = x0 + n - 1;
            if (fresh.size() > fresh_before && fresh.back().last + 1 == x0)
                fresh.back().last = x1;
            else
                fresh.push_back({y, x0, x1});
            rest = lo + n == 64 ? 0 : rest & (~uint64_t{0} << (lo + n));
        }
    }

    // Sets bits in word k of row y; true when the word is whole.
    bool set_bits(int32_t y, int32_t k, uint64_t bits)
    {
        uint64_t &word = bits_[static_cast<size_t>(y) * words_ + k];
        word |= bits;
        return word == ~uint64_t{0};
    }

    // The first row from y on (h when none) that is not wholly covered; the links passed on
    // the way are pointed there.
    int32_t open_row(int32_t y)
    {
        int32_t r = y;
        while (next_open_[static_cast<size_t>(r)] != r)
            r = next_open_[static_cast<size_t>(r)];
        while (next_open_[static_cast<size_t>(y)] != r) {
            const int32_t next = next_open_[static_cast<size_t>(y)];
            next_open_[static_cast<size_t>(y)] = r;
            y = next;
        }
        return r;
    }

    int32_t w_ = 0, h_ = 0, words_ = 0;
    std::vector<uint64_t> bits_;
    std::vector<uint64_t> open_words_; // per row, the words not wholly covered
    std::vector<uint64_t> band_open_;  // per band of band_rows rows, the words not wholly covered in one of its rows
    std::vector<int32_t> next_open_;   // per row (and h), a row at or below it, towards one not wholly covered
};

// The positions of a line's walk whose pairs are not wholly covered lie within first..last
// (first > last when none is): found a tile at a time, so a position in a tile not wholly
// covered counts as uncovered.
inline void open_positions(const cover_map &covered, const grey_line_walk &walk, int32_t &first, int32_t &last)
{
    first = 0;
    last = -1;
    bool found = false;
    for (int32_t p = 0; p <= walk.d;) {
        // The positions from p that share p's word of columns (x-major) or band of rows.
        const int32_t major = walk.a0 + p;
        const int32_t q = std::min(walk.d, p + (walk.x_major ? 63 - major % 64 : 7 - major % 8));
        const auto m_p = static_cast<int32_t>((walk.m0 + p * walk.step) >> 16);
        const auto m_q = static_cast<int32_t>((walk.m0 + q * walk.step) >> 16);
        // The pairs' second pixels lie one further across.
        const int32_t lo = std::min(m_p, m_q), hi = std::max(m_p, m_q) + 1;
        const bool open = walk.x_major ? covered.tiles_open(walk.a0 + p, lo, walk.a0 + q, hi)
                                       : covered.tiles_open(lo, walk.a0 + p, hi, walk.a0 + q);
        if (open) {
            if (!found)
                first = p;
            found = true;
            last = q;
        }
        p = q + 1;
    }
}

} // namespace strings_detail
