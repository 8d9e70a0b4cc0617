// displacement.h: effects that move pixels rather than change their colours.
//
// OFFSET pulls every pixel from the place a pair of displacement pictures names; SHIFT
// scrolls the frame with wrap-around; VERTICAL 3D extrudes the picture upward by
// brightness; 3D SPHERE bulges it along the radius; 3D PLANE shows it as a turned and scaled
// textured quad on black; KALEIDO tiles the frame with mirrored triangles of it; TILE blends
// its edges so that it repeats without seams.
#pragma once

struct module_msg;

void pfx_apply_offset(module_msg *msg);
void pfx_apply_shift(module_msg *msg);
void pfx_apply_vertical3d(module_msg *msg);
void pfx_apply_sphere3d(module_msg *msg);
void pfx_apply_plane3d(module_msg *msg);
void pfx_apply_kaleido(module_msg *msg);
void pfx_apply_tile(module_msg *msg);
