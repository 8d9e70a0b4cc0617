// State snapshots: the state file, its thumbnail, the preset, and the replay that brings the
// engine back to the same look.
#include "core/config.h"
#include "core/mixer_state.h"
#include "faders/protocol.h"
#include "gfx/resample.h"
#include "mixer/mixer.h"
#include "platform/platform.h"
#include "tests/records/executor_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// A module whose instance state is one number, written as "level,N" and read back from it;
// and a posteffects channel whose state is one number, written as "fx,N" (and a second
// line "order,N,M").
template <int N>
void level_module(uint32_t code, module_msg *msg)
{
    // The recorder sees each message first, so the checks on recorded calls in the executor
    // fixture keep working while this proc adds a state of its own.
    exec::module_proc_recorder<N>(code, msg);
    auto *level = static_cast<uint8_t *>(msg->instance);
    if (code == module_msg_write_state && msg->line_writer) {
        msg->line_writer(("level," + std::to_string(level[0])).c_str());
    } else if (code == module_msg_read_line && msg->line) {
        int value = 0;
        // A line that does not start with "level," leaves the state as it was. The value goes into
        // one byte, so tests keep their levels within 0 to 255.
        if (std::sscanf(msg->line, "level,%d", &value) == 1)
            level[0] = static_cast<uint8_t>(value);
    }
}

void level_pfx(uint32_t code, module_msg *msg)
{
    exec::pfx_recorder(code, msg);
    auto *fx = static_cast<uint8_t *>(msg->instance);
    if (code == module_msg_write_state && msg->line_writer) {
        msg->line_writer(("fx," + std::to_string(fx[0])).c_str());
        // A second line from the same message shows that one write may yield several lines, each
        // with its own prefix in the file. On reading, the "fx,%d" pattern does not match it, so
        // it changes nothing.
        msg->line_writer("order,1,2");
    } else if (code == module_msg_read_line && msg->line) {
        int value = 0;
        if (std::sscanf(msg->line, "fx,%d", &value) == 1)
            fx[0] = static_cast<uint8_t>(value);
    }
}

std::string text_of(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The lines of a file split at CR LF (a line end without CR fails the check).
strings lines_of(const std::string &text)
{
    // For "ab\r\ncd\r\n" the first line end is at 3, so two characters from 0 are kept and the
    // search goes on from 4. Text after the last line end is reported as a failure and left out,
    // which means the last line of a file needs its CR LF too.
    strings out;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            ADD_FAILURE() << "no line end after " << text.substr(from);
            break;
        }
        EXPECT_TRUE(end > from && text[end - 1] == '\r') << text.substr(from, end - from);
        out.push_back(text.substr(from, end - from - 1));
        from = end + 1;
    }
    return out;
}

// The files of a folder below the current one, by name.
strings files_in(const std::string &folder)
{
    // A folder that does not exist gives an empty list. The sort is needed because
    // directory_iterator promises no order.
    strings out;
    if (std::filesystem::exists(folder))
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Takes the place of snapshot_file_write to act out a disk error: it stores nothing and answers -1
// whatever the length.
int64_t failing_write(int, const void *, int64_t)
{
    return -1;
}

// Gives each test two modules and a posteffects channel with readable one-byte states, a small
// frame and empty launcher banks. Tests fill decks through put, set the bytes through level and
// fx, take a snapshot and then read the files below dat or the launcher slot.
class StateSnapshots : public executor_test {
protected:
    temp_folder folder;
    render_size_scope size{64, 48};
    // Copy of the whole config table, put back in TearDown, since a test may add lines such as
    // state_source_dir.
    config_store saved_config;
    int32_t plasma = -1, starfield = -1;
    // Must hold width x height pixels of the render size in force, because the snapshot calls
    // receive a pointer without a length.
    std::vector<uint32_t> frame = std::vector<uint32_t>(64 * 48, 0xFF204060u);

    void SetUp() override
    {
        // The base goes first, as the steps below replace procs and settings on top of what it
        // prepares.
        executor_test::SetUp();
        saved_config = config_table;
        close_pack();
        bilinear_weights_init(); // as engine start does through the graphics tables
        ASSERT_TRUE(mixer_init());
        mixer_state_reset();
        mixer_values_mark_recorded();
        plasma = exec::module_row("plasma");
        starfield = exec::module_row("starfield");
        module_registry[plasma].proc = level_module<32>;
        module_registry[starfield].proc = level_module<2>;
        // The template arguments above are the row numbers of the two modules, so a registry in
        // another order has to stop the test here.
        ASSERT_EQ(plasma, 32);
        ASSERT_EQ(starfield, 2);
        pfx_module_proc = level_pfx;
        engine_settings.state_dir[0] = 0;
        // Snapshots go to dat/state, the folder word that the tests hand to snap_within_a_second.
        std::strcpy(engine_settings.state_dir, "state");
        launcher_presets_clear();
        snapshot_file_write = sys_file_write;
    }
    void TearDown() override
    {
        // A test may leave failing_write installed, so the real writer comes back here and not at
        // the end of that test.
        snapshot_file_write = sys_file_write;
        launcher_presets_clear();
        mixer_state_reset();
        config_table = saved_config;
        executor_test::TearDown();
    }

    // Refers to the first state byte of the module in a deck. The deck must hold a module, so call
    // put first.
    static uint8_t &level(uint32_t row) { return *static_cast<uint8_t *>(decks[row].state); }
    // The posteffects byte belongs to the deck row and not to its module: it can be set on an
    // empty deck and outlives deck_close.
    static uint8_t &fx(uint32_t row) { return *static_cast<uint8_t *>(deck_pfx_channels.channels[row]); }

    // A snapshot taken within one second, so that its stamp is known: the file's name.
    std::string snap_within_a_second(const char *folder_word, bool source = false)
    {
        // The stamp is read before and after the snapshot. If both agree, the snapshot fell within
        // that second and its name is known; if not, its files and preset are dropped and it is
        // tried again, up to five times. The result has no extension and uses a forward slash; it
        // is empty when all attempts fail.
        for (int attempt = 0; attempt < 5; ++attempt) {
            char before[16], after[16];
            date_time_stamp(before);
            if (source)
                state_source_snap(frame.data(), 0);
            else
                state_snap(frame.data(), nullptr);
            date_time_stamp(after);
            if (std::strcmp(before, after) == 0)
                return std::string(folder_word) + "/velm-" + before;
            std::filesystem::remove_all("dat");
            launcher_presets_clear();
        }
        ADD_FAILURE() << "the clock never stood still for a second";
        return "";
    }
};

TEST_F(StateSnapshots, TheStateFileHoldsEveryLineInItsOrder)
{
    put(0, "plasma");
    level(0) = 5;
    put(3, "starfield");
    level(3) = 9;
    fx(0) = 1;
    fx(1) = 2;
    fx(2) = 3;
    fx(3) = 4;
    mixer_state_block &m = mixer_state;
    std::strcpy(m.fader_param, "12");
    std::strcpy(m.fader.seq_type[2], "");
    std::strcpy(m.fader2.seq_param[7], "p7");
    std::strcpy(m.blur_mode_name, "motion2");
    m.cross_fade = 77;
    input_state.mouse_x = 31;
    input_state.mouse_y = 17;
    input_state.button1 = 1;
    input_state.wheel = -3;
    input_state.wheel_button = 5;
    const std::string base = snap_within_a_second("state");
    ASSERT_FALSE(base.empty());

    strings expected = {"source,down,plasma", "state,down,level,5", "source,up,<none>", "source,right,<none>",
                        "source,master,starfield", "state,master,level,9"};
    // Each fader yields 18 lines: type, parameter, eight type steps and eight parameter steps.
    // Type and parameter are expected as literals, while the steps are read from the live block,
    // so the emptied step 2 and "p7" in fader2 are covered without being listed.
    auto fader = [&](const std::string &w, const char *type, const char *param, const fader_block &b) {
        expected.push_back(w + "," + type);
        expected.push_back(w + "_param," + param);
        for (int i = 0; i < 8; ++i)
            expected.push_back(w + "_seq," + std::to_string(i) + "," + b.seq_type[i]);
        for (int i = 0; i < 8; ++i)
            expected.push_back(w + "_param_seq," + std::to_string(i) + "," + b.seq_param[i]);
    };
    fader("fader", "cross", "12", m.fader);
    fader("fader2", "cross", "", m.fader2);
    fader("fader3", "cross", "", m.fader3);
    expected.push_back("blur,motion2");
    // Setting the blur mode to motion2 does not touch the steps, which still hold "motion" from
    // the reset.
    for (int i = 0; i < 8; ++i)
        expected.push_back("blur_seq," + std::to_string(i) + ",motion");
    // The mouse lines hold the layer that the last non-empty deck's message made current.
    const mouse_layer &layer = mouse_layers[3 + 3];
    expected.push_back("mouse_position," + std::to_string(layer.x) + "," + std::to_string(layer.y));
    expected.push_back("mouse_buttons," + std::to_string(layer.button1) + "," + std::to_string(layer.button2));
    expected.push_back("mouse_wheel," + std::to_string(layer.wheel));
    // The layer may hold any nonzero number for the wheel button, but the file has just 1 or 0.
    expected.push_back(std::string("mouse_wheel_button,") + (layer.wheel_button ? "1" : "0"));
    // The table ends at the row without a name. Its order is also the order of the lines in the
    // file.
    for (const mixer_value *v = mixer_values; v->name; ++v)
        expected.push_back("value," + std::string(v->name) + "," + std::to_string(*v->value));
    for (const char *deck : {"down", "up", "right", "master"}) {
        // These are the numbers given to fx(0) to fx(3) above. Decks 1 and 2 are empty, yet their
        // posteffects are written as well.
        const int n = std::string(deck) == "down" ? 1 : std::string(deck) == "up" ? 2 : std::string(deck) == "right" ? 3 : 4;
        expected.push_back(std::string("posteffect,") + deck + ",fx," + std::to_string(n));
        expected.push_back(std::string("posteffect,") + deck + ",order,1,2");
    }

    const strings lines = lines_of(text_of(temp_folder::read("dat/" + base + ".crs")));
    EXPECT_EQ(lines, expected);
    // The expected lines come from the same table as the file, so a row lost from the table would
    // go unnoticed without this fixed count.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("value,", 0) == 0; }),
              94);
    // Six source and state lines, then the fader's type and parameter, then steps 0 and 1 put step
    // 2 at index 10.
    EXPECT_EQ(lines[6 + 2 + 2], "fader_seq,2,"); // an empty step ends with its comma
    EXPECT_NE(std::find(lines.begin(), lines.end(), "value,cross_fade,77"), lines.end());

    // Entered as a launcher preset by its name below the data folder.
    std::string name = base + ".crs";
    // The launcher keeps names with a backslash, while the paths used for reading here have a
    // forward slash.
    std::replace(name.begin(), name.end(), '/', '\\');
    EXPECT_STREQ(launcher_preset_name(0, 0), name.c_str());
    EXPECT_NE(launcher_preset_thumb(0, 0)->pixels, nullptr);
}

TEST_F(StateSnapshots, TheThumbnailIsTheCentredSquareShrunk)
{
    // Outside the centred square the frame is black, inside white, so every thumbnail pixel
    // is white only when the crop is right.
    struct crop_case {
        int32_t w, h;
    };
    for (const crop_case c : {crop_case{64, 48}, crop_case{65, 48}, crop_case{48, 64}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The size and the frame have to change together, or the snapshot would read past the
        // pixels or crop at the wrong place.
        render_size_scope sized{c.w, c.h};
        frame.assign(static_cast<size_t>(c.w * c.h), 0xFF000000u);
        // For 64 x 48 this leaves columns 8 to 55, exactly 48. For 65 x 48 it leaves 8 to 56, one
        // more than the square needs, so the odd column may fall on either side.
        const int32_t x0 = c.w > c.h ? (c.w - c.h) / 2 : 0;
        const int32_t y0 = c.h > c.w ? (c.h - c.w) / 2 : 0;
        for (int32_t y = y0; y < c.h - y0; ++y)
            for (int32_t x = x0; x < c.w - x0; ++x)
                frame[static_cast<size_t>(y * c.w + x)] = 0xFFFFFFFFu;
        const std::string base = snap_within_a_second("state");
        const std::vector<uint8_t> tga = temp_folder::read("dat/" + base + ".tga");
        // An 18-byte TGA header and 40 x 40 pixels of three bytes, 4818 in all, with no palette or
        // trailer.
        ASSERT_EQ(tga.size(), 18u + 40 * 40 * 3);
        EXPECT_EQ(tga[2], 2);  // true colour
        EXPECT_EQ(tga[12], 40);
        EXPECT_EQ(tga[14], 40);
        EXPECT_EQ(tga[16], 24);
        // White through weights that sum to at most 255/256: 250 and more, with no black
        // column or row mixed in.
        EXPECT_GE(*std::min_element(tga.begin() + 18, tga.end()), 250);
        // The next size often runs in the same second. With the old files still there its snapshot
        // would get a numbered name, and the base name returned by the helper would point to the
        // old picture.
        std::filesystem::remove_all("dat");
        launcher_presets_clear();
    }
}

TEST_F(StateSnapshots, ASnapshotReplayedBringsBackTheSameLook)
{
    put(0, "plasma");
    level(0) = 5;
    put(1, "starfield");
    level(1) = 9;
    put(3, "plasma");
    level(3) = 1;
    // Four different numbers, 10 to 13, show up a posteffects line that is replayed into the wrong
    // deck.
    for (uint32_t row = 0; row < 4; ++row)
        fx(row) = static_cast<uint8_t>(10 + row);
    fader1_set_type("lumakey");
    fader2_set_type("add");
    fader3_set_type("dif");
    exec::run("fader_param", "33");
    exec::run("blur", "motion2");
    exec::run("blur", "fade");
    // A sample of values away from their reset state, among them some given as words, so that the
    // replay has to restore more than defaults.
    for (const char *line : {"cross_fade,77", "cross_fade2,12", "blur,20", "fader2_rotate_dir,down",
                             "time_distort_type,fast", "gray,1", "master_levels,200"})
        exec::run("value", line);

    // A copy, as the reset below clears the live block. The replay is compared with this copy and
    // with the list of values.
    const mixer_state_block before = mixer_state;
    std::vector<int32_t> values;
    for (const mixer_value *v = mixer_values; v->name; ++v)
        values.push_back(*v->value);
    state_snap(frame.data(), nullptr);
    const char *name = launcher_preset_name(0, 0);
    ASSERT_NE(name, nullptr);

    // Everything goes back to the start.
    for (uint32_t row = 0; row < 4; ++row) {
        // Closing a deck leaves its posteffects byte alone, so it is cleared by hand; otherwise
        // the check on fx would pass without any replay.
        deck_close(row);
        fx(row) = 0;
    }
    mixer_state_reset();

    // The preset is inserted as an ordinary event at time 0, and playing from 0 then carries out
    // its lines through the same callbacks.
    event_insert(0, "insert", name, 0);
    records_play(0, event_pre_execute, event_execute);

    EXPECT_EQ(decks[0].module, plasma);
    EXPECT_EQ(decks[1].module, starfield);
    EXPECT_EQ(decks[2].module, -1);
    EXPECT_EQ(decks[3].module, plasma);
    EXPECT_EQ(level(0), 5);
    EXPECT_EQ(level(1), 9);
    EXPECT_EQ(level(3), 1);
    for (uint32_t row = 0; row < 4; ++row)
        EXPECT_EQ(fx(row), 10 + row);
    std::vector<int32_t> replayed;
    for (const mixer_value *v = mixer_values; v->name; ++v)
        replayed.push_back(*v->value);
    EXPECT_EQ(replayed, values);
    // A reference to the live block, in contrast to the copy in before.
    const mixer_state_block &after = mixer_state;
    EXPECT_STREQ(after.fader_type_name, "lumakey");
    EXPECT_STREQ(after.fader2_type_name, "add");
    EXPECT_STREQ(after.fader3_type_name, "dif");
    EXPECT_STREQ(after.fader_param, before.fader_param);
    EXPECT_STREQ(after.blur_mode_name, "fade");
    const std::pair<const fader_block *, const fader_block *> blocks[] = {
        {&before.fader, &after.fader}, {&before.fader2, &after.fader2}, {&before.fader3, &after.fader3}};
    for (const auto &[was, now] : blocks)
        for (int i = 0; i < 8; ++i) {
            EXPECT_STREQ(now->seq_type[i], was->seq_type[i]) << i;
            EXPECT_STREQ(now->seq_param[i], was->seq_param[i]) << i;
        }
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(after.blur_seq[i], before.blur_seq[i]) << i;
}

TEST_F(StateSnapshots, TwoSnapshotsInOneSecondGetTwoNames)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        char before[16], after[16];
        date_time_stamp(before);
        // Both calls must fall in the second that before names. If the clock moves on, the files
        // and presets are dropped and the pair is taken again.
        state_snap(frame.data(), nullptr);
        state_snap(frame.data(), nullptr);
        date_time_stamp(after);
        if (std::strcmp(before, after) != 0) {
            std::filesystem::remove_all("dat");
            launcher_presets_clear();
            continue;
        }
        const std::string stamp = before;
        // The list is sorted, and "." sorts before "0", so the plain name comes ahead of the one
        // with 001.
        EXPECT_EQ(files_in("dat/state"), strings({"velm-" + stamp + ".crs", "velm-" + stamp + ".tga",
                                                  "velm-" + stamp + "001.crs", "velm-" + stamp + "001.tga"}));
        EXPECT_STREQ(launcher_preset_name(0, 0), ("state\\velm-" + stamp + ".crs").c_str());
        EXPECT_STREQ(launcher_preset_name(0, 1), ("state\\velm-" + stamp + "001.crs").c_str());
        return;
    }
    ADD_FAILURE() << "the clock never stood still for a second";
}

TEST_F(StateSnapshots, AnUpdateRewritesThePresetsFileInPlace)
{
    std::vector<std::string> launch_pad;
    // The links are plain function pointers, so the lambdas cannot capture the local list. They
    // reach it through this static pointer, which is set anew on each run.
    static std::vector<std::string> *pad;
    pad = &launch_pad;
    records_links.launchpad_record_add = [](const char *n) { pad->push_back(std::string("add ") + n); };
    records_links.launchpad_record_reload = [](const char *n) { pad->push_back(std::string("reload ") + n); };
    put(0, "plasma");
    level(0) = 5;
    state_snap(frame.data(), nullptr);
    // Copied into a string, so that the later comparison does not set the slot's name against
    // itself.
    const std::string name = launcher_preset_name(0, 0);
    // The flag is set before the update to show that rewriting keeps what belongs to the slot.
    launcher_preset_set_flag(0, 0, 1);
    level(0) = 6;
    log_capture cap;
    state_snap(frame.data(), name.c_str());
    EXPECT_TRUE(cap.has("> STATE UPDATE < " + name));
    // One add from the first snapshot and one reload from the update; a second add would mean that
    // the preset was entered twice.
    EXPECT_EQ(launch_pad, strings({"add " + name, "reload " + name}));
    EXPECT_STREQ(launcher_preset_name(0, 0), name.c_str());
    EXPECT_EQ(launcher_preset_flag(0, 0), 1);
    EXPECT_EQ(launcher_preset_used(0, 1), 0);
    // The slot keeps the text of the file in memory, and that copy must show level 6 as well, not
    // the 5 of the first snapshot.
    EXPECT_NE(std::string(launcher_banks[0].slots[0].data).find("state,down,level,6\r\n"), std::string::npos);

    // An update of a file no preset holds rewrites the file and leaves the banks alone.
    state_snap(frame.data(), "state\\elsewhere.crs");
    EXPECT_FALSE(temp_folder::read("dat/state/elsewhere.crs").empty());
    EXPECT_EQ(launcher_preset_used(0, 1), 0);
}

TEST_F(StateSnapshots, AFileThatCannotBeWrittenIsNotEntered)
{
    std::vector<std::string> launch_pad;
    static std::vector<std::string> *pad;
    pad = &launch_pad;
    records_links.launchpad_record_add = [](const char *n) { pad->push_back(n); };
    {
        temp_folder::write("dat/state", "a file where the folder should be");
        log_capture cap;
        state_snap(frame.data(), nullptr);
        EXPECT_EQ(cap.lines().size(), 1u);
        EXPECT_TRUE(cap.contains("ERROR (state_snap) >> can't create state\\velm-"));
        // With the blocking file gone, the next snapshot gets as far as writing, so the two blocks
        // reach two different errors.
        std::filesystem::remove("dat/state");
    }
    {
        snapshot_file_write = failing_write;
        log_capture cap;
        state_snap(frame.data(), nullptr);
        EXPECT_TRUE(cap.contains("ERROR (state_snap) >> can't write state\\velm-"));
    }
    // Checked after both failures: neither may take a slot nor reach the launch pad.
    EXPECT_EQ(launcher_preset_used(0, 0), 0);
    EXPECT_TRUE(launch_pad.empty());
}

TEST_F(StateSnapshots, ASourceSnapshotWritesDeckZeroForAnyDeck)
{
    put(0, "starfield");
    level(0) = 3;
    fx(0) = 8;
    // A source file names its deck "%source%" and holds just the source, state and posteffect
    // lines, with no fader, blur, mouse or value lines.
    const std::string base = snap_within_a_second("state/sources", true);
    EXPECT_EQ(lines_of(text_of(temp_folder::read("dat/" + base + ".csr"))),
              strings({"source,%source%,starfield", "state,%source%,level,3", "posteffect,%source%,fx,8",
                       "posteffect,%source%,order,1,2"}));
    EXPECT_EQ(temp_folder::read("dat/" + base + ".tga").size(), 18u + 40 * 40 * 3);
    EXPECT_EQ(launcher_preset_used(0, 0), 0);

    // An empty deck, and a folder of its own.
    config_add_line("state_source_dir=mine");
    // Without a module there is no state line, but the posteffects channel still holds 8 and is
    // written.
    deck_close(0);
    const std::string other = snap_within_a_second("mine", true);
    EXPECT_EQ(lines_of(text_of(temp_folder::read("dat/" + other + ".csr"))),
              strings({"source,%source%,<none>", "posteffect,%source%,fx,8", "posteffect,%source%,order,1,2"}));
}

} // namespace
