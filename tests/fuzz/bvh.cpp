// Fuzz target: the BVH motion reader and the figure's poses over what it read. Each input is
// written as "m.bvh" in a private folder and read as a figure's motion; every joint the
// figure would pose must hold its rest matrix, the parse indices must stay inside their
// lists, and posing every joint that holds a motion frame must stay inside its matrices.
#include "demo/part/body.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>
#include <iostream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = fuzz_private_folder::enter();
    if (!ready)
        return 0;
    fuzz_private_folder::write_input("m.bvh", data, size);
    std::ostringstream said; // the reader's progress lines
    std::streambuf *standard = std::cout.rdbuf(said.rdbuf());
    body b("m.bvh");
    std::cout.rdbuf(standard);

    const bvh_motion &m = *b.motion;
    if (!m.joint_list.empty() && (m.joint_index < 0 || m.joint_index >= static_cast<int32_t>(m.joint_list.size())))
        __builtin_trap();
    for (const bvh_joint *j : m.joint_list) {
        if (j->frame_matrices.empty() || j->children.empty())
            __builtin_trap();
        if (j->parent && j->parent->frame_matrices.empty())
            __builtin_trap();
    }
    mat4 parent;
    mat4_set_identity(&parent);
    for (float frame : {0.0f, 1.0f, 2.5f, 1e9f, -3.5f}) {
        b.current_frame = frame;
        for (const bvh_joint *j : m.joint_list)
            if (j->frame_matrices.size() >= 2)
                body_joint_pose(&b, j, parent);
        b.advance();
    }
    return 0;
}
