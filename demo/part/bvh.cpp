/*
 * Builds a joint tree and its per-frame matrices from a stream of tokens. bvh_file_load hands each
 * token to bvh_parse, where keywords set the state and other tokens go to plain_token. The
 * hierarchy has to come first: the frame-time number makes bvh_compute_joint_matrices store the
 * rest matrices and fill joint_list, and motion_value then deals the values out along that list.
 * Values gather in the scratch matrices until close_joint turns them into one frame and moves on
 * to the next joint.
 */
#include "demo/part/bvh.h"

#include "demo/part/file_not_found.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

struct part_row {
    const char *joint;
    const char *mesh; // null: the joint gets no part, and the search ends
};

const part_row joint_parts[] = {
    {"LeftKnee", "Other/obj/leftforeleg.obj"},
    {"RightKnee", "Other/obj/rightforeleg.obj"},
    {"LeftHip", "Other/obj/leftthigh.obj"},
    {"RightHip", "Other/obj/rightthigh.obj"},
    {"LeftAnkle", "Other/obj/leftfoot.obj"},
    {"RightAnkle", "Other/obj/rightfoot.obj"},
    {"Chest", nullptr},
    {"Chest2", "Other/obj/torso.obj"},
    {"LeftShoulder", "Other/obj/leftshoulder.obj"},
    {"RightShoulder", "Other/obj/rightshoulder.obj"},
    {"LeftElbow", "Other/obj/leftforearm.obj"},
    {"RightElbow", "Other/obj/rightforearm.obj"},
    {"LeftWrist", "Other/obj/lefthand.obj"},
    {"RightWrist", "Other/obj/righthand.obj"},
    {"Neck", "Other/obj/neck.obj"},
    {"Head", "Other/obj/head.obj"},
};

// The index in this array is stored as the channel code, so the order must match bvh_channel:
// "Zrotation" at index 3 is bvh_z_rotation.
const char *const channel_names[] = {"Xposition", "Yposition", "Zposition", "Zrotation", "Xrotation", "Yrotation"};

// atof's number as a float32; beyond the float range it becomes an infinity.
float real_of(const std::string &token)
{
    // Text that cannot be read as a number gives 0.
    const double d = std::atof(token.c_str());
    // Converting a double beyond the float range is undefined in C++, so both ends are caught
    // before the cast.
    if (d > FLT_MAX)
        return INFINITY;
    if (d < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(d);
}

// atoi's number, held to the int32 range.
int32_t integer_of(const std::string &token)
{
    errno = 0;
    // Where long has 32 bits strtol itself stops at the limits; where it has 64 the two tests
    // below do so.
    const long v = std::strtol(token.c_str(), nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

mat4 identity()
{
    mat4 m;
    mat4_set_identity(&m);
    return m;
}

// The translate and rotate calls build on what a matrix already holds, so each joint's frame has
// to start from identities.
void reset_scratch(bvh_motion *m)
{
    m->scratch_translation = identity();
    m->scratch_rot_y = identity();
    m->scratch_rot_x = identity();
    m->scratch_rot_z = identity();
}

bvh_joint *new_joint(bvh_motion *m, bvh_joint *parent)
{
    // Each joint is allocated on its own, so the raw pointers in root, parent, children and
    // joint_list stay valid when this vector grows.
    m->joints.push_back(std::make_unique<bvh_joint>());
    bvh_joint *j = m->joints.back().get();
    j->parent = parent;
    if (parent)
        parent->children.push_back(j);
    return j;
}

// Looks the joint up by its exact name, which must be set before the call; a name outside the
// table leaves part null.
void attach_part(bvh_joint *joint)
{
    for (const part_row &row : joint_parts) {
        if (joint->name != row.joint)
            continue;
        if (!row.mesh)
            return;
        try {
            joint->part = std::make_unique<rigid>(row.mesh);
        } catch (const fileNotFound &) {
            throw fileNotFound();
        }
        joint->part->local_matrix.m[10] = 1.0f;
        return;
    }
}

// Appends the frame the scratch matrices hold to the joint and starts the next joint.
void close_joint(bvh_motion *m, bvh_joint *joint)
{
    // The translation is the leftmost factor, so the rotations do not turn it.
    const mat4 rotation = mat4_multiply(mat4_multiply(m->scratch_rot_z, m->scratch_rot_x), m->scratch_rot_y);
    joint->frame_matrices.push_back(mat4_multiply(m->scratch_translation, rotation));
    reset_scratch(m);
    m->channel_index = 0;
    // After the last listed joint the next value opens a new motion frame at the first one: with 3
    // joints the index runs 0, 1, 2, 0.
    if (++m->joint_index >= static_cast<int32_t>(m->joint_list.size()))
        m->joint_index = 0;
}

void motion_value(bvh_motion *m, const std::string &token)
{
    // Counted before the early returns, so values that no joint takes still enter the bodyparts
    // figure.
    ++m->value_count;
    if (m->joint_list.empty())
        return;
    // Joints without channels take the identity and no value; when no listed joint has a
    // channel the value goes nowhere.
    const size_t listed = m->joint_list.size();
    // Counts the joints without channels from joint_index on, wrapping at the end of the list.
    // With 4 joints, index 1 and no channels on joints 1 and 2, skip is 2: both are closed and
    // joint 3 takes the value. The bound on skip ends the search when no joint has channels.
    size_t skip = 0;
    while (skip < listed && m->joint_list[(m->joint_index + skip) % listed]->channels.empty())
        ++skip;
    if (skip == listed)
        return;
    for (; skip > 0; --skip)
        close_joint(m, m->joint_list[m->joint_index]);
    // Looked up only now, because close_joint has moved joint_index past the skipped joints.
    bvh_joint *joint = m->joint_list[m->joint_index];
    const float v = real_of(token);
    // Degrees to radians with the sign turned: 90 becomes -1.5707965. Position channels use v
    // itself.
    const float angle = static_cast<float>(static_cast<double>(v) * 3.141593 / -180.0);
    switch (joint->channels[m->channel_index]) {
    case bvh_x_position: mat4_translate(&m->scratch_translation, v, 0, 0); break;
    case bvh_y_position: mat4_translate(&m->scratch_translation, 0, v, 0); break;
    case bvh_z_position: mat4_translate(&m->scratch_translation, 0, 0, v); break;
    case bvh_z_rotation: mat4_rotate_z_radians(&m->scratch_rot_z, angle); break;
    case bvh_x_rotation: mat4_rotate_x_radians(&m->scratch_rot_x, angle); break;
    case bvh_y_rotation: mat4_rotate_y_radians(&m->scratch_rot_y, angle); break;
    default: break;
    }
    // Closing on the last channel resets channel_index, which keeps the lookup in the switch
    // within range. A joint with six channels closes on its sixth value.
    if (++m->channel_index >= static_cast<int32_t>(joint->channels.size()))
        close_joint(m, joint);
}

// The first token is the count and the following ones are names; pending_channels at 0 means the
// count is still to come. "3 Zrotation Xrotation Yrotation" sets it to 3, stores 3, 4, 5 and then
// returns to idle. An unknown name stores nothing and does not count.
void channel_token(bvh_motion *m, const std::string &token)
{
    bvh_joint *joint = m->current_joint;
    if (m->pending_channels == 0) {
        m->pending_channels = integer_of(token);
    } else if (joint) {
        for (int32_t code = 0; code < 6; ++code)
            if (token == channel_names[code]) {
                joint->channels.push_back(code);
                break;
            }
    }
    const size_t have = joint ? joint->channels.size() : 0;
    // The sign is tested first because a negative count cast to size_t would become a huge number.
    if (m->pending_channels >= 0 && have == static_cast<size_t>(m->pending_channels)) {
        m->state = bvh_idle;
        m->pending_channels = 0;
    }
}

// A token that is no keyword, read by the current state.
void plain_token(bvh_motion *m, const std::string &token)
{
    switch (m->state) {
    case bvh_offset:
        // Without a joint the numbers are dropped but still counted, so the state ends after three
        // either way.
        if (m->current_joint)
            m->current_joint->offset[m->offset_index] = real_of(token);
        if (++m->offset_index == 3) {
            m->offset_index = 0;
            m->state = bvh_idle;
        }
        break;
    case bvh_channels: channel_token(m, token); break;
    case bvh_joint_name:
        if (m->current_joint) {
            m->current_joint->name = token;
            attach_part(m->current_joint);
        }
        m->state = bvh_idle;
        break;
    case bvh_root_name:
        if (m->root)
            m->root->name = token;
        m->state = bvh_idle;
        break;
    case bvh_frames:
        // Provisional: bvh_file_load replaces this with the number of matrices really built.
        m->frame_count = integer_of(token);
        m->state = bvh_idle;
        break;
    case bvh_frame_time:
        m->frame_time = real_of(token);
        m->state = bvh_values;
        m->current_joint = m->root;
        // Building twice would append second rest matrices and list the joints again. The test on
        // the root's own matrices covers a root without children, whose joint_list stays empty
        // after the first build.
        if (m->root && m->joint_list.empty() && m->root->frame_matrices.empty())
            bvh_compute_joint_matrices(m, m->root);
        break;
    case bvh_values: motion_value(m, token); break;
    default: break;
    }
}

} // namespace

bvh_motion::bvh_motion(std::string path)
{
    try {
        bvh_file_load(this, path);
    } catch (const fileNotFound &) {
        throw fileNotFound();
    }
}

void bvh_file_load(bvh_motion *m, std::string path)
{
    m->channel_index = 0;
    m->joint_index = 0;
    m->value_count = 0;
    reset_scratch(m);
    std::ifstream in(path);
    if (!in.is_open()) {
        std::cout << "File \"" << path << "\" not found.\n";
        throw fileNotFound();
    }
    std::cout << "File \"" << path << "\" found.\n";
    std::vector<std::string> tokens;
    std::string token;
    while (in >> token)
        tokens.push_back(token);
    m->state = bvh_idle;
    try {
        for (const std::string &t : tokens)
            bvh_parse(m, t);
    } catch (const fileNotFound &) {
        throw fileNotFound();
    }
    in.close();
    // Includes the rest matrix, so two complete motion frames give 3.
    m->frame_count = m->joint_list.empty() ? 0 : static_cast<int32_t>(m->joint_list.front()->frame_matrices.size());
    std::cout << "framesNum = " << m->frame_count << "\nframetime = " << m->frame_time << "\n";
    // Widened first, so that tripling the count cannot overflow.
    const int64_t per_frame = 3 * static_cast<int64_t>(m->frame_count);
    // With no listed joint per_frame is 0; the test avoids the division and the printed figure is
    // -1.
    const int64_t parts = (per_frame > 0 ? m->value_count / per_frame : 0) - 1;
    std::cout << parts << " bodyparts\n";
}

void bvh_parse(bvh_motion *m, const std::string &token)
{
    if (token == "HIERARCHY") {
        std::cout << m->state << std::endl;
        // Sets no state of its own; in the idle state at the start of a file plain_token ignores
        // it.
        plain_token(m, token);
    } else if (token == "OFFSET") {
        // An earlier OFFSET cut short by a keyword must not shift these three numbers.
        m->offset_index = 0;
        m->state = bvh_offset;
    } else if (token == "ROOT") {
        m->root = new_joint(m, nullptr);
        m->current_joint = m->root;
        m->state = bvh_root_name;
    } else if (token == "{") {
    } else if (token == "}") {
        // The root's closing brace leaves current_joint on the root, so it does not become null by
        // climbing.
        if (m->current_joint && m->current_joint != m->root) {
            m->current_joint = m->current_joint->parent;
            m->state = bvh_idle;
        }
    } else if (token == "JOINT") {
        // Before any ROOT there is no joint to hang it on.
        if (m->current_joint)
            m->current_joint = new_joint(m, m->current_joint);
        m->state = bvh_joint_name;
    } else if (token == "CHANNELS") {
        m->state = bvh_channels;
    } else if (token == "End") {
        m->state = bvh_end;
    } else if (token == "Site") {
        // The end site becomes a nameless child, closed by its own brace. It gives its parent a
        // child, which puts the parent in joint_list, while the site itself takes no motion
        // values.
        if (m->current_joint)
            m->current_joint = new_joint(m, m->current_joint);
        m->state = bvh_idle;
    } else if (token == "MOTION") {
        m->state = bvh_motion_section;
    } else if (token == "Frames:") {
        m->state = bvh_frames;
    } else if (token == "Frame") {
        m->state = bvh_frame;
    } else if (token == "Time:") {
        m->state = bvh_frame_time;
    } else {
        plain_token(m, token);
    }
}

void bvh_compute_joint_matrices(bvh_motion *m, bvh_joint *joint)
{
    // Pre-order without recursion: a deep file cannot exhaust the stack.
    std::vector<bvh_joint *> pending = {joint};
    while (!pending.empty()) {
        bvh_joint *j = pending.back();
        pending.pop_back();
        mat4 rest = identity();
        mat4_translate(&rest, j->offset[0], j->offset[1], j->offset[2]);
        j->frame_matrices.push_back(rest);
        // Joints left out here keep the rest matrix alone.
        if (!j->children.empty())
            m->joint_list.push_back(j);
        // Pushed in reverse so that the first child is popped first: for children A and B, all of
        // A's subtree comes before B, as in the file.
        for (auto c = j->children.rbegin(); c != j->children.rend(); ++c)
            pending.push_back(*c);
    }
}
