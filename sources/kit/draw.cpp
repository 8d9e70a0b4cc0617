// The drawing table modules call through.
#include "sources/kit/kit.h"

// Gathers the line, disc, circle, triangle and polygon routines into one table of function
// pointers. This constant holds the default set; drawing code calls through the writable copy
// source_draw, so an entry replaced there reaches every later call through it.
constexpr source_draw_calls source_draw_engine = {
    .line_solid = line_solid,
    .line_solid_dotted = line_solid_dotted,
    .line_aa = line_aa,
    .line_aa_dotted = line_aa_dotted,
    .line_aa_strip = line_aa_strip,
    .line_aa_strip_greys = line_aa_strip_greys,
    .line_aa_batch = line_aa_batch,
    .line_aa_batch_widened = line_aa_batch_widened,
    .line_coltab = line_coltab,
    .disc = draw_disc,
    .disc_aa = draw_disc_aa,
    .soft_discs = draw_soft_discs,
    .circle = draw_circle,
    .circle_solid = draw_circle_solid,
    .tri_fill = tri_fill,
    .tri_fill_alpha = tri_fill_alpha,
    .polygon_fill = polygon_fill,
};

source_draw_calls source_draw = source_draw_engine;
