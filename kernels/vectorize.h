// vectorize.h: Delaunay triangulation of a sliding window of random points, for the
// VECTORIZE effect, which draws the triangles flat-coloured.
//
// A pool holds 2048 distinct random points over a rectangle (many on its borders); each
// triangulation takes the next window of n of them, triangulates them (Bowyer-Watson with a
// super triangle, points swept by y), colours every triangle from the frame at its corners and
// splits triangles whose corners disagree. Every channel keeps a pool of its own, so decks
// rendering at the same time never share one.
#pragma once

#include <cstdint>

struct vectorize_point {
    float x, y;
};

struct vectorize_triangle {
    int32_t a, b, c;  // corner indices in the work points
    float cx, cy, r2; // corner circle (r2 < 0: not computed yet); stale in the output
    uint32_t colour;  // the pixel value the triangle is drawn in
};

struct vectorize_edge {
    int32_t from, to; // (-1, -1): removed as shared
};

struct vectorize_pool {
    int32_t capacity = 0;
    vectorize_point *pool_points = nullptr; // 2048 points, then copies of the first 1024
    int32_t window_start = 0;
    vectorize_point *work_points = nullptr; // 73 * capacity + 3
    vectorize_triangle *triangles = nullptr; // 18 * capacity
    uint8_t *complete = nullptr;             // 18 * capacity
    vectorize_edge *edges = nullptr;         // 3 * capacity
    vectorize_point super_corners[3] = {};
    int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0; // rectangle the points lie in
};

// Allocates the pool's arrays and scatters its points over (xmin, ymin)..(xmax, ymax) with
// the calling thread's generator. 1 on success; 0 when an allocation failed (nothing stays
// allocated). Where the rectangle holds fewer than 2048 places, places repeat.
int pfx_vectorize_points_init(vectorize_pool *pool, int capacity, int xmin, int ymin, int xmax, int ymax);

// Releases the pool's arrays.
void pfx_vectorize_points_free(vectorize_pool *pool);

// Triangulates the next window of n points (n is cut to the capacity and to 1024) and
// colours the triangles from pixels (stride pixels a row). The outputs point into the pool
// and stay valid until its next call. A triangulation that would outgrow the arrays stops
// inserting points. Does nothing (zero counts) on a pool that was not built.
void delaunay_triangulate(vectorize_pool *pool, const uint32_t *pixels, int stride,
                          vectorize_triangle **triangles, int *triangle_count,
                          vectorize_point **points, int *point_count, int n);
