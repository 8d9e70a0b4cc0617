// bvh.h: the reader of BVH motion files.
//
// A BVH file is read as whitespace-separated tokens (lines mean nothing), each fed to one
// parse step that compares it, exactly and case-sensitively, with the keywords ("HIERARCHY",
// "OFFSET", "ROOT", "{", "}", "JOINT", "CHANNELS", "End", "Site", "MOTION", "Frames:",
// "Frame", "Time:") and otherwise reads it by the state the last keyword left. The result is
// a tree of joints (ROOT, JOINT and End Site entries), each with its rest offset, its channel
// list and one matrix per motion frame:
//   frame_matrices[0]  the rest matrix, a translation by the offset;
//   frame_matrices[k]  motion frame k - 1: translation x Rz x Rx x Ry (column vectors, so
//                      Ry acts first) from the joint's channel values, whatever the order of
//                      its rotation channels; angles in degrees, right-handed, pi taken as
//                      3.141593; several position channels add up.
// Motion values go, in file order, to the joints that have children, in pre-order (the
// joint list), each taking as many values as it has channels. Every complete group of
// values makes one more frame, whatever "Frames:" said; an incomplete last group leaves the
// joints after the last complete one a matrix short.
//
// Joints named in the joint-part table ("LeftKnee", ..., "Head"; not the root's name) get a
// rigid part (rigid.h) with an unmirrored local matrix; "Chest" gets none.
//
// Lines on the standard output: the state when "HIERARCHY" is read, `File "<path>" found.`
// or `File "<path>" not found.`, then "framesNum = <n>", "frametime = <t>" and
// "<k> bodyparts" with n the matrices of the first listed joint and
// k = values / (3 n) - 1.
//
// Malformed content raises nothing. What the format leaves unsaid the reader settles thus:
// entries before any ROOT, values before the frame-time line and tokens after a second
// frame-time line's matrices are built change no joint; a listed joint without channels
// takes the identity as every frame's matrix without using a value.
#pragma once

#include "demo/part/rigid.h"
#include "demo/toolkit/vec_math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum bvh_channel : int32_t {
    bvh_x_position = 0,
    bvh_y_position = 1,
    bvh_z_position = 2,
    bvh_z_rotation = 3,
    bvh_x_rotation = 4,
    bvh_y_rotation = 5,
};

struct bvh_joint {
    std::string name; // empty for an End Site
    float offset[3] = {};
    std::vector<mat4> frame_matrices;
    std::unique_ptr<rigid> part; // from the joint-part table, or null
    bvh_joint *parent = nullptr;
    std::vector<int32_t> channels; // bvh_channel codes in file order
    std::vector<bvh_joint *> children;
};

// The parse states: which keyword came last and so what a plain token is.
enum bvh_state : int32_t {
    bvh_idle = 0,
    bvh_offset = 1,
    bvh_channels = 2,
    bvh_joint_name = 3,
    bvh_root_name = 4,
    bvh_end = 5,
    bvh_motion_section = 7,
    bvh_frames = 8,
    bvh_frame = 9,
    bvh_frame_time = 10,
    bvh_values = 11,
};

struct bvh_motion {
    // Loads the file (bvh_file_load). Throws fileNotFound when it cannot be opened.
    explicit bvh_motion(std::string path);

    bvh_joint *root = nullptr;
    float frame_time = 0.0f; // seconds per frame as written; printed only
    bvh_joint *current_joint = nullptr;
    std::vector<bvh_joint *> joint_list; // the joints with children, in pre-order
    int32_t state = bvh_idle;
    int32_t offset_index = 0;
    int32_t channel_index = 0;
    int32_t joint_index = 0;
    int32_t value_count = 0;
    int32_t pending_channels = 0;
    mat4 scratch_translation;
    mat4 scratch_rot_y;
    mat4 scratch_rot_x;
    mat4 scratch_rot_z;
    int32_t frame_count = 0; // after loading: the matrices of the first listed joint
    std::vector<std::unique_ptr<bvh_joint>> joints; // owns every joint made
};

// Reads and parses the file at path (as given, relative to the current folder; never the
// data pack) into m. Throws fileNotFound when it cannot be opened.
void bvh_file_load(bvh_motion *m, std::string path);

// One parse step.
void bvh_parse(bvh_motion *m, const std::string &token);

// Appends the rest matrix of joint and of every joint below it and lists the joints that
// have children, in pre-order.
void bvh_compute_joint_matrices(bvh_motion *m, bvh_joint *joint);
