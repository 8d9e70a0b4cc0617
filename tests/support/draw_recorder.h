// draw_recorder: the drawing calls that modules make through source_draw (sources/kit/kit.h),
// recorded in order while the recorder lives, and drawn as well unless asked not to.
//
//     draw_recorder rec;
//     deck.render();
//     for (const draw_call &c : rec.of(draw_call::line_coltab)) ...
//
// A list of soft discs (source_draw.soft_discs) is recorded as a disc call and a disc_aa call
// for each of its discs, in order; a strip of antialiased lines (source_draw.line_aa_strip)
// as a line_aa call with skip_first 1 for each of its pieces; a batch of antialiased lines
// (source_draw.line_aa_batch) as a line_aa call with skip_first 0 for each of its segments.
//
// One recorder at a time. Calls from several render threads are recorded under a lock, in
// the order they arrive.
#pragma once

#include "sources/kit/kit.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct draw_call {
    enum kind_t : uint8_t {
        line_solid,
        line_solid_dotted,
        line_aa,
        line_aa_dotted,
        line_coltab,
        disc,
        disc_aa,
        circle,
        circle_solid,
        tri_fill,
        tri_fill_alpha,
        polygon_fill,
    };
    kind_t kind;
    uint32_t *frame;
    int32_t x0, y0, x1, y1; // a line's ends; a disc's or circle's centre in x0, y0
    int32_t r;              // a disc's or circle's radius
    int32_t step;           // a dotted line's step
    uint8_t rgb[3];         // R, G, B
    int32_t alpha;          // alpha, or the blend weight of line_coltab
    uint8_t skip_first;
    int channel;            // a triangle's render channel
    int32_t corners[3][2];  // a triangle's corners (screen x, y)
    int32_t count;          // a polygon's number of points
    float points[8][2];     // its first eight points (x, y)
};

class draw_recorder {
public:
    explicit draw_recorder(bool draw = true);
    ~draw_recorder();
    draw_recorder(const draw_recorder &) = delete;
    draw_recorder &operator=(const draw_recorder &) = delete;

    std::vector<draw_call> calls() const;
    std::vector<draw_call> of(draw_call::kind_t kind) const;
    void clear();

    // Used by the recording functions.
    void add(const draw_call &call);
    bool draws() const { return draw_; }

private:
    bool draw_;
    source_draw_calls saved_;
    mutable std::mutex lock_;
    std::vector<draw_call> calls_;
};
