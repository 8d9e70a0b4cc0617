/*
 * Checks the mixer's value table: its rows keep their order, ranges and fields, text set by name
 * follows the row's rule, and changes stored straight into mixer_state come out as events that
 * restore them when replayed. The table, state and configuration are globals, so the fixture
 * resets them before a test. The last_recorded field links the two ways of changing a value:
 * mixer_value_set updates it, a direct store leaves it behind, and mixer_changes_record reports
 * the rows where it differs from the value. The recorders in upcalls collect those events and
 * supply the time.
 */
#include "core/config.h"
#include "mixer/mixer.h"
#include "tests/mixer/upcall_fakes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The rows in their order, and the rows of each range, as the value table's users list them.
const std::vector<std::string> row_names = {
    "cross_fade", "cross_fade2", "cross_fade3", "fader_map", "fader_map_3rd", "fader2_map", "fader3_map",
    "blur", "contrast", "brightness", "colorize", "colorize_color", "key_down", "key_up", "key_color",
    "cross_fade_gen", "cross_fade_gen_rand", "cross_fade_gen_sin", "cross_fade_gen_freq", "cross_fade_gen_hold",
    "cross_fade2_gen", "cross_fade2_gen_rand", "cross_fade2_gen_sin", "cross_fade2_gen_freq",
    "cross_fade2_gen_hold", "cross_fade3_gen", "cross_fade3_gen_rand", "cross_fade3_gen_sin",
    "cross_fade3_gen_freq", "cross_fade3_gen_hold", "mouse_gen", "mouse_gen_rand", "mouse_gen_sin",
    "mouse_gen_freq", "mouse_gen_hold", "gen_on", "gen_rand", "gen_sin", "gen_freq", "gen_hold",
    "time_distort", "time_distort_map", "fader_invert", "fader_outline", "fader_outline_fade",
    "fader_outline_fade_dir", "fader_rotate", "fader_rotate_add", "fader_rotate_dir", "fader_seq_play",
    "fader_seq_delay", "fader2_invert", "fader2_outline", "fader2_outline_fade", "fader2_outline_fade_dir",
    "fader2_rotate", "fader2_rotate_add", "fader2_rotate_dir", "fader2_seq_play", "fader2_seq_delay",
    "fader3_invert", "fader3_outline", "fader3_outline_fade", "fader3_outline_fade_dir", "fader3_rotate",
    "fader3_rotate_add", "fader3_rotate_dir", "fader3_seq_play", "fader3_seq_delay", "fader_key_level",
    "fader2_key_level", "fader3_key_level", "blur_seq_play", "fader_outline_r", "fader_outline_g",
    "fader_outline_b", "fader2_outline_r", "fader2_outline_g", "fader2_outline_b", "fader3_outline_r",
    "fader3_outline_g", "fader3_outline_b", "time_distort_type", "gray", "key_level_clear",
    "effect_row_start", "effect_row_start_add", "effect_row_start_add_rand", "effect_row_pos",
    "effect_row_pos_add", "effect_row_pos_add_rand", "effect_row_size", "effect_row_size_rand",
    "master_levels"};

// Rows whose table range is 0 to 1. fader_outline_fade_dir belongs here by its range although it
// also accepts -1, unlike the directions of the second and third faders below.
const std::set<std::string> switch_rows = {
    "fader_map_3rd", "cross_fade_gen", "cross_fade2_gen", "cross_fade3_gen", "mouse_gen", "gen_on",
    "fader_invert", "fader_outline", "fader_outline_fade", "fader_rotate", "fader_seq_play",
    "fader2_invert", "fader2_outline", "fader2_outline_fade", "fader2_rotate", "fader2_seq_play",
    "fader3_invert", "fader3_outline", "fader3_outline_fade", "fader3_rotate", "fader3_seq_play",
    "fader_outline_fade_dir", "blur_seq_play", "gray", "key_level_clear"};
// Rows whose range is -1 to 1; 0 lies inside that range, yet setting it by text changes nothing.
const std::set<std::string> direction_rows = {"fader_rotate_dir", "fader2_outline_fade_dir", "fader2_rotate_dir",
                                              "fader3_outline_fade_dir", "fader3_rotate_dir"};
// A name in none of these three sets is expected to run from 0 to 255, except time_distort_type,
// so a new row with a narrower range must be added to one of them.
const std::set<std::string> rows_to_127 = {
    "blur", "contrast", "brightness", "colorize", "cross_fade_gen_rand", "cross_fade_gen_sin",
    "cross_fade_gen_freq", "cross_fade_gen_hold", "cross_fade2_gen_rand", "cross_fade2_gen_sin",
    "cross_fade2_gen_freq", "cross_fade2_gen_hold", "cross_fade3_gen_rand", "cross_fade3_gen_sin",
    "cross_fade3_gen_freq", "cross_fade3_gen_hold", "mouse_gen_rand", "mouse_gen_sin", "mouse_gen_freq",
    "mouse_gen_hold", "gen_rand", "gen_sin", "gen_freq", "gen_hold", "fader_rotate_add", "fader2_rotate_add",
    "fader3_rotate_add", "fader_seq_delay", "fader2_seq_delay", "fader3_seq_delay", "fader_key_level",
    "fader2_key_level", "fader3_key_level"};

// Walks the table up to the row with a null name and compares whole names, case included. The
// result points into the live table, so writing through it changes the mixer; an unknown name
// gives nullptr, which callers have to check before use.
mixer_value *find(const char *name)
{
    for (mixer_value *v = mixer_values; v->name; ++v)
        if (std::strcmp(v->name, name) == 0)
            return v;
    return nullptr;
}

// The members are built before SetUp and destroyed after TearDown, so the recorders are in place
// for the whole test and the configuration is copied before SetUp overwrites it.
class MixerValues : public testing::Test {
protected:
    render_size_scope size{64, 48};
    config_store saved_config = config_table;
    upcall_recorders recorders;

    void SetUp() override
    {
        config_table = config_store{};
        mixer_state_reset();
        // This has to follow the reset: it takes the present values as already recorded, and
        // without it a row whose last_recorded was left by an earlier test could show up as a
        // change in this one.
        mixer_values_mark_recorded();
    }
    void TearDown() override
    {
        config_table = saved_config;
        mixer_state = {};
    }
};

TEST_F(MixerValues, RowsInTheirOrderWithTheirRanges)
{
    // The count is asserted, not just expected, because the loops here index 94 rows directly.
    ASSERT_EQ(mixer_value_count, 94);
    ASSERT_EQ(row_names.size(), 94u);
    // The row after the last has a null name, which is what ends the searches and loops that run
    // without a count.
    EXPECT_EQ(mixer_values[94].name, nullptr);
    // 25 switches, 5 directions, 33 rows to 127, time_distort_type alone and 30 rows with the full
    // 0 to 255 make 94. A row added to the table without a place in this sum fails here.
    EXPECT_EQ(switch_rows.size() + direction_rows.size() + rows_to_127.size() + 1 + 30, 94u);
    std::set<const int32_t *> fields;
    const auto *first = reinterpret_cast<const char *>(&mixer_state);
    for (int i = 0; i < 94; ++i) {
        const mixer_value &v = mixer_values[i];
        // A std::string made from a null pointer is undefined behaviour, so a null name must stop
        // the test before the name is copied below.
        ASSERT_NE(v.name, nullptr) << i;
        EXPECT_EQ(v.name, row_names[i]) << i;
        const std::string name = v.name;
        int32_t min = 0, max = 255;
        if (switch_rows.count(name))
            max = 1;
        else if (direction_rows.count(name))
            min = -1, max = 1;
        else if (rows_to_127.count(name))
            max = 127;
        else if (name == "time_distort_type")
            max = 3;
        EXPECT_EQ(v.min, min) << name;
        EXPECT_EQ(v.max, max) << name;
        // Every row names an integer of its own inside the state record.
        const auto *at = reinterpret_cast<const char *>(v.value);
        // The four bytes are the size of an int32_t: its last byte has to lie within the record as
        // well as its first.
        EXPECT_TRUE(at >= first && at + 4 <= first + sizeof mixer_state) << name;
        // insert reports false for an address already in the set, so two rows sharing one field
        // fail here.
        EXPECT_TRUE(fields.insert(v.value).second) << name;
    }
}

// The test above would still pass if two rows had swapped their fields, since both would remain
// distinct and inside the record. This one ties a sample of names, taken from the different
// groups, to exact addresses.
TEST_F(MixerValues, RowsNameTheirFields)
{
    mixer_state_block &s = mixer_state;
    const struct {
        const char *name;
        int32_t *field;
    } cases[] = {
        {"cross_fade3", &s.cross_fade3},
        {"fader_map_3rd", &s.fader_map_3rd},
        {"key_color", &s.key_color},
        {"cross_fade_gen", &s.cross_fade_gen.on},
        {"cross_fade2_gen_freq", &s.cross_fade2_gen.freq},
        {"mouse_gen_hold", &s.mouse_gen.hold},
        {"gen_on", &s.shared_gen.on},
        {"gen_sin", &s.shared_gen.sin},
        {"time_distort_map", &s.time_distort_map},
        {"fader_outline_fade_dir", &s.fader.outline_fade_dir},
        {"fader2_rotate_add", &s.fader2.rotate_add},
        {"fader3_rotate_dir", &s.fader3.rotate_dir},
        {"fader3_seq_delay", &s.fader3.seq_delay},
        {"fader2_key_level", &s.fader2_key_level},
        {"blur_seq_play", &s.blur_seq_play},
        {"fader3_outline_b", &s.fader3_outline_b},
        {"key_level_clear", &s.key_level_clear},
        {"effect_row_size_rand", &s.effect_row_size_rand},
        {"master_levels", &s.master_levels},
    };
    for (const auto &c : cases) {
        const mixer_value *v = find(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->value, c.field) << c.name;
    }
}

TEST_F(MixerValues, SetByName)
{
    // Where the text should take effect, the starting value differs from the result, so a call
    // that did nothing would fail. Where the text should be ignored, the two are equal: "2" leaves
    // a switch at 0, and "0" leaves a direction at -1.
    const struct {
        const char *name;
        int32_t before;
        const char *text;
        int32_t after;
    } cases[] = {
        // Numbers are held to the row's range; a text without digits is 0.
        {"cross_fade", 7, "128", 128},
        {"cross_fade", 7, "300", 255},
        {"cross_fade", 7, "-5", 0},
        {"cross_fade", 7, "abc", 0},
        {"brightness", 64, "200", 127},
        {"master_levels", 255, "12x", 12},
        // Switches take 0, 1, on and off; anything else changes nothing.
        {"fader_invert", 0, "on", 1},
        {"fader_invert", 1, "off", 0},
        {"fader_invert", 0, "1", 1},
        {"fader_invert", 1, "0", 0},
        {"fader_invert", 1, "maybe", 1},
        {"fader_invert", 0, "2", 0},
        {"fader_invert", 1, "", 1},
        // Directions take down and up, and the numbers -1 and 1 that recordings hold.
        {"fader_rotate_dir", 1, "down", -1},
        {"fader_rotate_dir", -1, "up", 1},
        {"fader_rotate_dir", 1, "-1", -1},
        {"fader_rotate_dir", -1, "1", 1},
        {"fader2_outline_fade_dir", 1, "-7", -1},
        {"fader3_rotate_dir", -1, "0", -1},
        {"fader3_rotate_dir", 1, "sideways", 1},
        // The first fader's outline direction is a switch by name that also takes -1.
        {"fader_outline_fade_dir", 1, "-1", -1},
        {"fader_outline_fade_dir", -1, "on", 1},
        {"fader_outline_fade_dir", 1, "off", 0},
        {"fader_outline_fade_dir", 1, "left", 1},
        // The time distortion type takes its words or a number held to 0..3.
        {"time_distort_type", 0, "norm", 1},
        {"time_distort_type", 0, "fast", 2},
        {"time_distort_type", 0, "framemap", 3},
        {"time_distort_type", 1, "7", 3},
        {"time_distort_type", 1, "-2", 0},
        {"time_distort_type", 1, "slow", 0},
    };
    for (const auto &c : cases) {
        mixer_value *v = find(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        *v->value = c.before;
        // 99 is no row's expected result, so it shows whether the call wrote last_recorded. With
        // "maybe" on a switch at 1, the value stays 1 while last_recorded still goes from 99 to 1,
        // and the recorder then has nothing to report.
        v->last_recorded = 99;
        mixer_value_set(c.name, c.text);
        EXPECT_EQ(*v->value, c.after) << c.name << " " << c.text;
        EXPECT_EQ(v->last_recorded, c.after) << c.name << " " << c.text; // also when unchanged
    }
}

TEST_F(MixerValues, UnknownNamesChangeNothing)
{
    // A value of 5 differs from the "1" passed below, so a name wrongly matched to cross_fade
    // would show.
    mixer_state.cross_fade = 5;
    std::vector<int32_t> recorded;
    for (const mixer_value *v = mixer_values; v->name; ++v)
        recorded.push_back(v->last_recorded);
    // Near misses of a real name: other case, a trailing space, nothing at all and a mere prefix.
    // Matching has to be exact.
    for (const char *name : {"no_such_value", "Cross_Fade", "cross_fade ", "", "cross"})
        mixer_value_set(name, "1");
    EXPECT_EQ(mixer_state.cross_fade, 5);
    for (int i = 0; i < 94; ++i)
        EXPECT_EQ(mixer_values[i].last_recorded, recorded[i]) << i;
}

TEST_F(MixerValues, HandChangesAreRecordedOnceAndScriptedOnesNot)
{
    upcalls::now_ms = 4321;
    mixer_changes_record();
    EXPECT_TRUE(upcalls::events.empty()); // the defaults are marked as recorded

    // Setting by name updates last_recorded together with the value, so the recorder sees no
    // difference. Otherwise replaying a recording would record its own events again.
    mixer_value_set("cross_fade", "200");
    mixer_changes_record();
    EXPECT_TRUE(upcalls::events.empty());

    // Changes made by hand (keyboard, MIDI, GUI) are stored straight into the record.
    mixer_state.master_levels = 10;
    mixer_state.cross_fade = 128;
    mixer_state.fader2.rotate_dir = -1;
    mixer_changes_record();
    // Events come in table order, not in the order of the stores: master_levels was stored first
    // but is the last row. They carry the clock's time and the row's name and value joined by a
    // comma.
    const std::vector<upcalls::event> expected = {{4321, "mixer", "cross_fade,128", 1},
                                                  {4321, "mixer", "fader2_rotate_dir,-1", 1},
                                                  {4321, "mixer", "master_levels,10", 1}};
    EXPECT_EQ(upcalls::events, expected);
    // The first call brought last_recorded up to the values, so a second one adds nothing to the
    // three events.
    mixer_changes_record();
    EXPECT_EQ(upcalls::events.size(), 3u);

    // A value that changed and came back before the recorder ran is not recorded.
    mixer_state.blur = 40;
    mixer_state.blur = 0;
    mixer_changes_record();
    EXPECT_EQ(upcalls::events.size(), 3u);
}

// With no event_insert installed, the recorder still moves last_recorded forward. Turning
// recording on later therefore reports only changes made from then on, not a burst of old ones.
TEST_F(MixerValues, WhileRecordingIsOffTheChangeStillCountsAsSeen)
{
    mixer_calls.event_insert = nullptr;
    mixer_state.key_up = 9;
    mixer_changes_record();
    EXPECT_EQ(find("key_up")->last_recorded, 9);
    mixer_calls.event_insert = upcalls::insert;
    mixer_changes_record();
    EXPECT_TRUE(upcalls::events.empty());
}

// What the recorder writes sets every row back to the recorded value when replayed.
TEST_F(MixerValues, RecordedChangesReplay)
{
    std::vector<int32_t> wanted;
    for (mixer_value *v = mixer_values; v->name; ++v) {
        // Directions are tested at -1 to show that the sign survives the trip through text. The
        // first fader's outline direction is picked by address because its table minimum is 0
        // although it takes -1.
        const bool direction = v->min == -1 || v->value == &mixer_state.fader.outline_fade_dir;
        *v->value = direction ? -1 : v->max;
        wanted.push_back(*v->value);
    }
    mixer_changes_record(); // every row but the four whose default is the value wanted

    // Back to the defaults, so that a wanted value other than the default can only come from the
    // replay.
    mixer_state_reset();
    for (const upcalls::event &e : upcalls::events) {
        // The event's value is split at its first comma: "fader2_rotate_dir,-1" gives the name and
        // the text "-1" for mixer_value_set.
        const size_t comma = e.value.find(',');
        mixer_value_set(e.value.substr(0, comma).c_str(), e.value.substr(comma + 1).c_str());
    }
    // All rows are compared, including those that produced no event, which the reset alone must
    // have brought to the wanted value.
    for (int i = 0; i < 94; ++i)
        EXPECT_EQ(*mixer_values[i].value, wanted[i]) << mixer_values[i].name;
}

} // namespace
