// The painter and the fader maps: get, put, save and live; its panels and their callbacks.
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/map_previews.h"
#include "gui/panel.h"
#include "tests/sources/painter/painter_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using PainterMaps = PainterTest;

// The luma of the engine's grey conversion, floor((28 B + 151 G) / 256) + floor(76 R / 256).
uint8_t luma(uint32_t pixel)
{
    const uint32_t b = pixel & 255, g = (pixel >> 8) & 255, r = (pixel >> 16) & 255;
    // The weights sum to 255 and the two quotients are floored apart, so even white reaches only
    // 178 + 75 = 253 and the cast never loses bits.
    return static_cast<uint8_t>((28 * b + 151 * g) / 256 + 76 * r / 256);
}

// Three gets run on one deck. The render clears get_request each time, so it is set again before
// every render that must paint a map.
TEST_F(PainterMaps, GetPaintsTheMapTintedByTheBrushColour)
{
    // Each channel shows a different case of level * colour / 255: red passes the level through,
    // green scales it and floors, and blue drops to zero.
    instance().red = 255;
    instance().green = 128;
    instance().blue = 0;
    instance().get_request = 1;
    // A white frame makes a pixel the get failed to write stand out, as white is never an expected
    // result here.
    deck.fill(0xFFFFFFFFu);
    deck.render();
    EXPECT_EQ(instance().get_request, 0);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            // The mask repeats the wrap of the map's 8-bit levels: at (63, 47) the sum is 252 + 47
            // = 299, stored as 43.
            const uint32_t v = (x * 4 + y) & 255;
            ASSERT_EQ(deck.pixel(x, y), (v << 16) | (v * 128 / 255) << 8) << x << "," << y;
        }
    EXPECT_EQ(deck.pixel(50, 7), 0x00CF6700u); // level 207: 207, 103, 0

    // The "missing-fader" map paints its zeros: a black frame.
    instance().map = 2;
    instance().get_request = 1;
    deck.fill(0xFFFFFFFFu);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    EXPECT_EQ(deck.pixel(63, 47), 0u);

    // Restored from the layer first, then got: the map wins.
    instance().map = 1;
    instance().get_request = 1;
    deck.render();
    EXPECT_EQ(instance().kept, 1);
    EXPECT_EQ(deck.pixel(9, 9), 0x00C86400u); // 200 x (255, 128, 0) / 255
}

// Covers one put from end to end: the frame is reduced to grey, the selected map and its thumbnail
// are rewritten, the previews are marked stale, and the frame itself stays in colour.
TEST_F(PainterMaps, PutTurnsTheFrameIntoTheMapsGreyLevelsBeforeTheStamp)
{
    // None of these starting values is -1, so the loop further down can tell that the put reset
    // the entries, including those that did not show map 1.
    fader_map_preview_shown[0] = 0;
    fader_map_preview_shown[1] = 4;
    fader_map_preview_shown[2] = 1;
    instance().map = 1;
    instance().put_request = 1;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            deck.frame()[y * W + x] = x < 32 ? 0x00C86432u : 0x000000FFu;
    // The event is queued before the render that also serves the put, so one render does both. If
    // the stamp came first, the levels near (10, 10) would differ from 123 in the loop below.
    deck.mouse(10, 10, 1); // stamped after the put: not in the map
    deck.render();

    // Blue 50 and green 100 give 16500 / 256 = 64, and red 200 gives 15200 / 256 = 59.
    EXPECT_EQ(luma(0x00C86432u), 123); // 64 + 59
    EXPECT_EQ(luma(0x000000FFu), 27);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(map_table::level(1, x, y), x < 32 ? 123 : 27) << x << "," << y;
    // The thumbnail samples the new plane; the other maps stay.
    EXPECT_EQ(fader_maps[1].thumbnail.pixels[0], 123);
    // The thumbnail is half the map's width, so its last column falls in the blue right half of
    // the frame.
    EXPECT_EQ(fader_maps[1].thumbnail.pixels[31], 27);
    // 7 is the fixture's fill for thumbnails, and the 43 checked next is map 0's own level at (10,
    // 3), 10 * 4 + 3.
    EXPECT_EQ(fader_maps[0].thumbnail.pixels[0], 7);
    EXPECT_EQ(map_table::level(0, 10, 3), 43);
    for (int32_t shown : fader_map_preview_shown)
        EXPECT_EQ(shown, -1);
    EXPECT_EQ(instance().put_request, 0);

    // The row's own work frame holds the grey picture; the frame keeps its colours (and
    // the stamp).
    EXPECT_EQ(env.work_frame(1)[40], 0x1B1B1B1Bu);
    // The deck was made for row 1, so row 0's work frame has to stay zero. Index 40 is a pixel of
    // the first line's blue half, whose level 27 is 0x1B in each byte of the other frame.
    EXPECT_EQ(env.work_frame(0)[40], 0u);
    EXPECT_EQ(deck.pixel(60, 45), 0x000000FFu); // beyond the stamp
    EXPECT_NE(deck.pixel(10, 10), 0x00C86432u);

    // One request, one put.
    deck.fill(0u);
    deck.render();
    // The map still holds 123 although the frame was filled with black, so the second render did
    // no put.
    EXPECT_EQ(map_table::level(1, 0, 0), 123);
}

TEST_F(PainterMaps, LivePutsEveryFrameAndSaveWritesTheMapOnce)
{
    // The expected levels come from the fills alone, so keep is off and no mouse event is sent.
    instance().keep = 0;
    instance().live = 1;
    deck.fill(0x00FFFFFFu);
    deck.render();
    EXPECT_EQ(map_table::level(0, 5, 5), luma(0x00FFFFFFu));
    deck.fill(0x00000080u);
    deck.render();
    EXPECT_EQ(map_table::level(0, 5, 5), 14); // 28 x 128 / 256
    EXPECT_EQ(fader_maps[0].thumbnail.pixels[100], 14);
    // Unlike the requests, which a render clears, live is a lasting switch that the render leaves
    // set.
    EXPECT_EQ(instance().live, 1);

    // Save: written under the data folder, whose folders did not exist, as an 8-bit grey
    // TGA of the render size, rows bottom-up.
    const std::filesystem::path file = tree.path() / "dat/wendarolith/fadermaps/painted.tga";
    // Two live puts have already run, so this also shows that a put alone writes no file. It must
    // hold before the save for the test to prove that the save creates the folders.
    ASSERT_FALSE(std::filesystem::exists(file.parent_path()));
    instance().save_request = 1;
    // The largest value is 63 + 2 * 47 = 157, so the multiplication never carries from one channel
    // into the next. The different weights of x and y would expose swapped axes or flipped rows.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            deck.frame()[y * W + x] = (x + 2 * y) * 0x010101u;
    deck.render();
    EXPECT_EQ(instance().save_request, 0);
    const std::vector<uint8_t> saved = tree.get("wendarolith\\fadermaps\\painted.tga");
    // 18 is the length of the TGA header; the exact size rules out a colour table, an image id or
    // a footer.
    ASSERT_EQ(saved.size(), 18u + W * H);
    EXPECT_EQ(saved[2], 3);
    // The header stores width and height low byte first.
    EXPECT_EQ(saved[12] | saved[13] << 8, W);
    EXPECT_EQ(saved[14] | saved[15] << 8, H);
    EXPECT_EQ(saved[16], 8);
    // The top line of the picture is the last one in the file: y = 0 starts at byte 18 + 47 * 64 =
    // 3026.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(saved[18 + (H - 1 - y) * W + x], luma((x + 2 * y) * 0x010101u)) << x << "," << y;

    // Live goes on; the file is not written again.
    std::filesystem::remove(file);
    // Deleting the file first makes a repeated save visible, since it would create the file anew.
    deck.render();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PainterMaps, AFailedSaveIsLoggedAndTheMapStillChanges)
{
    instance().map = 2; // "missing-fader": a name the file system takes
    // A directory that already bears the file's name makes opening it for writing fail.
    std::filesystem::create_directories(tree.path() / "dat/missing-fader"); // a folder in the way
    instance().save_request = 1;
    deck.fill(0x00FFFFFFu);
    log_capture log;
    deck.render();
    EXPECT_TRUE(log.has("error saving missing-fader"));
    // Neither live nor put_request is set here, so the save request itself puts the frame into the
    // map, whether or not the file can be written.
    EXPECT_EQ(map_table::level(2, 3, 3), luma(0x00FFFFFFu));
    // The request is cleared on failure too, so a save that cannot succeed is not tried again on
    // every frame.
    EXPECT_EQ(instance().save_request, 0);
}

TEST_F(PainterMaps, WithoutMapsGetAndPutOnlyClearTheirRequests)
{
    const int32_t count = fader_map_count;
    // Only the count drops to zero. The rows keep their planes, so the render has to go by the
    // count, and the old value is put back right after it.
    fader_map_count = 0;
    instance().get_request = instance().put_request = instance().save_request = 1;
    deck.fill(0x01020304u);
    deck.render();
    fader_map_count = count;
    // The four bytes all differ, so a change to any one of them, the top byte included, would
    // show.
    EXPECT_EQ(deck.pixel(4, 4), 0x01020304u);
    EXPECT_EQ(instance().get_request + instance().put_request + instance().save_request, 0);
}

// ---- The panels and their callbacks ---------------------------------------------------------

TEST_F(PainterMaps, TwoPanelsOfElevenItemsBoundToTheWorkingState)
{
    // Building returns two separate panels that must match item for item, hence the single loop
    // over both.
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
    // The controls point into the shared working state and not into the deck's instance, so the
    // addresses below are compared with its fields.
    painter_state &s = painter_working;
    const struct {
        // The entries follow the order of the panel's item list, and the fixed indices used
        // further down rely on the same order.
        int32_t type, column, row;
    } cells[] = {{item_custom, 0, 0},  {item_colour_picker, 1, 0}, {item_choice, 1, 5},  {item_fader, 1, 7},
                 {item_fader, 6, 7},   {item_button, 20, 7},       {item_toggle, 20, 9}, {item_picture, 30, 7},
                 {item_int, 30, 11},   {item_label_list, 35, 7},   {item_toggle, 35, 12}};
    for (panel *p : panels) {
        EXPECT_STREQ(p->name, "MK-COLORS");
        EXPECT_EQ(p->w, 0);
        EXPECT_EQ(p->has_copies, 1);
        std::vector<panel_item *> items;
        for (panel_item *i = p->first_item; i; i = i->next)
            items.push_back(i);
        // A fatal check, because the code below indexes the vector up to 10.
        ASSERT_EQ(items.size(), 11u);
        for (size_t k = 0; k < 11; ++k) {
            EXPECT_EQ(items[k]->type, cells[k].type) << k;
            EXPECT_EQ(items[k]->column, cells[k].column) << k;
            EXPECT_EQ(items[k]->row, cells[k].row) << k;
            EXPECT_NE(items[k]->descriptor_copy, nullptr) << k;
        }
        // This cast and those below choose the descriptor type that belongs to the item type
        // checked in the loop above.
        const auto *box = static_cast<const custom_item *>(items[0]->descriptor);
        EXPECT_EQ(box->draw_pixels, gui_help_box_draw);
        EXPECT_EQ(box->draw_cells, panel_cb_blank_box);

        const auto *colour = static_cast<const colour_picker_item *>(items[1]->descriptor);
        EXPECT_EQ(colour->red, &s.red);
        EXPECT_EQ(colour->green, &s.green);
        EXPECT_EQ(colour->blue, &s.blue);
        EXPECT_EQ(colour->last_colour, -1);

        const auto *mode = static_cast<const choice_item *>(items[2]->descriptor);
        EXPECT_EQ(mode->count, 2);
        EXPECT_EQ(mode->index, &s.mode);
        EXPECT_STREQ(mode->rows[0].text, "PAINT");
        EXPECT_STREQ(mode->rows[1].text, "ERASE");

        const struct {
            int k;
            const char *label;
            int32_t min, max;
            int32_t *value;
        } bars[] = {{3, "#02#size", 1, 256, &s.size}, {4, "#02#alfa", 0, 255, &s.alfa}};
        for (const auto &b : bars) {
            const auto *f = static_cast<const fader_item *>(items[b.k]->descriptor);
            EXPECT_EQ(f->flags, 0) << b.label;
            EXPECT_EQ(f->width, 4) << b.label;
            EXPECT_EQ(f->height, 6) << b.label;
            EXPECT_STREQ(f->label, b.label);
            EXPECT_EQ(f->min, b.min) << b.label;
            EXPECT_EQ(f->max, b.max) << b.label;
            EXPECT_EQ(f->value, b.value) << b.label;
            EXPECT_EQ(f->last_shown, -1) << b.label;
        }

        const auto *clear = static_cast<const button_item *>(items[5]->descriptor);
        EXPECT_STREQ(clear->text, ">clear<");
        EXPECT_EQ(clear->on_click, painter_gui_clear);

        const auto *keep = static_cast<const toggle_item *>(items[6]->descriptor);
        EXPECT_EQ(keep->value, &s.keep);
        EXPECT_STREQ(keep->off_text, "#02#keep~166~#05#~160~~161~");
        EXPECT_STREQ(keep->on_text, "#02#keep~166~#01#~162~~163~");

        const auto *preview = static_cast<const picture_item *>(items[7]->descriptor);
        // The picture starts null; the draw callback fills it in with the selected map's
        // thumbnail.
        EXPECT_EQ(preview->picture, nullptr);
        EXPECT_EQ(preview->input, painter_gui_scroll_picture);
        EXPECT_EQ(preview->draw, painter_gui_picture_preview);

        const auto *map = static_cast<const int_item *>(items[8]->descriptor);
        EXPECT_STREQ(map->label, "#02#~169~map");
        EXPECT_EQ(map->min, 0);
        EXPECT_EQ(map->max, 2); // three maps loaded
        EXPECT_EQ(map->value, &s.map);

        const auto *actions = static_cast<const label_list_item *>(items[9]->descriptor);
        EXPECT_EQ(actions->count, 4);
        EXPECT_EQ(actions->on_click, painter_gui_picture_action);
        const char *texts[4] = {">get<", ">put<", ">add<", ">save<"};
        // The row order matters: painter_gui_picture_action takes 0 for get, 1 for put, 2 for add
        // and 3 for save.
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(actions->rows[r].x, 0);
            EXPECT_EQ(actions->rows[r].y, r);
            EXPECT_STREQ(actions->rows[r].text, texts[r]);
            EXPECT_STREQ(actions->rows[r].help, "^desc^");
        }

        const auto *live = static_cast<const toggle_item *>(items[10]->descriptor);
        EXPECT_EQ(live->value, &s.live);
        EXPECT_STREQ(live->off_text, "#0e#live~166~#05#~160~~161~");
        EXPECT_STREQ(live->on_text, "#0e#live~166~#01#~162~~163~");
    }
    // A second build hands back the same panels instead of making new ones.
    const std::array<panel *, 2> again = deck.build_panels();
    EXPECT_EQ(again[0], panels[0]);
    EXPECT_EQ(again[1], panels[1]);
}

TEST_F(PainterMaps, ActionsAndClearSetTheWorkingRequests)
{
    painter_state &s = painter_working;
    painter_gui_picture_action(0);
    EXPECT_EQ(s.get_request, 1);
    painter_gui_picture_action(1);
    EXPECT_EQ(s.put_request, 1);
    painter_gui_picture_action(2);
    EXPECT_EQ(s.add_request, 1);
    painter_gui_picture_action(3);
    EXPECT_EQ(s.save_request, 1);
    // The reset clears the four requests set above, so the zero sum below shows that the
    // out-of-range rows 4 and -1 set nothing.
    deck.reset();
    painter_gui_picture_action(4);
    painter_gui_picture_action(-1);
    EXPECT_EQ(s.get_request + s.put_request + s.add_request + s.save_request, 0);
    painter_gui_clear();
    EXPECT_EQ(s.clear_request, 1);

    // Stored into a deck, the render serves every request but ">add<"'s.
    painter_gui_picture_action(2);
    painter_gui_picture_action(1);
    // The callbacks change only the working state; the render reads the deck's instance, so the
    // requests must be stored there first.
    deck.store_working();
    deck.render();
    EXPECT_EQ(instance().add_request, 1);
    EXPECT_EQ(instance().put_request, 0);
    EXPECT_EQ(instance().clear_request, 0);
}

TEST_F(PainterMaps, TheWheelOverThePreviewStepsTheMapRoundTheList)
{
    painter_state &s = painter_working;
    picture_item item{};
    // The event block is global, so it is saved here and put back at the end for the tests that
    // follow.
    const gui_event_block saved = gui_event;
    struct {
        int32_t map, x, y, wheel, after;
    } cases[] = {
        {0, 5, 5, -1, 2}, {2, 5, 5, 1, 0},  {0, 0, 0, 5, 2},   {1, 31, 23, -4, 0},
        {1, 32, 5, 1, 1}, {1, 5, 24, 1, 1}, {1, -1, 5, 1, 1},  {1, 5, 5, 0, 1},
    };
    // The wheel count is added to the map and wrapped over three maps in both directions: 0 + 5
    // gives 2, and 1 - 4 = -3 gives 0. Only positions inside the 32 x 24 thumbnail count, so (31,
    // 23) scrolls while x = 32, y = 24 and x = -1 leave the map alone.
    for (const auto &c : cases) {
        s.map = c.map;
        gui_event.x = c.x;
        gui_event.y = c.y;
        gui_event.wheel = c.wheel;
        painter_gui_scroll_picture(&item);
        EXPECT_EQ(s.map, c.after) << c.map << " at " << c.x << "," << c.y << " wheel " << c.wheel;
    }
    gui_event = saved;
}

TEST_F(PainterMaps, ThePreviewShowsTheSelectedMapsThumbnail)
{
    painter_state &s = painter_working;
    const int32_t redraws = gui_state.redraw_count;
    // A value other than zero lets the test see the callback copy this count into the item's
    // redraws_left.
    gui_state.redraw_count = 2;
    picture_item item{};
    s.map = 1;
    painter_gui_picture_preview(&item);
    EXPECT_EQ(s.preview_shown, 1);
    EXPECT_EQ(item.redraws_left, 2);
    EXPECT_EQ(item.picture, &fader_maps[1].thumbnail);

    // Zeroed by hand so that a redraw wrongly asked for by the second call would show. The
    // callback compares the selected map with preview_shown, which the first call set to 1.
    item.redraws_left = 0;
    painter_gui_picture_preview(&item); // nothing new: no redraw
    EXPECT_EQ(item.redraws_left, 0);
    EXPECT_EQ(item.picture, &fader_maps[1].thumbnail);

    s.map = 2;
    painter_gui_picture_preview(&item);
    EXPECT_EQ(item.redraws_left, 2);
    EXPECT_EQ(item.picture, &fader_maps[2].thumbnail);
    gui_state.redraw_count = redraws;
}

} // namespace
