// The tomel scene files: the save's text, its numbered names, and loads of good and bad files.
#include "tests/sources/tomel/tomel_fixture.h"
#include "tests/support/log_capture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string text_of(const std::vector<uint8_t> &bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The 32 palette lines after a reset, entry 3 changed to the given text.
std::string palette_lines(const std::string &entry3)
{
    std::string t;
    for (int e = 0; e < 32; ++e)
        t += e == 3 ? entry3 : "c," + std::to_string(e) + ",255,255,255,128,128,0,255,0,0\r\n";
    return t;
}

const std::string entry3 = "c,3,1,2,3,40,50,60,7,8,9\r\n";

// Two objects, written by hand from the format: objects in id order, cells in index order
// (z outermost, x innermost), sizes truncated, colour and tag last.
const std::string golden = palette_lines(entry3) +
                           "; ---------------- obj 1\r\n"
                           "o,1\r\n"
                           "i,0,0,1,27,20,1,0,0\r\n"
                           "i,255,255,255,1,1,1,31,255\r\n"
                           "; ---------------- obj 2\r\n"
                           "o,2\r\n"
                           "i,5,0,0,2,3,0,4,17\r\n"
                           "i,1,1,0,0,100,8,2,0\r\n";

class TomelSceneFiles : public TomelWorld {
protected:
    void build_two_objects()
    {
        const uint8_t e3[3][3] = {{1, 2, 3}, {40, 50, 60}, {7, 8, 9}};
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 3; ++k)
                working().palette[s][3][k] = e3[s][k];
        put(255, 255, 255, 1, 1, 1, 1, 31, 0, 255);
        put(0, 0, 1, 1, 27, 20, 1);
        put(1, 1, 0, 2, 0.5f, 100.7f, 8, 2, 5, 0, 77); // shade and the reserved word are not saved
        put(5, 0, 0, 2, 2.9f, 3, 0.2f, 4, 0, 17);
        put(9, 9, 9, 40, 1, 1, 1);                 // ids above 33 are not saved
        put(9, 9, 10, 0, 5, 5, 5, 3);              // nor empty cells
    }
};

TEST_F(TomelSceneFiles, SavesThePaletteAndObjectsAsCrLfText)
{
    build_two_objects();
    ASSERT_TRUE(scene_file_save(working()));
    EXPECT_EQ(text_of(tree.get("izosave.dat")), golden);

    // A second save keeps the first file and takes the next free numbered name.
    put(9, 9, 9, 3, 1, 1, 1);
    tomel_editor_command(tomel_cmd_save);
    EXPECT_EQ(text_of(tree.get("izosave.dat")), golden);
    const std::string second = text_of(tree.get("izosave001.dat"));
    EXPECT_EQ(second.substr(0, golden.size()), golden);
    EXPECT_EQ(second.substr(golden.size()), "; ---------------- obj 3\r\no,3\r\ni,9,9,9,1,1,1,0,0\r\n");
}

TEST_F(TomelSceneFiles, ASavedFileLoadsBackAsTheSameCellsWithShadeZero)
{
    build_two_objects();
    ASSERT_TRUE(scene_file_save(working()));
    tree.put("izoload.dat", tree.get("izosave.dat"));

    // Work done since the save: all of it goes, palette entries the file names come back.
    put(7, 7, 7, 3, 2, 2, 2, 1, 4, 1);
    working().palette[0][3][0] = 99;
    working().palette[2][31][1] = 42; // every entry 0..31 is in the file
    tomel_editor_command(tomel_cmd_load);

    struct {
        int32_t x, y, z, object;
        float sx, sy, sz;
        int32_t colour, tag;
    } cells[] = {
        {0, 0, 1, 1, 27, 20, 1, 0, 0},
        {255, 255, 255, 1, 1, 1, 1, 31, 255},
        {5, 0, 0, 2, 2, 3, 0, 4, 17},
        {1, 1, 0, 2, 0, 100, 8, 2, 0},
    };
    for (const auto &c : cells) {
        const tomel_cell &got = at(c.x, c.y, c.z);
        EXPECT_EQ(got.object, c.object) << c.x;
        EXPECT_EQ(got.size_x, c.sx) << c.x;
        EXPECT_EQ(got.size_y, c.sy) << c.x;
        EXPECT_EQ(got.size_z, c.sz) << c.x;
        EXPECT_EQ(got.colour, c.colour) << c.x;
        EXPECT_EQ(got.tag, c.tag) << c.x;
        EXPECT_EQ(got.shade, 0) << c.x;
        EXPECT_EQ(got.reserved, 0u) << c.x;
    }
    for (int32_t object : {1, 2})
        EXPECT_EQ(tomel_object_cell_nth(object, 2), -1);
    EXPECT_EQ(tomel_object_cell_nth(3, 0), -1);
    EXPECT_EQ(tomel_object_cell_nth(40, 0), -1);
    EXPECT_EQ(at(9, 9, 10).size_x, 0.0f);
    EXPECT_EQ(working().palette[0][3][0], 1);
    EXPECT_EQ(working().palette[2][31][1], 0);

    // Loading twice gives the same world.
    std::vector<tomel_cell> first(tomel_world, tomel_world + 65536 * 2);
    put(0, 0, 0, 6);
    ASSERT_TRUE(scene_file_load(working()));
    EXPECT_EQ(std::memcmp(first.data(), tomel_world, first.size() * sizeof(tomel_cell)), 0);
}

// Objects 1..33 are saved: the last of them goes out and comes back, the one after it not.
TEST_F(TomelSceneFiles, TheLastSavedObjectIs33)
{
    put(3, 4, 5, 33, 6, 7, 8, 9, 0, 10);
    put(6, 6, 6, 34);
    ASSERT_TRUE(scene_file_save(working()));
    EXPECT_EQ(text_of(tree.get("izosave.dat")),
              palette_lines("c,3,255,255,255,128,128,0,255,0,0\r\n") +
                  "; ---------------- obj 33\r\no,33\r\ni,3,4,5,6,7,8,9,10\r\n");

    tree.put("izoload.dat", tree.get("izosave.dat"));
    tomel_editor_command(tomel_cmd_load);
    EXPECT_EQ(count_of(33), 1);
    const tomel_cell &c = at(3, 4, 5);
    EXPECT_EQ(c.object, 33);
    EXPECT_EQ(c.size_x, 6.0f);
    EXPECT_EQ(c.size_y, 7.0f);
    EXPECT_EQ(c.size_z, 8.0f);
    EXPECT_EQ(c.colour, 9);
    EXPECT_EQ(c.tag, 10);
    EXPECT_EQ(count_of(34), 0);
}

TEST_F(TomelSceneFiles, LoadTakesWhatItCanAndSkipsWhatWouldLeaveThePaletteOrTheWorld)
{
    working().edit_entry = 4;
    working().palette[1][6][2] = 66; // an entry the file leaves out
    tree.put("izoload.dat", "i,1,1,1,1,1,1,0,0\r\n"   // before any object line
                            "o,0\r\n"
                            "i,2,2,2,1,1,1,0,0\r\n"   // while the object is 0
                            "o,5\r\n"
                            "i,-1,0,0,1,1,1,0,0\r\n"  // coordinates outside 0..255
                            "i,0,-3,0,1,1,1,0,0\r\n"
                            "i,256,0,0,1,1,1,0,0\r\n"
                            "i,0,0,300,1,1,1,0,0\r\n"
                            "i,3,3,3,1,1,1,32,0\r\n"  // colours outside 0..31
                            "i,3,3,4,1,1,1,-1,0\r\n"
                            "i,4,4,4,1,2,3,31,77\r\n" // taken
                            "i,6,6,6\r\n"             // missing fields read 0
                            "c,33,1,1,1,1,1,1,1,1,1\r\n"
                            "c,-1,1,1,1,1,1,1,1,1,1\r\n"
                            "c,32,9,9,9,9,9,9,9,9,9\r\n"  // the scratch entry may be written
                            "c,4,1,2,3,4,5,6,7,8,265\r\n" // the edited entry: the pickers follow
                            "x,junk\r\n"
                            ";comment\r\n"
                            "\r\n"
                            "C,0,0,0,0,0,0,0,0,0,0\r\n"); // letters are taken as they stand
    tomel_editor_command(tomel_cmd_load);

    EXPECT_EQ(count_of(5), 2);
    const tomel_cell &c = at(4, 4, 4);
    EXPECT_EQ(c.object, 5);
    EXPECT_EQ(c.size_y, 2.0f);
    EXPECT_EQ(c.colour, 31);
    EXPECT_EQ(c.tag, 77);
    EXPECT_EQ(at(6, 6, 6).object, 5);
    EXPECT_EQ(at(6, 6, 6).size_x, 0.0f);
    // Nor where the skipped lines' coordinates would have wrapped to.
    for (int32_t i : {tomel_index(1, 1, 1), tomel_index(2, 2, 2), tomel_index(3, 3, 3), tomel_index(3, 3, 4),
                      tomel_index(255, 255, 255), tomel_index(0, 253, 255), tomel_index(0, 1, 0), tomel_index(0, 0, 44)})
        EXPECT_EQ(tomel_world[i].object, 0) << i;

    const tomel_state &w = working();
    EXPECT_EQ(w.palette[0][4][0], 1);
    EXPECT_EQ(w.palette[2][4][2], 9); // the low byte of 265
    EXPECT_EQ(w.palette[0][32][0], 9);
    EXPECT_EQ(w.palette[1][6][2], 66);
    EXPECT_EQ(w.palette[0][0][0], 255);
    EXPECT_EQ(w.palette[1][0][0], 128); // where entry 33 of shade 0 would have written
    const int32_t pickers[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(w.picker[s][k], pickers[s][k]);
}

TEST_F(TomelSceneFiles, ALoadWithoutItsFileLeavesTheWorldAsItWas)
{
    put(10, 20, 30, 4, 2, 2, 2);
    log_capture log;
    tomel_editor_command(tomel_cmd_load);
    EXPECT_EQ(at(10, 20, 30).object, 4);
    EXPECT_TRUE(log.has("ERROR (tomel_load) >> cannot open izoload.dat"));
    EXPECT_FALSE(scene_file_load(working()));
    EXPECT_EQ(count_of(4), 1);
}

} // namespace
