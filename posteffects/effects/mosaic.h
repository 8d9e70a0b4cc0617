// mosaic.h: effects that coarsen the picture.
//
// MOSAIC repeats the first pixel of every run of n along rows, columns or both; MOSAIC 8/16
// fills 8 x 8 or 16 x 16 cells, flat or with a bilinear blend of corner colours; VECTORIZE
// redraws the frame as the flat-coloured triangles (filled or outlined) of a Delaunay
// triangulation of the channel's sliding window of points.
#pragma once

struct module_msg;

void pfx_apply_mosaic(module_msg *msg);
void pfx_apply_mosaic816(module_msg *msg);
void pfx_apply_vectorize(module_msg *msg);
