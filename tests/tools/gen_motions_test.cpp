#include "demo/part/body.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

namespace {

// The names of the figure's part table: the joints that draw a group of the figure mesh.
const std::set<std::string> figure_names = {"head",   "neck",     "chest",    "abdomen", "rThigh", "rCollar",
                                            "lCollar", "lShldr",  "rShldr",   "rForeArm", "lForeArm", "lHand",
                                            "rHand",  "lThigh",   "rShin",    "lShin",   "lFoot",   "rFoot"};

std::unique_ptr<body> load_motion(const std::string &path)
{
    testing::internal::CaptureStdout();
    auto b = std::make_unique<body>(path);
    testing::internal::GetCapturedStdout();
    return b;
}

// The world position of a joint's origin at a frame: the product of the poses down from the root.
vec3 joint_origin(body *b, const bvh_joint *joint, float frame)
{
    std::vector<const bvh_joint *> chain;
    for (const bvh_joint *j = joint; j; j = j->parent)
        chain.insert(chain.begin(), j);
    b->current_frame = frame;
    mat4 pose;
    mat4_set_identity(&pose);
    for (const bvh_joint *j : chain)
        pose = body_joint_pose(b, j, pose);
    return {pose.m[12], pose.m[13], pose.m[14]};
}

const bvh_joint *find(const bvh_motion &m, const std::string &name)
{
    for (const auto &j : m.joints)
        if (j->name == name)
            return j.get();
    return nullptr;
}

} // namespace

TEST(GenMotions, WritesAWalkAndARunWhoseJointsAllDraw)
{
    temp_folder dir;
    EXPECT_NE(run_tool("gen_motions", ""), 0);
    std::filesystem::create_directories("dat/newobjects");
    ASSERT_EQ(run_tool("gen_motions", "dat/newobjects"), 0);

    const struct {
        const char *file;
        size_t frames;
    } motions[] = {{"dat//newobjects//avatar_walk.bvh", 24}, {"dat//newobjects//avatar_run.bvh", 16}};
    for (const auto &motion : motions) {
        SCOPED_TRACE(motion.file);
        auto b = load_motion(motion.file);
        const bvh_motion &m = *b->motion;
        ASSERT_NE(m.root, nullptr);
        EXPECT_EQ(m.root->name, "hip");
        // Every joint but the root has children (End Sites for hands, feet and head) and a
        // name of the part table, each name once: the figure draws every part.
        std::set<std::string> listed;
        for (const bvh_joint *j : m.joint_list) {
            EXPECT_EQ(j->frame_matrices.size(), motion.frames + 1) << j->name;
            if (j != m.root) {
                EXPECT_TRUE(listed.insert(j->name).second) << j->name;
            }
        }
        EXPECT_EQ(listed, figure_names);

        // In place: over the loop the root stays above the origin, and the feet reach the
        // floor (their joint 0.08 mesh units, 3.5 motion units, above it) without sinking.
        const bvh_joint *left_foot = find(m, "lFoot");
        const bvh_joint *right_foot = find(m, "rFoot");
        float lowest = 1e9f;
        for (size_t f = 1; f <= motion.frames; ++f) {
            const vec3 root = joint_origin(b.get(), m.root, static_cast<float>(f));
            EXPECT_EQ(root.x, 0.0f);
            EXPECT_EQ(root.z, 0.0f);
            for (const bvh_joint *foot : {left_foot, right_foot})
                lowest = std::min(lowest, joint_origin(b.get(), foot, static_cast<float>(f)).y);
        }
        EXPECT_GT(lowest, 3.0f);
        EXPECT_LT(lowest, 4.0f);

        // One loop: the step from the last frame back to the first is no larger than the
        // largest step between neighbours.
        const bvh_joint *hand = find(m, "lHand");
        auto step = [&](size_t from, size_t to) {
            const vec3 a = joint_origin(b.get(), hand, static_cast<float>(from));
            const vec3 c = joint_origin(b.get(), hand, static_cast<float>(to));
            return std::sqrt(vec3_length_squared(vec3_sub(a, c)));
        };
        float largest = 0;
        for (size_t f = 1; f < motion.frames; ++f)
            largest = std::max(largest, step(f, f + 1));
        EXPECT_LE(step(motion.frames, 1), largest * 1.01f);
    }
}
