// The mixer keyboard: Right Ctrl's commands, state browsing, the typed record line and the
// sources of the function keys.
#include "tests/mixer/keyboard_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace {

TEST_F(MixerKeyboard, RightCtrlSwitches)
{
    mixer_state_block &s = mixer_state;
    const struct {
        int key;
        std::vector<int32_t> values; // after each of three presses
        std::function<int32_t()> read;
    } cases[] = {
        {'B', {1, 0, 1}, [] { return int32_t(monoscope_on); }},
        {'C', {1, 0, 1}, [&] { return s.key_level_clear; }},
        {'G', {1, 0, 1}, [&] { return s.gray; }},
        {'I', {1, 0, 1}, [] { return int32_t(typed_line_enabled); }},
        {'Z', {1, 0, 1}, [&] { return int32_t(s.scanline_blank); }},
        {'T', {1, 0, 1}, [&] { return s.time_distort_type; }},
        {'Y', {2, 0, 2}, [&] { return s.time_distort_type; }},
        {'U', {3, 0, 3}, [&] { return s.time_distort_type; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(char(c.key));
        std::vector<int32_t> seen;
        for (int i = 0; i < 3; ++i) {
            press(c.key, "rctrl");
            seen.push_back(c.read());
        }
        EXPECT_EQ(seen, c.values);
        press(c.key, "rctrl"); // back to 0
        press(c.key, "rctrl ralt"); // with Right Alt only S acts
        press(c.key, "lctrl");
        EXPECT_EQ(c.read(), 0);
    }
    // T, then Y: the type changes to 2 at once.
    press('T', "rctrl");
    press('Y', "rctrl");
    EXPECT_EQ(s.time_distort_type, 2);
    // Only with a fader focus.
    focus_layer = 2;
    press('B', "rctrl");
    EXPECT_EQ(monoscope_on, 0);
}

TEST_F(MixerKeyboard, RightCtrlRequests)
{
    const struct {
        int key;
        const char *modifiers;
        uint8_t gui_shown;
        int32_t focus;
        std::vector<std::string> links;
    } cases[] = {
        {'S', "rctrl", 0, 5, {"state snap"}},
        {'S', "rctrl", 1, 7, {"state snap", "state icon"}},
        {'S', "rctrl ralt", 1, 6, {"source snap"}},
        {'S', "rctrl lalt", 0, 5, {"state snap"}}, // the left Alt does not count as Right Alt
        {'1', "rctrl", 0, 5, {"displays"}},
        {'F', "rctrl", 0, 6, {"gui redraw"}},
        {'S', "rctrl", 0, 0, {}}, // a deck focus
        {'S', "rctrl win", 0, 5, {}},
        {'M', "win", 0, 5, {"midi close"}},
        {'M', "win", 0, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << char(c.key) << " " << c.modifiers << " focus " << c.focus);
        keys::links.clear();
        engine_settings.gui_shown = c.gui_shown;
        focus_layer = c.focus;
        press(c.key, c.modifiers);
        EXPECT_EQ(keys::links, c.links);
    }
}

TEST_F(MixerKeyboard, RightCtrlRResetsTheMixerAndAClosesTheDecksToo)
{
    const int32_t plasma = row_of("plasma");
    for (int key : {'R', 'A'}) {
        SCOPED_TRACE(char(key));
        for (uint32_t k = 0; k < 4; ++k)
            decks[k].module = plasma;
        mixer_state.cross_fade = 200;
        mixer_state.brightness = 3;
        std::strcpy(mixer_state.fader2_type_name, "lumakey");
        monoscope_on = 1;
        typed_line_enabled = 1;
        state_browse_index = 4;
        focus_right_time = 77;
        fakes::calls.clear();
        focus_layer = 6;
        press(key, "rctrl");

        mixer_state_block defaults = mixer_state;
        mixer_state_reset();
        EXPECT_EQ(std::memcmp(&defaults, &mixer_state, sizeof defaults), 0);
        EXPECT_EQ(monoscope_on, 0);
        EXPECT_EQ(typed_line_enabled, 0);
        EXPECT_EQ(state_browse_index, 0);
        EXPECT_EQ(focus_right_time, 77);
        std::vector<std::pair<int, uint32_t>> expected;
        if (key == 'A')
            for (int k = 0; k < 4; ++k)
                expected.insert(expected.end(), {{fakes::pfx, module_msg_reset}, {plasma, module_msg_close}});
        EXPECT_EQ(fakes::sequence(), expected);
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(decks[k].module, key == 'A' ? -1 : plasma) << k;
    }
}

TEST_F(MixerKeyboard, StateBrowsingInsertsTheFilesInNameOrder)
{
    temp_folder dir;
    for (const char *name : {"dat/states/c.crs", "dat/states/a.crs", "dat/states/B.crs", "dat/states/notes.txt",
                             "dat/one/only.crs", "dat/top.crs"})
        temp_folder::write(name, "value,blur,1\n");
    const struct {
        const char *folder; // the key's value; null: no key
        int32_t start;
        std::string presses; // W and Q
        std::vector<std::string> inserted;
        int32_t index_after;
    } cases[] = {
        // Byte order: B.crs, a.crs, c.crs.
        {"states", 0, "WWWW", {"states\\a.crs", "states\\c.crs", "states\\B.crs", "states\\a.crs"}, 1},
        {"states", 0, "QQQQ", {"states\\c.crs", "states\\a.crs", "states\\B.crs", "states\\c.crs"}, 2},
        {"one", 0, "WQW", {"one\\only.crs", "one\\only.crs", "one\\only.crs"}, 0},
        {nullptr, 0, "W", {"top.crs"}, 0},    // below the data folder itself
        {"empty", 3, "WQ", {}, 3},            // no files: nothing, the index stays
        {"states", 7, "W", {"states\\B.crs"}, 0}, // an index past the files starts over
        {"states", 7, "Q", {"states\\c.crs"}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.folder ? c.folder : "(no key)") << " " << c.presses);
        config_table = config_store{};
        if (c.folder)
            config_add_line((std::string("browse_states_dir=") + c.folder).c_str());
        state_browse_index = c.start;
        upcalls::events.clear();
        upcalls::now_ms = 300;
        log_capture log;
        for (char key : c.presses)
            press(key, "rctrl");
        std::vector<upcalls::event> expected;
        for (const std::string &path : c.inserted) {
            expected.push_back({300, "insert", path, 0});
            EXPECT_TRUE(log.has(path)) << path;
        }
        EXPECT_EQ(upcalls::events, expected);
        EXPECT_EQ(state_browse_index, c.index_after);
    }
}

TEST_F(MixerKeyboard, TypedRecordLine)
{
    upcalls::now_ms = 1200;
    // Enter opens no line until Right Ctrl+I enables it.
    press(13, "enter");
    EXPECT_EQ(typed_line.open, 0);
    EXPECT_EQ(char_input_callback, nullptr);
    press('I', "rctrl");
    press(13, "enter");
    EXPECT_EQ(typed_line.open, 1);
    ASSERT_EQ(char_input_callback, typed_line_char);
    EXPECT_STREQ(typed_line.text, "");

    // The shell hands the characters to the callback: 64 are kept, the rest ignored.
    typed_line_char(8); // Backspace on an empty line
    const std::string typed = "+500,mixer,blur,40" + std::string(52, 'x');
    for (char ch : typed)
        char_input_callback(ch);
    EXPECT_EQ(std::string(typed_line.text), typed.substr(0, 64));
    typed_line_char(8);
    typed_line_char(13);
    EXPECT_EQ(std::string(typed_line.text), typed.substr(0, 63));
    for (int i = 0; i < 45; ++i)
        typed_line_char(8);
    EXPECT_STREQ(typed_line.text, "+500,mixer,blur,40");

    // While it is open every other key does nothing here, whatever the focus.
    press('B', "rctrl");
    press(keys::left, "rctrl");
    press('Z');
    focus_layer = 1;
    press(13, "enter");
    focus_layer = 5;
    EXPECT_EQ(monoscope_on, 0);
    EXPECT_STREQ(mixer_state.blur_mode_name, "motion");
    EXPECT_EQ(keys::lines.size(), 0u);
    EXPECT_EQ(typed_line.open, 1);

    // Enter runs it as one record line at the engine time and closes it; the key goes on.
    std::strcpy(decks[2].state_name, "plasma");
    press(13, "enter");
    EXPECT_EQ(keys::lines, (std::vector<std::pair<int32_t, std::string>>{{1200, "+500,mixer,blur,40"}}));
    EXPECT_EQ(typed_line.open, 0);
    EXPECT_EQ(char_input_callback, nullptr);
    EXPECT_EQ(decks[2].module, row_of("plasma")); // step 14 ran with Enter down

    // Right Ctrl+R disables it again.
    press('R', "rctrl");
    press(13, "enter");
    EXPECT_EQ(typed_line.open, 0);
}

TEST_F(MixerKeyboard, FunctionKeysSwitchTheFocusedDecksSources)
{
    for (const char *line : {"f3=plasma", "cf3=starfield", "f4=nothing"})
        config_add_line(line);
    start_mixer();
    const int32_t plasma = row_of("plasma"), starfield = row_of("starfield"), black = row_of("black");
    const struct {
        int32_t focus;
        int key;
        const char *modifiers;
        std::vector<int32_t> modules; // decks 0..3 afterwards
        std::vector<std::string> events;
    } cases[] = {
        {4, keys::f1 + 2, "", {plasma, plasma, black, black}, {"down,plasma", "up,plasma"}},
        {1, keys::f1 + 2, "lctrl", {black, starfield, black, black}, {"up,starfield"}},
        {3, keys::f1 + 2, "rctrl", {black, black, black, starfield}, {"master,starfield"}},
        {2, keys::f1 + 3, "", {black, black, black, black}, {}},   // no loaded module of that name
        {0, keys::f1 + 9, "", {black, black, black, black}, {}},   // no key "f10"
        {0, keys::f1 + 2, "shift", {black, black, black, black}, {}},
        {0, keys::f1 + 2, "lalt", {black, black, black, black}, {}},
        {5, keys::f1 + 2, "", {black, black, black, black}, {}},   // a fader focus
        {8, keys::f1 + 2, "", {black, black, black, black}, {}},   // the tool deck
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.focus << " F" << c.key - keys::f1 + 1 << " " << c.modifiers);
        for (uint32_t k = 0; k < 4; ++k) {
            decks[k].module = black;
            decks[k].state_name[0] = 0;
        }
        upcalls::events.clear();
        upcalls::now_ms = 50;
        focus_layer = c.focus;
        press(c.key, c.modifiers);
        std::vector<int32_t> modules;
        for (uint32_t k = 0; k < 4; ++k) {
            modules.push_back(decks[k].module);
            EXPECT_STREQ(decks[k].state_name, "") << k;
        }
        EXPECT_EQ(modules, c.modules);
        std::vector<upcalls::event> expected;
        for (const std::string &value : c.events)
            expected.push_back({50, "source", value, 1});
        EXPECT_EQ(upcalls::events, expected);
    }
}

TEST_F(MixerKeyboard, TheLongSourceNameStaysInsideTheDecksField)
{
    const std::string long_value(63, 'p');
    config_add_line(("f5=" + long_value).c_str());
    start_mixer();
    focus_layer = 0;
    const deck before = decks[0];
    input_state.input_key = keys::f1 + 4;
    mixer_keyboard();
    EXPECT_EQ(input_state.input_enter, 1); // the function key counts as Enter
    // No module has the cut name: it is dropped; the fields after the name are intact.
    EXPECT_EQ(decks[0].state_name[0], 0);
    EXPECT_EQ(decks[0].module, before.module);
    EXPECT_EQ(decks[0].state, before.state);
    EXPECT_EQ(decks[0].fx_active, before.fx_active);
    EXPECT_EQ(decks[0].changed, before.changed);
    EXPECT_EQ(decks[0].speed, before.speed);
}

TEST_F(MixerKeyboard, EnterSwitchesEveryDeckWithAWaitingSource)
{
    const int32_t plasma = row_of("plasma"), starfield = row_of("starfield");
    std::strcpy(decks[0].state_name, "starfield");
    std::strcpy(decks[2].state_name, "plasma");
    std::strcpy(decks[3].state_name, "unknown");
    decks[3].module = plasma;
    upcalls::now_ms = 10;
    focus_layer = 5; // a fader focus with the typed line disabled
    press(13, "enter");
    EXPECT_EQ(decks[0].module, starfield);
    EXPECT_EQ(decks[1].module, -1);
    EXPECT_EQ(decks[2].module, plasma);
    EXPECT_EQ(decks[3].module, plasma); // the deck keeps its source
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_STREQ(decks[k].state_name, "");
    EXPECT_EQ(upcalls::events, (std::vector<upcalls::event>{{10, "source", "down,starfield", 1},
                                                             {10, "source", "right,plasma", 1}}));
    // Each switched deck was closed (deck 0 was empty) and reset.
    const std::vector<std::pair<int, uint32_t>> expected = {{starfield, module_msg_reset},
                                                            {plasma, module_msg_reset}};
    EXPECT_EQ(fakes::sequence(), expected);
}

} // namespace
