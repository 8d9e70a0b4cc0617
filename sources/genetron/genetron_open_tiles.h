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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace genetron_walk {

class open_tiles {
public:
    // The tiles open for no cell yet (cell -1): those no box covers whole, and those outside
    // the cover's whole tiles (the frame's partial last column and row of tiles).
    explicit open_tiles(const genetron_cover &cover) : cover_(cover), tiles_x_(cover.tiles_x), tiles_y_(cover.tiles_y)
    {
        // Room for the partial last tile column and one word more, so that a read of two words
        // from any tile column stays inside the row; a row more for the partial last tile row.
        words_ = tiles_x_ / 64 + 2;
        bits_.assign(static_cast<size_t>(words_) * static_cast<size_t>(tiles_y_ + 1), ~uint64_t{0});
        // The tiles some box covers closed, to be opened cell by cell: only they are visited,
        // so that a frame of few boxes pays little for the map.
        for (const int32_t t : cover.set_tiles)
            flip(t);
    }

    // Opens the tiles whose last covering cell is at most cell (cells only go forward).
    void advance(int32_t cell)
    {
        const auto cells = static_cast<int32_t>(cover_.set_from.size()) - 1;
        for (; through_ < cell && through_ + 1 < cells; ++through_) {
            const auto c = static_cast<size_t>(through_ + 1);
            for (int32_t i = cover_.set_from[c + 1]; i < cover_.set_from[c]; ++i)
                flip(cover_.set_tiles[static_cast<size_t>(i)]);
        }
        through_ = std::max(through_, cell);
    }

    // The cell the bits stand for: the last one advance was given.
    int32_t cell() const { return through_; }

    // The open tiles tx0 .. tx0 + n - 1 of tile row ty (n 1 .. 64) as bits, tile tx0 at bit 0.
    // ty may be the partial last tile row and the tiles may reach the partial last column:
    // those are open.
    uint64_t row_bits(int32_t tx0, int32_t n, int32_t ty) const { return columns_of(tx0, n).bits(ty); }

    // row_bits of the tile rows one after another for the same tiles: where their bits lie in
    // a row's words is worked out once, for the rows of a stamp.
    struct columns {
        const uint64_t *first; // tile row 0's word of tile tx0
        size_t words;          // words per tile row
        int32_t shift;         // tx0's bit in that word
        uint64_t mask;
        // row_bits(tx0, n, ty).
        uint64_t bits(int32_t ty) const
        {
            const uint64_t *at = first + static_cast<size_t>(ty) * words;
            // The next word's bits shifted in by two steps, so that a shift of 0 takes none.
            return ((at[0] >> shift) | ((at[1] << 1) << (63 - shift))) & mask;
        }
    };
    columns columns_of(int32_t tx0, int32_t n) const
    {
        return {bits_.data() + static_cast<size_t>(tx0 >> 6), static_cast<size_t>(words_), tx0 & 63,
                n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1};
    }

private:
    // Turns the bit of tile (ty << 16) | tx.
    void flip(int32_t t)
    {
        const auto tx = static_cast<size_t>(t & 0xFFFF), ty = static_cast<size_t>(t >> 16);
        bits_[ty * static_cast<size_t>(words_) + (tx >> 6)] ^= uint64_t{1} << (tx & 63);
    }

    const genetron_cover &cover_;
    int32_t tiles_x_, tiles_y_;
    int32_t words_ = 0;
    std::vector<uint64_t> bits_;
    int32_t through_ = -1;
};

} // namespace genetron_walk
