// The body figure: construction from a motion file, pose blending, advancing and the draw
// of its parts.
#include "demo/part/body.h"
#include "demo/part/file_not_found.h"
#include "tests/demo/part/figure_fixture.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// A figure from text, the reader's standard output put aside.
std::unique_ptr<body> figure(const std::string &text)
{
    temp_folder::write("f.bvh", text);
    testing::internal::CaptureStdout();
    auto b = std::make_unique<body>("f.bvh");
    testing::internal::GetCapturedStdout();
    return b;
}

// 100 frames of a root whose x position is the frame's number.
std::string counting_motion()
{
    std::string values;
    for (int f = 0; f < 100; ++f)
        values += std::to_string(f) + "\n";
    return bvh_text("End Site\n{\nOFFSET 0 0 0\n}\n", 0, "") + values;
}

mat4 identity()
{
    mat4 m;
    mat4_set_identity(&m);
    return m;
}

} // namespace

class Body : public testing::Test {
protected:
    temp_folder folder;
};

TEST_F(Body, StartsAtFrameOneWithTheIdentityOnItsStack)
{
    auto b = figure(counting_motion());
    EXPECT_EQ(b->current_frame, 1.0f);
    ASSERT_EQ(b->matrix_stack.size(), 1u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(b->matrix_stack.front().m[i], i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(b->figure_mesh, nullptr);
    ASSERT_NE(b->motion->root, nullptr);
    EXPECT_EQ(b->motion->root->frame_matrices.size(), 101u);
}

TEST_F(Body, AMissingMotionFileThrowsAndLeavesNothingBehind)
{
    // Under the leak checker: what the constructor built before the throw is freed.
    testing::internal::CaptureStdout();
    EXPECT_THROW({ auto b = std::make_unique<body>("dat//newobjects//none.bvh"); }, fileNotFound);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File \"dat//newobjects//none.bvh\" not found.\n");
}

TEST_F(Body, PosesBlendBetweenTwoStoredFrames)
{
    auto b = figure(counting_motion());
    const bvh_joint *root = b->motion->root;
    mat4 parent = identity();
    parent.m[13] = 10.0f; // the parent's pose moves everything up by 10
    struct {
        float frame;
        float x; // frame i holds x = i
    } cases[] = {
        {1.0f, 1.0f},     // motion frame 1 exactly
        {0.0f, 0.0f},     // frame 0
        {100.5f, 0.5f},   // 100 mod 100 = 0, halfway to frame 1
        {99.25f, 74.25f}, // the last frame a quarter of the way back to frame 0
        {250.75f, 50.75f},
    };
    for (const auto &c : cases) {
        b->current_frame = c.frame;
        const mat4 pose = body_joint_pose(b.get(), root, parent);
        EXPECT_NEAR(pose.m[12], c.x, 1e-4) << c.frame;
        EXPECT_FLOAT_EQ(pose.m[13], 10.0f) << c.frame;
        EXPECT_FLOAT_EQ(pose.m[0], 1.0f) << c.frame;
        EXPECT_FLOAT_EQ(pose.m[15], 1.0f) << c.frame;
    }
}

TEST_F(Body, ThePoseIsParentTimesRestTimesFrame)
{
    // Rest offset (0, 2, 0); frame: a quarter turn about z, so the parent's x axis becomes
    // the joint's y axis; parent: a move by (5, 0, 0) and a quarter turn about z.
    const std::string text = "HIERARCHY ROOT hip { OFFSET 0 2 0 CHANNELS 2 Xposition Zrotation "
                             "End Site { OFFSET 0 1 0 } } MOTION Frames: 1 Frame Time: 1 3 90";
    auto b = figure(text);
    mat4 parent = identity();
    parent.m[0] = 0, parent.m[1] = 1, parent.m[4] = -1, parent.m[5] = 0; // x to y, y to -x
    parent.m[12] = 5;
    const mat4 pose = body_joint_pose(b.get(), b->motion->root, parent);
    // Origin: parent(rest(frame(0))) = parent((3, 2, 0)) = (5 - 2, 3, 0).
    EXPECT_NEAR(pose.m[12], 3.0f, 1e-5);
    EXPECT_NEAR(pose.m[13], 3.0f, 1e-5);
    // x axis: frame turns it to y, the parent turns y to -x.
    EXPECT_NEAR(pose.m[0], -1.0f, 1e-5);
    EXPECT_NEAR(pose.m[1], 0.0f, 1e-5);
}

TEST_F(Body, AdvancingWrapsToFrameOne)
{
    auto b = figure(counting_motion()); // 101 stored matrices
    struct {
        float from, to;
    } cases[] = {{1.0f, 2.0f}, {99.0f, 100.0f}, {100.0f, 1.0f}, {150.0f, 1.0f}, {99.5f, 100.5f}};
    for (const auto &c : cases) {
        b->current_frame = c.from;
        b->advance();
        EXPECT_EQ(b->current_frame, c.to) << c.from;
    }
}

namespace {

class BodyDrawing : public gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        temp_folder::write("human.obj", counted_groups_obj(19));
        mesh_model_construct(&mesh);
        mesh_model_load(&mesh, "human.obj", false);
    }
    void TearDown() override { mesh_model_destroy(&mesh); }

    // The primitives one draw of the figure makes.
    uint32_t drawn(body *b)
    {
        primitive_counter counter;
        body_draw(b, &mesh);
        return counter.count();
    }

    temp_folder folder;
    mesh_model mesh;
};

} // namespace

TEST_F(BodyDrawing, EachJointDrawsItsGroupOncePerChild)
{
    // Group g holds g + 1 triangles: "chest" is group 16 (17), "head" 18 (19), "lShin" and
    // "rShin" both group 3 (4), "abdomen" group 6 (7).
    struct {
        const char *what;
        std::string joints;
        uint32_t primitives;
    } cases[] = {
        {"three children, three draws", bvh_leaf_joint("chest", 3), 3 * 17},
        {"one End Site, one draw", bvh_leaf_joint("head", 1), 19},
        {"a name in no row draws nothing", bvh_leaf_joint("Head", 1) + bvh_leaf_joint("hip2", 2), 0},
        {"both shins draw group 3", bvh_leaf_joint("lShin", 1) + bvh_leaf_joint("rShin", 1), 8},
        {"a joint without children draws nothing itself", bvh_leaf_joint("chest", 0), 0},
        {"the root draws once per child by its own name",
         "JOINT abdomen\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n" + bvh_leaf_joint("neck", 1) +
             "}\n",
         7 + 18},
    };
    for (const auto &c : cases) {
        const int joints = 1 + static_cast<int>(std::count(c.joints.begin(), c.joints.end(), 'J'));
        std::string values = "0";
        for (int j = 1; j < joints; ++j)
            values += " 0 0 0";
        auto b = figure(bvh_text(c.joints, 2, values));
        EXPECT_EQ(drawn(b.get()), c.primitives) << c.what;
        EXPECT_EQ(b->matrix_stack.size(), 1u) << c.what;
        EXPECT_EQ(b->figure_mesh, &mesh);
    }
}

TEST_F(BodyDrawing, ADrawLeavesTheMatricesAndTurnsLightingOff)
{
    auto b = figure(bvh_text(bvh_leaf_joint("chest", 2), 3, "1 10 20 30"));
    glEnable(GL_LIGHTING);
    glTranslatef(1, 2, 3);
    float before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    b->current_frame = 1.5f;
    body_draw(b.get(), &mesh);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    float ambient[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.9f);
    EXPECT_FLOAT_EQ(ambient[1], 0.6f);
    EXPECT_EQ(b->name, "chest");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BodyDrawing, ARootWithoutChildrenOrFramesDrawsNothing)
{
    auto lone = figure("HIERARCHY ROOT chest { OFFSET 0 0 0 CHANNELS 1 Xposition } MOTION Frames: 1 Frame Time: 1 5");
    EXPECT_EQ(drawn(lone.get()), 0u);
    EXPECT_EQ(lone->matrix_stack.size(), 1u);

    // No values at all: the joints hold their rest matrices only.
    auto still = figure("HIERARCHY ROOT chest { OFFSET 0 0 0 CHANNELS 1 Xposition End Site { } } MOTION");
    EXPECT_EQ(drawn(still.get()), 0u);
    auto empty = figure("");
    EXPECT_EQ(drawn(empty.get()), 0u);
}

TEST_F(BodyDrawing, AFigureNestedFarDeeperThanTheStackDrawsItsDeepestPart)
{
    // 100,000 joints, each the only child of the one before, none with channels; only the
    // deepest, "head", has a mesh group (group 18: 19 triangles), drawn once for its End Site.
    constexpr int depth = 100000;
    std::string joints;
    joints.reserve(depth * 32);
    for (int j = 1; j < depth; ++j)
        joints += "JOINT j\n{\nOFFSET 0 0 0\n";
    joints += bvh_leaf_joint("head", 1);
    for (int j = 1; j < depth; ++j)
        joints += "}\n";
    // The root's one position value and the head's three rotations, two frames.
    auto b = figure(bvh_text(joints, 2, "0 0 0 0"));
    EXPECT_EQ(drawn(b.get()), 19u);
    EXPECT_EQ(b->matrix_stack.size(), 1u);
    EXPECT_EQ(b->name, "head");
}
