// picliner_strips.h: the strip set, row by row, runs of equal blends cut short once they
// settle.
//
// The strips are drawn one frame row at a time: every strip over the row blends its part of
// it in the strips' order, so each pixel gets the same blends in the same order while the row
// stays in the first-level cache. Where the drift and alpha do not lag from line to line, the
// strips over a row (some 75 at 5000 lines three rows apart) all blend the same photo row in
// the same columns at the same alpha. Blending a pixel is a fixed function of the pixel, so
// once one blend of such a run leaves the row as it was, the rest of the run would too and
// is left out.
//
// Strips that follow one another in the set and blend the same photo row into each row they
// share (same columns, source column, source row less frame row, alpha) form a group: over a
// row, a group is one blend repeated as often as its strips cover that row. The rows are
// listed by group and count rather than strip by strip, so that 100000 strips over a 720-row
// frame (1.1 million strip rows, in a few groups) make a few thousand entries.
#pragma once

#include "gfx/blit.h"
#include "platform/big_page_vector.h"
#include "sources/picliner/picliner_hidden.h"
#include "sources/picliner/picliner_paths.h"
#include "sources/picliner/picliner_repeat_table.h"
#include "sources/picliner/picliner_strip_edges.h"
#include "sources/picliner/picliner_strip_suffix.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

struct picture;

// What the strip set keeps between renders, so that nothing is allocated once it has grown.
struct picliner_strip_work {
    // The strips drawn, clipped: the frame rows of each. The rest of what a strip blends is
    // its group's (group_blends), so that a set of 100000 strips takes 8 bytes a strip rather
    // than a whole rectangle and alpha (2.5 MB, which the first frame touches page by page).
    struct strip {
        int32_t y, h;
    };
    big_page_vector<strip> strips;
    big_page_vector<int32_t> group_first; // per group: its first strip; then one past the last
    // Per group, what its strips blend into a frame row: columns x .. end - 1, photo row less
    // frame row offset, photo column less frame column shift, at alpha. Rows under many groups
    // read these rather than the groups' strips (far apart among thousands, a cache miss each).
    struct group_blend {
        int32_t x, end, offset, shift;
        uint8_t alpha;
        // Equal blends are those of strips that picliner_same_in_row finds the same.
        bool operator==(const group_blend &) const = default;
    };
    big_page_vector<group_blend> group_blends;
    // The group blends its row count times. (Which row is where it lies: row_start.)
    struct entry {
        int32_t group, count;
    };
    std::vector<int32_t> row_start, row_fill; // per row: where its entries begin in row_entries
    big_page_vector<entry> row_entries; // by row, groups in their order within a row
    std::vector<int32_t> cover;       // a group's strips over each row, as steps
    std::vector<int8_t> photo_row_opaque; // per photo row: 1 all A 255, 0 not, -1 not looked at
    std::vector<picliner_row_blend> row_blends; // the blends of the row worked out from its pixels' last strips
    // The columns each of the same blends covers, for the row's end columns that only some
    // of them cover (picliner_strip_edges.h).
    std::vector<picliner_edge_columns> edge_columns;
    std::vector<uint8_t> settled;        // per row and block of sixteen columns: stored, final
    // Where the groups are small (the drift or alpha lags from line to line), they are listed
    // as pieces by their top row, one entry a piece rather than one a row of a group, and a
    // row's entries are put together in row_entries, the same as by row, only when the row is
    // drawn (picliner_strip_starts.cpp).
    struct piece {
        int32_t group, top;
        uint64_t counts; // four bits a row: the piece's strips over row top + k in bits 4 k ..
    };
    // A group's blend as the pieces carry it: group_blend in 16 bytes, its columns in 16 bits
    // (pieces are made only for frames at most INT16_MAX wide). A row's entries are put
    // together with their blends from the pieces alone, read in the order they lie, rather
    // than each from its group's record among thousands (a cache miss each).
    struct piece_blend {
        int32_t offset, shift;
        int16_t x, end;
        uint8_t alpha;
    };
    bool by_start = false;
    big_page_vector<piece> pieces;   // in the strips' order
    std::vector<int32_t> start_first;    // per row: where the pieces of that top row begin in start_pieces
    // Per row: the counts of the pieces of that top row or-ed together, so that the rows none
    // of them reaches are known without walking them.
    std::vector<uint64_t> start_reach;
    // A piece as listed by its top row: its place in pieces, its group and counts, so that a
    // row's pieces are read where they lie listed, not one cache line each in pieces.
    struct placed_piece {
        int32_t index, group;
        uint64_t counts;
        piece_blend blend;
    };
    big_page_vector<placed_piece> start_pieces; // the pieces by top row, in their order within a row
    // With the strips listed as pieces (by_start): the blend of each of row_entries, its group's,
    // put together with them. Listed by row, the blends are read from group_blends.
    std::vector<piece_blend> entry_blends;
    std::vector<int32_t> row_count;      // per row: its entries
    std::vector<int32_t> row_group;      // per row: the group last counted in row_count
    // Per group: the rows its strips cover where those are one span of rows, else (0, 0).
    big_page_vector<std::pair<int32_t, int32_t>> group_rows;
    // The pieces of some top rows up to live_row with a strip over that row or a row below it
    // (picliner_row_all_entries: which top rows), in the strips' order, their counts from row
    // live_row on (four bits a row, that row in the lowest four): the first live_count of
    // live. The next row's are made from these, so that a row's entries are put together from
    // records read in the order they lie rather than one cache line each among all the pieces.
    using live_piece = placed_piece;
    std::vector<live_piece> live, live_next;
    int32_t live_count = 0, live_row = -1;
    int32_t blocks = 0;                  // blocks of sixteen columns a row
    picliner_paths paths;                // the render's, given to the listing
    bool any_settled = false;            // some block flagged in settled
    // The tables of long runs of equal faint opaque strips over a row (a frame's at most
    // picliner_repeat_tables::most_made), kept from frame to frame.
    picliner_repeat_tables repeat_tables;
};

// Whether strips a and b blend the same photo pixels at the same alpha into any frame row
// both cover.
inline bool picliner_same_in_row(const blit_rect &a, uint8_t a_alpha, const blit_rect &b, uint8_t b_alpha)
{
    return a.x == b.x && a.w == b.w && a.sx == b.sx && a.sy - a.y == b.sy - b.y && a_alpha == b_alpha;
}

// The fewest strip entries over a row for which it is worked out from each pixel's last
// strips rather than strip by strip.
constexpr int32_t picliner_suffix_strips = 24;

// The strip set draws img_composite(frame, d.x, d.y, d.w, d.h, &p, d.sx, d.sy, 1, 0, d.alpha)
// for every draw whose hidden flag is 0, in order, into a frame of render size, in the three
// steps below: listed, the settled pixels stored, the rest finished.

// The strips of the draws not hidden, listed by frame row into work, which keeps paths for
// the drawing steps.
struct picliner_line_draws;
void picliner_list_strips(const picture &p, const picliner_line_draws &draws, std::span<const uint8_t> hidden,
                          const picliner_paths &paths, picliner_strip_work &work);
// Stores the frame pixels that the listed strips settle whatever the frame holds under them
// (where a row lies under many strips), and flags their blocks in work.settled: those pixels
// are final, and whatever is drawn under the strips need not reach them. Nothing unless the
// paths listed with allow the 512-bit bodies on the built-in table (avx512_built_in).
void picliner_settle_strips(uint32_t *frame, const picture &p, picliner_strip_work &work);
// Blends the listed strips into every pixel not flagged.
void picliner_finish_strips(uint32_t *frame, const picture &p, picliner_strip_work &work);

// How many strips cover frame row y, as listed.
int32_t picliner_strips_over(const picliner_strip_work &work, int32_t y);
// The rows a piece may span, and the strips it may hold.
constexpr int32_t picliner_piece_rows = 16, picliner_piece_strips = 8;
// The fewest entries a frame row, on average, for which the strips are listed as pieces:
// fewer make a listing by row that stays in the caches, cheaper than putting each row's last
// entries together from the pieces.
constexpr int32_t picliner_piece_row_entries = 384;
// The groups of work.strips cut into pieces of consecutive strips of one group that span at
// most picliner_piece_rows rows, listed by top row, where that makes far fewer entries than
// listing each group's rows and those are many; false, with nothing listed, where not.
bool picliner_list_pieces(picliner_strip_work &work);
// With the strips listed as pieces (work.by_start): the last n (at most) entries of frame row
// y, or all of them, as listing by row makes them, into work.row_entries from its start; how
// many.
int32_t picliner_row_last_entries(picliner_strip_work &work, int32_t y, int32_t n);
int32_t picliner_row_all_entries(picliner_strip_work &work, int32_t y);
// With the strips listed as pieces: work.live moved on to frame row y, so that its first
// live_count pieces with a strip over row y (the lowest four bits of counts) are the pieces
// over it in the strips' order, from which picliner_row_all_entries puts its entries together.
void picliner_row_live(picliner_strip_work &work, int32_t y);
