// genetron_open_tiles.h: the tiles that no box drawn after a cell covers whole, as bits, kept
// up to date as the cells are walked in order.
//
// A tile is open for cell c when the last box that covers it whole (genetron_cover) is c's own
// or an earlier one, or when none does; once open it stays open for every later cell. Each
// tile row keeps its open tiles as bits, so that the walk of a stamp or box reads the open
// tiles of one row of it by one shift of two words rather than a look into the map per tile:
// a frame of piled chains cuts a hundred thousand stamps and more to the open tiles.
#pragma once

#include "sources/genetron/genetron.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace genetron_walk {

class open_tiles {
public:
    // The tiles open for no cell yet (cell -1): those no box covers whole, and those outside
    // the cover's whole tiles (the frame's partial last column and row of tiles).
    explicit open_tiles(const genetron_cover &cover) : tiles_x_(cover.tiles_x), tiles_y_(cover.tiles_y)
    {
        // Room for the partial last tile column and one word more, so that a read of two words
        // from any tile column stays inside the row; a row more for the partial last tile row.
        words_ = tiles_x_ / 64 + 2;
        bits_.assign(static_cast<size_t>(words_) * static_cast<size_t>(tiles_y_ + 1), 0);
        for (int32_t ty = 0; ty <= tiles_y_; ++ty)
            for (int32_t tx = ty < tiles_y_ ? tiles_x_ : 0; tx < words_ * 64; ++tx)
                set(tx, ty);
        // The tiles grouped by their last covering cell (-1 first), in one counting pass.
        const size_t cells = cover.cells.size();
        first_.assign(cells + 2, 0);
        for (const int32_t last : cover.last)
            ++first_[static_cast<size_t>(last + 1) + 1];
        for (size_t i = 1; i < first_.size(); ++i)
            first_[i] += first_[i - 1];
        by_last_.resize(cover.last.size());
        std::vector<int32_t> at(first_.begin(), first_.end() - 1);
        for (size_t t = 0; t < cover.last.size(); ++t)
            by_last_[static_cast<size_t>(at[static_cast<size_t>(cover.last[t] + 1)]++)] = static_cast<int32_t>(t);
        open_group(0);
    }

    // Opens the tiles whose last covering cell is at most cell (cells only go forward).
    void advance(int32_t cell)
    {
        for (; through_ < cell; ++through_)
            open_group(static_cast<size_t>(through_) + 2);
    }

    // The cell the bits stand for: the last one advance was given.
    int32_t cell() const { return through_; }

    // The open tiles tx0 .. tx0 + n - 1 of tile row ty (n 1 .. 64) as bits, tile tx0 at bit 0.
    // ty may be the partial last tile row and the tiles may reach the partial last column:
    // those are open.
    uint64_t row_bits(int32_t tx0, int32_t n, int32_t ty) const
    {
        const uint64_t *row = bits_.data() + static_cast<size_t>(ty) * static_cast<size_t>(words_);
        const auto w = static_cast<size_t>(tx0 >> 6);
        const int32_t b = tx0 & 63;
        uint64_t v = row[w] >> b;
        if (b != 0)
            v |= row[w + 1] << (64 - b);
        return n >= 64 ? v : v & ((uint64_t{1} << n) - 1);
    }

private:
    void set(int32_t tx, int32_t ty)
    {
        bits_[static_cast<size_t>(ty) * static_cast<size_t>(words_) + static_cast<size_t>(tx >> 6)] |= uint64_t{1}
                                                                                                       << (tx & 63);
    }
    // Opens the tiles of group g (the tiles whose last covering cell is g - 1).
    void open_group(size_t g)
    {
        if (g + 1 >= first_.size())
            return;
        for (int32_t i = first_[g]; i < first_[g + 1]; ++i) {
            const int32_t t = by_last_[static_cast<size_t>(i)];
            set(t % tiles_x_, t / tiles_x_);
        }
    }

    int32_t tiles_x_, tiles_y_;
    int32_t words_ = 0;
    std::vector<uint64_t> bits_;
    std::vector<int32_t> first_;   // group g's tiles are by_last_[first_[g] .. first_[g + 1] - 1]
    std::vector<int32_t> by_last_; // tile numbers (ty * tiles_x + tx) by last covering cell
    int32_t through_ = -1;
};

} // namespace genetron_walk
