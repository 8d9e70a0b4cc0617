/*
 * Builds 3DS files in memory chunk by chunk, hands them to the reader and compares the objects,
 * log lines and return values that come back. The first tests cover what a well-formed file turns
 * into; the later ones cover broken input, the limit on meshes, and loading by name from a pack or
 * the data folder. A malformed file still returns 1, so its failure shows in the log and in the
 * objects left as they were, which marked_model detects. Loaded models are released at the end of
 * their test; a marked_model is not, because its objects pointer leads into the struct itself.
 */
#include "r3d/model3ds.h"

#include "r3d/model3d_read.h"
#include "r3d/model3ds_read.h"
#include "tests/r3d/chunk3ds.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The empty-file row below arrives here with size 0, and data() of an empty vector may be null, so
// the reader has to go by the size before it touches the pointer.
int read3ds(model3d *model, const std::vector<uint8_t> &bytes)
{
    return model3ds_read(model, bytes.data(), bytes.size());
}

// A model record whose objects are a marker that a failed load must leave in place.
struct marked_model {
    obj3d marker{};
    model3d model{};
    marked_model()
    {
        // 77 is a count that none of the files here would give, so a write to either field shows.
        // The pointer leads into this same struct: a copy would still point at the source's
        // marker, and its untouched() would be false.
        model.object_count = 77;
        model.objects = &marker;
    }
    bool untouched() const { return model.object_count == 77 && model.objects == &marker; }
};

// u is written negative and v positive, so a reader that skips the absolute value is caught: pair
// 7 is (-0.875, 0.4375) and has to arrive as (0.875, 0.4375).
std::vector<std::array<float, 2>> cube_mappings()
{
    std::vector<std::array<float, 2>> uv;
    for (int i = 0; i < 8; ++i)
        uv.push_back({-0.125f * static_cast<float>(i), 0.0625f * static_cast<float>(i)});
    return uv;
}

} // namespace

TEST(Model3dsRead, CubeGivesOneObjectWithNormalsAndTextureCoordinates)
{
    const auto file = main3ds({{trimesh3ds({vertex_list3ds(cube3ds_points()), face_list3ds(cube3ds_faces()),
                                            mappings3ds(cube_mappings())})}});
    model3d model{};
    ASSERT_EQ(read3ds(&model, file.bytes()), 1);
    ASSERT_EQ(model.object_count, 1);
    const obj3d &o = model.objects[0];
    // Vertices and face normals share one array of records: 8 + 12 = 20.
    EXPECT_EQ(o.record_count, 20);
    EXPECT_EQ(o.face_count, 12);
    const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(o.matrix, o.matrix + 16, unit));
    for (int i = 0; i < 8; ++i) {
        const obj3d_vertex &v = o.vertices[i];
        EXPECT_EQ(v.index, i);
        EXPECT_EQ(v.kind, 0);
        EXPECT_FLOAT_EQ(v.u, 0.125f * static_cast<float>(i)) << "absolute value";
        EXPECT_FLOAT_EQ(v.v, 0.0625f * static_cast<float>(i));
    }
    for (int k = 0; k < 12; ++k) {
        const obj3d_face &f = o.faces[k];
        EXPECT_EQ(f.index, k);
        // Normal records follow the vertices in face order, so face 0 uses record 8 and face 11
        // record 19. The kind field tells them apart: 0 for a vertex, 1 for a normal.
        EXPECT_EQ(f.normal, &o.vertices[8 + k]);
        EXPECT_EQ(f.normal->kind, 1);
        const float len = std::sqrt(f.normal->x * f.normal->x + f.normal->y * f.normal->y + f.normal->z * f.normal->z);
        EXPECT_NEAR(len, 1.0f, 1e-5f);
        // Corners are pointers to the object's own records, in the order of the file's triple; the
        // swap of coordinates does not reorder them.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(f.corner[c], &o.vertices[cube3ds_faces()[static_cast<size_t>(k)][static_cast<size_t>(c)]]);
    }
    // The work lists must exist as soon as the load ends, before a cull fills them.
    EXPECT_NE(o.vertex_list, nullptr);
    EXPECT_NE(o.normal_list, nullptr);
    EXPECT_NE(o.inside_face_list, nullptr);
    model3d_release(&model);
}

TEST(Model3dsRead, SwapsTheLastTwoCoordinates)
{
    // The point (1, 2, 3) has to come out as (1, 3, 2): the file's third value becomes y and its
    // second becomes z. Three different numbers make a wrong swap visible.
    const auto file = main3ds({{trimesh3ds({vertex_list3ds({{1, 2, 3}}), mappings3ds({{-0.25f, 0.5f}})})}});
    model3d model{};
    read3ds(&model, file.bytes());
    ASSERT_EQ(model.object_count, 1);
    const obj3d_vertex &v = model.objects[0].vertices[0];
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 3.0f);
    EXPECT_EQ(v.z, 2.0f);
    EXPECT_EQ(v.u, 0.25f);
    EXPECT_EQ(v.v, 0.5f);
    EXPECT_EQ(model.objects[0].face_count, 0) << "no Face list: no faces";
    // One vertex and no faces, so no normal record is added.
    EXPECT_EQ(model.objects[0].record_count, 1);
    model3d_release(&model);
}

TEST(Model3dsRead, MeshesComeInFileOrderAndOtherBlocksGiveNone)
{
    const chunk3ds light(0x4600, chunk3ds_data().f32(1).f32(2).f32(3).b,
                         {chunk3ds(0x4610, std::vector<uint8_t>(20, 0))});
    const chunk3ds camera(0x4700, std::vector<uint8_t>(32, 0));
    const chunk3ds unknown(0x7777, {1, 2, 3, 4, 5});
    // Four object blocks: the first holds two meshes, the second and third hold none, and the last
    // has one mesh between unknown chunks. A block can therefore add several objects or none, and
    // index 2 belongs to the fourth block.
    const auto file = main3ds({
        {trimesh3ds({vertex_list3ds({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), face_list3ds({{0, 1, 2}})}),
         trimesh3ds({vertex_list3ds({{5, 0, 0}, {6, 0, 0}})})},
        {light},
        {camera, unknown},
        {unknown, trimesh3ds({unknown, vertex_list3ds({{9, 9, 9}}), unknown})},
    });
    model3d model{};
    read3ds(&model, file.bytes());
    ASSERT_EQ(model.object_count, 3);
    EXPECT_EQ(model.objects[0].face_count, 1);
    EXPECT_EQ(model.objects[1].vertices[1].x, 6.0f);
    EXPECT_EQ(model.objects[1].record_count, 2);
    EXPECT_EQ(model.objects[2].vertices[0].x, 9.0f) << "unknown chunks are skipped inside containers";
    model3d_release(&model);
}

TEST(Model3dsRead, MappingsDropPairsOutOfRangeAndPairsBeyondTheVertices)
{
    // Five pairs for two vertices. The second is too large in u and the third has NAN in v; each
    // is dropped whole and uses up no vertex, so vertex 1 takes the fourth pair (0.4, 0.6). The
    // fifth finds no vertex left.
    const auto file = main3ds({{trimesh3ds({
        vertex_list3ds({{0, 0, 0}, {1, 0, 0}}),
        mappings3ds({{0.1f, 0.2f}, {2000000.0f, 0.5f}, {0.3f, NAN}, {0.4f, 0.6f}, {0.7f, 0.8f}}),
    })}});
    model3d model{};
    read3ds(&model, file.bytes());
    ASSERT_EQ(model.object_count, 1);
    EXPECT_FLOAT_EQ(model.objects[0].vertices[0].u, 0.1f);
    EXPECT_FLOAT_EQ(model.objects[0].vertices[1].u, 0.4f);
    EXPECT_FLOAT_EQ(model.objects[0].vertices[1].v, 0.6f);
    model3d_release(&model);
}

TEST(Model3dsRead, KnownChunksAreReadThrough)
{
    // Materials, a keyframer with every track kind, smoothing groups sized by the face count.
    chunk3ds_data track;
    track.u16(0).u16(0).u16(0).u16(0).u16(0).u16(2).u16(0); // 14-byte header, 2 keys
    chunk3ds_data pos = track;
    // The flag word 0x0003 has two bits set, so two floats stand before the three position values:
    // 6 + 8 + 12 = 26 bytes. The next key has flags 0 and takes 6 + 12 = 18, so a reader that
    // assumes one key size loses its place.
    pos.u16(0).u16(0).u16(0x0003).f32(1).f32(2).f32(0).f32(0).f32(0); // two spline values
    pos.u16(1).u16(0).u16(0).f32(0).f32(0).f32(0);
    chunk3ds_data morph = track;
    // Morph keys end in a text, so their size varies with the flags and with the length of the
    // name. The second key has one flag bit, hence one float before "bb".
    morph.u16(0).u16(0).u16(0).text("a").u16(0).u16(0).u16(1).f32(0).text("bb");
    chunk3ds_data hide = track;
    // A hide key is six bytes with no value behind it.
    hide.u16(0).u32(5).u16(0).u32(6);
    const chunk3ds material(0xAFFF, {}, {
        chunk3ds(0xA000, chunk3ds_data().text("mat").b),
        chunk3ds(0xA020, {}, {chunk3ds(0x0011, {1, 2, 3})}),
        chunk3ds(0xA200, {}, {chunk3ds(0xA300, chunk3ds_data().text("tex.tga").b), chunk3ds(0xA351, {0, 0})}),
    });
    const chunk3ds keyframer(0xB000, {}, {chunk3ds(0xB002, {}, {
        chunk3ds(0xB010, chunk3ds_data().text("obj").u16(0).u16(0).u16(0xFFFF).b),
        chunk3ds(0xB020, pos.b),
        chunk3ds(0xB026, morph.b),
        chunk3ds(0xB029, hide.b),
    })});
    // The smoothing chunk 0x4150 holds no count of its own. With two faces it is two 32-bit words,
    // so the face list has to be read before its sub-chunks.
    const chunk3ds mesh = trimesh3ds({
        vertex_list3ds({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
        face_list3ds({{0, 1, 2}, {0, 2, 1}}, {
            chunk3ds(0x4130, chunk3ds_data().text("mat").u16(1).u16(0).b),
            chunk3ds(0x4150, chunk3ds_data().u32(1).u32(2).b),
        }),
        chunk3ds(0x4160, std::vector<uint8_t>(48, 0)),
        chunk3ds(0x4190, chunk3ds_data().text("a").text("b").text("c").text("d").text("e").text("f").b),
    });
    chunk3ds top(0x4D4D, {}, {chunk3ds(0x0002, {3, 0}), chunk3ds(0x3D3D, {}, {material, chunk3ds(0x4000, chunk3ds_data().text("o").b, {mesh})}), keyframer});
    log_capture cap;
    model3d model{};
    read3ds(&model, top.bytes());
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
    ASSERT_EQ(model.object_count, 1);
    EXPECT_EQ(model.objects[0].face_count, 2);
    model3d_release(&model);
}

TEST(Model3dsRead, MalformedFilesLogTheirCauseAndLeaveTheObjects)
{
    const std::string e1 = "3DS ChunkReader error 1", e2 = "3DS ChunkReader error 2",
                      e3 = "3DS ChunkReader error 3", top = "error loading 3ds";
    auto good_mesh = [] { return trimesh3ds({vertex_list3ds({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), face_list3ds({{0, 1, 2}})}); };

    // A vertex list cut short inside Main, Object Mesh, Object Block and Tri-Mesh.
    const chunk3ds short_list(0x4110, chunk3ds_data().u16(4).f32(1).b);
    // A good mesh comes first, so this also checks that a mesh already read is given up when a
    // later one fails.
    std::vector<uint8_t> cut = main3ds({{good_mesh(), trimesh3ds({short_list})}}).bytes();
    chunk3ds zero(0x0002, {1, 0});
    // A length below the six bytes of the header would leave the reader standing on the same chunk
    // for ever, so it must count as an error.
    zero.length = 0;
    std::vector<uint8_t> zero_inside = main3ds({{trimesh3ds({vertex_list3ds({{0, 0, 0}}), zero})}}).bytes();
    // A container that claims more than the file holds: its next header cannot be read.
    chunk3ds long_mesh = trimesh3ds({vertex_list3ds({{0, 0, 0}})});
    long_mesh.length = 1000;
    std::vector<uint8_t> past_end = main3ds({{long_mesh}}).bytes();
    // A face naming a corner beyond its mesh.
    std::vector<uint8_t> bad_corner =
        main3ds({{trimesh3ds({vertex_list3ds({{0, 0, 0}, {1, 0, 0}}), face_list3ds({{0, 1, 2}})})}}).bytes();
    // Containers nested deeper than the reader follows.
    chunk3ds deep = trimesh3ds({vertex_list3ds({{0, 0, 0}})});
    // Each turn wraps what was built so far, which puts 100 containers around the mesh.
    for (int i = 0; i < 100; ++i)
        deep = chunk3ds(0x4F00, {}, {deep});
    std::vector<uint8_t> too_deep = deep.bytes();
    // A text that runs to the end of the file.
    std::vector<uint8_t> open_text = chunk3ds(0x4000, {'a', 'b'}).bytes();

    struct row {
        const char *what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> lines;
    };
    // Expected lines run from the inside out: first the cause, then one "error 3" for each
    // enclosing container that gives up, then the final line. A fault inside a Tri-Mesh passes
    // four containers, hence four; a fault at the top passes none. A bad corner gives the final
    // line alone, with no reader error before it. The last two rows hold no error but yield no
    // object, which has its own message starting with "0".
    const std::vector<row> rows = {
        {"vertex list cut short", cut, {e2, e3, e3, e3, e3, top}},
        {"length 0", zero_inside, {"234234", e3, e3, e3, e3, top}},
        {"length 0 at the top", std::vector<uint8_t>{2, 0, 0, 0, 0, 0}, {"234234", top}},
        {"container past the end", past_end, {e1, e3, e3, e3, e3, top}},
        {"half a header", {0x4D, 0x4D, 0x20}, {e1, top}},
        {"bad corner", bad_corner, {top}},
        {"nested too deep", too_deep, {e1}},
        {"unterminated text", open_text, {e2, top}},
        {"only unknown chunks", chunk3ds(0x1234, {1, 2, 3}, {}).bytes(), {"0 error loading 3ds"}},
        {"empty file", {}, {"0 error loading 3ds"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh capture and a fresh marked model for each row keep one row's lines and writes
        // out of the next.
        log_capture cap;
        marked_model m;
        // The return value is 1 even for these files, so a caller cannot tell a failed parse from
        // it.
        EXPECT_EQ(read3ds(&m.model, r.bytes), 1);
        EXPECT_TRUE(m.untouched());
        // Only the first and last lines are fixed for this row. How many containers report in
        // between follows from the reader's depth limit, which the test leaves open, so the row's
        // own list is not compared.
        if (std::string(r.what) == "nested too deep") {
            EXPECT_EQ(cap.lines().front(), e1);
            EXPECT_EQ(cap.lines().back(), top);
            continue;
        }
        EXPECT_EQ(cap.lines(), r.lines);
    }
}

TEST(Model3dsRead, OverlappingChunksEndTheLoad)
{
    // Headers of length 4 every 4 bytes: each overlaps the next. Chunks that follow each
    // other or nest yield at most one header per six bytes; this asks for more.
    std::vector<uint8_t> bytes;
    // Read at a multiple of 4, the bytes give id 0 and length 4, because the next header's id
    // serves as the upper half of the length. The 600 bytes have room for 100 separate headers of
    // six bytes, while this chain offers 149 complete ones.
    for (int i = 0; i < 150; ++i)
        bytes.insert(bytes.end(), {0, 0, 4, 0});
    log_capture cap;
    marked_model m;
    read3ds(&m.model, bytes);
    EXPECT_TRUE(m.untouched());
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"3DS ChunkReader error 1", "error loading 3ds"}));
}

TEST(Model3dsRead, MoreThanAHundredMeshesKeepTheFirstHundred)
{
    std::vector<chunk3ds> meshes;
    // The x coordinate carries the mesh number, so objects[99] with x = 99 shows that the first
    // hundred were kept in order and the last five dropped. The load still counts as a success.
    for (int i = 0; i < 105; ++i)
        meshes.push_back(trimesh3ds({vertex_list3ds({{static_cast<float>(i), 0, 0}}), face_list3ds({{0, 0, 0}})}));
    model3d model{};
    read3ds(&model, main3ds({meshes}).bytes());
    ASSERT_EQ(model.object_count, 100);
    EXPECT_EQ(model.objects[99].vertices[0].x, 99.0f);
    model3d_release(&model);
}

TEST(Model3dsLoad, ReadsThePackEntryUnpackedThenTheDataFolder)
{
    temp_folder dir;
    const auto cube = main3ds({{trimesh3ds({vertex_list3ds(cube3ds_points()), face_list3ds(cube3ds_faces())})}}).bytes();
    const auto triangle = main3ds({{trimesh3ds({vertex_list3ds({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), face_list3ds({{0, 1, 2}})})}}).bytes();
    ASSERT_EQ(open_separate_pack({{"models\\cube.3ds", cube}}), 0);
    // The triangle is written to the folder alone and the cube to the pack alone, so each load
    // shows which source was used. The folder path is the entry name under dat/, with slashes for
    // backslashes.
    temp_folder::write("dat/models/tri.3ds", triangle);

    log_capture cap;
    model3d a{};
    EXPECT_EQ(model3ds_load("models\\cube.3ds", &a), 1);
    EXPECT_STREQ(a.name, "models\\cube.3ds");
    ASSERT_EQ(a.object_count, 1);
    EXPECT_EQ(a.objects[0].face_count, 12);
    EXPECT_FALSE(cap.contains("not found"));

    model3d b{};
    EXPECT_EQ(model3ds_load("models\\tri.3ds", &b), 1);
    // A miss in the pack is logged even though the load then succeeds from the folder.
    EXPECT_TRUE(cap.has("Datapack 3ds not found: models\\tri.3ds"));
    ASSERT_EQ(b.object_count, 1);
    EXPECT_EQ(b.objects[0].face_count, 1);

    cap.clear();
    marked_model c;
    // Found in neither place, the load returns 0, unlike a malformed file. The name is stored all
    // the same, while count and objects stay as they were.
    EXPECT_EQ(model3ds_load("models\\none.3ds", &c.model), 0);
    EXPECT_TRUE(cap.has("Datapack 3ds not found: models\\none.3ds"));
    EXPECT_TRUE(cap.has("3DS model fileread error models\\none.3ds"));
    EXPECT_STREQ(c.model.name, "models\\none.3ds");
    EXPECT_TRUE(c.untouched());
    // c is left out: its objects pointer is still the marker inside c, not memory from a load.
    model3d_release(&a);
    model3d_release(&b);
    // The open pack is shared state outside this test, so it has to be closed before another test
    // opens or loads something.
    close_pack();
}
