// The mk-3d source: its answer and defaults, the model list with its keyframe families, the
// texture list, the keys, the relative knobs and the close message.
#include "gfx/imgcache.h"
#include "tests/r3d/chunk3ds.h"
#include "tests/sources/mk3d/mk3d_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Adds nothing to the base fixture but gives the suite its name. The tests read results both from
// the deck's state through st() and from the module's globals (model list, families, textures), so
// each one loads its own list before it checks anything.
class Mk3d : public mk3d_deck_test {};

TEST_F(Mk3d, AnswersEveryMessageWithItsWorkingState)
{
    start("");
    // Code 11 is not in the list. The others, 0x1FF included, must all give the same answer: a
    // pointer to the one global working record, its full size and no load error.
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &mk3d_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(mk3d_state))) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
    }
}

TEST_F(Mk3d, ResetWritesTheDefaultsAndClearsTheRowsWorkFrame)
{
    start("");
    world.env.set_clock(4321);
    // Fills the whole record with a non-zero byte first, so a field that reset forgets shows up as
    // 0x5A5A5A5A instead of passing by luck on an old zero. Padding bytes get the same treatment,
    // which the check after the table relies on.
    std::memset(&mk3d_working, 0x5A, sizeof mk3d_working);
    std::fill(world.env.work_frame(1), world.env.work_frame(1) + 64 * 49, 0xABCDEFu);
    std::fill(world.env.work_frame(2), world.env.work_frame(2) + 64 * 49, 0xABCDEFu);
    deck.reset();
    const mk3d_state &d = st();
    EXPECT_EQ(d.reset_time, 4321);
    struct {
        const char *what;
        int32_t got, want;
    } cases[] = {
        {"model", d.look1.model, 0},         {"model_txt", d.look1.txt, 0},
        {"model_line", d.look1.line, 1},     {"model_tmap", d.look1.tmap, 0},
        {"model_on", d.look1.on, 1},         {"model_flat", d.look1.flat, 0},
        {"model_flat_level", d.look1.flat_level, 255},
        {"model_dots", d.look1.dots, 0},     {"model_alfa", d.look1.alfa, 255},
        {"model_dots_alfa", d.look1.dots_alfa, 16},
        {"scale", d.place1.scale, 2048},     {"scale_time", d.place1.scale_time, 0},
        {"hor_s", d.place1.hor_s, 0},        {"hor_e", d.place1.hor_e, 1000},
        {"pos_xs", d.place1.pos_xs, 1},      {"pos_zs", d.place1.pos_zs, 1},
        {"rot_ys", d.place1.rot_ys, 1},      {"rot_zadd", d.place1.rot_zadd, 0},
        {"model2_on", d.look2.on, 0},        {"model2_line", d.look2.line, 1},
        {"model2_alfa", d.look2.alfa, 255},  {"model2_dots_alfa", d.look2.dots_alfa, 16},
        {"scale2", d.place2.scale, 2048},    {"hor_e2", d.place2.hor_e, 1000},
        {"rot_xs2", d.place2.rot_xs, 1},     {"pos_ys2", d.place2.pos_ys, 1},
        {"merge_line", d.merge_line, 1},     {"merge_alfa", d.merge_alfa, 255},
        {"merge_dots_alfa", d.merge_dots_alfa, 16},
        {"keep_bg", d.keep_bg, 0},           {"clear_bg", d.clear_bg, 1},
        {"levels", d.levels, 255},           {"col3_g", d.col[2][1], 255},
        {"col5_b", d.col[4][2], 255},        {"distort_level", d.deform1.level, 128},
        {"distort_component", d.deform1.component, 7},
        {"obj_morph_level", d.deform1.morph_level, 1000},
        {"obj2_morph_speed", d.deform2.morph_speed, 2000},
        {"master_morph", d.master_morph, -1},
        {"master_on", d.master_on, 1},       {"master_obj2_on", d.master_obj2_on, 1},
        {"show_effect_obj1", d.show_effect_obj1, 0},
        {"distort_knob1", d.distort_knob1, 64}, {"distort_knob2", d.distort_knob2, 64},
        {"distort_knob3", d.distort_knob3, 64},
    };
    // The name in each entry is printed on failure, since got and want alone would not tell which
    // default is off.
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // Padding between fields is zero as well: the record goes to snapshots as bytes.
    static_assert(offsetof(mk3d_look, flat_level) == offsetof(mk3d_look, flat) + 2);
    // flat is one byte and flat_level starts two bytes after it, so exactly one padding byte lies
    // between them. The static_assert stops the build if the layout moves and this address no
    // longer falls on padding.
    EXPECT_EQ(*(reinterpret_cast<const uint8_t *>(&d.look1.flat) + 1), 0);
    EXPECT_EQ(world.env.work_frame(1)[0], 0u);
    EXPECT_EQ(world.env.work_frame(1)[64 * 48 - 1], 0u);
    EXPECT_EQ(world.env.work_frame(2)[0], 0xABCDEFu); // another row's frame is not touched
}

TEST_F(Mk3d, ReadsTheModelListWithItsFamilies)
{
    // Twelve copies of each model; comments take no slot; other endings and missing files take
    // one without objects.
    const std::vector<uint8_t> studio = main3ds({{trimesh3ds({vertex_list3ds(cube3ds_points()),
                                                              face_list3ds(cube3ds_faces())})}})
                                            .bytes();
    // The .3ds file is put into the tree by hand, because its contents differ from the .3d models
    // named in the second argument of start. missing.3d is named in neither place, so its slot
    // finds no file.
    world.tree.put("3dview\\box.3ds", studio);
    start("; models\n"
          "Tetra.3D\n"
          "box.3ds,,\n"
          "notes.txt\n"
          "  ; indented comment\n"
          "missing.3d\n"
          "a.3d,is,500,once\n"
          "b.3d,if,0\n"
          "c.3d,IF\n"
          "d.3d,if,250\n"
          "e.3d,is,,loop\n"
          "f.3d,if,-30\n"
          "g.3d,xx,100\n",
          {"tetra.3d", "a.3d", "b.3d", "c.3d", "d.3d", "e.3d", "f.3d", "g.3d"});
    // Thirteen lines less the two comments, the indented one included, leave 11 slots: Tetra 0,
    // box 1, notes 2, missing 3, then a to g in 4 to 10.
    ASSERT_EQ(mk3d_model_count, 11);
    // Names are stored in lower case behind the folder, and the empty fields after "box.3ds" are
    // cut off.
    EXPECT_STREQ(mk3d_model_name(0), "3dview\\tetra.3d");
    EXPECT_STREQ(mk3d_model_name(1), "3dview\\box.3ds");
    // A slot with another ending has an empty name, while a missing file keeps its name; neither
    // has objects. An index past the last slot also reads as an empty name.
    EXPECT_STREQ(mk3d_model_name(2), "");
    EXPECT_STREQ(mk3d_model_name(3), "3dview\\missing.3d");
    EXPECT_STREQ(mk3d_model_name(11), "");
    // Three sets of four copies make the twelve objects per model.
    for (int set = 0; set < 3; ++set)
        for (int c = 0; c < 4; ++c) {
            obj3d *tetra = mk3d_model_object(set, 0, c);
            obj3d *box = mk3d_model_object(set, 1, c);
            ASSERT_NE(tetra, nullptr);
            ASSERT_NE(box, nullptr);
            // The record count is points plus faces: 4 + 4 for the tetrahedron, 8 + 12 for the
            // cube with two triangles per side.
            EXPECT_EQ(tetra->record_count, 4 + 4);
            EXPECT_EQ(box->record_count, 8 + 12);
            EXPECT_EQ(mk3d_model_object(set, 2, c), nullptr);
            EXPECT_EQ(mk3d_model_object(set, 3, c), nullptr);
            // Each copy has vertices of its own.
            if (set > 0 || c > 0) {
                // Only copy 0 of set 0 is the yardstick here; the other eleven are each compared
                // with it, not with one another.
                EXPECT_NE(tetra->vertices, mk3d_model_object(0, 0, 0)->vertices);
            }
        }
    // A set holds copies 0 to 3 and the sets run from 0 to 2, so one past either end gives null
    // instead of a neighbour's object.
    EXPECT_EQ(mk3d_model_object(0, 0, 4), nullptr);
    EXPECT_EQ(mk3d_model_object(3, 0, 0), nullptr);
    EXPECT_FLOAT_EQ(mk3d_model_object(0, 0, 2)->vertices[1].y, 10.0f); // the file's third value is y

    // This is the index of the last family, not a count: 1 means two families, and -1 stands for
    // none.
    EXPECT_EQ(mk3d_interpol_last, 1);
    const mk3d_interpolation &first = mk3d_interpol[0];
    EXPECT_EQ(first.start.load(), -1);
    EXPECT_EQ(first.count, 4);
    EXPECT_EQ(first.loop, 0);
    // Slots 4 to 7 hold a to d. Their step times are 500 as written, 1000 for the written 0, 1000
    // for the absent field and 250 as written.
    const int32_t models[] = {4, 5, 6, 7}, steps[] = {500, 1000, 1000, 250};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(first.model[k], models[k]) << k;
        EXPECT_EQ(first.step_ms[k], steps[k]) << k;
    }
    const mk3d_interpolation &second = mk3d_interpol[1];
    EXPECT_EQ(second.count, 2);
    EXPECT_EQ(second.loop, 1);
    EXPECT_EQ(second.step_ms[0], 1000);
    EXPECT_EQ(second.step_ms[1], 1000); // a negative step time counts as none
    // "is" opens a family and each "if" joins the latest one: a to d form family 0, e and f family
    // 1. g has an unknown word, so it is a plain model with -1, like the first four slots.
    const int32_t family[] = {-1, -1, -1, -1, 0, 0, 0, 0, 1, 1, -1};
    for (int m = 0; m < 11; ++m)
        EXPECT_EQ(mk3d_model_interpol[m], family[m]) << m;
}

TEST_F(Mk3d, KeepsAHundredModelsAndTwentyFamiliesOfTwentyPoses)
{
    // The slots come out as 0 for this line, 1 to 21 for the "is" lines, 22 to 46 for the "if"
    // lines and 47 onwards for the plain ones. That would be 107 models, so the list must stop at
    // 100.
    std::string list = "x.3d,if,100\n"; // "if" before any "is" joins nothing
    for (int i = 0; i < 21; ++i)
        list += "x.3d,is\n"; // the 21st starts no family
    for (int i = 0; i < 25; ++i)
        list += "x.3d,if\n"; // the 20th family takes 19 more poses
    for (int i = 0; i < 60; ++i)
        list += "; comment\nx.3d\n";
    start(list, {"x.3d"});
    EXPECT_EQ(mk3d_model_count, 100);
    EXPECT_EQ(mk3d_model_interpol[0], -1);
    EXPECT_EQ(mk3d_interpol_last, 19);
    // Family numbers trail the slots by one: slot 20 holds the 20th "is", which is family 19. Slot
    // 21 is refused a family, yet the "if" lines after it still join family 19.
    EXPECT_EQ(mk3d_model_interpol[20], 19);
    EXPECT_EQ(mk3d_model_interpol[21], -1);
    EXPECT_EQ(mk3d_interpol[19].count, 20);
    // The opening pose and 19 more fill the family's 20 places, so slots 22 to 40 belong to it and
    // slot 41 is the first left out.
    EXPECT_EQ(mk3d_model_interpol[22 + 18], 19);
    EXPECT_EQ(mk3d_model_interpol[22 + 19], -1);
    // The last copy of the last slot, to show that the limit of 100 still loads every set.
    EXPECT_NE(mk3d_model_object(2, 99, 3), nullptr);
}

TEST_F(Mk3d, AMissingListGivesNoModelsAndKeysNeverSelectASlotBeforeTheFirst)
{
    // Loads directly instead of through start, so that no list file exists in the tree.
    ASSERT_TRUE(deck.load("mk-3d"));
    deck.reset();
    EXPECT_EQ(mk3d_model_count, 0);
    EXPECT_EQ(mk3d_interpol_last, -1);
    // With a count of 0 there is nothing to wrap to: a step down must not leave -1, nor a step up
    // 1, as later code uses the number as an index.
    for (uint8_t key : {'Q', 'A', 'W', 'S', 'Q'})
        deck.key_down(key);
    EXPECT_EQ(st().look1.model, 0);
    EXPECT_EQ(st().look2.model, 0);
}

TEST_F(Mk3d, TheTextureListTakesThe32BitPicturesOfTheFirst256RegistryEntries)
{
    world.pictures.add("a.tga", "browser", 2, 2, 0xFF112233u);
    world.pictures.add("grey.tga", "browser", 2, 2, 0x11u, 1);
    // A picture registered under the module's own name joins the list like any other.
    world.pictures.add("mine.tga", "mk-3d", 2, 2, 0xFF445566u);
    // Adds 255 pictures, numbers 3 to 257, which makes 258 entries in the registry and puts two of
    // them past the limit.
    for (int i = 3; i < 258; ++i)
        world.pictures.add(("p" + std::to_string(i)).c_str(), "noise", 1, 1, 0xFF000000u);
    start("");
    // Entries 0..255 less the grey one: 255; entries 256 and 257 are past the limit.
    EXPECT_EQ(source_picture_count(mk3d_textures), 255);
    EXPECT_EQ(mk3d_textures.entries[0], imgcache_get(0));
    // The skipped grey picture leaves no gap: registry entry 2 moves up to place 1, and entry 255
    // ends at place 254.
    EXPECT_EQ(mk3d_textures.entries[1], imgcache_get(2));
    EXPECT_EQ(mk3d_textures.entries[254], imgcache_get(255));
    // A picture registered after message 13 does not join; message 14 adds nothing.
    picture *late = world.pictures.add("late.tga", "browser", 2, 2, 0xFF0000FFu);
    module_msg news{};
    news.pic = late;
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(source_picture_count(mk3d_textures), 255);
}

TEST_F(Mk3d, PlainKeysStepModelsAndTexturesWithWrapsAndToggleThePasses)
{
    world.pictures.add("a.tga", "browser", 2, 2, 0xFF112233u);
    world.pictures.add("b.tga", "browser", 2, 2, 0xFF112233u);
    start("x.3d\ny.3d\nz.3d\n", {"x.3d", "y.3d", "z.3d"});
    // The rows build on one another, each starting from the state the row before left. With three
    // models Q goes from 0 to 2 and W back to 0. With two textures a step either way lands on the
    // same number, so the direction of E and R shows only in the deck frame steps further down.
    struct {
        uint8_t key;
        int32_t model, txt, model2, txt2;
    } steps[] = {
        {'Q', 2, 0, 0, 0}, {'W', 0, 0, 0, 0}, {'W', 1, 0, 0, 0}, {'E', 1, 1, 0, 0}, {'R', 1, 0, 0, 0},
        {'R', 1, 1, 0, 0}, {'R', 1, 0, 0, 0}, {'A', 1, 0, 2, 0}, {'S', 1, 0, 0, 0}, {'D', 1, 0, 0, 1},
        {'F', 1, 0, 0, 0},
    };
    for (const auto &s : steps) {
        deck.key_down(s.key);
        EXPECT_EQ(st().look1.model, s.model) << s.key;
        EXPECT_EQ(st().look1.txt, s.txt) << s.key;
        EXPECT_EQ(st().look2.model, s.model2) << s.key;
        EXPECT_EQ(st().look2.txt, s.txt2) << s.key;
    }
    // From a deck frame (a state line's -3) R climbs towards 0 and E wraps to the last texture.
    deck.read_line("model_txt,-3");
    deck.key_down('R');
    EXPECT_EQ(st().look1.txt, -2);
    // One below -2 is not taken as another deck frame: E goes to the last of the two textures,
    // number 1.
    deck.key_down('E');
    EXPECT_EQ(st().look1.txt, 1);

    struct {
        uint8_t key;
        uint8_t mk3d_state::*field;
        uint8_t mk3d_look::*look;
        int object;
    } toggles[] = {
        {'T', nullptr, &mk3d_look::tmap, 1}, {'Y', nullptr, &mk3d_look::flat, 1}, {'U', nullptr, &mk3d_look::on, 1},
        {'G', nullptr, &mk3d_look::tmap, 2}, {'H', nullptr, &mk3d_look::flat, 2}, {'J', nullptr, &mk3d_look::on, 2},
        {'M', &mk3d_state::merge_on, nullptr, 0},
    };
    for (const auto &t : toggles) {
        // Reads the state anew on each call, through whichever member pointer the entry carries;
        // object matters only when look is set.
        auto value = [&]() -> uint8_t {
            if (t.field)
                return st().*t.field;
            return (t.object == 1 ? st().look1 : st().look2).*t.look;
        };
        const uint8_t before = value();
        deck.key_down(t.key);
        // Comparing with the value before, not with a fixed one, lets passes that start on (object
        // 1's on) and off (object 2's on) share the loop.
        EXPECT_EQ(value(), before ^ 1) << t.key;
        deck.key_down(t.key);
        EXPECT_EQ(value(), before) << t.key;
    }
    // Ctrl holds the plain keys back; releases do nothing.
    deck.key_down('W', source_deck::lctrl);
    deck.key_up('W');
    EXPECT_EQ(st().look1.model, 1);
}

TEST_F(Mk3d, PAndLStartTheShowEffects)
{
    start("");
    world.env.set_clock(7000);
    deck.key_down('P');
    EXPECT_EQ(st().show_effect_obj1, 1);
    EXPECT_EQ(st().show_effect_obj1_time, 1000);
    EXPECT_EQ(st().show_effect_obj1_start, 7000);
    EXPECT_EQ(st().show_effect_obj2, 0);
    // A second clock value shows that each object stamps its own start; P left object 2 alone.
    world.env.set_clock(7500);
    deck.key_down('L');
    EXPECT_EQ(st().show_effect_obj2, 1);
    EXPECT_EQ(st().show_effect_obj2_time, 1000);
    EXPECT_EQ(st().show_effect_obj2_start, 7500);
}

TEST_F(Mk3d, CtrlKeysSetOneObjectsDistortionAndMorph)
{
    start("");
    // Digit 0 sets 0 and digit k sets 2 to the power k - 1, except that 9 gives 255 and not 256.
    const int32_t levels[10] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 255};
    for (int k = 0; k < 10; ++k) {
        deck.key_down(static_cast<uint8_t>('0' + k), source_deck::lctrl);
        EXPECT_EQ(st().deform1.level, levels[k]) << k;
    }
    const char types[] = "QWER", styles[] = "ZXCVA";
    for (int k = 0; k < 4; ++k) {
        // The types are sent with the right Ctrl key and the rest with the left one, so both count
        // as Ctrl.
        deck.key_down(static_cast<uint8_t>(types[k]), source_deck::rctrl);
        EXPECT_EQ(st().deform1.type, k);
    }
    for (int k = 0; k < 5; ++k) {
        deck.key_down(static_cast<uint8_t>(styles[k]), source_deck::lctrl);
        EXPECT_EQ(st().deform1.style, k);
    }
    // The component is a set of three bits, all on by default, and each key flips one: M flips 1
    // (7 to 6), B flips 4 (6 to 2), and N, used on object 2 below, flips 2 (7 to 5).
    deck.key_down('M', source_deck::lctrl); // component 7 -> 6
    deck.key_down('B', source_deck::lctrl); // -> 2
    EXPECT_EQ(st().deform1.component, 2);
    deck.key_down('L', source_deck::lctrl);
    deck.key_down('J', source_deck::lctrl);
    EXPECT_EQ(st().deform1.dir, 5);
    // K flips bit 2 of the direction: 5 becomes 7 here, and 0 becomes 2 for object 2 below.
    deck.key_down('K', source_deck::lctrl);
    EXPECT_EQ(st().deform1.dir, 7);

    // Emptied first so that the message found can only come from this key press.
    world.log.clear();
    deck.key_down('D', source_deck::lctrl);
    EXPECT_EQ(st().deform1.fft_distort, 1);
    EXPECT_TRUE(world.log.has("fft distort: 1"));
    world.env.set_clock(900);
    deck.key_down('T', source_deck::lctrl);
    EXPECT_EQ(st().deform1.morph, 1);
    EXPECT_EQ(st().deform1.morph_time, 900);
    world.env.set_clock(950);
    deck.key_down('T', source_deck::lctrl); // switched off: the stamp stays
    EXPECT_EQ(st().deform1.morph, 0);
    EXPECT_EQ(st().deform1.morph_time, 900);

    // Ctrl and the left Alt key: object 2's fields; I resets them and leaves object 1's.
    const mk3d_deform object1 = st().deform1;
    world.log.clear();
    deck.key_down('3', source_deck::lctrl | source_deck::lalt);
    deck.key_down('E', source_deck::lctrl | source_deck::lalt);
    deck.key_down('V', source_deck::lctrl | source_deck::lalt);
    deck.key_down('N', source_deck::lctrl | source_deck::lalt);
    deck.key_down('K', source_deck::lctrl | source_deck::lalt);
    deck.key_down('D', source_deck::lctrl | source_deck::lalt);
    EXPECT_EQ(st().deform2.level, 4);
    EXPECT_EQ(st().deform2.type, 2);
    EXPECT_EQ(st().deform2.style, 3);
    EXPECT_EQ(st().deform2.component, 5);
    EXPECT_EQ(st().deform2.dir, 2);
    EXPECT_EQ(st().deform2.fft_distort, 1);
    EXPECT_FALSE(world.log.contains("fft distort")); // object 2 does not log
    deck.key_down('I', source_deck::lctrl | source_deck::lalt);
    EXPECT_EQ(st().deform2.style, 0);
    EXPECT_EQ(st().deform2.type, 0);
    EXPECT_EQ(st().deform2.component, 7);
    EXPECT_EQ(st().deform2.dir, 0);
    // The reset leaves the level alone: it is still the 4 that digit 3 set.
    EXPECT_EQ(st().deform2.level, 4);
    EXPECT_EQ(std::memcmp(&st().deform1, &object1, sizeof object1), 0);
}

TEST_F(Mk3d, KnobsMoveDistortionPositionOrSpinByTheModifiersWithinTheirRanges)
{
    start("");
    const uint8_t lalt = source_deck::lalt, shift = source_deck::shift, lctrl = source_deck::lctrl;
    // The entries run in order on one state. Left Alt moves the distortion knobs by 1 per step (64
    // + 5 = 69, then 196, then 323 held at 256). Shift moves the position by 10 per step, or 100
    // with Ctrl; no modifier moves the spin by 100 per step, or 1000 with Ctrl.
    struct {
        int knob;
        int8_t step;
        uint8_t modifiers;
        int32_t mk3d_state::*field;
        int32_t mk3d_place::*place;
        int32_t want;
    } cases[] = {
        {0, 5, lalt, &mk3d_state::distort_knob1, nullptr, 69},
        {1, -100, lalt, &mk3d_state::distort_knob2, nullptr, 1},  // 1..1024
        {2, -100, lalt, &mk3d_state::distort_knob3, nullptr, 0},  // 0..256
        {0, 127, lalt, &mk3d_state::distort_knob1, nullptr, 196},
        {0, 127, lalt, &mk3d_state::distort_knob1, nullptr, 256}, // stops at 256
        {0, 9, lalt | shift, &mk3d_state::distort_knob1, nullptr, 256},
        {0, 3, shift, nullptr, &mk3d_place::pos_x, 30},
        {1, -2, shift | lctrl, nullptr, &mk3d_place::pos_y, -200},
        {2, 127, shift | lctrl, nullptr, &mk3d_place::pos_z, 10000}, // 12700 stops at 10000
        {0, 7, 0, nullptr, &mk3d_place::rot_xadd, 700},
        {1, -3, lctrl, nullptr, &mk3d_place::rot_yadd, -3000},
    };
    for (const auto &c : cases) {
        // Alt wins over Shift: the Alt and Shift entry leaves pos_x at 0, or the Shift entry after
        // it could not end at exactly 3 x 10 = 30.
        deck.knob(c.knob, c.step, c.modifiers);
        const int32_t got = c.field ? st().*c.field : st().place1.*c.place;
        EXPECT_EQ(got, c.want) << c.knob << " " << int(c.step) << " " << int(c.modifiers);
    }
    // rot_xadd stops at 40000; another row's bank does not reach this deck.
    for (int i = 0; i < 100; ++i)
        deck.knob(0, 127, lctrl);
    EXPECT_EQ(st().place1.rot_xadd, 40000);
    // Had the turn been accepted, rot_yadd would have left the -3000 set by the last entry. Object
    // 2's spin is read too, because the knobs act on object 1's place only.
    deck.knob_in_bank(2, 1, 50);
    EXPECT_EQ(st().place1.rot_yadd, -3000);
    EXPECT_EQ(st().place2.rot_xadd, 0);
}

TEST_F(Mk3d, CloseClearsOnlyItsRowsDeckUsageMarks)
{
    start("");
    source_deck row2(world.env, mk3d_proc, 2);
    // The marks are set after the second deck is built, so only the close message can be what
    // clears them. Every row starts at 1 to show a clear that reaches too far.
    for (auto &row : mixer_state.deck_uses)
        for (uint8_t &mark : row)
            mark = 1;
    row2.send(module_msg_close);
    for (int r = 0; r < 4; ++r)
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(mixer_state.deck_uses[r][d], r == 2 ? 0 : 1) << r << d;
}

} // namespace
