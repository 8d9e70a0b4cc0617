// picliner_hidden.h: the lines of a set that later lines overwrite whole, found before drawing.
//
// A line blended at alpha 255 from photo pixels whose own alpha is 255 goes through row 127 of
// the blend table for the colour and row 0 for what lies under it. While those rows copy and
// drop exactly (coltab_ends_exact), its colour bytes are the photo's whatever the frame held,
// so an earlier line of the same set that it covers whole leaves no trace in the colours. Its
// only trace is in the A byte, which every line raises by (A x alpha) >> 8, saturating: with the
// covering line's 254 added, an earlier line of alpha 2 or more would have made it 255, so the
// spans of such hidden lines are set to 255 after the set is drawn (A never falls, so the
// moment does not matter).
//
// The columns set covers one frame column per line (lanes along x, spans down the rows); the
// strips set covers rows (lanes along y, spans along the columns). A line is hidden only when
// for each of its lanes a later opaque line (or several overlapping ones) already covered its
// span. Draws keep their order; hidden ones are only left out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct picture;

// One line's img_composite call: destination, size, source corner and alpha.
struct picliner_draw {
    int32_t x, y, w, h, sx, sy;
    uint8_t alpha;
};

// The outcome for one set; kept by the caller between renders so that nothing is allocated
// per frame once it has grown.
struct picliner_hidden {
    std::vector<uint8_t> hidden;         // per draw: 1 = leave it out
    std::vector<int32_t> fix_lo, fix_hi; // per lane: the span whose A bytes become 255
    std::vector<int32_t> cover_lo, cover_hi;
    bool any = false; // some draw is hidden
};

// Finds the hidden draws of one set drawn in the order given, for photo p (type 2) into a
// frame of render size. columns: the set's draws are one column wide (else rows of strips).
// Nothing is hidden unless the blend table's ends are exact and every photo pixel the set
// reads has A 255.
struct picliner_line_draws;
void picliner_find_hidden(const picliner_line_draws &draws, const picture &p, bool columns, picliner_hidden &out);

// Sets the A byte of the fix spans to 255 (nothing when out.any is false).
void picliner_hidden_fix(uint32_t *frame, bool columns, const picliner_hidden &out);
