/*
 * Draws a figure by walking a joint tree and placing mesh groups at the joints' poses. body_draw
 * remembers the mesh, then body_draw_joint keeps two stacks in step: a local one of joints with
 * their next child, and matrix_stack, whose top is the pose of the joint being drawn.
 * body_joint_pose derives a pose from the parent's and two stored frames picked by current_frame,
 * which advance moves on. draw_part picks the mesh group by joint name.
 */
#include "demo/part/body.h"

#include "platform/gl.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct figure_row {
    const char *name;
    bool moved;
    float offset[3];
    float scale; // 0: none
    int32_t group;
};

const figure_row figure_parts[] = {
    {"head", true, {0, -0.18f, 0}, 0, 18},
    {"neck", true, {0, -0.08f, 0}, 0, 17},
    {"chest", true, {0, -0.23f, 0.049f}, 1.09f, 16},
    {"abdomen", true, {0, 0.035f, -0.03f}, 1.04f, 6},
    {"rThigh", false, {}, 0, 4},
    {"rCollar", true, {-0.07f, -0.053f, 0}, 0, 14},
    {"lCollar", true, {0.07f, -0.053f, 0}, 0, 15},
    {"lShldr", true, {0.119f, -0.06f, 0}, 1.1f, 12},
    {"rShldr", true, {-0.1f, -0.06f, 0}, 1.1f, 13},
    {"rForeArm", true, {-0.1f, -0.06f, -0.02f}, 1.1f, 10},
    {"lForeArm", true, {0.154f, -0.06f, -0.02f}, 1.1f, 11},
    {"lHand", true, {0.14f, -0.07f, 0}, 1.1f, 9},
    {"rHand", true, {-0.14f, -0.07f, 0}, 1.1f, 8},
    {"lThigh", true, {0, 0, 0.046f}, 0, 5},
    {"rShin", true, {-0.032f, 0.031f, -0.058f}, 0, 3},
    {"lShin", true, {0.032f, 0.021f, 0.033f}, 0, 3},
    {"lFoot", true, {0.042f, 0.05f, 0.14f}, 0, 1},
    {"rFoot", true, {-0.042f, 0.05f, 0.02f}, 0, 0},
};

const float figure_ambient[4] = {0.9f, 0.6f, 0.3f, 1.0f};
const float figure_diffuse[4] = {0.8f, 0.7f, 0.5f, 1.0f};
const float figure_specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};

// The whole part of f toward zero as a signed 32-bit value (held to its range; NaN gives 0)
// reinterpreted as unsigned.
uint32_t whole_frame(float f)
{
    // Only NaN differs from itself; it must leave here because casting it to an integer is
    // undefined.
    if (!(f == f))
        return 0;
    const float t = std::trunc(f);
    int32_t whole;
    if (t >= 2147483648.0f)
        whole = INT32_MAX;
    else if (t < -2147483648.0f)
        whole = INT32_MIN;
    else
        whole = static_cast<int32_t>(t);
    // A negative value wraps, -1 to 4294967295, so the caller's modulo still gives a valid index.
    return static_cast<uint32_t>(whole);
}

// parent x rest x frame, the frame being a rotation followed by a translation.
mat4 placed(const mat4 &parent, const mat4 &rest, const mat4 &frame)
{
    mat4 m = mat4_multiply(parent, rest);
    mat4_translate(&m, frame.m[12], frame.m[13], frame.m[14]);
    mat4_apply_basis(&m, frame);
    return m;
}

void draw_part(const body *b, const std::string &name)
{
    for (const figure_row &row : figure_parts) {
        if (name != row.name)
            continue;
        if (row.moved)
            glTranslatef(row.offset[0], row.offset[1], row.offset[2]);
        // Scaling after the move leaves the row's offset itself unscaled.
        if (row.scale != 0)
            glScalef(row.scale, row.scale, row.scale);
        mesh_model_draw(b->figure_mesh, row.group);
        return;
    }
}

} // namespace

body::body(std::string path) : motion(std::make_unique<bvh_motion>(path))
{
    // This bottom entry is the parent pose of the root joint.
    mat4 identity;
    mat4_set_identity(&identity);
    matrix_stack.push_back(identity);
}

void body::advance()
{
    current_frame += 1.0f;
    const size_t stored = motion->root ? motion->root->frame_matrices.size() : 0;
    // With 4 stored matrices the frame runs 1, 2, 3 and back to 1. Written negated, the test also
    // resets a NaN.
    if (!(current_frame < static_cast<float>(stored)))
        current_frame = 1.0f;
}

mat4 body_joint_pose(const body *b, const bvh_joint *joint, const mat4 &parent)
{
    const std::vector<mat4> &f = joint->frame_matrices;
    // f[0] is the rest matrix, so motion frame i sits at f[i + 1]. With 4 matrices n is 3, and
    // current_frame 2.25 gives i = 2, j = 0, t = 0.25: f[3] blended a quarter toward f[1]. A
    // single matrix would make n zero and the modulo a division by zero.
    const uint32_t n = static_cast<uint32_t>(f.size() - 1);
    const uint32_t i = whole_frame(b->current_frame) % n;
    const uint32_t j = whole_frame(b->current_frame + 1.0f) % n;
    const float t = b->current_frame - std::trunc(b->current_frame);
    const mat4 a = placed(parent, f[0], f[i + 1]);
    const mat4 c = placed(parent, f[0], f[j + 1]);
    return mat4_add(a, mat4_mul_scalar(mat4_sub(c, a), t));
}

void body_draw(body *b, const mesh_model *mesh)
{
    b->figure_mesh = mesh;
    glPushMatrix();
    if (b->show_box)
        movable_draw_world_bbox(b);
    if (b->motion->root)
        body_draw_joint(b, b->motion->root);
    glPopMatrix();
}

void body_draw_joint(body *b, const bvh_joint *joint)
{
    if (joint->frame_matrices.size() < 2)
        return;
    // Depth first without recursion: a motion file may nest joints deeper than the stack
    // could follow. Each level holds its joint and the next child to draw; the joint's pose
    // stays on matrix_stack until its children are done.
    struct level {
        const bvh_joint *joint;
        size_t next_child;
    };
    std::vector<level> levels;
    levels.push_back({joint, 0});
    b->matrix_stack.push_back(body_joint_pose(b, joint, b->matrix_stack.back()));
    while (!levels.empty()) {
        level &at = levels.back();
        if (at.next_child == at.joint->children.size()) {
            // Both stacks drop together, so back() is again the parent's pose.
            b->matrix_stack.pop_back();
            levels.pop_back();
            continue;
        }
        const bvh_joint *child = at.joint->children[at.next_child++];
        const mat4 &pose = b->matrix_stack.back();
        glPushMatrix();
        // The pose is already accumulated from the root, so each draw starts from the caller's
        // matrix and OpenGL's limited matrix stack does not grow with the nesting.
        glMultMatrixf(pose.m);
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT, GL_AMBIENT, figure_ambient);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, figure_diffuse);
        glMaterialfv(GL_FRONT, GL_SPECULAR, figure_specular);
        glScalef(44.16f, 44.16f, 44.16f);
        b->name = at.joint->name;
        // The flip also applies to the table's offsets: the head's y of -0.18 becomes +7.95 in the
        // joint's axes (0.18 x 44.16).
        glScalef(1.0f, -1.0f, 1.0f);
        glPushMatrix();
        draw_part(b, b->name);
        glPopMatrix();
        glDisable(GL_LIGHTING);
        glPopMatrix();
        if (!child->children.empty() && child->frame_matrices.size() >= 2) {
            b->matrix_stack.push_back(body_joint_pose(b, child, b->matrix_stack.back()));
            // This may reallocate levels and leave the reference at dangling, so it has to remain
            // the last step of the pass.
            levels.push_back({child, 0});
        }
    }
}
