// The mapping module, called directly: its answer, reset, projection, render, picture list,
// record guards and panel.
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "gui/draw.h"
#include "gui/panel.h"
#include "sources/mapping/mapping.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the module through deck messages and direct calls of its panel functions, then inspects
// its state and pixels. Two copies of the state matter: the panel functions change the shared
// working state, while render and time step use the deck's own instance, so a test must write to
// the one its call reads. Registered pictures reach the module's list only through the all_loaded
// message, which appends; the fixture therefore empties the cache and the list around each test.
// Record numbers in count and edit_index start at 1, array indexes at 0.
class Mapping : public ::testing::Test {
protected:
    // Declared before the deck, which is built from it; members are constructed in this order and
    // destroyed in reverse.
    source_env env{640, 480};
    source_deck deck{env, mapping_proc, 2};
    // Never resized, because the cache and the module's list hold pointers to these elements.
    std::vector<picture> pictures = std::vector<picture>(8);

    void SetUp() override
    {
        imgcache_reset();
        mapping_picture_count = 0;
        deck.load("mapping");
        deck.reset();
    }
    void TearDown() override
    {
        // The cache and the list let go of the pictures before the loop frees them, so neither is
        // left with pointers to freed pixels.
        imgcache_reset();
        mapping_picture_count = 0;
        for (picture &p : pictures)
            if (p.pixels)
                picture_free(&p);
    }
    // The one state shared by all decks of the module, which the panel edits.
    mapping_state &working() { return deck.working_as<mapping_state>(); }
    // This deck's own state, which render and time step work on.
    mapping_state &instance() { return deck.instance_as<mapping_state>(); }

    // A w x h 32-bit picture of one colour (or 8-bit), registered.
    picture *add_picture(int k, uint32_t colour, int32_t w = 4, int32_t h = 4, bool grey = false)
    {
        // k must be below 8 and not yet used in the test, since a second allocation would replace
        // the first one's pixels.
        picture &p = pictures[static_cast<size_t>(k)];
        if (grey) {
            img_alloc_grey(&p, w, h);
        } else {
            img_alloc_rgba(&p, w, h);
            // Writes w x h whole 32-bit words, so it may run only on the four-byte allocation; a
            // grey picture ignores the colour.
            std::fill_n(reinterpret_cast<uint32_t *>(p.pixels), w * h, colour);
        }
        EXPECT_EQ(imgcache_register(&p, ("pic" + std::to_string(k)).c_str(), "test"), 1);
        return &p;
    }
};

// Sets only the model position and texture coordinates; the cam and screen fields keep their old
// values until a render computes them. The parameter w is the texture's v, as v already names the
// vertex.
void set_corner(obj3d_vertex &v, float x, float y, float z, float u = 0, float w = 0)
{
    v.x = x;
    v.y = y;
    v.z = z;
    v.u = u;
    v.v = w;
}

TEST_F(Mapping, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 14u, 15u, 16u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &mapping_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(mapping_state))) << code;
        // None of these messages builds a panel.
        EXPECT_EQ(answer.panels[0], nullptr) << code;
    }
    // The records hold the 3D engine's vertex records, pointers among them.
    EXPECT_EQ(sizeof(mapping_record), 3 * sizeof(obj3d_vertex) + 16);
    // Two 32-bit numbers, then 32 records and the edit copy: 8 bytes and 33 records. A change of
    // layout fails here first.
    EXPECT_EQ(sizeof(mapping_state), 8 + 33 * sizeof(mapping_record));
    // No key and no state line changes anything.
    const std::vector<uint8_t> before = deck.instance();
    // The instance was saved as raw bytes, so a change to any field by the key or the lines would
    // show.
    deck.key_down('A');
    deck.read_line("count,5");
    deck.read_line("edit_index,3");
    EXPECT_EQ(deck.instance(), before);
    EXPECT_TRUE(deck.write_state().empty());
}

TEST_F(Mapping, ResetFillsThirtyTwoDefaultTriangles)
{
    // A non-zero pattern in every byte, so whatever reset does not write is caught below.
    std::memset(&working(), 0x7F, sizeof(mapping_state));
    deck.reset();
    const mapping_state &s = working();
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.edit_index, 1);
    // One row a corner: x, y, z, u, v.
    const float expected[3][5] = {{-50, 0, 1, 0, 0}, {50, 0, 1, 1, 0}, {0, 50, 1, 0.5f, 1}};
    // Runs one step past the records on purpose; the last round checks the edit copy.
    for (int r = 0; r <= mapping_record_count; ++r) {
        const mapping_record &rec = r == mapping_record_count ? s.edit : s.records[r];
        for (int k = 0; k < 3; ++k) {
            const obj3d_vertex &v = rec.corner[k];
            EXPECT_EQ(v.x, expected[k][0]) << r << " " << k;
            EXPECT_EQ(v.y, expected[k][1]) << r << " " << k;
            EXPECT_EQ(v.z, expected[k][2]) << r << " " << k;
            EXPECT_EQ(v.u, expected[k][3]) << r << " " << k;
            EXPECT_EQ(v.v, expected[k][4]) << r << " " << k;
            EXPECT_EQ(v.cam_z, 0.0f);
            EXPECT_EQ(v.screen_x, 0);
            EXPECT_EQ(v.face_list, nullptr);
        }
        // The OR is 0 only if all three are 0.
        EXPECT_EQ(rec.unused[0] | rec.unused[1] | rec.unused[2], 0);
        EXPECT_EQ(rec.picture_index, 0);
    }
    // Reset must leave the deck's instance and the working state byte for byte alike.
    EXPECT_EQ(std::memcmp(&instance(), &s, sizeof s), 0);
}

TEST_F(Mapping, ProjectsCornersAtFocalLength256AroundTheCentre)
{
    // The default record on 640 x 480 lands far outside the frame.
    deck.render();
    // A corner lands at centre + 256 x / z. For x = -50 at depth 1 that is 320 - 12800 = -12480,
    // and y = 50 gives 240 + 12800 = 13040.
    const mapping_record &d = instance().records[0];
    const int32_t expected[3][2] = {{-12480, 240}, {13120, 240}, {320, 13040}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d.corner[k].screen_x, expected[k][0]) << k;
        EXPECT_EQ(d.corner[k].screen_y, expected[k][1]) << k;
        // cam_x and cam_y hold the projected position as floats, not a camera-space one; cam_z
        // holds the depth.
        EXPECT_EQ(d.corner[k].cam_x, static_cast<float>(expected[k][0])) << k;
        EXPECT_EQ(d.corner[k].cam_y, static_cast<float>(expected[k][1])) << k;
        EXPECT_EQ(d.corner[k].cam_z, 1.0f) << k;
    }

    // (-50, 0, 256) lands at (270, 240); (10, -10, 0) is divided by 0.0001: 25.6 million
    // pixels right of and above the centre, its depth kept 0.
    mapping_record &r = instance().records[0];
    set_corner(r.corner[0], -50, 0, 256);
    set_corner(r.corner[1], 10, -10, 0);
    set_corner(r.corner[2], 7.9f, -3.9f, -2);
    deck.render();
    EXPECT_EQ(r.corner[0].screen_x, 270);
    EXPECT_EQ(r.corner[0].screen_y, 240);
    // Floats of this size are 2 apart and 0.0001 has no exact binary form, hence the tolerance.
    EXPECT_NEAR(r.corner[1].screen_x, 25600320, 4);
    EXPECT_NEAR(r.corner[1].screen_y, -25599760, 4);
    EXPECT_EQ(r.corner[1].cam_z, 0.0f);
    // Cut towards zero: 7.9 x 256 / -2 = -1011.2 -> 320 - 1011 = -691 (-691.2); -3.9 x 256 /
    // -2 = 499.2 -> 739 (739.2).
    EXPECT_EQ(r.corner[2].screen_x, -691);
    EXPECT_EQ(r.corner[2].screen_y, 739);
    EXPECT_EQ(r.corner[2].cam_z, -2.0f);

    // Positions past the 32-bit range are held to it rather than overflowing.
    set_corner(r.corner[0], 1000, -1000, 0);
    deck.render();
    // 1000 x 256 / 0.0001 is 2.56 billion, above the largest 32-bit value.
    EXPECT_EQ(r.corner[0].screen_x, 2147483647);
    // The lowest 32-bit value, written as a difference because 2147483648 does not fit an int.
    EXPECT_EQ(r.corner[0].screen_y, -2147483647 - 1);
}

TEST_F(Mapping, DrawsTheTriangleWithItsPictureAndClearsTheRest)
{
    // A small frame whose centre is (32, 24), so that the triangles fit into it.
    env.resize(64, 48);
    add_picture(0, 0x11223344u, 8, 8, true); // 8-bit: not collected
    add_picture(1, 0x80ABCDEFu);
    add_picture(2, 0x00102030u);
    deck.send(module_msg_all_loaded);
    ASSERT_EQ(mapping_picture_count, 2);
    // The grey picture takes no place in the list, so index 0 is the second picture added.
    EXPECT_EQ(mapping_pictures[0], &pictures[1]);

    // Corners at depth 256 land at x + 32, y + 24: (12, 14), (52, 14), (32, 39).
    mapping_state &st = instance();
    st.count = 2;
    for (int i = 0; i < 2; ++i) {
        set_corner(st.records[i].corner[0], -20, -10, 256, 0, 0);
        set_corner(st.records[i].corner[1], 20, -10, 256, 1, 0);
        set_corner(st.records[i].corner[2], 0, 15, 256, 0.5f, 1);
    }
    // These put the second triangle at columns 2, 7 and 4, clear of the first, which starts at
    // column 12.
    st.records[1].corner[0].x = -30; // a second triangle, further left, of picture 1
    st.records[1].corner[1].x = -25;
    st.records[1].corner[2].x = -28;
    st.records[1].picture_index = 1;
    // A non-zero fill, so the zeros read outside the triangles show that render clears the frame.
    deck.fill(0x99999999u);
    deck.render();
    // The A byte 0x80 arrives too; the colour is neither masked nor blended.
    EXPECT_EQ(deck.pixel(32, 20), 0x80ABCDEFu); // copied whole
    EXPECT_EQ(deck.pixel(40, 16), 0x80ABCDEFu);
    EXPECT_EQ(deck.pixel(4, 20), 0x00102030u);
    EXPECT_EQ(deck.pixel(60, 2), 0u);
    EXPECT_EQ(deck.pixel(32, 45), 0u);

    // Only records 1..count are drawn.
    st.count = 1;
    deck.render();
    // The pixel was drawn by the render before, so 0 shows that each render clears before drawing.
    EXPECT_EQ(deck.pixel(4, 20), 0u);
    EXPECT_EQ(deck.pixel(32, 20), 0x80ABCDEFu);
}

// Records over the same screen corners: the last one that draws shows; one whose picture
// cannot be drawn leaves the one below it in place, whether its index lies outside the list
// or its picture is no longer a 32-bit picture.
TEST_F(Mapping, AStackOfTrianglesOnTheSameCornersShowsItsLastDrawnPicture)
{
    env.resize(64, 48);
    picture *first = add_picture(1, 0x00FF0000u);
    add_picture(2, 0x000000FFu);
    deck.send(module_msg_all_loaded);
    ASSERT_EQ(mapping_picture_count, 2);
    mapping_state &st = instance();
    st.count = 3;
    // All 32 records get the corners, but with count 3 only the first three are drawn, in index
    // order.
    for (mapping_record &r : st.records) {
        set_corner(r.corner[0], -20, -10, 256, 0, 0);
        set_corner(r.corner[1], 20, -10, 256, 1, 0);
        set_corner(r.corner[2], 0, 15, 256, 0.5f, 1);
    }
    struct stack_case {
        const char *what;
        int32_t pictures[3];
        uint32_t shown;
    } cases[] = {
        {"the last of three", {0, 0, 1}, 0x000000FFu},
        {"the first, under two outside the list", {0, -1, 2}, 0x00FF0000u},
        {"the second, under one outside the list", {0, 1, 5}, 0x000000FFu},
    };
    for (const stack_case &c : cases) {
        for (int i = 0; i < 3; ++i)
            st.records[i].picture_index = c.pictures[i];
        deck.render();
        // (32, 20) lies inside the triangle, which spans rows 14 to 39 around column 32.
        EXPECT_EQ(deck.pixel(32, 20), c.shown) << c.what;
        EXPECT_EQ(deck.pixel(60, 2), 0u) << c.what;
    }
    // A picture turned to 8 bits after it was listed is not drawn and hides nothing.
    for (int i = 0; i < 3; ++i)
        st.records[i].picture_index = i == 0 ? 1 : 0;
    // The list still points at this picture, so render has to look at its type each time and not
    // only when collecting. Records 2 and 3 choose it; record 1's blue must remain visible.
    first->type = 1;
    deck.render();
    // Set back to its 32-bit type before the fixture frees it.
    first->type = 2;
    EXPECT_EQ(deck.pixel(32, 20), 0x000000FFu);
}

TEST_F(Mapping, PictureIndexesOutsideTheListDrawNothing)
{
    env.resize(64, 48);
    mapping_state &st = instance();
    set_corner(st.records[0].corner[0], -20, -10, 256);
    set_corner(st.records[0].corner[1], 20, -10, 256);
    set_corner(st.records[0].corner[2], 0, 15, 256);
    // The list is empty: even index 0 has no picture.
    for (int32_t index : {0, -1, -4, 1, 255, 256, 100000, -2147483647 - 1}) {
        st.records[0].picture_index = index;
        // Refilled each round, so 0 means that the frame was cleared even though no triangle was
        // drawn.
        deck.fill(0x55555555u);
        deck.render();
        EXPECT_EQ(deck.pixel(32, 20), 0u) << index;
    }
    add_picture(1, 0x00FF00FFu);
    deck.send(module_msg_all_loaded);
    // Index 1 is the first past a list of one. 256 has a low byte of 0, so an index cut to a byte
    // would wrongly show the picture.
    for (int32_t index : {-1, 1, 2, 256}) {
        st.records[0].picture_index = index;
        deck.render();
        EXPECT_EQ(deck.pixel(32, 20), 0u) << index;
    }
    st.records[0].picture_index = 0;
    // A valid index draws again at once; the bad ones leave nothing behind.
    deck.render();
    EXPECT_EQ(deck.pixel(32, 20), 0x00FF00FFu);
}

TEST_F(Mapping, RecordCountsAndNumbersStayInsideTheThirtyTwoRecords)
{
    // A deck whose count says more than 32 draws the 32 it holds (its instance buffer is
    // exactly the state's size, so a record past them would be outside it).
    mapping_state &st = instance();
    for (int32_t count : {33, 1000, 2147483647, 0, -5}) {
        st.count = count;
        deck.render();
        // The last record serves as a marker: at 640 x 480 its default first corner projects to
        // -12480 when it is handled, and stays 0 when count is 0 or less.
        EXPECT_EQ(st.records[31].corner[0].screen_x, count > 0 ? -12480 : 0) << count;
        // Cleared so that the next count cannot pass on this round's result.
        st.records[31].corner[0].screen_x = 0;
    }

    // A time step writes the edit copy only into a record the state holds.
    st.edit.picture_index = 77;
    // Numbers run from 1 to 32, so 0 and 33 are the nearest ones outside.
    for (int32_t index : {0, 33, -1, 1000}) {
        st.edit_index = index;
        deck.time_step(20);
    }
    for (const mapping_record &r : st.records)
        EXPECT_EQ(r.picture_index, 0);
    // The highest valid number writes the last element, index 31.
    st.edit_index = 32;
    deck.time_step(20);
    EXPECT_EQ(st.records[31].picture_index, 77);
    st.edit_index = 3;
    st.edit.corner[1].u = 0.25f;
    deck.time_step(20);
    EXPECT_EQ(st.records[2].corner[1].u, 0.25f);
    // The whole edit copy goes into the record, not just the changed u, so the 77 set earlier
    // comes along.
    EXPECT_EQ(st.records[2].picture_index, 77);
}

TEST_F(Mapping, AddEditsTheNextRecordUntilThirtyTwo)
{
    mapping_state &s = working();
    // Marks record 2 before it is added, to show that adding loads what the record already holds.
    s.records[1].picture_index = 5;
    mapping_gui_add_record(0);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.edit_index, 2);
    EXPECT_EQ(s.edit.picture_index, 5);
    EXPECT_EQ(mapping_gui_get_record(), 2);
    uint8_t force = 0;
    // The count is padded to three digits in front of the fixed label text.
    EXPECT_STREQ(mapping_gui_count_label(0, &force), "002#02#~169~count");

    // "del" and "cpy" change nothing.
    const mapping_state before = s;
    // The argument is the clicked label's index: 0 adds, 1 and 2 are del and cpy, and 3 lies past
    // the last label.
    mapping_gui_add_record(1);
    mapping_gui_add_record(2);
    mapping_gui_add_record(3);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);

    // Thirty adds take the count from 2 to 32.
    for (int n = 3; n <= 32; ++n)
        mapping_gui_add_record(0);
    EXPECT_EQ(s.count, 32);
    EXPECT_EQ(s.edit_index, 32);
    EXPECT_STREQ(mapping_gui_count_label(0, &force), "032#02#~169~count");
    mapping_gui_add_record(0); // a 33rd is refused
    EXPECT_EQ(s.count, 32);
    EXPECT_EQ(s.edit_index, 32);
}

TEST_F(Mapping, SelectingARecordCopiesItIntoTheEditCopy)
{
    mapping_state &s = working();
    // Index 6 is record number 7.
    s.records[6].corner[2].x = 12.5f;
    mapping_gui_select_record(7);
    EXPECT_EQ(s.edit_index, 7);
    EXPECT_EQ(s.edit.corner[2].x, 12.5f);
    // Numbers just outside 1..32 and below are ignored, so the earlier selection stays.
    for (int32_t n : {0, 33, -1}) {
        mapping_gui_select_record(n);
        EXPECT_EQ(s.edit_index, 7) << n;
    }
    mapping_gui_select_record(32);
    EXPECT_EQ(s.edit_index, 32);
    // Record 32 still has its default third corner at x = 0, which replaces the 12.5 loaded
    // before.
    EXPECT_EQ(s.edit.corner[2].x, 0.0f);
}

TEST_F(Mapping, CollectsOnlyThirtyTwoBitPicturesOfTheFirst256Entries)
{
    // Entries 0..300: 32-bit at 3 and 300, 8-bit at 5, the rest 8-bit records without pixels.
    std::vector<picture> others(301);
    for (int j = 0; j <= 300; ++j) {
        if (j == 3 || j == 300 || j == 5) {
            // Entry 3 gets picture 1, entry 5 the grey picture 2 and entry 300 picture 3; with the
            // fillers this places a 32-bit picture on each side of entry 256.
            add_picture(j == 3 ? 1 : j == 5 ? 2 : 3, 0x00FFFFFFu, 2, 2, j == 5);
        } else {
            others[static_cast<size_t>(j)].type = 1;
            imgcache_register(&others[static_cast<size_t>(j)], "none", "test");
        }
    }
    ASSERT_EQ(imgcache_count(), 301);
    deck.send(module_msg_all_loaded);
    // Entry 3 alone counts: entry 5 is grey and entry 300 lies past the first 256.
    EXPECT_EQ(mapping_picture_count, 1);
    EXPECT_EQ(mapping_pictures[0], &pictures[1]);
    // Not emptied first: another message 13 appends the same picture again.
    deck.send(module_msg_all_loaded);
    EXPECT_EQ(mapping_picture_count, 2);
    EXPECT_EQ(mapping_pictures[1], &pictures[1]);
    // The fillers are local and gone before TearDown runs, so the cache must drop its pointers to
    // them here.
    imgcache_reset();
}

TEST_F(Mapping, TheListStopsAt256Pictures)
{
    std::vector<picture> many(200);
    for (picture &p : many) {
        // One pixel is enough, since the list takes any size of 32-bit picture.
        img_alloc_rgba(&p, 1, 1);
        imgcache_register(&p, "one", "test");
    }
    deck.send(module_msg_all_loaded);
    EXPECT_EQ(mapping_picture_count, 200);
    deck.send(module_msg_all_loaded);
    EXPECT_EQ(mapping_picture_count, 256);
    // The second pass has room for 256 - 200 = 56 pictures, so the last one taken is index 55.
    EXPECT_EQ(mapping_pictures[255], &many[55]);
    // Emptied before the pictures are freed and their vector goes out of scope.
    imgcache_reset();
    for (picture &p : many)
        picture_free(&p);
}

TEST_F(Mapping, OnePanelOfTwentyOneItemsOnTheWorkingEditCopy)
{
    add_picture(1, 1u);
    add_picture(2, 2u);
    add_picture(3, 3u);
    // Sent before the panel is built, as the picture item's upper limit follows from the number
    // collected.
    deck.send(module_msg_all_loaded);
    const std::array<panel *, 2> panels = deck.build_panels();
    panel *p = panels[0];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(p->name, "MAPPING");
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->w, 0);
    EXPECT_EQ(p->has_copies, 0);
    std::vector<panel_item *> items;
    for (panel_item *i = p->first_item; i; i = i->next)
        items.push_back(i);
    // Five items at the head, three corners of five numbers and the picture item. Stops the test
    // on a mismatch, because the code below indexes up to 20.
    ASSERT_EQ(items.size(), 21u);

    const struct {
        int32_t type, column, row;
    } head[] = {{item_custom, 0, 0}, {item_int_cb, 1, 1}, {item_text_source, 12, 1}, {item_label_list, 23, 1}, {item_text, 1, 3}};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(items[k]->type, head[k].type) << k;
        EXPECT_EQ(items[k]->column, head[k].column) << k;
        EXPECT_EQ(items[k]->row, head[k].row) << k;
    }
    const auto *box = static_cast<const custom_item *>(items[0]->descriptor);
    EXPECT_EQ(box->draw_pixels, gui_help_box_draw);
    EXPECT_EQ(box->draw_cells, panel_cb_blank_box);

    auto *active = static_cast<int_cb_item *>(items[1]->descriptor);
    EXPECT_STREQ(active->label, "#02#~169~active");
    EXPECT_EQ(active->min, 1);
    EXPECT_EQ(active->get, mapping_gui_get_record);
    EXPECT_EQ(active->set, mapping_gui_select_record);
    // Called while the panel exists: adding must raise the limit in the built item as well as the
    // count, or the new record could not be selected.
    mapping_gui_add_record(0);
    EXPECT_EQ(working().count, 2);
    EXPECT_EQ(active->max, 2); // raised by "add"

    const auto *count = static_cast<const text_source_item *>(items[2]->descriptor);
    EXPECT_EQ(count->get_text, mapping_gui_count_label);

    const auto *buttons = static_cast<const label_list_item *>(items[3]->descriptor);
    EXPECT_EQ(buttons->count, 3);
    EXPECT_EQ(buttons->on_click, mapping_gui_add_record);
    const struct {
        int32_t x;
        const char *text;
    } labels[] = {{0, "#09#~133~add~134~"}, {6, "#09#~133~del~134~"}, {12, "#09#~133~cpy~134~"}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(buttons->rows[k].x, labels[k].x);
        EXPECT_EQ(buttons->rows[k].y, 0);
        EXPECT_STREQ(buttons->rows[k].text, labels[k].text);
    }
    EXPECT_STREQ(static_cast<const text_item *>(items[4]->descriptor)->text, "#0e#VERTEX 1   VERTEX 2   VERTEX 3");

    // The items must point into the shared working state itself, so addresses are compared below,
    // not values.
    mapping_state &s = mapping_working;
    for (int k = 0; k < 3; ++k) {
        obj3d_vertex &c = s.edit.corner[k];
        // The corners start at columns 1, 12 and 23, under the three headings.
        const int32_t col = 1 + 11 * k;
        const struct {
            int32_t column, row;
            const char *label;
            float min, max, step;
            float *value;
        } numbers[] = {
            {col, 5, "#02#~169~x", -1000, 1000, 0.01f, &c.x},   {col, 6, "#02#~169~y", -1000, 1000, 0.01f, &c.y},
            {col, 7, "#02#~169~z", -1000, 1000, 0.01f, &c.z},   {col + 2, 8, "#02#~169~u", 0, 1, 0.001f, &c.u},
            {col + 2, 9, "#02#~169~v", 0, 1, 0.001f, &c.v},
        };
        for (int n = 0; n < 5; ++n) {
            // Items run corner by corner after the five at the head: v of the third corner is 5 +
            // 10 + 4 = 19.
            const panel_item *item = items[static_cast<size_t>(5 + 5 * k + n)];
            const std::string where = "corner " + std::to_string(k + 1) + " item " + std::to_string(n);
            EXPECT_EQ(item->type, item_float) << where;
            EXPECT_EQ(item->column, numbers[n].column) << where;
            EXPECT_EQ(item->row, numbers[n].row) << where;
            const auto *f = static_cast<const float_item *>(item->descriptor);
            EXPECT_STREQ(f->label, numbers[n].label) << where;
            EXPECT_EQ(f->min, numbers[n].min) << where;
            EXPECT_EQ(f->max, numbers[n].max) << where;
            EXPECT_EQ(f->step, numbers[n].step) << where;
            EXPECT_EQ(f->value, numbers[n].value) << where;
            // Starts at -1, not at the value itself, which is 0 or more in every default corner
            // but the first one's x.
            EXPECT_EQ(f->last_shown, -1.0f) << where;
        }
    }

    const panel_item *picture_item = items[20];
    EXPECT_EQ(picture_item->type, item_int);
    EXPECT_EQ(picture_item->column, 1);
    EXPECT_EQ(picture_item->row, 11);
    const auto *number = static_cast<const int_item *>(picture_item->descriptor);
    EXPECT_STREQ(number->label, "");
    EXPECT_EQ(number->min, -4);
    // The highest list index, 3 - 1 = 2.
    EXPECT_EQ(number->max, 2); // three pictures collected
    EXPECT_EQ(number->value, &s.edit.picture_index);
    EXPECT_EQ(number->last_shown, -1);

    // Later messages hand back the same panel.
    EXPECT_EQ(deck.build_panels()[0], p);
}

} // namespace
