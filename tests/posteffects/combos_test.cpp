// Combos: loading the files into slots, the "combo" command, the automatic change, putting a
// combo on a channel and saving one.
#include "core/engine_settings.h"
#include "gfx/imgcache.h"
#include "gfx/picture_load.h"
#include "platform/platform.h"
#include "posteffects/combos.h"
#include "posteffects/commands.h"
#include "posteffects/module_data.h"
#include "tests/posteffects/combo_fixture.h"
#include "tests/posteffects/pfx_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int combo_w = 64, combo_h = 48;
const std::string combo_dir = "dat/wendarolith/combos/";

class Combos : public ::testing::Test {
protected:
    pfx_world world{combo_w, combo_h};

    // A state with the given command lines run on it after a reset of channel 3.
    pfx_state state_of(std::initializer_list<const char *> lines)
    {
        pfx_state s = quiet_state(combo_w, combo_h);
        for (const char *line : lines)
            pfx_command_line(line, &s, 3);
        return s;
    }
};

std::vector<std::string> lines_of(const pfx_state &state)
{
    std::vector<std::string> lines;
    pfx_write_state(state, [](void *context, const char *line) {
        static_cast<std::vector<std::string> *>(context)->push_back(line);
    }, &lines);
    return lines;
}

// A 24-bit TGA of w x 1 grey pixels.
std::vector<uint8_t> small_tga(uint16_t w)
{
    return tga_file(2, 24, w, 1, std::vector<uint8_t>(static_cast<size_t>(w) * 3, 0x80));
}

// Closes the test's pack whatever happens.
struct pack_scope {
    ~pack_scope() { close_pack(); }
};

TEST_F(Combos, LoadingPutsEachFileIntoTheSlotItsHeaderNames)
{
    temp_folder::write(combo_dir + "icon.tga", small_tga(2));
    temp_folder::write("dat/wendarolith/gui/wpe_combo_noicon.tga", small_tga(3));
    const std::string long_name(80, 'n'), long_desc(80, 'D');
    // File names sort: a_, b_, bb_ (in the pack), c_, ... z_.
    temp_folder::write(combo_dir + "a_named.cmb",
                       "$combo_name,My Combo\r\n$combo_desc,Nice One\r\n$combo_pos,5\r\n$combo_icon,icon.tga\r\n"
                       "init\r\nnega\r\n");
    temp_folder::write(combo_dir + "b_nopos.cmb", "init\r\nmosaic,12\r\n");
    temp_folder::write(combo_dir + "c_free.cmb", "$combo_pos,<free>\r\n# note\r\n; note\r\n\r\ngray\r\n");
    temp_folder::write(combo_dir + "d_taken.cmb", "$combo_pos,5\r\ninit\r\nhue,100\r\n");
    temp_folder::write(combo_dir + "e_outside.cmb", "$combo_pos,450\r\ninit\r\nsharpen\r\n");
    temp_folder::write(combo_dir + "f_negative.cmb", "$combo_pos,-3\r\ninit\r\nsharpen\r\n");
    temp_folder::write(combo_dir + "g_long.cmb",
                       "$combo_name," + long_name + "\r\n$combo_desc," + long_desc + "\r\n$combo_icon,missing.tga\r\ninit\r\n");
    temp_folder::write(combo_dir + "h_zoom_off.cmb", "$combo_pos,7\r\ninit\r\nzoom,0\r\nzoom_size,30\r\n");
    temp_folder::write(combo_dir + "i_last.cmb", std::string("init\nblur,3\nnega\x0fgray\n"));
    std::filesystem::create_symlink("nowhere.cmb", combo_dir + "z_broken.cmb");
    pack_scope closing;
    ASSERT_EQ(open_separate_pack({{"wendarolith\\combos\\bb_packed.cmb", bytes_of("$combo_pos,<free>\r\ninit\r\nposterize,40\r\n")}}), 0);

    log_capture log;
    combos_load_all();

    struct slot_case {
        int slot;
        const char *name, *description;
        int32_t icon_width; // 2: its own icon, 3: the no-icon picture
        std::vector<const char *> lines; // the state, built by hand
    };
    const slot_case cases[] = {
        {0, "", "", 3, {"init", "mosaic,12"}},
        {1, "", "", 3, {"init", "posterize,40"}},
        {2, "", "", 3, {"init", "posterize,40", "gray"}},             // builds on the file before
        {3, "", "", 3, {"init"}},                                     // names cut to fit
        {4, "", "", 3, {"init", "blur,3", "nega", "gray"}},           // 0x0F ends a line too
        {5, "MY COMBO", "nice one", 2, {"init", "nega"}},             // the first file naming 5 keeps it
        {7, "", "", 3, {"init", "zoom,0", "zoom_size,30"}},          // ZOOM stays off
    };
    for (const slot_case &c : cases) {
        SCOPED_TRACE(c.slot);
        const combo_slot &s = combo_slots[c.slot];
        ASSERT_EQ(s.used, 1);
        ASSERT_NE(s.state, nullptr);
        if (c.slot != 3) {
            EXPECT_STREQ(s.name, c.name);
            EXPECT_STREQ(s.description, c.description);
        }
        EXPECT_EQ(s.icon.width, c.icon_width);
        pfx_state want = quiet_state(combo_w, combo_h);
        for (const char *line : c.lines)
            pfx_command_line(line, &want, 3);
        EXPECT_EQ(lines_of(*s.state), lines_of(want));
    }
    EXPECT_EQ(std::string(combo_slots[3].name), std::string(63, 'N'));
    EXPECT_EQ(std::string(combo_slots[3].description), std::string(66, 'd'));
    EXPECT_EQ(combo_slots[7].state->zoom_on, 0);
    for (int slot : {6, 8, 449})
        EXPECT_EQ(combo_slots[slot].used, 0) << slot;
    EXPECT_EQ(combo_count, 7);
    EXPECT_TRUE(log.has("> error loading wendarolith\\combos\\z_broken.cmb combo"));

    // The default slot holds channel 0's state after the last file that ran; channel 0's
    // record is reset.
    ASSERT_NE(combo_slots[combo_default_slot].state, nullptr);
    EXPECT_EQ(lines_of(*combo_slots[combo_default_slot].state), lines_of(*combo_slots[4].state));
    pfx_state reset;
    pfx_state_set_defaults(&reset, combo_w, combo_h);
    EXPECT_EQ(std::memcmp(&pfx_working_state, &reset, sizeof reset), 0);
    EXPECT_EQ(pfx_channels[0].autochange_last, -1);
}

TEST_F(Combos, WithoutFilesTheDefaultSlotHoldsTheResetState)
{
    world.states[0].nega_on = 1; // what channel 0 holds is what the default slot gets
    combos_load_all();
    EXPECT_EQ(combo_count, 0);
    ASSERT_NE(combo_slots[combo_default_slot].state, nullptr);
    EXPECT_EQ(std::memcmp(combo_slots[combo_default_slot].state, &world.states[0], sizeof(pfx_state)), 0);

    world.states[2] = state_of({"mosaic,20"});
    combo_command(2, "apply,def");
    EXPECT_EQ(world.states[2].nega_on, 1);
    EXPECT_EQ(world.states[2].mosaic_size, 0);
}

// The draws of the engine's generator from seed: state = state x 214013 + 2531011,
// draw = (state >> 16) & 32767.
std::vector<int> draws_from(uint32_t seed, int count)
{
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        seed = seed * 214013u + 2531011u;
        draws.push_back(static_cast<int>((seed >> 16) & 32767u));
    }
    return draws;
}

// The first of up to 100 draws landing on 9 x (r mod 50) in slots, or -1.
int first_draw_in(uint32_t seed, const std::set<int> &slots)
{
    for (int r : draws_from(seed, 100))
        if (slots.count(9 * (r % 50)))
            return 9 * (r % 50);
    return -1;
}

TEST_F(Combos, CommandTable)
{
    for (int slot : {0, 9, 49, 50, 450}) {
        pfx_state s = quiet_state(combo_w, combo_h);
        s.mosaic_size = slot / 2 + 1; // names the slot
        put_combo(slot, s);
    }
    const uint32_t seed = 4242;
    const int rnd = first_draw_in(seed, {0, 9});
    const int rnd_sel = first_draw_in(seed, {9});
    ASSERT_NE(rnd, -1);
    ASSERT_NE(rnd_sel, -1);

    struct command_case {
        const char *line;
        int applied;                 // slot whose state channel 1 then holds, -1 none
        std::set<int> selected;      // channel 1's selected slots afterwards
    };
    const command_case cases[] = {
        {"select,all,on", -1, {0, 9, 49, 50}}, // used slots only
        {"select,75,on", -1, {49}},            // clamped to 49
        {"select,3,on", -1, {}},               // an empty slot
        {"select,9,1", -1, {9}},
        {"apply,75", 49, {}},
        {"APPLY , 9", 9, {}},
        {"apply,3", -1, {}},
        {"apply,", -1, {}},
        {"apply,def", 450, {}},
        {"apply,rnd", rnd, {}},
        {"apply,rnd_sel", -1, {}}, // nothing selected on this channel
        {"frobnicate,9", -1, {}},
    };
    for (const command_case &c : cases) {
        SCOPED_TRACE(c.line);
        std::memset(pfx_channels[1].autochange_select, 0, sizeof pfx_channels[1].autochange_select);
        world.states[1] = state_of({"nega"});
        sys_srand(seed);
        combo_command(1, c.line);
        if (c.applied < 0) {
            EXPECT_EQ(world.states[1].nega_on, 1);
        } else {
            EXPECT_EQ(world.states[1].nega_on, 0);
            EXPECT_EQ(world.states[1].mosaic_size, c.applied / 2 + 1);
        }
        std::set<int> selected;
        for (int slot = 0; slot < pfx_combo_slot_count; ++slot)
            if (pfx_channels[1].autochange_select[slot])
                selected.insert(slot);
        EXPECT_EQ(selected, c.selected);
    }

    // "rnd_sel" takes only slots selected on the channel.
    pfx_channels[1].autochange_select[9] = 1;
    sys_srand(seed);
    combo_command(1, "apply,rnd_sel");
    EXPECT_EQ(world.states[1].mosaic_size, rnd_sel / 2 + 1);
    // "select,all,off" clears them; channels outside 0..3 change nothing.
    combo_command(1, "select,all,off");
    EXPECT_EQ(pfx_channels[1].autochange_select[9], 0);
    world.states[1] = state_of({"nega"});
    combo_command(4, "apply,9");
    EXPECT_EQ(world.states[1].nega_on, 1);
}

TEST_F(Combos, AutochangeSettings)
{
    struct setting_case {
        const char *line;
        uint8_t on, fade, delux;
        int32_t time, mode;
    };
    pfx_channel &r = pfx_channels[2];
    const setting_case cases[] = {
        {"autochange,on", 1, 0, 0, 1, 0},
        {"autochange_time,0", 1, 0, 0, 1, 0},
        {"autochange_time,300", 1, 0, 0, 255, 0},
        {"autochange_time,12", 1, 0, 0, 12, 0},
        {"autochange_mode,pingpong", 1, 0, 0, 12, 2},
        {"autochange_mode,sideways", 1, 0, 0, 12, 2},
        {"autochange_mode,rand", 1, 0, 0, 12, 3},
        {"autochange_mode,downward", 1, 0, 0, 12, 1},
        {"autochange_fade,on", 1, 1, 0, 12, 1},
        {"autochange_fade_delux,1", 1, 1, 1, 12, 1},
        {"autochange_fade,off", 1, 0, 1, 12, 1},
        {"autochange,0", 0, 0, 1, 12, 1},
    };
    for (const setting_case &c : cases) {
        SCOPED_TRACE(c.line);
        combo_command(2, c.line);
        EXPECT_EQ(r.autochange_on, c.on);
        EXPECT_EQ(r.autochange_fade, c.fade);
        EXPECT_EQ(r.fade_delux, c.delux);
        EXPECT_EQ(r.autochange_time, c.time);
        EXPECT_EQ(r.autochange_mode, c.mode);
    }
}

// Steps channel 2 by 10 ticks a frame for the given ticks and lists (tick, slot) of every
// combo applied: each state marks its slot in mosaic_size, and the channel's nega marker is
// set before every frame, so a combo applied again is seen too.
std::vector<std::pair<int, int>> autochange_run(pfx_state &state, int ticks)
{
    std::vector<std::pair<int, int>> applied;
    for (int t = 10; t <= ticks; t += 10) {
        state.nega_on = 1;
        step_channel(2, state, 10);
        if (state.nega_on == 0)
            applied.emplace_back(t, state.mosaic_size);
    }
    return applied;
}

TEST_F(Combos, AutochangeSequences)
{
    for (int slot : {2, 5, 7, 8}) {
        pfx_state s = quiet_state(combo_w, combo_h);
        s.mosaic_size = slot;
        put_combo(slot, s);
    }
    using run = std::vector<std::pair<int, int>>;
    struct sequence_case {
        const char *what;
        int32_t mode;
        bool empty_eight; // slot 8 emptied after it was selected
        run want;
    };
    const sequence_case cases[] = {
        {"upward: one second each, again after three", 0, true,
         {{10, 2}, {50, 5}, {100, 7}, {150, 2}, {200, 5}, {250, 7}, {300, 2}}},
        {"ping-pong: 1st, 2nd, 3rd, 3rd, 2nd over 250 ticks", 2, true,
         {{10, 2}, {50, 5}, {100, 7}, {150, 7}, {200, 5}, {250, 2}, {300, 5}}},
        {"downward", 1, true, {{10, 7}, {50, 5}, {100, 2}, {150, 7}, {200, 5}, {250, 2}, {300, 7}}},
        {"four selected", 0, false, {{10, 2}, {50, 5}, {100, 7}, {150, 8}, {200, 2}, {250, 5}, {300, 7}}},
    };
    for (const sequence_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_channel &r = pfx_channels[2];
        pfx_channel_clear(&r);
        for (int slot : {2, 5, 7, 8})
            r.autochange_select[slot] = 1;
        if (c.empty_eight)
            empty_combo(8);
        else if (!combo_slots[8].used) {
            pfx_state s = quiet_state(combo_w, combo_h);
            s.mosaic_size = 8;
            put_combo(8, s);
        }
        combo_command(2, "autochange,on");
        r.autochange_mode = c.mode;
        pfx_state &state = world.states[2];
        state = quiet_state(combo_w, combo_h);
        EXPECT_EQ(autochange_run(state, 300), c.want);
    }
}

TEST_F(Combos, AutochangeStepsOnlyWhenTheStepChanges)
{
    pfx_state s = quiet_state(combo_w, combo_h);
    s.mosaic_size = 3;
    put_combo(3, s);
    pfx_channel &r = pfx_channels[2];
    r.autochange_select[3] = 1;
    r.autochange_last = 0;
    r.autochange_ticks = 20;
    combo_command(2, "autochange,on"); // keeps ticks and the last step
    EXPECT_EQ(r.autochange_ticks, 20);
    pfx_state &state = world.states[2];
    state = quiet_state(combo_w, combo_h);
    // Ticks 30 and 40 stay in step 0; the cycle of one slot (50 ticks) starts again at 50,
    // where step 0 is taken again.
    EXPECT_EQ(autochange_run(state, 30), (std::vector<std::pair<int, int>>{}));

    // Off: no ticks are counted.
    combo_command(2, "autochange,off");
    const int32_t ticks = r.autochange_ticks;
    autochange_run(state, 20);
    EXPECT_EQ(r.autochange_ticks, ticks);
}

TEST_F(Combos, RandomAutochangeTakesOnlySelectedCombos)
{
    for (int slot : {1, 4, 6}) {
        pfx_state s = quiet_state(combo_w, combo_h);
        s.mosaic_size = slot;
        put_combo(slot, s);
    }
    pfx_channel &r = pfx_channels[2];
    r.autochange_select[1] = r.autochange_select[6] = 1;
    r.autochange_select[9] = 1; // no combo there
    r.autochange_mode = 3;
    r.autochange_on = 1;
    sys_srand(99);
    pfx_state &state = world.states[2];
    state = quiet_state(combo_w, combo_h);
    const auto applied = autochange_run(state, 2000);
    ASSERT_EQ(applied.size(), 41u); // at tick 10, then one change a second
    std::set<int> slots;
    for (const auto &a : applied)
        slots.insert(a.second);
    EXPECT_EQ(slots, (std::set<int>{1, 6}));
}

TEST_F(Combos, PuttingACombo)
{
    pfx_state target = quiet_state(combo_w, combo_h);
    target.mosaic_size = 9;
    target.pos_x = 10;
    target.shift_x = -3;
    target.pos_y = 5;
    target.shift_y = 7;
    target.shift_delay = 128;
    put_combo(4, target);

    // At once: the state becomes the combo with its tables to rebuild.
    pfx_state &state = world.states[1];
    state = quiet_state(combo_w, combo_h);
    state.zoom_cache = 12;
    combo_select(1, 4);
    pfx_state want = target;
    pfx_state_invalidate_tables(&want);
    EXPECT_EQ(std::memcmp(&state, &want, sizeof want), 0);
    EXPECT_EQ(std::memcmp(&pfx_working_state, &state, sizeof state), 0);
    EXPECT_EQ(pfx_channels[1].fade_active, 0);

    // Fading: the state stays as it is until message 2; the end scroll is the target's after
    // fade_time x 10 ticks of SHIFT: x = 10 + (-3 x 128 x 50) / 256 = -65, wrapped twice to
    // 63; y = 5 + (7 x 128 x 50) / 256 = 180, wrapped three times to 36.
    state = quiet_state(combo_w, combo_h);
    state.nega_on = 1;
    const pfx_state before = state;
    pfx_channels[1].autochange_fade = 1;
    combo_select(1, 4);
    EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0);
    const pfx_channel &r = pfx_channels[1];
    EXPECT_EQ(r.fade_active, 1);
    EXPECT_EQ(r.fade_target, 4);
    EXPECT_EQ(r.fade_ticks, 0);
    EXPECT_EQ(r.fade_pos, 0);
    EXPECT_EQ(r.fade_end_pos_x, 63);
    EXPECT_EQ(r.fade_end_pos_y, 36);
    EXPECT_EQ(std::memcmp(&r.fade_from, &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&pfx_working_state, &before, sizeof before), 0);

    // Slots without a combo are never put on.
    state = before;
    combo_select(1, 5);
    combo_select(1, 451);
    combo_select(1, -1);
    EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0);
}

std::string text_of(const std::vector<uint8_t> &bytes) { return std::string(bytes.begin(), bytes.end()); }

class ComboSaving : public Combos {
protected:
    ComboSaving()
    {
        const sys_local_time fixed{2026, 3, 7, 9, 5, 2};
        sys_fix_local_time(&fixed);
    }
    ~ComboSaving() override { sys_fix_local_time(nullptr); }
};

TEST_F(ComboSaving, SaveWritesAFileThatLoadsBackIntoTheSameState)
{
    // (KALEIDO's reset size is more than this small frame holds: set one that fits.)
    world.states[0] = state_of({"mosaic,12", "nega", "hue,100", "gen,1,sin,40", "strobo,on", "kaleido_size,40"});
    const pfx_state saved = world.states[0];
    uint32_t icon[64 * 24];
    for (int i = 0; i < 64 * 24; ++i)
        icon[i] = 0x00010203u * static_cast<uint32_t>(i % 80);

    log_capture log;
    ASSERT_EQ(combo_save(0, "my look", "soft", icon), 0);
    EXPECT_TRUE(log.has("> COMBO SAVE < wendarolith\\combos\\velm-070326-090502.tga"));
    EXPECT_STREQ(combo_slots[0].name, "MY LOOK");
    EXPECT_STREQ(combo_slots[0].description, "SOFT");

    const std::string text = text_of(temp_folder::read(combo_dir + "velm-070326-090502.cmb"));
    const std::string head = "$combo_name,MY LOOK\r\n$combo_desc,SOFT\r\n$combo_pos,0\r\n"
                             "$combo_icon,velm-070326-090502.tga\r\ninit\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_EQ(text[i - 1], '\r') << "a line ends without CR at byte " << i;
        }
    }

    const std::vector<uint8_t> tga = temp_folder::read(combo_dir + "velm-070326-090502.tga");
    ASSERT_EQ(tga.size(), 18u + 64 * 24 * 3);
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[12] | tga[13] << 8, 64);
    EXPECT_EQ(tga[14] | tga[15] << 8, 24);
    EXPECT_EQ(tga[16], 24);

    // A second save in the same second gets a name of its own.
    ASSERT_EQ(combo_save(0, "again", "", nullptr), 1);
    const std::string second = text_of(temp_folder::read(combo_dir + "velm-070326-090502-2.cmb"));
    EXPECT_NE(second.find("$combo_pos,1\r\n$combo_icon,velm-070326-090502-2.tga\r\n"), std::string::npos);
    EXPECT_EQ(text_of(temp_folder::read(combo_dir + "velm-070326-090502.cmb")), text);
    EXPECT_TRUE(std::filesystem::exists(combo_dir + "velm-070326-090502-2.tga"));

    // At the next start both come back into their slots with the state that was saved.
    world.states[0] = state_of({"gray"});
    combos_load_all();
    EXPECT_EQ(combo_count, 2);
    for (int slot : {0, 1}) {
        SCOPED_TRACE(slot);
        ASSERT_NE(combo_slots[slot].state, nullptr);
        EXPECT_EQ(lines_of(*combo_slots[slot].state), lines_of(saved));
    }
    EXPECT_STREQ(combo_slots[0].name, "MY LOOK");
    EXPECT_STREQ(combo_slots[0].description, "soft"); // as read: lower case
    const picture &back = combo_slots[0].icon;
    ASSERT_EQ(back.width, 64);
    ASSERT_EQ(back.height, 24);
    const auto *pixels = reinterpret_cast<const uint32_t *>(back.pixels);
    for (int i = 0; i < 64 * 24; ++i)
        ASSERT_EQ(pixels[i] & 0xFFFFFFu, icon[i]) << "icon pixel " << i;
}

TEST_F(ComboSaving, SaveFailures)
{
    log_capture log;
    // The combo folder is a file: no file is written and the slot stays free, so the save
    // does not look done.
    temp_folder::write("dat/wendarolith/combos", "not a folder");
    world.states[2] = state_of({"nega"});
    EXPECT_EQ(combo_save(2, "lost", "", nullptr), -1);
    EXPECT_TRUE(log.has("ERROR (combo_save) >> can't create dat\\wendarolith\\combos\\velm-070326-090502.cmb file"));
    EXPECT_FALSE(log.contains("COMBO SAVE"));
    EXPECT_EQ(combo_slots[0].used, 0);
    EXPECT_EQ(combo_slots[0].state, nullptr);
    EXPECT_EQ(combo_slots[0].icon.pixels, nullptr);
    EXPECT_STREQ(combo_slots[0].name, "");

    // Every slot in use: nothing changes.
    for (int slot = 0; slot < pfx_combo_slot_count; ++slot)
        combo_slots[slot].used = 1;
    log.clear();
    EXPECT_EQ(combo_save(2, "full", "", nullptr), -1);
    EXPECT_TRUE(log.has("ERROR (combo_save) >> maximum 450 combos"));
    for (int slot = 0; slot < pfx_combo_slot_count; ++slot)
        combo_slots[slot].used = 0;

    // A channel outside 0..3 has no state to save.
    EXPECT_EQ(combo_save(4, "none", "", nullptr), -1);
}

TEST_F(Combos, IconGrabStaysInsideTheFrame)
{
    constexpr int32_t fw = 100, fh = 40;
    render_size_scope size(fw, fh);
    std::vector<uint32_t> frame(static_cast<size_t>(fw) * (fh + 1));
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint32_t>(i);
    struct grab_case {
        int32_t x, y;
        int32_t left, top; // where the icon was cut: at most 36, 16
    };
    const grab_case cases[] = {{0, 0, 0, 0}, {5, 7, 5, 7}, {60, 40, 36, 16}, {-9, -9, 0, 0}, {1000, 3, 36, 3}};
    uint32_t icon[64 * 24];
    for (const grab_case &c : cases) {
        SCOPED_TRACE(c.x);
        combo_icon_grab(frame.data(), c.x, c.y, icon);
        EXPECT_EQ(icon[0], static_cast<uint32_t>(c.top * fw + c.left));
        EXPECT_EQ(icon[64], static_cast<uint32_t>((c.top + 1) * fw + c.left));
        EXPECT_EQ(icon[64 * 24 - 1], static_cast<uint32_t>((c.top + 23) * fw + c.left + 63));
    }
    combo_icon_grab(nullptr, 0, 0, icon);
    EXPECT_EQ(icon[100], 0u);
}

TEST_F(Combos, PictureListRefreshTellsTheGui)
{
    static int updates = 0;
    updates = 0;
    pfx_gui_limits_update = [] { ++updates; };
    pfx_named_pictures pictures({"a.tga", "b.tga"}, {});
    pfx_picture_count = 0;
    engine_settings.gui_shown = 0;
    pfx_picture_list_refresh();
    EXPECT_EQ(pfx_picture_count, imgcache_count());
    EXPECT_EQ(updates, 0);
    engine_settings.gui_shown = 1;
    pfx_picture_list_refresh();
    EXPECT_EQ(updates, 1);
    engine_settings.gui_shown = 0;
    pfx_gui_limits_update = nullptr;
}

} // namespace
