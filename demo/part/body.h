// body.h: a human figure driven by a BVH motion and drawn from the groups of one mesh.
//
// Every draw walks the motion's joint tree from the root. A joint's pose is its parent's
// pose times its rest matrix times its motion matrix, blended linearly (element by element,
// not re-orthonormalised) between two stored frames: with f = current_frame and n the
// joint's motion frames, frame i = trunc(f) mod n and j = trunc(f + 1) mod n, weight
// f - trunc(f) toward j; so 1.0 shows motion frame 1 and the last frame blends toward
// frame 0. For every child of a joint the joint's mesh group is drawn once, at the pose,
// scaled by 44.16 (mesh units to motion units) and mirrored in y, moved and scaled by the
// joint's row of the figure-part table ("head" group 18 ... "rFoot" group 0; names are
// compared exactly); a name in no row draws nothing, and joints without children (End
// Sites) only make their parent draw. The draw leaves lighting off and the front material
// set to the figure's.
//
// A joint that holds no motion frame is not drawn, nor is anything below it. Drawing runs
// on the thread that holds the part's OpenGL context; one body is drawn by one thread at a
// time (matrix_stack and name change while it draws).
#pragma once

#include "demo/part/bvh.h"
#include "demo/part/movable.h"
#include "demo/toolkit/mesh_model.h"

#include <deque>
#include <memory>
#include <string>

struct body : movable {
    // Reads the motion file; current_frame 1.0; the identity on matrix_stack. Throws
    // fileNotFound when the file cannot be opened (what was built is freed again).
    explicit body(std::string path);

    // current_frame + 1, back to 1.0 once it reaches the root's stored matrices (motion
    // frames + 1).
    void advance() override;

    std::deque<mat4> matrix_stack; // the identity, and during a draw one pose per joint
    float current_frame = 1.0f;
    const mesh_model *figure_mesh = nullptr; // the mesh of the latest draw; not owned
    std::unique_ptr<bvh_motion> motion;
};

// Draws the figure at current_frame under the current modelview matrix, from mesh's
// groups, inside a matrix push and pop (with show_box the world box first).
void body_draw(body *b, const mesh_model *mesh);

// Draws joint and the joints below it, however deep they nest (no recursion).
void body_draw_joint(body *b, const bvh_joint *joint);

// The pose of joint at b's current_frame under the parent pose; the joint must hold at least
// one motion frame.
mat4 body_joint_pose(const body *b, const bvh_joint *joint, const mat4 &parent);
