/*
 * Checks how the three faders choose, start, stop and edit their effect types. A test sets up the
 * texts of a fake_mixer, calls a set_type or param_edit function, then compares the selected name,
 * the parameter, the ring of recent choices and the logged events. Where the messages themselves
 * matter, fader_row_swap puts a spy function into a row of fader_types, and the spy logs what it
 * was sent. The last tests cover a mixer that has bound no fields, a ring position out of range
 * and inputs that return no frame.
 */
#include "tests/faders/fake_mixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The type table as the system defines it: row, name, key.
struct table_row {
    const char *name;
    char key;
};
// The index is the row number that tests hand to fader_row_swap: 0 is "cross", 7 "lumakey" and 19
// "add". A change of order here means changing those numbers too.
constexpr table_row expected_table[26] = {
    {"cross", '1'},     {"strobo", '2'},    {"stripe", '3'},     {"fatstripe", '4'}, {"shift1", '5'},
    {"shift2", '6'},    {"map", '7'},       {"lumakey", '8'},    {"lumashade", '9'}, {"1hstripe", 'Q'},
    {"1vstripe", 'W'},  {"mapalfa", 'E'},   {"mapalfarot", 'R'}, {"movebox", 'T'},   {"hstripes", 'Y'},
    {"vstripes", 'U'},  {"flash", 'S'},     {"lumacut", 'G'},    {"lumacutinv", 'H'}, {"add", 'I'},
    {"addsatur", 'O'},  {"dif", 'P'},       {"offset", 'F'},     {"colorkey", 'K'},  {"colorize", 'L'},
    {"alfa", 'A'},
};

// What the spy types saw: (type, message, parameter, mouse layer seen).
struct spy_call {
    std::string type;
    int message;
    std::string param;
    bool operator==(const spy_call &) const = default;
};
std::vector<spy_call> spy_calls;
// Text that a spy writes into the parameter on fader_start, standing for a type's default.
const char *spy_start_param = "";
const char *spy_edit_param = nullptr; // null: the edit leaves the parameter

void spy(const char *type, uint8_t message, fader_msg *msg)
{
    // The parameter is copied before the writes below, so the log holds the text the type was
    // handed, not the one it left.
    spy_calls.push_back({type, message, msg->param});
    if (message == fader_start)
        std::strcpy(msg->param, spy_start_param);
    if (message == fader_edit && spy_edit_param)
        std::strcpy(msg->param, spy_edit_param);
}
void spy_cross(uint8_t message, fader_msg *msg) { spy("cross", message, msg); }
void spy_lumakey(uint8_t message, fader_msg *msg) { spy("lumakey", message, msg); }

class fader_protocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The spy variables are globals and outlive a test, so each test has to begin by resetting
        // them.
        spy_calls.clear();
        spy_start_param = "";
        spy_edit_param = nullptr;
    }
    fake_mixer mixer{8, 4};
};

TEST_F(fader_protocol, table_holds_the_types_in_their_order_and_ends_with_an_empty_row)
{
    for (int row = 0; row < 26; ++row) {
        SCOPED_TRACE(row);
        EXPECT_STREQ(fader_types[row].name, expected_table[row].name);
        EXPECT_EQ(fader_types[row].key, expected_table[row].key);
    }
    // Row 26 follows the last type. Its null proc and empty name mark the end of the table.
    EXPECT_EQ(fader_types[26].proc, nullptr);
    EXPECT_STREQ(fader_types[26].name, "");
}

TEST_F(fader_protocol, lookups_by_name_and_key)
{
    struct name_case {
        const char *name;
        int row;
    };
    // The match is exact in case and length. The empty name must give -1 although the ending row
    // is named "".
    for (const name_case &c : {name_case{"cross", 0}, {"alfa", 25}, {"lumakey", 7}, {"dif", 21}, {"Cross", -1},
                               {"cross ", -1}, {"", -1}, {"fader", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fader_type_find(c.name), c.row);
    }
    struct key_case {
        char key;
        int row;
    };
    // Keys are matched by case as well: 'A' is row 25, 'a' is nothing. Key 0 must not match
    // either.
    for (const key_case &c : {key_case{'1', 0}, {'A', 25}, {'I', 19}, {'8', 7}, {'a', -1}, {'Z', -1}, {0, -1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(fader_type_find_key(c.key), c.row);
    }
}

TEST_F(fader_protocol, a_row_without_function_cannot_be_found_or_selected)
{
    fader_row_swap absent(19, nullptr); // "add"
    EXPECT_EQ(fader_type_find("add"), -1);
    EXPECT_EQ(fader_type_find_key('I'), -1);
    fader1_set_type("add");
    // The refused choice leaves "cross" selected, and a write position still at 0 shows that no
    // step was recorded.
    EXPECT_STREQ(mixer.texts[0].type_name, "cross");
    EXPECT_EQ(mixer.texts[0].ring_write, 0);
}

TEST_F(fader_protocol, set_type_stops_the_old_type_starts_the_new_one_and_advances_the_ring)
{
    fader_row_swap cross(0, spy_cross), lumakey(7, spy_lumakey);
    std::strcpy(mixer.texts[0].param, "old");
    mixer.texts[0].ring_write = 3;
    spy_start_param = "luma";
    fader1_set_type("lumakey");
    // The stop message still sees "old" while the start message sees an empty text, so the
    // parameter is cleared between the two. Whatever the new type writes at start then lands both
    // in the parameter and in ring step 3.
    EXPECT_EQ(spy_calls, (std::vector<spy_call>{{"cross", fader_stop, "old"}, {"lumakey", fader_start, ""}}));
    EXPECT_STREQ(mixer.texts[0].type_name, "lumakey");
    EXPECT_STREQ(mixer.texts[0].param, "luma");
    EXPECT_STREQ(mixer.texts[0].ring_types[3], "lumakey");
    EXPECT_STREQ(mixer.texts[0].ring_params[3], "luma");
    EXPECT_EQ(mixer.texts[0].ring_write, 4);
}

TEST_F(fader_protocol, the_real_lumakey_writes_its_default_parameter_at_start)
{
    fader2_set_type("lumakey");
    EXPECT_STREQ(mixer.texts[1].type_name, "lumakey");
    EXPECT_STREQ(mixer.texts[1].param, "luma");
    EXPECT_STREQ(mixer.texts[1].ring_params[0], "luma");
    fader2_set_type("cross");
    // "cross" writes no default, so an empty text here proves that "luma" was cleared and not
    // carried over.
    EXPECT_STREQ(mixer.texts[1].param, "");
    EXPECT_EQ(mixer.texts[1].ring_write, 2);
}

TEST_F(fader_protocol, nine_choices_wrap_the_ring_once_and_overwrite_the_oldest_step)
{
    mixer.texts[2].ring_write = 5;
    const char *names[9] = {"add", "dif", "alfa", "flash", "strobo", "colorize", "addsatur", "cross", "lumacut"};
    for (const char *name : names)
        fader3_set_type(name);
    // Starting at 5, nine steps end at 14, and 14 modulo 8 is 6. "add" went to step 5, "dif" to 6,
    // "alfa" to 7, "flash" to 0 and so on up to "cross" at 4; the ninth, "lumacut", comes back to
    // step 5.
    EXPECT_EQ(mixer.texts[2].ring_write, 6);
    EXPECT_STREQ(mixer.texts[2].ring_types[5], "lumacut"); // was "add"
    EXPECT_STREQ(mixer.texts[2].ring_types[6], "dif");
    EXPECT_STREQ(mixer.texts[2].ring_types[4], "cross");
    EXPECT_STREQ(mixer.texts[2].ring_params[5], "luma");
    EXPECT_STREQ(mixer.texts[2].type_name, "lumacut");
}

TEST_F(fader_protocol, an_unknown_new_name_leaves_the_stopped_type_selected)
{
    fader_row_swap cross(0, spy_cross);
    std::strcpy(mixer.texts[0].param, "p");
    fader1_set_type("no_such_type");
    // The old type is stopped even though the new name turns out to be unknown. Name, parameter
    // and ring change only once a new type is found, so "p" survives.
    EXPECT_EQ(spy_calls, (std::vector<spy_call>{{"cross", fader_stop, "p"}}));
    EXPECT_STREQ(mixer.texts[0].type_name, "cross");
    EXPECT_STREQ(mixer.texts[0].param, "p");
    EXPECT_EQ(mixer.texts[0].ring_write, 0);
    EXPECT_STREQ(mixer.texts[0].ring_params[0], "");
}

TEST_F(fader_protocol, a_stopped_type_still_renders_the_next_frame)
{
    fader1_set_type("no_such_type");
    mixer.fill(work_frame, bgra(100, 100, 100, 100));
    mixer.fill(mixer.b, bgra(200, 200, 200, 200));
    // Rendering goes by the selected name and not by the messages sent, so "cross" still mixes:
    // position 128 is halfway from 100 to 200, which gives 150.
    mixer.render(mixer.texts[0].type_name, 128);
    EXPECT_EQ(mixer.at(work_frame, 3, 2), bgra(150, 150, 150, 150));
}

TEST_F(fader_protocol, an_unknown_current_name_gets_no_stop_message)
{
    fader_row_swap lumakey(7, spy_lumakey);
    std::strcpy(mixer.texts[0].type_name, "gone");
    fader1_set_type("lumakey");
    // No row is called "gone", so there is no function to send a stop to, but the new type is
    // still started and selected.
    EXPECT_EQ(spy_calls, (std::vector<spy_call>{{"lumakey", fader_start, ""}}));
    EXPECT_STREQ(mixer.texts[0].type_name, "lumakey");
}

TEST_F(fader_protocol, a_parameter_edit_records_only_a_change)
{
    fader_row_swap cross(0, spy_cross);
    std::strcpy(mixer.texts[0].param, "same");
    fader1_param_edit();
    // The type does get the edit message. As the spy leaves the text alone, nothing is logged as
    // an event.
    EXPECT_EQ(spy_calls, (std::vector<spy_call>{{"cross", fader_edit, "same"}}));
    EXPECT_TRUE(mixer.events.empty());
    EXPECT_STREQ(mixer.texts[0].param, "same");
}

TEST_F(fader_protocol, a_changed_parameter_is_stored_recorded_and_put_into_the_step_written_last)
{
    struct edit_case {
        void (*set_type)(const char *);
        void (*edit)();
        int fader;
        const char *event;
    };
    const edit_case cases[] = {{fader1_set_type, fader1_param_edit, 0, "fader_param"},
                               {fader2_set_type, fader2_param_edit, 1, "fader2_param"},
                               {fader3_set_type, fader3_param_edit, 2, "fader3_param"}};
    const input_block x = key_press('X');
    for (const edit_case &c : cases) {
        SCOPED_TRACE(c.event);
        // One mixer serves all three cases, and the check below expects exactly one event. It also
        // shows that set_type itself logs none.
        mixer.events.clear();
        fake_mixer::fader_texts &t = mixer.texts[c.fader];
        t.ring_write = 7;
        c.set_type("lumakey"); // writes step 7, the write position wraps to 0
        ASSERT_EQ(t.ring_write, 0);
        input_state = x;
        c.edit();
        EXPECT_STREQ(t.param, "rgb");
        // The step written last is one before the write position. With that at 0 the edit has to
        // wrap back to step 7.
        EXPECT_STREQ(t.ring_params[7], "rgb");
        EXPECT_STREQ(t.ring_types[7], "lumakey");
        EXPECT_EQ(mixer.events, (std::vector<std::pair<std::string, std::string>>{{c.event, "rgb"}}));
    }
    // input_state is global, so the key press is taken back before other tests run.
    input_state = {};
}

TEST_F(fader_protocol, an_edit_of_a_type_not_in_the_table_does_nothing)
{
    std::strcpy(mixer.texts[1].type_name, "gone");
    std::strcpy(mixer.texts[1].param, "luma");
    input_state = key_press('X');
    fader2_param_edit();
    input_state = {};
    EXPECT_STREQ(mixer.texts[1].param, "luma");
    EXPECT_TRUE(mixer.events.empty());
}

TEST_F(fader_protocol, set_type_and_edit_do_nothing_before_the_mixer_binds_its_fields)
{
    // Empty bindings replace the mixer's. Its texts can still be read directly below, which is how
    // the test sees that nothing touched them.
    faders_bind_mixer({});
    fader_row_swap cross(0, spy_cross), lumakey(7, spy_lumakey);
    fader1_set_type("lumakey");
    fader1_param_edit();
    EXPECT_TRUE(spy_calls.empty());
    EXPECT_STREQ(mixer.texts[0].type_name, "cross");
    // The types still find settings to read: a block of zeros.
    EXPECT_EQ(*fader_current().key_level, 0);
    EXPECT_EQ(fader_current().deck_uses[3][2], 0);
}

TEST_F(fader_protocol, a_ring_write_position_out_of_range_is_taken_modulo_eight)
{
    mixer.texts[0].ring_write = 13;
    fader1_set_type("dif");
    // 13 modulo 8 is 5, so the step goes there and the stored position becomes 6, back in range.
    EXPECT_STREQ(mixer.texts[0].ring_types[5], "dif");
    EXPECT_EQ(mixer.texts[0].ring_write, 6);
}

TEST_F(fader_protocol, before_the_mixer_sets_them_the_inputs_return_no_frame_and_types_render_nothing)
{
    // Both inputs now yield a null frame. Each type listed must cope with that at both ends of the
    // fader and in between, leaving the work frame as it was.
    fader_inputs = {noop_return_zero, noop_return_zero};
    mixer.fill(work_frame, 0x01020304);
    for (const char *type : {"cross", "add", "addsatur", "dif", "colorize", "alfa", "strobo", "flash", "lumakey",
                             "lumashade", "lumacut", "lumacutinv"})
        for (int32_t p : {0, 100, 255})
            mixer.render(type, p);
    EXPECT_EQ(mixer.at(work_frame, 0, 0), 0x01020304u);
    EXPECT_TRUE(mixer.spare_rows_intact());
}

} // namespace
