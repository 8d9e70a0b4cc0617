// The BVH motion reader: joint trees, frame matrices, the joint-part table and what it says.
#include "demo/part/bvh.h"
#include "demo/part/file_not_found.h"
#include "tests/demo/part/figure_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Loads text as a motion file, the reader's standard output put aside.
std::unique_ptr<bvh_motion> load(const std::string &text, std::string *said = nullptr)
{
    // Each call overwrites the same m.bvh, so a test that needs two motions loads them one after
    // the other.
    temp_folder::write("m.bvh", text);
    // The constructor itself reads the file and prints, so the capture has to start before it.
    testing::internal::CaptureStdout();
    auto m = std::make_unique<bvh_motion>("m.bvh");
    const std::string out = testing::internal::GetCapturedStdout();
    if (said)
        *said = out;
    return m;
}

// Returns the first joint of that name, or null. The motion keeps ownership, so the pointer must
// not outlive it. End Sites have empty names and can't be told apart this way.
const bvh_joint *find(const bvh_motion &m, const std::string &name)
{
    for (const auto &j : m.joints)
        if (j->name == name)
            return j.get();
    return nullptr;
}

// Column-major 4x4 with the three columns and the translation given.
void expect_matrix(const mat4 &m, const float c0[3], const float c1[3], const float c2[3], const float t[3],
                   const std::string &what)
{
    const float *cols[4] = {c0, c1, c2, t};
    // Column c starts at element 4 * c, and the translation is column 3. The small tolerance is
    // for rotations, whose float sines and cosines of 90 degrees need not be exactly 0 and 1.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(m.m[4 * c + r], cols[c][r], 2e-6) << what << " column " << c << " row " << r;
    // The bottom row has to be 0 0 0 1, as in a matrix that only turns and moves.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(m.m[4 * c + 3], 0.0f, 1e-9) << what;
    EXPECT_EQ(m.m[15], 1.0f) << what;
}

// A root with six channels over a chain of `joints` joints of three channels (ending in an
// End Site), with `frames` frames of values.
std::string chain_file(int joints, int frames)
{
    std::string text = "HIERARCHY\nROOT hip\n{\nOFFSET 0 0 0\n"
                       "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
    for (int j = 0; j < joints; ++j)
        text += "JOINT j" + std::to_string(j) + "\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n";
    text += "End Site\n{\nOFFSET 0 1 0\n}\n";
    // Each joint is opened inside the one before, so all their braces close together after the End
    // Site.
    for (int j = 0; j < joints; ++j)
        text += "}\n";
    text += "}\nMOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.0333333\n";
    for (int f = 0; f < frames; ++f) {
        // One frame is six root values and three for each joint, in the order the joints were
        // opened.
        for (int v = 0; v < 6 + 3 * joints; ++v)
            text += "0 ";
        text += "\n";
    }
    return text;
}

} // namespace

class Bvh : public testing::Test {
protected:
    temp_folder folder;
};

TEST_F(Bvh, ReadsTheJointTreeWithRestMatricesInPreOrder)
{
    const std::string text = "HIERARCHY\nROOT hip\n{\n  OFFSET 1 2 3\n  CHANNELS 1 Xposition\n"
                             "  JOINT abdomen\n  {\n    OFFSET 0 4 0\n    CHANNELS 1 Zrotation\n"
                             "    JOINT chest\n    {\n      OFFSET 0 5 -1\n      CHANNELS 1 Zrotation\n"
                             "      End Site\n      {\n        OFFSET 0 6 0\n      }\n    }\n  }\n"
                             "  JOINT lThigh\n  {\n    OFFSET 2 -1 0\n    CHANNELS 1 Xrotation\n"
                             "    End Site\n    {\n      OFFSET 0 -9 0\n    }\n  }\n}\n"
                             "MOTION\nFrames: 1\nFrame Time: 0.25\n7 0 0 0\n";
    auto m = load(text);
    ASSERT_NE(m->root, nullptr);
    EXPECT_EQ(m->root->name, "hip");
    // The list holds the four named joints. The two End Sites are children in the tree but are
    // left out of the list.
    ASSERT_EQ(m->joint_list.size(), 4u);
    const char *order[] = {"hip", "abdomen", "chest", "lThigh"};
    // lThigh comes last although it is a direct child of the root, because the whole abdomen
    // branch is listed first.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m->joint_list[i]->name, order[i]);
    ASSERT_EQ(m->root->children.size(), 2u);
    const bvh_joint *chest = find(*m, "chest");
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->parent, find(*m, "abdomen"));
    ASSERT_EQ(chest->children.size(), 1u);
    const bvh_joint *end = chest->children[0];
    EXPECT_TRUE(end->name.empty());
    EXPECT_EQ(end->offset[1], 6.0f);
    ASSERT_EQ(end->frame_matrices.size(), 1u); // a rest matrix, no motion values
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    const float chest_rest[3] = {0, 5, -1};
    expect_matrix(chest->frame_matrices[0], x, y, z, chest_rest, "chest rest");
    // Matrix 0 is the rest matrix, so the first motion frame is matrix 1. It holds the motion's 7
    // alone, without the root's rest offset of 1 2 3.
    const float root_frame[3] = {7, 0, 0};
    expect_matrix(m->root->frame_matrices[1], x, y, z, root_frame, "root frame 0");
    // The count includes the rest matrix: one frame in the file gives 2.
    EXPECT_EQ(m->frame_count, 2);
    EXPECT_EQ(m->frame_time, 0.25f);
}

TEST_F(Bvh, AFramesMatrixIsTranslationTimesZTimesXTimesY)
{
    // The channels listed X, Y, Z with the values 90, 0, 90: the matrix is still T Rz Rx Ry.
    // By hand: Rz(90) Rx(90) takes x to y, y to z and z to x.
    const std::string joints = "JOINT abdomen\n{\nOFFSET 0 0 0\nCHANNELS 3 Xrotation Yrotation Zrotation\n"
                               "End Site\n{\nOFFSET 0 1 0\n}\n}\n";
    // The first 0 is the root's position, and 90 0 90 are the joint's X, Y and Z turns.
    // Multiplying in the listed order would take x to z instead of y, so this case tells the two
    // orders apart.
    auto m = load(bvh_text(joints, 1, "0 90 0 90"));
    const bvh_joint *a = find(*m, "abdomen");
    ASSERT_EQ(a->frame_matrices.size(), 2u);
    const float c0[3] = {0, 1, 0}, c1[3] = {0, 0, 1}, c2[3] = {1, 0, 0}, t[3] = {0, 0, 0};
    expect_matrix(a->frame_matrices[1], c0, c1, c2, t, "rotation order");

    // All three: Rz(90) Rx(90) Ry(90) takes x to -x, y to z and z to y.
    auto all = load(bvh_text(joints, 1, "0 90 90 90"));
    // Traced for x: Ry(90) takes it to -z, Rx(90) takes that to y, and Rz(90) takes y to -x.
    const float d0[3] = {-1, 0, 0}, d1[3] = {0, 0, 1}, d2[3] = {0, 1, 0};
    expect_matrix(find(*all, "abdomen")->frame_matrices[1], d0, d1, d2, t, "three turns");

    // Angles are right-handed degrees: Rz(30) takes x to (cos 30, sin 30, 0).
    const std::string z_only = "JOINT abdomen\n{\nOFFSET 0 0 0\nCHANNELS 1 Zrotation\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\n";
    auto turned = load(bvh_text(z_only, 1, "0 30"));
    const float e0[3] = {0.8660254f, 0.5f, 0}, e1[3] = {-0.5f, 0.8660254f, 0}, e2[3] = {0, 0, 1};
    expect_matrix(find(*turned, "abdomen")->frame_matrices[1], e0, e1, e2, t, "thirty degrees");
}

TEST_F(Bvh, PositionChannelsAddUpAndUnknownChannelNamesAreSkipped)
{
    const std::string text = "HIERARCHY\nROOT hip\n{\nOFFSET 0 0 0\nCHANNELS 4 Xposition xposition Xposition "
                             "Zposition Yposition\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\nMOTION\nFrames: 1\n"
                             "Frame Time: 0.1\n1 2 3 4\n";
    auto m = load(text);
    // Five names follow a count of 4. The lower-case xposition is not known and uses up neither a
    // place in the count nor a value, so Yposition is still read as the fourth channel.
    EXPECT_EQ(m->root->channels, (std::vector<int32_t>{bvh_x_position, bvh_x_position, bvh_z_position, bvh_y_position}));
    // The two X channels add up, 1 + 2 = 3, while Z takes 3 and Y takes 4.
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, t[3] = {3, 4, 3};
    expect_matrix(m->root->frame_matrices[1], x, y, z, t, "translation");
}

TEST_F(Bvh, KeywordsAreWholeAndCaseSensitive)
{
    const std::string text = "HIERARCHY\nROOT hip\n{\nOFFSET 1 2 3\noffset 7 7 7\nOFFSET: 8\n"
                             "CHANNELS 1 Xposition\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\nMOTION\nFrames: 1\n"
                             "Frame 5\nFrame Time: 0.5\n9\n";
    auto m = load(text);
    // Neither "offset" nor "OFFSET:" matches the keyword, so the offset stays 1 2 3 and the
    // numbers after them are dropped.
    EXPECT_EQ(m->root->offset[0], 1.0f);
    EXPECT_EQ(m->root->offset[1], 2.0f);
    EXPECT_EQ(m->root->offset[2], 3.0f);
    EXPECT_EQ(m->frame_time, 0.5f); // "Frame" alone ignored the 5
    ASSERT_EQ(m->root->frame_matrices.size(), 2u);
    // Element 12 is the x translation. The 9 shows that the 5 after "Frame" was not taken as a
    // motion value either.
    EXPECT_EQ(m->root->frame_matrices[1].m[12], 9.0f);
}

TEST_F(Bvh, ClosingBracesAtTheRootChangeNothing)
{
    const std::string text = "HIERARCHY\nROOT hip\n{\nOFFSET 0 0 0\nCHANNELS 1 Xposition\n}\n}\n"
                             "JOINT late\n{\nOFFSET 0 1 0\nCHANNELS 1 Zrotation\nEnd Site\n{\nOFFSET 0 0 0\n}\n}\n"
                             "MOTION\nFrames: 1\nFrame Time: 0.1\n1 2\n";
    auto m = load(text);
    // The first brace closes the root and the second is surplus. Both leave the root current,
    // because it has no parent to go back to, and so JOINT late still finds a joint to hang on.
    EXPECT_EQ(m->current_joint, m->root);
    ASSERT_EQ(m->root->children.size(), 1u); // still hung on the root
    EXPECT_EQ(m->root->children[0]->name, "late");
}

TEST_F(Bvh, EveryCompleteGroupOfValuesIsAFrame)
{
    // A frame here takes four values, one for the root and three for abdomen.
    const std::string joints = bvh_leaf_joint("abdomen", 1);
    struct {
        const char *what;
        std::string values;
        size_t root_matrices, joint_matrices;
    } cases[] = {
        {"as announced", "1 0 0 0\n2 0 0 0\n", 3, 3},
        {"surplus values start more frames", "1 0 0 0\n2 0 0 0\n3 0 0 0\n4 0 0 0\n", 5, 5},
        {"an incomplete last frame leaves later joints short", "1 0 0 0\n2 0 0 0\n3 0", 4, 3},
        {"a value without a number counts 0", "x 0 0 0\n", 2, 2},
    };
    for (const auto &c : cases) {
        // The values are appended as plain text, which lets a case stop in the middle of a frame.
        auto m = load(bvh_text(joints, 0, "") + c.values);
        // In the incomplete case the root has its rest matrix and three frames, 4 in all. Abdomen
        // got one of the three values it needs for its third frame, so it stays at 3.
        EXPECT_EQ(m->root->frame_matrices.size(), c.root_matrices) << c.what;
        EXPECT_EQ(find(*m, "abdomen")->frame_matrices.size(), c.joint_matrices) << c.what;
        // frame_count follows the root's matrices, so it can be one more than a later joint has.
        // Code that indexes a joint's matrices by it must allow for that.
        EXPECT_EQ(m->frame_count, static_cast<int32_t>(c.root_matrices)) << c.what;
    }
}

TEST_F(Bvh, NamedJointsGetTheirPartsUnmirrored)
{
    // Names must match in full and in case: Head and Chest2 have a part, head and Chest have none.
    struct {
        const char *name;
        const char *directory; // null: no part
    } cases[] = {
        {"LeftKnee", "Other/obj/"}, {"Chest2", "Other/obj/"}, {"Head", "Other/obj/"},
        {"Chest", nullptr},         {"head", nullptr},         {"RightWrist", "Other/obj/"},
    };
    for (const auto &c : cases) {
        auto m = load(bvh_text(bvh_leaf_joint(c.name, 1), 1, "0 0 0 0"));
        const bvh_joint *j = find(*m, c.name);
        ASSERT_NE(j, nullptr) << c.name;
        if (!c.directory) {
            EXPECT_EQ(j->part, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(j->part, nullptr) << c.name;
        EXPECT_EQ(j->part->loader->directory, c.directory);
        // Elements 0, 5, 10 and 15 are the diagonal, so this asks for the identity; a mirrored
        // part would have a -1 there.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(j->part->local_matrix.m[i], i % 5 == 0 ? 1.0f : 0.0f) << c.name << " element " << i;
    }
    // The root's name is not looked up.
    auto m = load("HIERARCHY ROOT Head { OFFSET 0 0 0 CHANNELS 1 Xposition End Site { OFFSET 0 0 0 } } "
                  "MOTION Frames: 1 Frame Time: 1 0");
    EXPECT_EQ(m->root->name, "Head");
    EXPECT_EQ(m->root->part, nullptr);
}

TEST_F(Bvh, SaysWhatItReadOnTheStandardOutput)
{
    std::string said;
    // A frame has 6 + 3 * 18 = 60 values, which makes 6000 for 100 frames.
    load(chain_file(18, 100), &said);
    // 6000 values over 101 matrices: 6000 / 303 - 1 = 18.
    EXPECT_EQ(said, "File \"m.bvh\" found.\n0\nframesNum = 101\nframetime = 0.0333333\n18 bodyparts\n");

    // The bodyparts figure comes from the number of values, not from the joints: 8 values over 3
    // matrices give 8 / 9 - 1 = -1 in whole numbers, though the file has two joints.
    load(bvh_text(bvh_leaf_joint("abdomen", 1), 2, "1 0 0 0"), &said);
    EXPECT_EQ(said, "File \"m.bvh\" found.\n0\nframesNum = 3\nframetime = 0.1\n-1 bodyparts\n");
}

TEST_F(Bvh, AMissingFileSaysSoAndThrows)
{
    testing::internal::CaptureStdout();
    EXPECT_THROW(bvh_motion("dat//none.bvh"), fileNotFound);
    // The message is printed before the exception leaves the constructor, so it is in the captured
    // text.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File \"dat//none.bvh\" not found.\n");
}

TEST_F(Bvh, MalformedFilesLoadWithoutHarm)
{
    // The listed column is the expected size of joint_list, which is filled when the frame time is
    // read. Without that line it stays empty, a second such line doesn't fill it again, and a
    // joint opened afterwards, like b, is not added. End Sites don't count, and a JOINT without a
    // root is dropped.
    struct {
        const char *what;
        std::string text;
        size_t listed;
    } cases[] = {
        {"empty", "", 0},
        {"no root", "HIERARCHY JOINT a { OFFSET 1 2 3 CHANNELS 1 Xposition End Site { } } MOTION Frame Time: 1 5 6", 0},
        {"values before the frame time", "ROOT hip { CHANNELS 1 Xposition JOINT a { End Site { } } } 1 2 3", 0},
        {"a listed joint without channels",
         "ROOT hip { CHANNELS 1 Xposition JOINT a { End Site { } } } MOTION Frame Time: 1 5 6", 2},
        {"no joint takes values", "ROOT hip { JOINT a { End Site { } } } MOTION Frame Time: 1 5 6", 2},
        {"a second frame-time line", "ROOT hip { CHANNELS 1 Xposition JOINT a { End Site { } } } "
                                     "Frame Time: 1 5 Frame Time: 2 6 JOINT b { } 7",
         2},
        {"a negative channel count", "ROOT hip { CHANNELS -3 Xposition Yposition End Site { } } Frame Time: 1 4", 1},
        {"huge numbers", "ROOT hip { OFFSET 1e300 -1e300 99999999999999999999 CHANNELS 1 Zrotation "
                         "End Site { } } Frames: 99999999999999 Frame Time: 1e400 1e39",
         1},
        {"two roots", "ROOT a { CHANNELS 1 Xposition End Site { } } ROOT b { End Site { } } Frame Time: 1 3", 1},
    };
    for (const auto &c : cases) {
        auto m = load(c.text);
        EXPECT_EQ(m->joint_list.size(), c.listed) << c.what;
        // Whatever the input, a listed joint has at least its rest matrix, so matrix 0 can be read
        // without a check.
        for (const bvh_joint *j : m->joint_list)
            EXPECT_GE(j->frame_matrices.size(), 1u) << c.what;
    }
    // The joint without channels takes the identity for every frame, and the joint after it
    // the values.
    auto m = load("ROOT hip { JOINT a { CHANNELS 1 Xposition End Site { } } } MOTION Frame Time: 1 5 6");
    // Only joint a takes values, one per frame, so 5 and 6 are two frames. The root gets a matrix
    // for both as well, which with its rest matrix makes 3.
    ASSERT_EQ(m->root->frame_matrices.size(), 3u);
    EXPECT_EQ(m->root->frame_matrices[1].m[12], 0.0f);
    // Matrix 1 took the 5, so the second frame's 6 is in matrix 2.
    EXPECT_EQ(find(*m, "a")->frame_matrices[2].m[12], 6.0f);
}
