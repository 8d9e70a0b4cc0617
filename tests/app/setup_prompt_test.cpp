// The exit prompt, what a yes does, the exit buttons and the MIDI reconnect sequence.
#include "tests/app/setup_fixture.h"

#include "tests/support/temp_folder.h"

namespace {

// Calling this is not a plain read: setup_confirm_prompt also drops an expired choice, carries out
// a yes and moves the reconnect counter on. The tests set setup_state and the clock first, call
// it, then look at both the text and the state left behind, so an extra call can change the
// result.
std::string prompt()
{
    return setup_confirm_prompt(0, nullptr);
}

// 29 blanks cover the 24 characters of a question and the five of its figure.
const std::string blank(29, ' ');

class SetupPrompt : public SetupTest {};

TEST_F(SetupPrompt, BlankWithoutAChoice)
{
    EXPECT_EQ(prompt(), blank);
    EXPECT_EQ(blank, setup_prompt_blank);
}

TEST_F(SetupPrompt, TheQuestionRunsInColoursBeforeItsFigure)
{
    setup_state.exit_choice = setup_exit_save;
    // At time 0 character i has attribute entry i mod 8 of 08 0A 0C 0F 01 07 04 0F; the
    // figure's five characters go on from character 24 (entry 0) as character codes.
    const std::string text = prompt();
    // Each cell of the question takes five characters, #, two hex digits, # and the letter, so 25
    // characters are the four leading blanks and the S of SAVE.
    EXPECT_EQ(text.substr(0, 25), "#08# #0a# #0c# #0f# #01#S");
    // 24 * 5 - 10 = 110 is where character 22 starts. 22 mod 8 = 6 gives 04 and 23 mod 8 = 7 gives
    // 0f, then the figure starts again at entry 0.
    EXPECT_EQ(text.substr(24 * 5 - 10), "#04#?#0f# #08#~40~#0a#~32~#0c#~32~#0f#~89~#01#~41~"); // "(  Y)"
    // A figure cell takes eight characters, as in #08#~40~, so the whole text is 120 + 40 = 160
    // long.
    EXPECT_EQ(text.size(), 24u * 5 + 5 * 8);

    // A frame lasts 200 ms and the figure repeats after 14 of them: 400 / 200 = 2, 2600 / 200 =
    // 13, 2800 / 200 = 14. The times are multiples of 8 too, so the colours stay those of time 0.
    const struct {
        int32_t now;
        const char *figure;
    } frames[] = {
        {400, "#08#~40~#0a#~89~#0c#~47~#0f#~78~#01#~41~"},  // frame 2: "(Y/N)"
        {2600, "#08#~40~#0a#~32~#0c#~32~#0f#~32~#01#~41~"}, // frame 13: "(   )"
        {2800, "#08#~40~#0a#~32~#0c#~32~#0f#~89~#01#~41~"}, // frame 14 is frame 0 again
    };
    for (const auto &f : frames) {
        SCOPED_TRACE(f.now);
        engine_clock.now_ms = f.now;
        // The prompt's age stays 0 while the figure changes, which shows that the figure follows
        // the clock and not the time since the choice.
        setup_state.prompt_time = f.now;
        const std::string t = prompt();
        EXPECT_EQ(t.substr(24 * 5), f.figure);
    }
}

TEST_F(SetupPrompt, QuestionsOfTheThreeChoices)
{
    const struct {
        uint8_t choice;
        const char *question;
    } cases[] = {{1, "    SAVE CONFIG & EXIT? "}, {2, "SAVE CONFIG & RUN VELM? "}, {3, " FORGET CHANGES & EXIT? "}};
    for (const auto &c : cases) {
        setup_state.exit_choice = c.choice;
        const std::string t = prompt();
        std::string letters;
        // Index 4 is the first letter after its #xx# and the next one is five further on, which
        // gives 24 letters. Shorter questions are padded with blanks to that width.
        for (size_t i = 4; i < 24 * 5; i += 5)
            letters += t[i];
        EXPECT_EQ(letters, c.question);
    }
}

TEST_F(SetupPrompt, AChoiceExpiresAfterTenSeconds)
{
    setup_state.exit_choice = setup_exit_save;
    setup_state.prompt_time = 500;
    // 10500 - 500 is exactly 10000 ms and still asks; one millisecond more ends it. The prompt
    // call itself resets the choice.
    engine_clock.now_ms = 10500;
    EXPECT_NE(prompt(), blank);
    engine_clock.now_ms = 10501;
    EXPECT_EQ(prompt(), blank);
    EXPECT_EQ(setup_state.exit_choice, setup_exit_none);
}

TEST_F(SetupPrompt, AQuitRequestAsksToLoseAndExit)
{
    setup_state.exit_choice = setup_exit_save;
    // A no meant for the save question must not answer the new one, so the quit request has to
    // clear it as well as replace the choice and restart the time.
    setup_state.answer = setup_answer_no;
    shell_state.run_state = 1;
    engine_clock.now_ms = 20000;
    const std::string t = prompt();
    EXPECT_EQ(setup_state.exit_choice, setup_exit_lose);
    EXPECT_EQ(setup_state.prompt_time, 20000);
    EXPECT_EQ(setup_state.answer, setup_answer_none);
    EXPECT_EQ(t[4], ' ');
    EXPECT_EQ(t[9], 'F');
}

TEST_F(SetupPrompt, NoClearsTheChoiceAndYesActsOnce)
{
    setup_state.exit_choice = setup_exit_lose;
    setup_state.answer = setup_answer_no;
    EXPECT_EQ(prompt(), blank);
    EXPECT_EQ(setup_state.exit_choice, setup_exit_none);
    EXPECT_EQ(shell_state.run_state, 0);

    setup_state.exit_choice = setup_exit_lose;
    setup_state.answer = setup_answer_yes;
    EXPECT_EQ(prompt(), blank);
    EXPECT_EQ(shell_state.run_state, 2);
    EXPECT_EQ(setup_state.exit_choice, setup_exit_none);
    EXPECT_EQ(setup_state.answer, setup_answer_yes); // the prompt leaves the answer alone
    // The yes is still set here. Putting run_state back to 0 would reveal a second action; the
    // cleared choice is what prevents it.
    shell_state.run_state = 0;
    EXPECT_EQ(prompt(), blank); // nothing left to act on
    EXPECT_EQ(shell_state.run_state, 0);
    EXPECT_TRUE(setup_recorded.spawns.empty());
}

TEST_F(SetupPrompt, YesToSaveAndExitSaves)
{
    temp_folder folder;
    str_format(config_table.file_name, "%s", "wendarolith.ini");
    setup_state.exit_choice = setup_exit_save;
    setup_state.answer = setup_answer_yes;
    prompt();
    EXPECT_EQ(shell_state.run_state, 2);
    EXPECT_FALSE(temp_folder::read("wendarolith.ini").empty());
    EXPECT_TRUE(setup_recorded.spawns.empty());
}

// "save & run" passed the configuration file's name as the only word: the new process,
// which takes no configuration name from its command line, came up as the launcher again.
TEST_F(SetupPrompt, YesToSaveAndRunRestartsInRunMode)
{
    temp_folder folder;
    str_format(config_table.file_name, "%s", "wendarolith.ini");
    setup_state.exit_choice = setup_exit_save_run;
    setup_state.answer = setup_answer_yes;
    // The hook runs at the moment of the spawn, so it checks the order: the configuration has to
    // be on disk before the new process starts.
    setup_recorded.at_spawn = [] { EXPECT_FALSE(temp_folder::read("wendarolith.ini").empty()); };
    prompt();
    EXPECT_EQ(shell_state.run_state, 2);
    ASSERT_EQ(setup_recorded.spawns.size(), 1u);
    EXPECT_EQ(setup_recorded.spawns[0], (std::vector<std::string>{"fs", "hdr", "fgpu"}));
}

TEST_F(SetupPrompt, ReconnectTextsWhileTheCounterRuns)
{
    setup_state.exit_choice = setup_exit_save;
    setup_state.prompt_time = 0;
    engine_clock.now_ms = 50000; // the choice would expire, but the reconnect texts come first
    setup_state.midi_reconnect = 1;
    // The counter enters at 1 and each prompt call adds one, so eight calls show the first text
    // and leave it at 9. The next call reports the result.
    for (int counter = 2; counter <= 9; ++counter) {
        EXPECT_EQ(prompt(), "#08#>RECONNECTING MIDI DEVICE(S)<");
        EXPECT_EQ(setup_state.midi_reconnect, counter);
    }
    EXPECT_EQ(prompt(), "#04# !! NO MIDI DEVICE FOUND !!  ");
    // The result text is built from the live input state on each call, so changing these two
    // values is enough to switch from the failure text to the singular and plural ones.
    midi_in_active = 1;
    midi_in_count = 1;
    EXPECT_EQ(prompt(), "     #01#1 MIDI DEVICE FOUND     ");
    midi_in_count = 3;
    EXPECT_EQ(prompt(), "     #01#3 MIDI DEVICES FOUND     ");
    EXPECT_EQ(setup_state.exit_choice, setup_exit_save);
}

TEST_F(SetupPrompt, ReconnectStepsCloseTheInputsAndWait)
{
    midi_in_active = 1;
    midi_in_count = 2;
    setup_state.current_page = 2;
    setup_midi_monitor_item.pixel_redraws = 0;
    gui_state.redraw_count = 2;
    for (int counter = 1; counter <= 20; ++counter) {
        // The counter is set by hand because the counting seen in the test above is done by the
        // prompt. The inputs are still open after step 4, and by step 20 they are closed and the
        // counter is back at 0.
        setup_state.midi_reconnect = static_cast<uint8_t>(counter);
        setup_midi_reconnect_step();
        if (counter == 4) {
            EXPECT_EQ(midi_in_count, 2);
        }
    }
    EXPECT_EQ(midi_in_active, 0);
    EXPECT_EQ(midi_in_count, 0);
    EXPECT_EQ(setup_midi_monitor_item.pixel_redraws, 2);
    EXPECT_EQ(setup_recorded.sleeps, (std::vector<uint32_t>{1000, 2000}));
    EXPECT_EQ(setup_state.midi_reconnect, 0);

    // On another page the monitor is left alone.
    setup_state.current_page = 0;
    setup_midi_monitor_item.pixel_redraws = 0;
    setup_state.midi_reconnect = 5;
    setup_midi_reconnect_step();
    EXPECT_EQ(setup_midi_monitor_item.pixel_redraws, 0);
    setup_state.midi_reconnect = 0;
    setup_midi_reconnect_step();
    // The two calls since the loop add one wait to its two. Counter 0 is the idle value on which
    // the sequence ends.
    EXPECT_EQ(setup_recorded.sleeps.size(), 3u);
}

TEST_F(SetupPrompt, ExitButtonsPickAChoiceWhenNoneIsPending)
{
    engine_clock.now_ms = 900;
    setup_state.answer = setup_answer_yes;
    setup_exit_buttons[1].on_click();
    EXPECT_EQ(setup_state.exit_choice, setup_exit_save_run);
    EXPECT_EQ(setup_state.prompt_time, 900);
    EXPECT_EQ(setup_state.answer, setup_answer_none);
    engine_clock.now_ms = 950;
    // A pending choice blocks the other buttons: neither the choice nor its start time of 900
    // moves, so clicking again cannot prolong the question.
    setup_exit_buttons[2].on_click();
    EXPECT_EQ(setup_state.exit_choice, setup_exit_save_run);
    EXPECT_EQ(setup_state.prompt_time, 900);
    EXPECT_STREQ(setup_exit_buttons[0].text, "#09#~175~save~181~&~181~exit~134~");
    EXPECT_EQ((std::vector<int32_t>(setup_exit_button_columns, setup_exit_button_columns + 3)),
              (std::vector<int32_t>{0, 16, 31}));
}

} // namespace
