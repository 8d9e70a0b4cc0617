// The executor's mixer value, fader, blur, scene-fade, overlay and about-screen commands.
#include "core/config.h"
#include "core/mixer_state.h"
#include "faders/protocol.h"
#include "faders/scene_fx.h"
#include "mixer/mixer.h"
#include "tests/records/executor_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

namespace {

using strings = std::vector<std::string>;

// The mixer started at a small render size with its defaults.
class ExecutorMixer : public records_test {
protected:
    // As a member it is built before SetUp starts the mixer and destroyed after TearDown, so the
    // small size covers the whole life of the test.
    render_size_scope size{16, 8};
    // Copied while the test object is built, before SetUp empties the table, so TearDown can put
    // the earlier settings back.
    config_store saved = config_table;

    void SetUp() override
    {
        records_test::SetUp();
        config_table = config_store{};
        // A failed assertion in SetUp keeps the test body from running on a mixer that did not
        // start.
        ASSERT_TRUE(mixer_init());
        mixer_state_reset();
        mixer_values_mark_recorded();
    }
    void TearDown() override
    {
        mixer_state_reset();
        config_table = saved;
        records_test::TearDown();
    }

    static const mixer_value &row(const char *name)
    {
        for (const mixer_value &v : mixer_values)
            if (v.name && std::strcmp(v.name, name) == 0)
                return v;
        // ADD_FAILURE does not leave the function, so a reference still has to be returned; the
        // entry at index mixer_value_count serves for that.
        ADD_FAILURE() << name;
        return mixer_values[mixer_value_count];
    }
};

// Numbers are held to the range of their row: 300 becomes 255 for cross_fade, 200 becomes 127 for
// blur and 7 becomes 3 for time_distort_type. Words such as "off", "down" and "framemap" stand for
// numbers. A name without a comma sets 0, whereas a null value changes nothing.
TEST_F(ExecutorMixer, NamedValues)
{
    const struct {
        const char *command;
        const char *value;
        const char *row;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"value", "cross_fade,300", "cross_fade", 10, 255},
        {"value", "cross_fade,-5", "cross_fade", 10, 0},
        {"mixer", " Cross_Fade , 128 ", "cross_fade", 10, 128},
        {"mixer", "fader_invert,on", "fader_invert", 0, 1},
        {"mixer", "fader_invert,off", "fader_invert", 1, 0},
        {"mixer", "fader_invert,yes", "fader_invert", 1, 1},
        {"mixer", "fader2_rotate_dir,down", "fader2_rotate_dir", 1, -1},
        {"mixer", "fader2_rotate_dir,up", "fader2_rotate_dir", -1, 1},
        {"mixer", "time_distort_type,framemap", "time_distort_type", 0, 3},
        {"mixer", "time_distort_type,7", "time_distort_type", 0, 3},
        {"mixer", "blur,200", "blur", 0, 127},
        {"Mixer", "cross_fade,128", "cross_fade", 10, 10},
        {"mixer", "cross_fade", "cross_fade", 10, 0},
        {"mixer", nullptr, "cross_fade", 10, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + (c.value ? c.value : "<none>"));
        const mixer_value &v = row(c.row);
        *v.value = c.before;
        // Sets last_recorded to the starting value, so that the equality checked at the end shows
        // the executor moved it along with the value.
        mixer_values_mark_recorded();
        exec::run(c.command, c.value);
        EXPECT_EQ(*v.value, c.after);
        // A scripted change is not recorded as a hand change.
        EXPECT_EQ(v.last_recorded, *v.value);
    }
}

// A type command writes the current name and the step at seq_rec, then moves seq_rec on. The
// parameter command that follows belongs to the step just written, so it goes to seq_rec - 1, here
// 5 once the type has raised the position to 6.
TEST_F(ExecutorMixer, FaderTypesAndParameters)
{
    const struct {
        int n;
        char *type;
        char *param;
        fader_block *block;
    } faders[] = {
        {1, mixer_state.fader_type_name, mixer_state.fader_param, &mixer_state.fader},
        {2, mixer_state.fader2_type_name, mixer_state.fader2_param, &mixer_state.fader2},
        {3, mixer_state.fader3_type_name, mixer_state.fader3_param, &mixer_state.fader3},
    };
    for (const auto &f : faders) {
        SCOPED_TRACE(f.n);
        // The first fader's commands carry no number: "fader" and "fader_param", but "fader2" and
        // "fader2_param".
        const std::string suffix = f.n == 1 ? "" : std::to_string(f.n);
        const std::string fader = "fader" + suffix;
        const std::string param = "fader" + suffix + "_param";
        f.block->seq_rec = 5;
        exec::run(fader.c_str(), "Strobo");
        EXPECT_STREQ(f.type, "strobo");
        EXPECT_STREQ(f.block->seq_type[5], "strobo");
        EXPECT_EQ(f.block->seq_rec, 6);
        // The parameter is trimmed, lowercased and cut at its comma, which leaves "fast".
        exec::run(param.c_str(), " Fast,3 ");
        EXPECT_STREQ(f.param, "fast");
        EXPECT_STREQ(f.block->seq_param[5], "fast");
        // The steps not written must still hold the default type, which shows that one command
        // fills one step.
        for (int step = 0; step < 8; ++step)
            EXPECT_STREQ(f.block->seq_type[step], step == 5 ? "strobo" : "cross") << step;

        // At position 0 the step before is the last one, so the parameter wraps round to step 7.
        f.block->seq_rec = 0;
        exec::run(param.c_str(), "wrap");
        EXPECT_STREQ(f.block->seq_param[7], "wrap");

        // An unknown type is refused as a whole: the name stays and the position does not advance.
        exec::run(fader.c_str(), "nosuchtype");
        EXPECT_STREQ(f.type, "strobo");
        EXPECT_EQ(f.block->seq_rec, 0);
    }
}

// These commands write straight into a numbered step. The number is held to 0..7, so 9 and 8 give
// 7, -1 gives 0 and the unreadable "abc" gives 0. Type names are stored without a lookup, unlike
// those of the plain fader commands.
TEST_F(ExecutorMixer, SequenceSteps)
{
    const struct {
        const char *command;
        const char *value;
        // Points into mixer_state, so the text is read after the command has run.
        char *field;
    } cases[] = {
        {"fader_seq", "9,lumakey", mixer_state.fader.seq_type[7]},
        {"fader_seq", "-1,flash", mixer_state.fader.seq_type[0]},
        {"fader2_seq", "abc,add", mixer_state.fader2.seq_type[0]},
        {"fader3_seq", "3,not_looked_up", mixer_state.fader3.seq_type[3]},
        {"fader_param_seq", "2,P1", mixer_state.fader.seq_param[2]},
        {"fader2_param_seq", "7,p2", mixer_state.fader2.seq_param[7]},
        {"fader3_param_seq", "8,p3", mixer_state.fader3.seq_param[7]},
        {"blur_seq", "4,Motion2", mixer_state.blur_seq[4]},
    };
    // Writing a numbered step must move neither the position of the plain commands nor the current
    // type and blur mode; the checks after the loop cover this.
    const int32_t rec = mixer_state.fader.seq_rec;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.value);
        exec::run(c.command, c.value);
        const std::string value = c.value;
        // The expected text is everything behind the first comma, lowercased.
        std::string expected = value.substr(value.find(',') + 1);
        for (char &ch : expected)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(std::string(c.field), expected);
    }
    EXPECT_EQ(mixer_state.fader.seq_rec, rec);
    EXPECT_STREQ(mixer_state.fader_type_name, "cross");
    EXPECT_STREQ(mixer_state.blur_mode_name, "motion");
}

// Nine modes go into eight steps: mode0 to mode7 fill steps 0 to 7, then mode8 wraps round and
// replaces step 0, leaving the position at 1. The invented names are accepted, so blur modes are
// not looked up.
TEST_F(ExecutorMixer, BlurFillsItsSequenceInTurn)
{
    mixer_state.blur_seq_rec = 0;
    for (int i = 0; i < 9; ++i)
        exec::run("blur", ("mode" + std::to_string(i)).c_str());
    EXPECT_STREQ(mixer_state.blur_mode_name, "mode8");
    EXPECT_STREQ(mixer_state.blur_seq[0], "mode8");
    for (int step = 1; step < 8; ++step)
        EXPECT_EQ(std::string(mixer_state.blur_seq[step]), "mode" + std::to_string(step));
    EXPECT_EQ(mixer_state.blur_seq_rec, 1);
}

TEST_F(ExecutorMixer, LongTextsAreCutToTheirFields)
{
    // Twice the room of a 30-byte field, which holds 29 characters and the closing zero.
    const std::string long_text(60, 'x');
    const std::string cut(29, 'x');
    exec::run("fader_param", long_text.c_str());
    // The step number and its comma do not count towards the length; the cut applies to the text
    // behind them.
    exec::run("fader2_seq", ("1," + long_text).c_str());
    exec::run("blur", long_text.c_str());
    EXPECT_EQ(std::string(mixer_state.fader_param), cut);
    EXPECT_EQ(std::string(mixer_state.fader2.seq_type[1]), cut);
    EXPECT_EQ(std::string(mixer_state.blur_mode_name), cut);
    EXPECT_EQ(mixer_state.fader2.seq_type[1][29], 0);
}

// Scene fades and overlays of the tests' own.
int32_t parse_calls = 0;
std::string parsed;
// The fixed 777 cannot come from reading the text as a number, so finding it in the state proves
// that the row's own parser was used.
int32_t parse_param(const char *text)
{
    ++parse_calls;
    parsed = text;
    return 777;
}
// Adds 1000 to the length so the result shows both that setup ran and which text it got: "abc"
// gives 1003.
int32_t setup_length(const char *text)
{
    return static_cast<int32_t>(std::strlen(text)) + 1000;
}

// Swaps the scene-fade and overlay tables for small ones held in the test object. The empty last
// row ends a table, and a fade's type is its index in it.
class ExecutorEffects : public records_test {
protected:
    const fx_scene_fade_row fade_rows[3] = {
        {"cross", nullptr, 0, nullptr, nullptr},
        {"stripe_shift", nullptr, 0, nullptr, parse_param},
        {},
    };
    fx_overlay_row overlay_rows[3] = {};
    // These pointers are saved during construction, before SetUp redirects them.
    const fx_scene_fade_row *saved_fades = fx_scene_fade_rows;
    fx_overlay_row *saved_overlays = fx_overlay_rows;

    void SetUp() override
    {
        records_test::SetUp();
        overlay_rows[0].name = "fade";
        overlay_rows[1].name = "pic";
        overlay_rows[1].setup = setup_length;
        fx_scene_fade_rows = fade_rows;
        fx_overlay_rows = overlay_rows;
        fx_scene_fade_state = {};
        parse_calls = 0;
    }
    void TearDown() override
    {
        // The tables die with the test object, so the global pointers have to be put back before
        // then or they would dangle.
        fx_scene_fade_rows = saved_fades;
        fx_overlay_rows = saved_overlays;
        fx_scene_fade_state = {};
        about_screen_on = 0;
        records_links = {};
        records_test::TearDown();
    }
};

// The value is duration, fade name and parameter. "$d" is replaced by the defined 250. A row
// without a parser reads its parameter as a number, and one with a parser hands it the trimmed,
// lowercased text.
TEST_F(ExecutorEffects, SceneFades)
{
    define_add("d", 250);
    exec::run("fx_scene_fade", "1000,Cross,5");
    EXPECT_EQ(fx_scene_fade_state.active, 1);
    EXPECT_EQ(fx_scene_fade_state.type, 0);
    EXPECT_EQ(fx_scene_fade_state.duration, 1000);
    EXPECT_EQ(fx_scene_fade_state.parameter, 5);

    fx_scene_fade_state.active = 2; // running: a new fade restarts with its own row
    exec::run("fx_scene_fade", "$d,stripe_shift, Hor ");
    EXPECT_EQ(fx_scene_fade_state.active, 1);
    EXPECT_EQ(fx_scene_fade_state.type, 1);
    EXPECT_EQ(fx_scene_fade_state.duration, 250);
    EXPECT_EQ(fx_scene_fade_state.parameter, 777);
    EXPECT_EQ(parsed, "hor");

    const fx_scene_fade_block before = fx_scene_fade_state;
    // An unknown name is turned down before a parser is called, which is why the call count stays
    // at 1.
    exec::run("fx_scene_fade", "500,nothing,1");
    exec::run("fx_scene_fade", nullptr);
    EXPECT_EQ(fx_scene_fade_state.type, before.type);
    EXPECT_EQ(fx_scene_fade_state.duration, before.duration);
    EXPECT_EQ(parse_calls, 1);
}

// The value is fade-in, hold and fade-out times, start and peak levels, name and parameter. The
// end is the sum of the times: 100 + 200 + 300 = 600. overlay_count follows the enabled rows, so a
// repeated start or end must not change it.
TEST_F(ExecutorEffects, Overlays)
{
    fx_overlay_row &fade = overlay_rows[0];
    fx_overlay_row &pic = overlay_rows[1];
    exec::run("fx_overlay", "100-200-300,10-90,fade,5");
    EXPECT_EQ(fade.enabled, 1);
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 1);
    EXPECT_EQ(fade.fade_in, 100);
    EXPECT_EQ(fade.hold, 200);
    EXPECT_EQ(fade.fade_out, 300);
    EXPECT_EQ(fade.end, 600);
    EXPECT_EQ(fade.start_level, 10);
    EXPECT_EQ(fade.peak_level, 90);
    EXPECT_EQ(fade.start_time, -1);
    EXPECT_EQ(fade.parameter, 5);

    exec::run("fx_overlay", "1-1-1,0-0,fade,9"); // running already: nothing changes
    EXPECT_EQ(fade.fade_in, 100);
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 1);

    // "on" and "off" switch only the shown flag of a running overlay; the overlay stays enabled
    // and counted.
    exec::run("fx_overlay", "on,fade");
    EXPECT_EQ(fade.shown, 1);
    exec::run("fx_overlay", "off,fade");
    EXPECT_EQ(fade.shown, 0);
    EXPECT_EQ(fade.enabled, 1);

    exec::run("fx_overlay", "on,pic"); // not running
    exec::run("fx_overlay", "end,pic");
    EXPECT_EQ(pic.shown, 0);
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 1);

    define_add("t", 40);
    // Odd input is brought into range: the first time is capped at 9999999, "x" reads as 0, "$t"
    // gives 40, the level 500 is held to 100 and the missing peak becomes 0.
    exec::run("fx_overlay", "99999999-x-$t,500,PIC,abc");
    EXPECT_EQ(pic.enabled, 1);
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 2);
    EXPECT_EQ(pic.fade_in, 9999999);
    EXPECT_EQ(pic.hold, 0);
    EXPECT_EQ(pic.fade_out, 40);
    EXPECT_EQ(pic.end, 9999999 + 40);
    EXPECT_EQ(pic.start_level, 100);
    EXPECT_EQ(pic.peak_level, 0);
    EXPECT_EQ(pic.parameter, 1003);

    exec::run("fx_overlay", "end,fade");
    EXPECT_EQ(fade.enabled, 0);
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 1);
    // Ending a stopped overlay again must not lower the count, which still stands for pic.
    exec::run("fx_overlay", "end,fade");
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 1);
    exec::run("fx_overlay", "0-0-0,0-0,nothing,1");
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 1);
}

// The command toggles the screen and ignores its value, so null and "x" work alike. Across the two
// runs the link is called once, with code 1.
TEST_F(ExecutorEffects, AboutScreenComesAndGoes)
{
    // Static because the lambda below captures nothing; it is cleared since its contents would
    // outlast a single run of the test.
    static strings resets;
    resets.clear();
    records_links.about_screen = [](uint32_t code, module_msg *) { resets.push_back(std::to_string(code)); };
    about_screen_on = 0;
    exec::run("kormel", nullptr);
    EXPECT_EQ(about_screen_on, 1);
    exec::run("kormel", "x");
    EXPECT_EQ(about_screen_on, 0);
    EXPECT_EQ(resets, strings({"1"}));
}

} // namespace
