// The settings pages' pieces on a 1280 x 720 memory surface: the page frame, the rising report
// box, the row builder, and the MIDI monitor with its activity flashes, MIDI learn and the
// texts of MIDI rows.
#include "tests/app/setup_fixture.h"

#include "tests/support/gui_screen.h"

#include <cstring>

namespace {

// Checks the settings pages' drawing, row building and MIDI functions by calling them directly,
// without a window or the setup loop. Each test starts from the base class's clean state and a
// memory surface filled with one known colour, so a pixel that still has that colour was not
// painted. A test sets up the shared globals (page, clock, mouse event, monitor lines), calls the
// function, and reads back surface pixels, text grid cells or the items hung on a row. Because
// that state is global, the order of steps inside a test matters: many checks depend on what an
// earlier call left.
class SetupPages : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        screen = std::make_unique<gui_screen>(1280, 720);
        std::fill(screen->surface.begin(), screen->surface.end(), ground);
    }
    // Undoes SetUp in reverse: the screen goes first, while the state it was made over is still in
    // place, and the base class cleans up after it.
    void TearDown() override
    {
        screen.reset();
        SetupTest::TearDown();
    }

    // The top byte is masked off, so expected colours are written as plain 24-bit values.
    uint32_t at(int32_t x, int32_t y) const { return screen->pixel(x, y) & 0xFFFFFF; }

    // The pattern tile's pixel at surface (x, y), or the ground where the tile is transparent.
    static uint32_t tile_at(int32_t tile, int32_t x, int32_t y)
    {
        const uint32_t *p = reinterpret_cast<const uint32_t *>(gui_pattern_picture.pixels);
        // Tiles are 16 pixels wide, side by side in the picture, and the pattern is anchored to
        // the surface's origin, not to the strip. For tile 12 at (358, 300) this reads picture row
        // 300 % 16 = 12, column 12 * 16 + 358 % 16 = 198.
        const uint32_t v = p[(y % 16) * gui_pattern_picture.width + tile * 16 + x % 16];
        // The whole 32-bit value must be 0 to count as transparent; a black pixel with a non-zero
        // top byte is expected to be painted.
        return v == 0 ? ground : v & 0xFFFFFF;
    }

    // Has no top byte, so it compares equal to what at() returns, and it differs from the black
    // that a clear leaves.
    static constexpr uint32_t ground = 0x123456;
    std::unique_ptr<gui_screen> screen;
};

// ---- Page frame ------------------------------------------------------------------------------

TEST_F(SetupPages, AChangedPageFirstClearsTheFrameInside)
{
    // The draw call consumes this request: it clears the inside once and sets the flag back to 0.
    setup_state.frame_redraw = 1;
    setup_frame_draw(0, 64, &setup_frame_item);
    EXPECT_EQ(setup_state.frame_redraw, 0);
    EXPECT_EQ(at(4, 68), 0u);
    EXPECT_EQ(at(955, 635), 0u); // (4 + 951, 68 + 567)
    // The cleared area is x 4 to 955 and y 68 to 635, so these three probes sit one pixel outside
    // it on the left, the right and the bottom.
    EXPECT_EQ(at(3, 68), ground);
    EXPECT_EQ(at(956, 68), ground);
    EXPECT_EQ(at(4, 636), ground);
}

TEST_F(SetupPages, FrameStripsAndColumnsByPage)
{
    const struct {
        uint8_t page;
        std::vector<int32_t> columns; // x of the column strips
    } cases[] = {{0, {478}}, {1, {478}}, {2, {358, 718}}, {3, {358, 718}}, {4, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        // Without the refill, strips painted for the previous page would still be there and the
        // checks for absent columns would fail.
        std::fill(screen->surface.begin(), screen->surface.end(), ground);
        setup_state.current_page = c.page;
        setup_frame_draw(0, 64, &setup_frame_item);
        // Each page has its own pattern: page 0 uses tile 11 and page 4 uses tile 15.
        const int32_t tile = 11 + c.page;
        for (int32_t y : {64, 67, 300, 637}) // the left and right strips, top to bottom
            for (int32_t x : {0, 3, 954, 957})
                EXPECT_EQ(at(x, y), tile_at(tile, x, y)) << x << "," << y;
        for (int32_t x : {4, 500, 953}) // the top and bottom strips
            for (int32_t y : {64, 67, 634, 637})
                EXPECT_EQ(at(x, y), tile_at(tile, x, y)) << x << "," << y;
        EXPECT_EQ(at(958, 300), ground);
        // No redraw was requested here, so the inside keeps its colour: drawing the frame alone
        // paints strips and leaves the contents.
        EXPECT_EQ(at(4, 68), ground);
        // All three possible column places are probed on every page, so a column that belongs to
        // another page is caught as well as a missing one.
        for (int32_t x : {358, 478, 718}) {
            const bool strip = std::find(c.columns.begin(), c.columns.end(), x) != c.columns.end();
            for (int32_t dx = 0; dx < 4; ++dx)
                EXPECT_EQ(at(x + dx, 300), strip ? tile_at(tile, x + dx, 300) : ground) << x + dx;
        }
    }
}

TEST_F(SetupPages, FrameBoxesAreDottedInThePageColour)
{
    picture grey{};
    ASSERT_TRUE(img_alloc_grey(&grey, 4, 2));
    std::memset(grey.pixels, 200, 8);
    // Coordinates are relative to the origin given to the draw call. With (100, 64) the corner
    // lands on (110, 84), the bottom row on 84 + 12 - 1 = 95, and the inner line at 26 on y 90.
    setup_boxes[1][0] = {10, 20, 30, 12, &grey, 1, {26}};
    setup_box_counts[1] = 1;
    setup_state.current_page = 1;
    setup_frame_draw(100, 64, &setup_frame_item);
    const uint32_t colour = 0xFFCE8F;
    EXPECT_EQ(at(110, 84), colour); // the box's corner
    EXPECT_EQ(at(111, 84), ground); // every second pixel
    EXPECT_EQ(at(112, 84), colour);
    EXPECT_EQ(at(110, 95), colour); // its bottom left corner
    EXPECT_EQ(at(112, 90), colour); // the line at y 26
    EXPECT_EQ(at(113, 90), ground);
    // The picture is 4 x 2, so it covers x 110 to 113 and y 78 to 79; x 114 is the first column
    // past it. Grey 200 becomes C8 in all three colour channels.
    EXPECT_EQ(at(110, 78), 0xC8C8C8u); // the grey picture six rows above the box
    EXPECT_EQ(at(113, 79), 0xC8C8C8u);
    EXPECT_EQ(at(114, 79), ground);
    // Another page does not draw page 1's boxes.
    std::fill(screen->surface.begin(), screen->surface.end(), ground);
    setup_state.current_page = 0;
    setup_frame_draw(100, 64, &setup_frame_item);
    EXPECT_EQ(at(110, 84), ground);
    picture_free(&grey);
}

// ---- Report box ---------------------------------------------------------------------------------

// Rows of the box's side marks.
int32_t box_rows()
{
    int32_t n = 0;
    for (int32_t r = 0; r < 72; ++r) {
        const int i = r * text_grid.cols + 2;
        // Character and attribute must both match, so other text in column 2 is not counted as
        // part of the box. The comparison adds 0 or 1 per row.
        n += text_grid.cell_chars[i] == 147 && text_grid.cell_attrs[i] == 0xF7;
    }
    return n;
}

TEST_F(SetupPages, TheReportBoxRisesARowEveryFortyMilliseconds)
{
    str_format(config_table.file_name, "%s", "wendarolith.ini");
    engine_clock.now_ms = 1000;
    // The rise is timed from the clock at this call, so the clock has to be set to 1000 before it.
    setup_config_check();
    setup_state.current_page = 4;
    // The height is (now - 1000) / 40 + 1 rows, held at 70. At 3759 that is 68 + 1 = 69 and at
    // 3760 it is 69 + 1 = 70. At 3800 the formula gives 71, and only then does the box count as
    // risen, so 3799 is still rising at full height.
    const struct {
        int32_t now;
        int32_t rows;
        bool rising;
    } steps[] = {{1000, 1, true}, {2000, 26, true}, {3759, 69, true}, {3760, 70, true}, {3799, 70, true}, {3800, 70, false}, {9000, 70, false}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.now);
        engine_clock.now_ms = s.now;
        // Cleared before each draw, so the value checked below is what this draw asked for: more
        // redraws while the box rises, none once it stands.
        setup_frame_item.cell_redraws = 0;
        setup_report_box_draw(0, 0, &setup_frame_item);
        EXPECT_EQ(box_rows(), s.rows);
        EXPECT_EQ(setup_frame_item.cell_redraws, s.rising ? gui_state.redraw_count : 0);
    }
    // With 70 rows, line k of the report is on row 3 + 2k from column 5.
    EXPECT_EQ(gui_row_text(5, 3, 43), "*** CONFIG WENDAROLITH.INI ERROR REPORT ***");
    // This is line k = 2 of the report: 3 + 2 * 2 = 7.
    EXPECT_EQ(gui_row_text(5, 7, 40), "* INVALID OUTPUT DIRECTORY for saving AV");
    EXPECT_EQ(gui_row_attrs(4, 7, 2), "f7f7");
    EXPECT_EQ(gui_row_text(1, 7, 4), " ~147~|");
    // The right side mirrors the left, with its mark in column 117 against column 2.
    EXPECT_EQ(gui_row_text(115, 7, 4), " |~147~");

    // Another page empties the box's area.
    setup_state.current_page = 3;
    setup_report_box_draw(0, 0, &setup_frame_item);
    EXPECT_EQ(box_rows(), 0);
    EXPECT_EQ(gui_row_text(0, 7, 120), "");
}

TEST_F(SetupPages, ManyErrorsTakeOneRowEachAndLongLinesAreCut)
{
    setup_state.current_page = 4;
    // With the clock at 0 the box has had 100000 ms to rise, far more than 70 rows need, so the
    // first draw already shows it at full height.
    setup_state.report_time = -100000;
    setup_state.report_lines = 70;
    const std::string long_line(200, 'w');
    str_format(setup_state.report, "first\nsecond\n%s\n", long_line.c_str());
    // With this many errors the lines follow each other on rows 3, 4 and 5, where the short report
    // in the test above left a row between them.
    setup_state.error_count = 25;
    setup_report_box_draw(0, 0, &setup_frame_item);
    EXPECT_EQ(gui_row_text(5, 3, 6), "first");
    EXPECT_EQ(gui_row_text(5, 4, 6), "second");
    // Reads 155 columns, more than the 150 expected, so a line that was not cut would show up as
    // extra characters.
    EXPECT_EQ(gui_row_text(5, 5, 155), std::string(150, 'w'));

    // A box of n rows prints at most n - 3 lines, from row 73 - n.
    setup_state.current_page = 0;
    // Drawing on another page empties the tall box, so its text cannot be mistaken for that of the
    // short one drawn next.
    setup_report_box_draw(0, 0, &setup_frame_item);
    setup_state.current_page = 4;
    setup_state.report_lines = 5;
    setup_report_box_draw(0, 0, &setup_frame_item);
    EXPECT_EQ(gui_row_text(5, 68, 6), "first");
    EXPECT_EQ(gui_row_text(5, 69, 6), "second");
    // A box of 5 rows has room for 5 - 3 = 2 lines, so the third line, which does exist in the
    // report, is not printed.
    EXPECT_EQ(gui_row_text(5, 70, 6), "");
}

// ---- Row builder --------------------------------------------------------------------------------

const setup_layout layout = {1, {60, 50, 40}, {20, 18, 16}};

TEST_F(SetupPages, RowLabelsPadToTheLabelWidth)
{
    setup_row &fps = row_of(setup_rows_engine, "fps_max");
    setup_row_build(&fps, layout);
    ASSERT_NE(fps.label_item, nullptr);
    // The layout's page is 1, so the label width is 18. "fps max" has 7 characters, which leaves
    // 11 dashes; the colour and character codes do not count towards the width.
    const std::string pad = "#02#~170~" + gui_repeat("~167~", 18 - 7) + "~212~";
    EXPECT_EQ(std::string(fps.label_item->off_text), "#05#~200~~201~~166~fps max" + pad);
    EXPECT_EQ(std::string(fps.label_item->on_text), "#01#~210~~211~#05#~166~fps max" + pad);
    // The label works on the row's own flag, so switching it turns the row on or off with no
    // copying back.
    EXPECT_EQ(fps.label_item->value, &fps.enabled);

    // MIDI keys lose "midi_"; source rows are in capitals; switches get no pad and no value.
    setup_row &xfade = row_of(setup_rows_midi_mixer, "midi_mixer_xfade");
    // "mixer_xfade" has 11 characters, so 7 dashes follow. The underscore stays in a MIDI label,
    // while the engine rows show theirs as spaces.
    setup_row_build(&xfade, layout);
    EXPECT_EQ(std::string(xfade.label_item->off_text), "#05#~200~~201~~166~mixer_xfade#02#~170~" +
                                                          gui_repeat("~167~", 18 - 11) + "~212~");
    setup_row &ocean = row_of(setup_rows_sources, "source_ocean");
    setup_row_build(&ocean, layout);
    // The first 35 characters are 23 of codes and 12 of name; the padding after them is left out
    // of the comparison.
    EXPECT_EQ(std::string(ocean.label_item->on_text).substr(0, 35), "#01#~210~~211~#05#~166~SOURCE OCEAN");
    setup_row &fastquit = row_of(setup_rows_engine, "fastquit");
    setup_row_build(&fastquit, layout);
    EXPECT_EQ(std::string(fastquit.label_item->off_text), "#05#~200~~201~~166~fastquit");
    EXPECT_EQ(fastquit.value_item, nullptr);
    setup_row &comment = row_of(setup_rows_engine, "# Wendarolith config file #");
    setup_row_build(&comment, layout);
    EXPECT_NE(comment.label_item, nullptr);
    EXPECT_EQ(comment.value_item, nullptr);
    // A label longer than its width gets no dashes.
    setup_row &long_key = row_of(setup_rows_engine, "output_scanline_start");
    setup_row_build(&long_key, layout);
    // This label has 21 characters against a width of 18. The dash count of -3 is taken as none,
    // and the two end characters of the pad remain.
    EXPECT_EQ(std::string(long_key.label_item->off_text), "#05#~200~~201~~166~output scanline start#02#~170~~212~");
    // The rows that end the MIDI tables get nothing.
    setup_row_build(&setup_rows_midi[setup_rows_midi_count], layout);
    EXPECT_EQ(setup_rows_midi[setup_rows_midi_count].label_item, nullptr);
}

TEST_F(SetupPages, IntegerRowsTakeTheirFormatAndRange)
{
    // The row's text holds format, minimum, maximum and default, in that order. Since the row is
    // off, building it replaces its value with the default 3.
    setup_row &priority = row_of(setup_rows_engine, "loader_priority"); // off: "%02d,1,5,3"
    setup_row_build(&priority, layout);
    // The type has to be checked before the cast below, because value_item carries no type of its
    // own.
    ASSERT_EQ(priority.value_item_type, item_int_format);
    const auto *item = static_cast<const int_format_item *>(priority.value_item);
    EXPECT_STREQ(item->format, "%02d");
    EXPECT_EQ(item->min, 1);
    EXPECT_EQ(item->max, 5);
    EXPECT_EQ(item->value, &priority.value);
    EXPECT_EQ(priority.value, 3);

    setup_row &fps = row_of(setup_rows_engine, "fps_max"); // on: the value stays
    fps.value = 75;
    setup_row_build(&fps, layout);
    EXPECT_EQ(fps.value, 75);
    setup_row &port = row_of(setup_rows_engine, "osc_port"); // off, but a new configuration
    port.value = 12;
    // A new configuration keeps the number even though the row is off; without this flag the
    // default would overwrite the 12.
    setup_state.new_configuration = 1;
    setup_row_build(&port, layout);
    EXPECT_EQ(port.value, 12);
    EXPECT_EQ(static_cast<const int_format_item *>(port.value_item)->max, 9999);
}

TEST_F(SetupPages, TextRowsStartFromTheLoadedTextOrTheDefault)
{
    setup_row &avi = row_of(setup_rows_engine, "avi_dir"); // on
    avi.loaded_text = "a/folder/whose/name/is/longer/than/the/field";
    setup_row_build(&avi, layout); // field: 50 - 18 - 11 = 21 characters
    ASSERT_EQ(avi.value_item_type, item_text_entry);
    const auto *entry = static_cast<const text_entry_item *>(avi.value_item);
    EXPECT_STREQ(entry->text, "a/folder/whose/name/i");
    EXPECT_EQ(entry->field_width, 21);
    EXPECT_EQ(entry->max_length, 127);
    // Reading the row's text gives what the entry holds, so the part cut off to fit the field is
    // gone from it too.
    EXPECT_STREQ(setup_row_text(&avi), "a/folder/whose/name/i");

    setup_row &replay = row_of(setup_rows_engine, "replay"); // off
    replay.loaded_text = "other.ctl";
    setup_row_build(&replay, layout);
    EXPECT_STREQ(static_cast<const text_entry_item *>(replay.value_item)->text, "timeline.ctl");
    // For text rows a new configuration works the other way round than for numbers: even a row
    // that is on drops its loaded text and takes the default.
    setup_state.new_configuration = 1;
    setup_row_build(&avi, layout);
    EXPECT_STREQ(static_cast<const text_entry_item *>(avi.value_item)->text, "avi");

    // A column too narrow for a field (10 - 8 - 11 < 0): a field of no width, the text whole.
    setup_state.new_configuration = 0;
    const setup_layout narrow = {0, {10, 10, 10}, {8, 8, 8}};
    setup_row_build(&avi, narrow);
    // Fetched again after the rebuild, so the checks do not depend on the old item still being the
    // row's.
    entry = static_cast<const text_entry_item *>(avi.value_item);
    EXPECT_EQ(entry->field_width, 0);
    EXPECT_STREQ(entry->text, "a/folder/whose/name/is/longer/than/the/field");
}

TEST_F(SetupPages, ListRowsShareOneChoicePerType)
{
    setup_row &primary = row_of(setup_rows_engine, "display_primary");
    setup_row &secondary = row_of(setup_rows_engine, "display_secondary");
    primary.enabled = 0;
    secondary.enabled = 0;
    setup_row_build(&primary, layout);
    EXPECT_EQ(primary.value, 1);
    setup_row_build(&secondary, layout);
    EXPECT_EQ(secondary.value, 2);
    // Since the descriptor is shared, building a row points it at that row. After these two builds
    // it serves the secondary row, so a row must be built again before its choice is used.
    EXPECT_EQ(primary.value_item, secondary.value_item); // one list descriptor for both types
    auto *roles = static_cast<choice_item *>(secondary.value_item);
    EXPECT_EQ(roles->count, 3);
    EXPECT_STREQ(roles->rows[2].text, "output");
    // The choice writes the row's value.
    *roles->index = 1;
    EXPECT_EQ(secondary.value, 1);

    const struct {
        const char *key;
        int32_t count;
        const char *last;
    } lists[] = {{"resolution", 5, "1920x1080"}, {"render_cores", 4, "4"}, {"output_mode", 28, "2560x1600"},
                 {"gui_mode", 21, "1536x864"},   {"gui_windowed_type", 3, "wide"}};
    for (const auto &l : lists) {
        SCOPED_TRACE(l.key);
        setup_row &r = row_of(setup_rows_engine, l.key);
        // The last index is used so that one build checks the count, the kept value and the final
        // text of the list together.
        r.value = l.count - 1;
        setup_row_build(&r, layout);
        ASSERT_EQ(r.value_item_type, item_choice);
        const auto *c = static_cast<const choice_item *>(r.value_item);
        EXPECT_EQ(c->count, l.count);
        EXPECT_EQ(*c->index, l.count - 1);
        EXPECT_STREQ(c->rows[l.count - 1].text, l.last);
    }
    // Read after three more lists were built, which shows that they did not overwrite this row's
    // list.
    EXPECT_STREQ(static_cast<const choice_item *>(row_of(setup_rows_engine, "render_cores").value_item)->rows[0].text,
                 "A");
}

TEST_F(SetupPages, SourceAndMidiRows)
{
    setup_row &aviplay = row_of(setup_rows_sources, "source_aviplay");
    aviplay.value = 13;
    setup_row_build(&aviplay, layout);
    ASSERT_EQ(aviplay.value_item_type, item_choice_records);
    const auto *keys = static_cast<const choice_records_item *>(aviplay.value_item);
    EXPECT_EQ(keys->count, 21);
    EXPECT_EQ(*keys->index, 13);
    // The first field of a record is the pointer to its text, so the record's address can be read
    // as a pointer to that pointer.
    EXPECT_NE(std::string(*static_cast<const char *const *>(keys->records[13])).find("ctrl-f3"), std::string::npos);
    EXPECT_NE(std::string(*static_cast<const char *const *>(keys->records[0])).find("<none>"), std::string::npos);

    setup_row &xfade = row_of(setup_rows_midi_mixer, "midi_mixer_xfade");
    // Above the range of a MIDI number; building the row brings it down to 255 in the row itself,
    // not just in the item.
    xfade.value = 300;
    setup_row_build(&xfade, layout);
    EXPECT_EQ(xfade.value, 255);
    ASSERT_EQ(xfade.value_item_type, item_int_format);
    const auto *number = static_cast<const int_format_item *>(xfade.value_item);
    EXPECT_STREQ(number->format, "%03d %02x");
    EXPECT_EQ(number->max, 255);
    ASSERT_NE(xfade.midi_text_item, nullptr);
    // The item carries the row's number, not a pointer. Its text and input functions both receive
    // that number, so it must lead back to the same row.
    EXPECT_EQ(setup_row_at(xfade.midi_text_item->arg), &xfade);
    EXPECT_EQ(xfade.midi_text_item->get_text, setup_midi_row_text);
    EXPECT_EQ(xfade.midi_text_item->on_input, setup_midi_learn_arm);
}

// ---- MIDI ---------------------------------------------------------------------------------------

void monitor_add(uint8_t controller, int32_t time_ms, const char *name = "")
{
    midi_monitor_block &m = midi_monitor_lines;
    m.entries[m.count] = {controller, 64, 1, time_ms, {}};
    str_format(m.entries[m.count].name, "%s", name);
    // The count decides where the next line goes and the counter moves with it, so the lines added
    // look like new messages. A test must not add more than entries can hold.
    ++m.count;
    ++m.message_counter;
}

TEST_F(SetupPages, NewLinesTakeTheNamesOfTheirRowsAndTheRowsFlash)
{
    midi_in_active = 1;
    engine_clock.now_ms = 5000;
    setup_row &xfade = row_of(setup_rows_midi_mixer, "midi_mixer_xfade");
    setup_row &snap = row_of(setup_rows_midi, "midi_snap_screen");
    setup_row &blur = row_of(setup_rows_midi_mixer, "midi_mixer_blur");
    xfade.enabled = 1;
    xfade.value = 21;
    snap.enabled = 1;
    snap.value = 21;
    // Has the same controller number but stays off, so it must neither give its name to a line nor
    // flash.
    blur.value = 21; // off
    monitor_add(21, 100);
    monitor_add(7, 110);
    monitor_add(21, 120, "kept");
    setup_midi_activity_update(2);
    // Two enabled rows listen to controller 21. Both flash, but a line has room for one name, so
    // the later match replaces the earlier.
    EXPECT_STREQ(midi_monitor_lines.entries[0].name, "snap_screen"); // the row found last
    EXPECT_STREQ(midi_monitor_lines.entries[1].name, "");
    EXPECT_STREQ(midi_monitor_lines.entries[2].name, "kept");
    EXPECT_EQ(xfade.activity_flash, 1);
    // The flash starts at the engine clock's time, not at the time of 120 or 100 stored with the
    // messages.
    EXPECT_EQ(xfade.flash_time, 5000);
    EXPECT_EQ(snap.activity_flash, 1);
    EXPECT_EQ(blur.activity_flash, 0);
    EXPECT_EQ(setup_midi_monitor_item.pixel_redraws, gui_state.redraw_count);

    // Nothing new: nothing happens.
    xfade.activity_flash = 0;
    setup_midi_monitor_item.pixel_redraws = 0;
    setup_midi_activity_update(2);
    EXPECT_EQ(xfade.activity_flash, 0);
    EXPECT_EQ(setup_midi_monitor_item.pixel_redraws, 0);
    // Without MIDI input neither.
    midi_in_active = 0;
    monitor_add(21, 130);
    setup_midi_activity_update(2);
    EXPECT_STREQ(midi_monitor_lines.entries[3].name, "");
}

TEST_F(SetupPages, LearnTakesSixNewMessagesOfOneController)
{
    midi_in_active = 1;
    setup_row &row = row_of(setup_rows_midi, "midi_touchpad_x");
    const int32_t number = setup_row_number(&row);
    engine_clock.now_ms = 1000;
    gui_event.button1_held = 1;
    gui_event.x = 15; // left of the mark
    gui_event.y = 3;
    setup_midi_learn_arm(number);
    EXPECT_EQ(setup_state.learn_state, 0);
    // The mark starts at x 16, so this is the first position that arms. Arming records the row and
    // the clock, and the check below compares message times with that clock.
    gui_event.x = 16;
    setup_midi_learn_arm(number);
    EXPECT_EQ(setup_state.learn_state, 1);
    EXPECT_EQ(setup_state.learn_row, &row);
    EXPECT_EQ(row.learning, 1);
    EXPECT_EQ(setup_state.learn_start, 1000);
    setup_midi_learn_arm(setup_row_number(&row_of(setup_rows_midi, "midi_touchpad_y"))); // one at a time
    EXPECT_EQ(setup_state.learn_row, &row);

    // All seven newest lines must come from one controller, and the newest six must be later than
    // the arming at 1000. The seventh may be older, as 900 in the first case; a time of exactly
    // 1000 among the six is too early.
    const struct {
        const char *what;
        std::vector<std::pair<uint8_t, int32_t>> lines; // controller, time
        bool learnt;
    } cases[] = {
        {"six after arming, one older before", {{21, 900}, {21, 1001}, {21, 1002}, {21, 1003}, {21, 1004}, {21, 1005}, {21, 1006}}, true},
        {"a different controller among the six", {{21, 900}, {21, 1001}, {21, 1002}, {22, 1003}, {21, 1004}, {21, 1005}, {21, 1006}}, false},
        {"the seventh newest differs", {{22, 900}, {21, 1001}, {21, 1002}, {21, 1003}, {21, 1004}, {21, 1005}, {21, 1006}}, false},
        {"one of the six as old as the arming", {{21, 900}, {21, 1000}, {21, 1002}, {21, 1003}, {21, 1004}, {21, 1005}, {21, 1006}}, false},
        {"six lines only", {{21, 1001}, {21, 1002}, {21, 1003}, {21, 1004}, {21, 1005}, {21, 1006}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        midi_monitor_lines = {};
        // In the last case this line becomes the seventh newest, and its controller 5 differs from
        // 21, so nothing is learnt.
        monitor_add(5, 10); // older lines do not matter
        for (const auto &[controller, time] : c.lines)
            monitor_add(controller, time);
        // Armed again for each case, because a success moves the state to 2. The row and the start
        // time stay as armed above.
        setup_state.learn_state = 1;
        row.value = 0;
        setup_midi_learn_check();
        EXPECT_EQ(setup_state.learn_state, c.learnt ? 2 : 1);
        EXPECT_EQ(row.value, c.learnt ? 21 : 0);
    }
}

TEST_F(SetupPages, LearnIsArmedOnlyWithMidiAndButtonOne)
{
    // Each step below mends the condition that failed before it and breaks at most one other, so
    // each refusal has a single cause: no MIDI input, no button, then y 8, one below the last row
    // that counts.
    const int32_t number = setup_row_number(&row_of(setup_rows_midi, "midi_touchpad_x"));
    gui_event.x = 20;
    gui_event.button1_held = 1;
    setup_midi_learn_arm(number); // no MIDI input
    EXPECT_EQ(setup_state.learn_state, 0);
    midi_in_active = 1;
    gui_event.button1_held = 0;
    setup_midi_learn_arm(number);
    EXPECT_EQ(setup_state.learn_state, 0);
    gui_event.button1_held = 1;
    gui_event.y = 8;
    setup_midi_learn_arm(number);
    EXPECT_EQ(setup_state.learn_state, 0);
    gui_event.y = 7;
    gui_event.x = 40;
    setup_midi_learn_arm(number);
    EXPECT_EQ(setup_state.learn_state, 1);
}

TEST_F(SetupPages, MidiRowTexts)
{
    setup_row &row = row_of(setup_rows_midi_mixer, "midi_mixer_blur");
    const int32_t number = setup_row_number(&row);
    EXPECT_STREQ(setup_midi_row_text(number, nullptr), "    ^+^0#07#~221~");
    midi_in_active = 1;
    EXPECT_STREQ(setup_midi_row_text(number, nullptr), "#0F#~147~   ^+^0#07#~221~"); // off
    row.enabled = 1;
    const std::string mark = "#09#^0~213~~214~~215~";
    EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), "#0F#~147~ " + mark);

    // An activity flash: attribute 01, 04, 09 by (d mod 60) / 20; character 128 for 50 ms.
    row.activity_flash = 1;
    row.flash_time = 10000;
    // At 45 ms the step is 45 / 20 = 2, attribute 09, still with character 128. At 250 ms it is
    // 250 % 60 = 10, step 0, attribute 01, and the flash is still on.
    const struct {
        int32_t d;
        const char *head;
    } flashes[] = {{10, "#01#~128~"}, {25, "#04#~128~"}, {45, "#09#~128~"}, {50, "#09#~147~"}, {100, "#09#~147~"},
                   {250, "#01#~147~"}};
    for (const auto &f : flashes) {
        SCOPED_TRACE(f.d);
        engine_clock.now_ms = 10000 + f.d;
        EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), std::string(f.head) + "#0F# " + mark);
        EXPECT_EQ(row.activity_flash, 1);
    }
    engine_clock.now_ms = 10000 + 251;
    // Asking for the text also ends the flash: the call that finds it over 250 ms old still
    // returns the flash text and clears the flag, and the next call returns the plain text.
    EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), "#01#~147~#0F# " + mark);
    EXPECT_EQ(row.activity_flash, 0);
    EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), "#0F#~147~ " + mark);

    // Learning, waiting: the mark blinks by (t mod 100) / 20 and gives up after 4 s.
    row.learning = 1;
    setup_state.learn_state = 1;
    setup_state.learn_row = &row;
    setup_state.learn_start = 20000;
    engine_clock.now_ms = 20030;
    // Here t is 30, so step 30 / 20 = 1 gives attribute 04. Below, 70 is step 3, again 04, and 85
    // is step 4, attribute 00.
    EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), "#0F#~147~ #04#^0^+~213~~214~~215~");
    engine_clock.now_ms = 20070;
    EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), "#0F#~147~ #04#^0^+~213~~214~~215~");
    engine_clock.now_ms = 20085;
    EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), "#0F#~147~ #00#^0^+~213~~214~~215~");
    engine_clock.now_ms = 24001;
    // At 4001 ms the step is 1 / 20 = 0, attribute 01. The call that gives up still shows the
    // waiting mark, but it has already released the row and the learn state.
    EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), "#0F#~147~ #01#^0^+~213~~214~~215~");
    EXPECT_EQ(row.learning, 0);
    EXPECT_EQ(setup_state.learn_state, 0);

    // Learnt: colour 13 runs, the mark blinks by 300 ms, and after 7 s the row is as before.
    row.learning = 1;
    setup_state.learn_state = 2;
    engine_clock.now_ms = 20100;
    uint8_t changed = 0;
    EXPECT_EQ(std::string(setup_midi_row_text(number, &changed)), "#01#~144~#0F# #0d#^0^+~213~~214~~215~");
    // Tells the caller that the call altered the colour table, not only the text; passing null, as
    // the other calls do, is allowed.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(gui_fg_colours[13], 0x9B9219u); // 255 - 100, 96 + 50, 25
    engine_clock.now_ms = 20200;
    EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), "#04#~147~#0F# #0d#^0^+~213~~214~~215~");
    engine_clock.now_ms = 27001;
    // Unlike the flash and the waiting mark, the learnt mark is already gone in the call that
    // finds the time over.
    EXPECT_EQ(std::string(setup_midi_row_text(number, nullptr)), "#0F#~147~ " + mark);
    EXPECT_EQ(row.learning, 0);
}

TEST_F(SetupPages, TheMonitorDrawsAtItsPlaceOnly)
{
    // Away from its own place the monitor must paint nothing at all, so the whole surface is
    // compared.
    setup_midi_monitor_draw(0, 0, &setup_midi_monitor_item);
    for (uint32_t p : screen->surface)
        ASSERT_EQ(p & 0xFFFFFF, ground);

    // No MIDI: three lines of text and the three dotted lines in page 2's colour.
    setup_midi_monitor_draw(728, 72, &setup_midi_monitor_item);
    // Looks for one pixel of the text colour within a small area, so the check does not depend on
    // the shape of the letter.
    bool text = false;
    for (int32_t y = 93; y < 99; ++y)
        for (int32_t x = 734; x < 740; ++x)
            text = text || at(x, y) == 0xC8E4FFu;
    EXPECT_TRUE(text);
    EXPECT_EQ(at(756, 70), 0xBEEBFFu);
    EXPECT_EQ(at(756, 71), ground);
    EXPECT_EQ(at(798, 608), 0xBEEBFFu); // x + 70, y + 536
    EXPECT_EQ(at(950, 79), ground);     // the header is painted when MIDI comes or goes

    // MIDI: the header and body, one line per monitor entry, a bar where it has no name.
    midi_in_active = 1;
    // Changed before the second draw, so the dotted lines must take their colour from the page
    // current at that time.
    setup_state.current_page = 3;
    monitor_add(21, 100);
    monitor_add(22, 110, "mixer_xfade");
    setup_midi_monitor_draw(728, 72, &setup_midi_monitor_item);
    EXPECT_EQ(at(950, 79), 0x181C30u);
    EXPECT_EQ(at(950, 600), 0x060810u);
    EXPECT_EQ(at(800, 93), 0x283450u);  // the first line's bar
    EXPECT_EQ(at(939, 98), 0x283450u);
    // At the same x as the end of the first line's bar, so black here shows that a named line gets
    // no bar.
    EXPECT_EQ(at(939, 100), 0u);        // the second line has its name instead
    EXPECT_EQ(at(756, 70), 0xB2FBFFu);  // page 3's colour
}

} // namespace
