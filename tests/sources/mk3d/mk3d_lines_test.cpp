// The mk-3d state lines: the written order, the round trip, clamps and bytes, models and
// textures by name or number, the keys with rules of their own and the bounds.
#include "tests/sources/mk3d/mk3d_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the text form of a deck's state: write_state turns it into lines of a key, a comma and a
// value, and read_line or read_lines puts such lines back. Each test calls start before it uses
// st(), and then compares state fields, written lines or log entries. Pictures that a test needs
// as textures are added before message 13 is sent. Dot settings, master stores and interpolation
// starts are globals outside the deck's instance, so those checks look at the globals.
class Mk3dLines : public mk3d_deck_test {
protected:
    // A line with no comma is returned whole, because find gives npos and substr stops at the end.
    std::string key_of(const std::string &line) { return line.substr(0, line.find(',')); }
    // Cuts at the first comma, so a value may hold commas itself. "(none)" marks a missing key,
    // which must stay distinct from a key written with an empty value, as model is when the list
    // is empty.
    std::string value_of(const std::vector<std::string> &lines, const std::string &key)
    {
        for (const std::string &l : lines)
            if (key_of(l) == key)
                return l.substr(l.find(',') + 1);
        return "(none)";
    }
};

// The written keys in the module's order, spelled out.
std::vector<std::string> written_keys()
{
    std::vector<std::string> k = {"keep_bg", "clear_bg", "levels", "overlay", "model", "model_line", "model_on",
                                  "model_flat", "model_flat_level", "model_tmap", "model_txt", "model_alfa",
                                  "model_dots", "model_dots_alfa"};
    // Both objects use these 26 names. The second object's keys get a "2" at the end, so pos_x
    // becomes pos_x2 and rot_xadd becomes rot_xadd2.
    const char *place[] = {"pos_x", "pos_xs", "pos_xa", "pos_y", "pos_ys", "pos_ya", "pos_z", "pos_zs",
                           "pos_za", "rot_x", "rot_xs", "rot_xa", "rot_xadd", "rot_y", "rot_ys", "rot_ya",
                           "rot_yadd", "rot_z", "rot_zs", "rot_za", "rot_zadd", "hor_s", "hor_e", "scale",
                           "scale_time", "scale_amp"};
    for (const char *p : place)
        k.push_back(p);
    // These can't be derived from object 1's keys by a suffix, because the digit sits inside the
    // name: model_line becomes model2_line.
    for (const char *p : {"model2", "model2_line", "model2_on", "model2_flat", "model2_flat_level", "model2_tmap",
                          "model2_txt", "model2_alfa", "model2_dots", "model2_dots_alfa"})
        k.push_back(p);
    for (const char *p : place)
        k.push_back(std::string(p) + "2");
    for (const char *p : {"merge_on", "merge_line", "merge_dir", "merge_alfa", "merge_skip", "merge_dots",
                          "merge_dots_alfa"})
        k.push_back(p);
    // Runs colour by colour, red first: col1_r, col1_g, col1_b, col2_r and so on, 15 keys in all.
    for (int c = 1; c <= 5; ++c)
        for (const char *rgb : {"_r", "_g", "_b"})
            k.push_back("col" + std::to_string(c) + rgb);
    for (int d = 1; d <= 3; ++d)
        for (const char *f : {"_col", "_size", "_size_wrap", "_sin", "_amp", "_mul", "_zsub", "_size_sin", "_size_amp",
                              "_size_mul"})
            k.push_back("dot" + std::to_string(d) + f);
    for (const char *p : {"fft_distort", "distort_level", "distort_type", "distort_style", "distort_component",
                          "distort_dir", "obj_morph", "obj_morph_type", "obj_morph_level", "obj_morph_speed",
                          "fft2_distort", "distort2_level", "distort2_type", "distort2_style", "distort2_component",
                          "distort2_dir", "obj2_morph", "obj2_morph_type", "obj2_morph_level", "obj2_morph_speed",
                          "render_effect", "render2_effect", "render_effect_level", "render2_effect_level"})
        k.push_back(p);
    return k;
}

// Writes a reset deck, reads the lines into a second deck filled with a foreign pattern and
// compares the two. A key that is written but not read back leaves the pattern in its field and
// fails.
TEST_F(Mk3dLines, WritesTheKeysInOrderAndAResetDeckComesBackFieldForField)
{
    start("cube.3d\nball.3d\n", {"cube.3d", "ball.3d"});
    world.pictures.add("pics\\sky.tga", "browser", 4, 4, 0xFF102030u);
    // start sent this message before the picture existed. It is sent again so that the texture
    // list can take in sky.tga, whose name is expected below.
    deck.send(module_msg_all_loaded);
    const std::vector<std::string> lines = deck.write_state();
    const std::vector<std::string> keys = written_keys();
    // The total is 14 + 26 + 10 + 26 + 7 + 15 + 30 + 24, in the order in which written_keys adds
    // its groups. Both sizes are asserted first because the loop indexes keys by the number of
    // lines.
    ASSERT_EQ(keys.size(), 152u);
    ASSERT_EQ(lines.size(), keys.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(key_of(lines[i]), keys[i]) << i;
    EXPECT_EQ(value_of(lines, "model"), "3dview\\cube.3d");
    EXPECT_EQ(value_of(lines, "model_txt"), "pics\\sky.tga");
    EXPECT_EQ(value_of(lines, "hor_e2"), "1000");
    EXPECT_EQ(value_of(lines, "col4_g"), "255");
    EXPECT_EQ(value_of(lines, "dot2_sin"), "5000");
    EXPECT_EQ(value_of(lines, "distort_component"), "7");

    // Into another deck whose every field differs: each written field comes back.
    source_deck other(world.env, mk3d_proc, 2);
    other.reset();
    mk3d_state &o = other.instance_as<mk3d_state>();
    const mk3d_state fresh = st();
    // Each byte field becomes 51 and each 32-bit field 858993459.
    std::memset(&o, 0x33, sizeof o);
    // The pattern would be a model index far outside the list of two. 1 is a valid slot and still
    // differs from the 0 that the lines must bring back.
    o.look1.model = o.look2.model = 1;
    other.read_lines(lines);
    EXPECT_EQ(o.look1.model, 0);
    EXPECT_EQ(o.look2.model, 0);
    EXPECT_EQ(o.look1.txt, 0);
    for (auto pair : {std::pair{&o.look1, &fresh.look1}, std::pair{&o.look2, &fresh.look2}}) {
        const mk3d_look &a = *pair.first, &b = *pair.second;
        EXPECT_EQ(a.txt, b.txt);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.tmap, b.tmap);
        EXPECT_EQ(a.on, b.on);
        EXPECT_EQ(a.flat, b.flat);
        EXPECT_EQ(a.flat_level, b.flat_level);
        EXPECT_EQ(a.dots, b.dots);
        EXPECT_EQ(a.alfa, b.alfa);
        EXPECT_EQ(a.dots_alfa, b.dots_alfa);
    }
    // Comparing whole structs requires that every byte of a place is restored by a line. A field
    // added to it without a key would keep the 0x33 bytes and fail here.
    EXPECT_EQ(std::memcmp(&o.place1, &fresh.place1, sizeof o.place1), 0);
    EXPECT_EQ(std::memcmp(&o.place2, &fresh.place2, sizeof o.place2), 0);
    EXPECT_EQ(std::memcmp(o.col, fresh.col, sizeof o.col), 0);
    EXPECT_EQ(o.keep_bg, fresh.keep_bg);
    EXPECT_EQ(o.clear_bg, fresh.clear_bg);
    EXPECT_EQ(o.levels, fresh.levels);
    EXPECT_EQ(o.overlay, fresh.overlay);
    EXPECT_EQ(o.merge_on, fresh.merge_on);
    EXPECT_EQ(o.merge_dir, fresh.merge_dir);
    EXPECT_EQ(o.merge_line, fresh.merge_line);
    EXPECT_EQ(o.merge_skip, fresh.merge_skip);
    EXPECT_EQ(o.merge_alfa, fresh.merge_alfa);
    EXPECT_EQ(o.merge_dots, fresh.merge_dots);
    EXPECT_EQ(o.merge_dots_alfa, fresh.merge_dots_alfa);
    EXPECT_EQ(o.render_effect, fresh.render_effect);
    EXPECT_EQ(o.render2_effect_level, fresh.render2_effect_level);
    // morph_time is left out on purpose: reading obj_morph stamps it with the clock, so it does
    // not come from the written state.
    for (auto pair : {std::pair{&o.deform1, &fresh.deform1}, std::pair{&o.deform2, &fresh.deform2}}) {
        const mk3d_deform &a = *pair.first, &b = *pair.second;
        EXPECT_EQ(a.fft_distort, b.fft_distort);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.style, b.style);
        EXPECT_EQ(a.component, b.component);
        EXPECT_EQ(a.dir, b.dir);
        EXPECT_EQ(a.morph, b.morph);
        EXPECT_EQ(a.morph_type, b.morph_type);
        EXPECT_EQ(a.morph_level, b.morph_level);
        EXPECT_EQ(a.morph_speed, b.morph_speed);
    }
    // Writing again must give the same text. This also covers fields with no check of their own
    // above, such as render2_effect and render_effect_level.
    EXPECT_EQ(other.write_state(), lines);
}

TEST_F(Mk3dLines, DotLayersAreSharedByEveryDeck)
{
    start("");
    // The number in a key is one above the array index, so dot2 is entry 1. An amplitude of 20000
    // is cut to 10000.
    deck.read_lines({"dot2_size,12", "dot3_size_wrap,257", "dot1_amp,20000"});
    EXPECT_EQ(mk3d_dot_settings[1].size, 12);
    EXPECT_EQ(mk3d_dot_settings[2].size_wrap, 1);
    EXPECT_EQ(mk3d_dot_settings[0].amp, 10000);
    source_deck other(world.env, mk3d_proc, 3);
    // Resetting another deck must leave the shared settings alone, or the 12 read through the
    // first deck would be gone from the lines below.
    other.reset();
    // The writer prints the stored value, not the text that was read, so the wrap line ends in 1
    // and not 257.
    const std::vector<std::string> lines = other.write_state();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "dot2_size,12"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "dot3_size_wrap,1"), lines.end());
}

// Limits differ from key to key, even between the two objects: model_line stops at -100000 while
// model2_line reaches -900000, and model_flat_level stops at 255 while model2_flat_level keeps
// 999.
TEST_F(Mk3dLines, ClampsValuesAndKeepsTheLowByteOfByteFields)
{
    start("");
    struct {
        // Some lines test the parsing: spaces around a value are skipped, "abc" gives 0, "1e5"
        // stops at the letter and gives 1, and a key in capitals still matches.
        const char *line;
        const void *field;
        int size;
        // For some byte fields the value is clamped first and then cut to its low byte.
        // model_on,200000 becomes 100000, whose low byte is 160; without the clamp it would be 64.
        // col1_r,300 wraps to 300 - 256 = 44, but col5_b,-4 is raised to 0, and overlay,300 stops
        // at 255.
        int32_t want;
    } cases[] = {
        {"model_on,256", &st().look1.on, 1, 0},
        {"model_on,-1", &st().look1.on, 1, 255},
        {"model_on,200000", &st().look1.on, 1, 100000 & 0xFF},
        {"model2_on,900001", &st().look2.on, 1, 900000 & 0xFF},
        {"model2_tmap,-900001", &st().look2.tmap, 1, (-900000) & 0xFF},
        {"col1_r,300", &st().col[0][0], 1, 44},
        {"col5_b,-4", &st().col[4][2], 1, 0},
        {"keep_bg,7", &st().keep_bg, 1, 1},
        {"overlay,300", &st().overlay, 1, 255},
        {"levels,300", &st().levels, 4, 255},
        {"levels,-3", &st().levels, 4, 0},
        {"model_flat_level,999", &st().look1.flat_level, 4, 255},
        {"model2_flat_level,999", &st().look2.flat_level, 4, 999},
        {"model2_line,-900000", &st().look2.line, 4, -900000},
        {"model_line,-900000", &st().look1.line, 4, -100000},
        {"obj_morph_speed,0", &st().deform1.morph_speed, 4, 1},
        {"obj2_morph_type,300", &st().deform2.morph_type, 4, 255},
        {"distort_level,abc", &st().deform1.level, 4, 0},
        {"rot_zadd2, 123 ", &st().place2.rot_zadd, 4, 123},
        {"pos_x,1e5", &st().place1.pos_x, 4, 1},
        {"master_on,5", &st().master_on, 1, 1},
        {"master_morph_time,-1", &st().master_morph_time, 4, 0},
        {"show_effect_obj2_time,200000", &st().show_effect_obj2_time, 4, 100000},
        {"render_effect,-2000000", &st().render_effect, 4, -2000000},
        {"render2_effect_level,5000000", &st().render2_effect_level, 4, 5000000},
        {"MERGE_DOTS, 258", &st().merge_dots, 1, 2},
    };
    for (const auto &c : cases) {
        deck.read_line(c.line);
        int32_t got = 0;
        // Byte fields are read unsigned, so a stored -1 is expected as 255.
        if (c.size == 1)
            got = *static_cast<const uint8_t *>(c.field);
        else
            std::memcpy(&got, c.field, 4);
        EXPECT_EQ(got, c.want) << c.line;
    }
    // An unknown key changes nothing.
    const mk3d_state before = st();
    // model_txt_x shows that a key must match as a whole and not by its beginning. The last two
    // lines have an empty key and no text at all.
    deck.read_lines({"no_such_key,5", "model_txt_x,3", ",7", ""});
    EXPECT_EQ(std::memcmp(&before, &st(), sizeof before), 0);
}

// The list names cube.3d twice, so there are three slots for two files, and the last slot can be
// reached by number only.
TEST_F(Mk3dLines, ModelsByNameOrIndexWithTheirLogRules)
{
    start("cube.3d\nball.3d\ncube.3d\n", {"cube.3d", "ball.3d"});
    deck.read_line("model,3dview\\ball.3d");
    EXPECT_EQ(st().look1.model, 1);
    deck.read_line("model, 3DVIEW\\CUBE.3D");
    EXPECT_EQ(st().look1.model, 0); // the first of two slots with that name
    deck.read_line("model,2");
    EXPECT_EQ(st().look1.model, 2);
    world.log.clear();
    // For object 1 a number past the last slot keeps the old model and is logged.
    deck.read_line("model,7");
    EXPECT_EQ(st().look1.model, 2);
    EXPECT_TRUE(world.log.has("3dview: model 7 not found"));

    deck.read_line("model2,1");
    EXPECT_EQ(st().look2.model, 1);
    world.log.clear();
    // The same number for object 2 also keeps the model but logs nothing; only an unknown name
    // does. The log is cleared first so that the check sees this line alone.
    deck.read_line("model2,7");
    EXPECT_EQ(st().look2.model, 1);
    EXPECT_TRUE(world.log.lines().empty());
    deck.read_line("model2,teapot");
    EXPECT_TRUE(world.log.has("3dview: model teapot not found"));
    EXPECT_EQ(st().look2.model, 1);

    // The writer's name selects the same slot again.
    deck.read_line("model2,3dview\\ball.3d");
    const std::vector<std::string> lines = deck.write_state();
    EXPECT_EQ(value_of(lines, "model2"), "3dview\\ball.3d");
}

TEST_F(Mk3dLines, TexturesByNameIndexOrDeckFrameAndNamesWithCapitalsComeBack)
{
    for (const char *name : {"a.tga", "b.tga", "c.tga", "d.tga"})
        world.pictures.add(name, "browser", 2, 2, 0xFF000000u);
    world.pictures.add("Pics\\Sky Blue.TGA", "browser", 2, 2, 0xFF0000FFu);
    world.pictures.add("notlisted.tga", "browser", 2, 2, 0x10u, 1); // 8-bit: not a texture
    start("");
    // The 8-bit picture is left out, which gives a.tga to d.tga the indices 0 to 3 and Sky
    // Blue.TGA index 4. The numbers below depend on this order.
    ASSERT_EQ(source_picture_count(mk3d_textures), 5);

    deck.read_line("model_txt,c.tga");
    EXPECT_EQ(st().look1.txt, 2);
    deck.read_line("model_txt,-3");
    EXPECT_EQ(st().look1.txt, -3);
    deck.read_line("model_txt,2");
    EXPECT_EQ(st().look1.txt, 2);
    // The two ends behave differently: 9 is past the last index and is ignored, while -77 below is
    // raised to the lowest value, -4.
    deck.read_line("model_txt,9");
    EXPECT_EQ(st().look1.txt, 2);
    deck.read_line("model_txt,-77");
    EXPECT_EQ(st().look1.txt, -4);
    world.log.clear();
    // This name is registered but not in the texture list, so the line changes nothing and stays
    // silent. A name that is not registered at all is logged, as the next read shows.
    deck.read_line("model_txt,notlisted.tga");
    EXPECT_EQ(st().look1.txt, -4);
    EXPECT_TRUE(world.log.lines().empty());
    deck.read_line("model2_txt,nowhere.tga");
    EXPECT_TRUE(world.log.has("3dview: texture image nowhere.tga not found"));

    // The writer keeps the capitals; the line arrives lower-cased and still finds the picture.
    deck.read_line("model2_txt,4");
    const std::vector<std::string> lines = deck.write_state();
    EXPECT_EQ(value_of(lines, "model2_txt"), "Pics\\Sky Blue.TGA");
    EXPECT_EQ(value_of(lines, "model_txt"), "-4");
    source_deck other(world.env, mk3d_proc, 0);
    other.reset();
    other.read_lines(lines);
    EXPECT_EQ(other.instance_as<mk3d_state>().look2.txt, 4);
}

// Texture 0 names nothing while the list is empty, so a word is written in its place. Reading that
// back looks for a picture called "unknown", logs the miss and leaves the field at 0.
TEST_F(Mk3dLines, AnEmptyTextureListWritesUnknownAndReadingItBackLogs)
{
    start("");
    const std::vector<std::string> lines = deck.write_state();
    EXPECT_EQ(value_of(lines, "model_txt"), "unknown");
    EXPECT_EQ(value_of(lines, "model"), "");
    world.log.clear();
    deck.read_line("model_txt,unknown");
    EXPECT_TRUE(world.log.has("3dview: texture image unknown not found"));
    EXPECT_EQ(st().look1.txt, 0);
}

TEST_F(Mk3dLines, KeysWithRulesOfTheirOwn)
{
    start("x.3d\ny.3d,is,100\nz.3d,if\n", {"x.3d", "y.3d", "z.3d"});
    world.env.set_clock(5000);
    deck.read_lines({"pos_x_add,-950000", "pos_z_add,40"});
    EXPECT_EQ(st().pos_x_add, -900000);
    EXPECT_EQ(st().pos_x_add_time, 5000);
    EXPECT_EQ(st().pos_z_add, 40);
    EXPECT_EQ(st().pos_z_add_time, 5000);
    // Each axis has its own time stamp, and no line was read for y.
    EXPECT_EQ(st().pos_y_add_time, 0);

    world.env.set_clock(6000);
    deck.read_line("obj_morph,0"); // the stamp is set whatever the value
    EXPECT_EQ(st().deform1.morph, 0);
    EXPECT_EQ(st().deform1.morph_time, 6000);
    deck.read_line("obj2_morph,9");
    EXPECT_EQ(st().deform2.morph, 1);
    EXPECT_EQ(st().deform2.morph_time, 6000);

    // The value is ignored; what is stored is the current clock.
    deck.read_line("master_morph,whatever");
    EXPECT_EQ(st().master_morph, 6000);
    // The store is indexed by the deck's row and then by object, so this deck fills entry 1 and
    // leaves entry 2 alone. The scale of 2048 was not set by a line here; it is what the deck
    // already held.
    deck.read_lines({"pos_x,123", "rot_zadd2,-77", "master_morph_store"});
    EXPECT_EQ(mk3d_master_store[1][0].pos_x, 123);
    EXPECT_EQ(mk3d_master_store[1][0].scale, 2048);
    EXPECT_EQ(mk3d_master_store[1][1].rot_zadd, -77);
    EXPECT_EQ(mk3d_master_store[2][0].pos_x, 0);

    world.env.set_clock(6500);
    deck.read_line("show_effect_obj1,258");
    EXPECT_EQ(st().show_effect_obj1, 2);
    EXPECT_EQ(st().show_effect_obj1_start, 6500);
    deck.read_line("show_effect_obj2,-1");
    EXPECT_EQ(st().show_effect_obj2, 255);
    EXPECT_EQ(st().show_effect_obj2_start, 6500);

    // new_interpol restarts the family of object 1's model only.
    mk3d_interpol[0].start = 777;
    // 777 is a marker that survives until a restart writes -1. Model 0 has no suffix in the list
    // and leaves it alone, and so does choosing model 1 for object 2. Only object 1 on model 2,
    // whose list line ends in "if", restarts the family.
    deck.read_line("model,0");
    deck.read_line("new_interpol");
    EXPECT_EQ(mk3d_interpol[0].start.load(), 777);
    deck.read_lines({"model2,1", "new_interpol"});
    EXPECT_EQ(mk3d_interpol[0].start.load(), 777);
    deck.read_lines({"model,2", "new_interpol"});
    EXPECT_EQ(mk3d_interpol[0].start.load(), -1);
}

TEST_F(Mk3dLines, LongKeysValuesAndNamesStayWithinTheirBounds)
{
    // The name has 5 + 300 + 4 = 309 characters, more than a whole written line may hold, so the
    // writer has to shorten it. As the only texture it has index 0, which the reset deck uses.
    const std::string long_name = "pics\\" + std::string(300, 'q') + ".tga";
    world.pictures.add(long_name.c_str(), "browser", 2, 2, 0xFF000000u);
    start("");
    deck.read_line(std::string(5000, 'k') + "," + std::string(5000, '7'));
    // Far more digits than an integer can hold must still end at the upper limit and not wrap
    // round.
    deck.read_line("levels," + std::string(5000, '9'));
    EXPECT_EQ(st().levels, 255);
    deck.read_line("model_txt," + std::string(3000, 'x'));
    // The bound covers key, comma and value together, so "model_txt," leaves at most 141
    // characters for the name.
    for (const std::string &line : deck.write_state())
        EXPECT_LE(line.size(), 151u) << line.substr(0, 40);
    EXPECT_EQ(st().look1.txt, 0);
}

} // namespace
