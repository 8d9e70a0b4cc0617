/*
 * Builds model files in memory and checks what the reader makes of them, either directly from the
 * bytes or through the loader and a temporary data folder. An image is put together block by
 * block, and finishing it writes the object count into its first four bytes, so that comes last.
 * Successful reads go into a holder that releases the model at the end of its scope. Failed reads
 * go into a plain record with marker values, which must come back untouched apart from the name
 * the loader stores.
 */
#include "core/memory.h"
#include "r3d/model3d.h"
#include "r3d/model3d_read.h"
#include "tests/r3d/model3d_image.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Releases the model even when an ASSERT leaves the test early. The record starts zeroed, so the
// release finds defined values after a failed read as well.
struct loaded_model {
    model3d m{};
    ~loaded_model() { model3d_release(&m); }
};

TEST(Model3dRead, EmptyFileLoadsNoObjects)
{
    model3d_image img;
    const auto &bytes = img.finish();
    loaded_model lm;
    ASSERT_EQ(model3d_read(&lm.m, bytes.data(), bytes.size()), 1);
    EXPECT_EQ(lm.m.object_count, 0);
}

TEST(Model3dRead, VerticesSwapTheirLastTwoCoordinatesAndKeepAbsoluteTextureCoordinates)
{
    model3d_image img;
    // The file vertex (1, 2, 3) becomes x = 1, y = 3, z = 2, and the texture coordinate -0.25
    // becomes 0.25.
    img.object({{1, 2, 3, -0.25f, 0.5f}, {4, 5, 6, 0.75f, -1.0f}}, {});
    const auto &bytes = img.finish();
    loaded_model lm;
    ASSERT_EQ(model3d_read(&lm.m, bytes.data(), bytes.size()), 1);
    ASSERT_EQ(lm.m.object_count, 1);
    const obj3d &o = lm.m.objects[0];
    EXPECT_EQ(o.record_count, 2); // no faces, no normal records
    EXPECT_EQ(o.face_count, 0);
    const obj3d_vertex &v0 = o.vertices[0], &v1 = o.vertices[1];
    EXPECT_EQ(v0.x, 1.0f);
    EXPECT_EQ(v0.y, 3.0f);
    EXPECT_EQ(v0.z, 2.0f);
    EXPECT_EQ(v0.u, 0.25f);
    EXPECT_EQ(v0.v, 0.5f);
    EXPECT_EQ(v1.index, 1);
    EXPECT_EQ(v1.v, 1.0f);
    EXPECT_EQ(v0.kind, 0);
    EXPECT_EQ(v0.face_list, nullptr);
    // Indices 0, 5, 10 and 15 are the diagonal, so a new object starts with the identity matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(o.matrix[i], i % 5 == 0 ? 1.0f : 0.0f);
    ASSERT_NE(o.vertex_list, nullptr);
    // The normal and face lists must exist although their room is 0 without faces.
    ASSERT_NE(o.normal_list, nullptr);
    ASSERT_NE(o.inside_face_list, nullptr);
    // Room for what the object's lists can receive: its two vertices.
    ASSERT_EQ(obj3d_vertex_list_room(&o), 2);
    EXPECT_EQ(o.vertex_list[1], nullptr);
}

TEST(Model3dRead, WorkListsHoldWhatTheFileCanFillAndNoMore)
{
    // Rooms: every file vertex and three corners a face for the vertex list, one entry a face
    // for the normal and face lists, at most 32768 each.
    struct room_case {
        // For 5 vertices and 4 faces the vertex room is 5 + 3 * 4 = 17. For 3 and 12000 it would
        // be 36003 and is cut to 32768, while the face room stays at 12000.
        int32_t vertices, faces;
        int32_t vertex_room, face_room;
    } cases[] = {{0, 0, 0, 0}, {5, 4, 17, 4}, {3, 1, 6, 1}, {40000, 0, 32768, 0}, {3, 12000, 32768, 12000}};
    for (const room_case &c : cases) {
        SCOPED_TRACE(c.vertices);
        obj3d o{};
        o.face_count = c.faces;
        // Records are the vertices plus one normal for each face, so the vertex count is the
        // difference of the two fields.
        o.record_count = c.vertices + c.faces;
        EXPECT_EQ(obj3d_vertex_list_room(&o), c.vertex_room);
        EXPECT_EQ(obj3d_face_list_room(&o), c.face_room);
    }

    // A file of 2,000 empty objects (8 bytes each) once made the reader allocate three lists
    // of 256 KB for each: what it allocates now stays within a small multiple of the file.
    model3d_image img;
    // Makes a file of 4 + 2000 * 8 = 16004 bytes; the limit below of 64 times that is about 512
    // bytes an object.
    for (int i = 0; i < 2000; ++i)
        img.object({}, {});
    const auto &bytes = img.finish();
    const int64_t before = mem_usage.load();
    {
        // The inner scope ends the model's life before the last check, which expects the memory
        // count to be back at its starting value.
        loaded_model lm;
        ASSERT_EQ(model3d_read(&lm.m, bytes.data(), bytes.size()), 1);
        EXPECT_EQ(lm.m.object_count, 2000);
        EXPECT_LT(mem_usage.load() - before, int64_t(bytes.size()) * 64);
    }
    EXPECT_EQ(mem_usage.load(), before);
}

TEST(Model3dRead, FacesPointAtTheirCornersAndOwnNormalRecords)
{
    model3d_image img;
    // File corners (0,0,0), (1,0,0), (0,0,1) are model corners (0,0,0), (1,0,0), (0,1,0).
    img.object({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {5, 5, 5, 0, 0}},
               {{0, 1, 2, 77}, {2, 3, 0, 0}});
    const auto &bytes = img.finish();
    loaded_model lm;
    ASSERT_EQ(model3d_read(&lm.m, bytes.data(), bytes.size()), 1);
    const obj3d &o = lm.m.objects[0];
    ASSERT_EQ(o.face_count, 2);
    EXPECT_EQ(o.record_count, 4 + 2);
    const obj3d_face &f0 = o.faces[0], &f1 = o.faces[1];
    // Corners are pointers into the object's own vertex array, not indices, so they are valid only
    // as long as that array.
    EXPECT_EQ(f0.corner[0], &o.vertices[0]);
    EXPECT_EQ(f0.corner[2], &o.vertices[2]);
    EXPECT_EQ(f1.corner[1], &o.vertices[3]);
    // Normals follow the four file vertices in the same array: face 0 has record 4 and face 1
    // record 5. Their index field counts faces, so record 4 holds index 0.
    EXPECT_EQ(f0.normal, &o.vertices[4]);
    EXPECT_EQ(f1.normal, &o.vertices[5]);
    EXPECT_EQ(f1.index, 1);
    EXPECT_EQ(f0.texture, nullptr);
    EXPECT_EQ(f0.normal->kind, 1);
    EXPECT_EQ(f0.normal->index, 0);
    EXPECT_EQ(f0.normal->x, 0.0f);
    EXPECT_EQ(f0.normal->y, 0.0f);
    // Depends on the coordinate swap: the edges (1, 0, 0) and (0, 1, 0) give +z, while the
    // unswapped (1, 0, 0) and (0, 0, 1) would give -y.
    EXPECT_EQ(f0.normal->z, 1.0f);
    // This face is slanted, with a normal along x and z in equal parts, so just its unit length is
    // checked.
    float len2 = f1.normal->x * f1.normal->x + f1.normal->y * f1.normal->y + f1.normal->z * f1.normal->z;
    EXPECT_NEAR(len2, 1.0f, 1e-6);
}

TEST(Model3dRead, ObjectsFollowEachOtherWithoutGaps)
{
    model3d_image img;
    img.object({{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}}, {{0, 1, 2, 0}});
    img.object({{9, 8, 7, 0.5f, 0.5f}}, {{0, 0, 0, 0}});
    const auto &bytes = img.finish();
    // The first block takes 8 + 60 + 8 = 76 bytes after the 4-byte count, so the second starts at
    // offset 80 and the file ends at 116.
    ASSERT_EQ(bytes.size(), 4u + 8 + 3 * 20 + 8 + 8 + 20 + 8);
    loaded_model lm;
    ASSERT_EQ(model3d_read(&lm.m, bytes.data(), bytes.size()), 1);
    ASSERT_EQ(lm.m.object_count, 2);
    const obj3d &second = lm.m.objects[1];
    EXPECT_EQ(second.record_count, 2);
    EXPECT_EQ(second.vertices[0].x, 9.0f);
    EXPECT_EQ(second.vertices[0].y, 7.0f);
    // A face whose corners coincide gets a zero normal rather than NaN.
    EXPECT_EQ(second.faces[0].normal->x, 0.0f);
    EXPECT_EQ(second.faces[0].normal->z, 0.0f);
}

TEST(Model3dRead, MalformedImagesFailAndLeaveTheRecord)
{
    model3d_image good;
    good.object({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}}, {{0, 1, 2, 0}});
    const std::vector<uint8_t> whole = good.finish();

    struct bad_case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    // Holds copies of the bytes, because finish() returns a reference into an image that is gone
    // at the end of its block.
    std::vector<bad_case> cases;
    // The whole image has 80 bytes. The cuts fall inside the count (0, 3), before and inside the
    // block header (4, 11), right after it (12), inside the third vertex (60) and one byte before
    // the end of the face (79).
    for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{11}, size_t{12}, whole.size() - 20, whole.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(whole.begin(), whole.begin() + cut)});
    {
        model3d_image img;
        // Three vertices allow the indices 0 to 2, so 3 is the first bad one.
        img.object({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}}, {{0, 1, 3, 0}});
        cases.push_back({"corner index equal to the vertex count", img.finish()});
    }
    {
        model3d_image img;
        img.object({}, {{0, 0, 0, 0}});
        cases.push_back({"face without vertices", img.finish()});
    }
    {
        model3d_image img;
        img.object({{0, 0, 0, 0, 0}}, {});
        // Has to follow object(), which adds one to the count.
        img.set_count(2);
        cases.push_back({"more objects than blocks", img.finish()});
    }
    {
        model3d_image img;
        img.set_count(-1);
        cases.push_back({"negative object count", img.finish()});
    }
    {
        model3d_image img;
        img.raw_object(-1, 0);
        cases.push_back({"negative vertex count", img.finish()});
    }
    {
        model3d_image img;
        // At 8 bytes a face this needs about 17 GB. In 32 bits the product would wrap to -8 and
        // could pass a size check.
        img.raw_object(0, 0x7fffffff);
        cases.push_back({"huge face count", img.finish()});
    }
    {
        model3d_image img;
        img.set_count(0x7fffffff);
        cases.push_back({"huge object count", img.finish()});
    }

    for (const auto &c : cases) {
        model3d m{};
        // Not a loaded_model: its destructor would try to release the sentinel, which lives on the
        // stack.
        obj3d sentinel{};
        m.object_count = 7;
        m.objects = &sentinel;
        EXPECT_EQ(model3d_read(&m, c.bytes.data(), c.bytes.size()), 0) << c.name << " " << c.bytes.size();
        EXPECT_EQ(m.object_count, 7) << c.name;
        EXPECT_EQ(m.objects, &sentinel) << c.name;
    }
}

} // namespace

namespace {

TEST(Model3dLoad, ReadsFromTheDataFolderAndKeepsTheName)
{
    temp_folder dir;
    model3d_image img;
    img.object({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}}, {{0, 1, 2, 0}});
    temp_folder::write("dat/spectrum/sphere.3d", img.finish());
    loaded_model lm;
    // The name is relative to the dat folder and uses a backslash, yet must find the file written
    // with forward slashes. The stored name keeps the caller's spelling.
    ASSERT_EQ(model3d_load("spectrum\\sphere.3d", &lm.m), 1);
    EXPECT_STREQ(lm.m.name, "spectrum\\sphere.3d");
    ASSERT_EQ(lm.m.object_count, 1);
    EXPECT_EQ(lm.m.objects[0].faces[0].normal->z, 1.0f);
}

TEST(Model3dLoad, FailuresLogAndKeepTheObjects)
{
    temp_folder dir;
    model3d_image img;
    img.object({{0, 0, 0, 0, 0}}, {{0, 0, 1, 0}}); // corner 1 of one vertex
    temp_folder::write("dat/bad.3d", img.finish());
    // 7 + 200 + 3 = 210 characters, more than the 127 that the record keeps.
    const std::string long_name = "models\\" + std::string(200, 'x') + ".3d";
    for (const std::string &name : {std::string("missing.3d"), std::string("bad.3d"), long_name}) {
        log_capture cap;
        model3d m{};
        obj3d sentinel{};
        m.object_count = 3;
        m.objects = &sentinel;
        // Leaves no terminator in the field, so the loader has to write its own for the comparison
        // below to work.
        std::memset(m.name, 'q', sizeof m.name);
        EXPECT_EQ(model3d_load(name.c_str(), &m), 0) << name;
        EXPECT_EQ(m.object_count, 3);
        EXPECT_EQ(m.objects, &sentinel);
        // Unlike the objects, the name is replaced even when loading fails, cut to 127 characters
        // if longer.
        EXPECT_EQ(std::string(m.name), name.substr(0, 127));
        // Compares at most 40 characters of the name, so a log line that shortens the long one
        // still passes.
        EXPECT_TRUE(cap.contains("3D model fileread error " + name.substr(0, 40))) << name;
    }
}

} // namespace
