// The browser tool: its load, the way it walks folders, previews decoded by stb_image, the
// pan, its keys, "add" and its panels.
#include "core/memory.h"
#include "engine/module_start.h"
#include "tests/sources/browser/browser_support.h"
#include "tests/support/picture_world.h"
#include "tests/support/temp_folder.h"

#include <stb/stb_image_write.h>

#include <fstream>

using namespace browser_test;

namespace {

// The body sets nothing up: the fixture's SetUp has already emptied the list, loaded the tool and
// reset the deck. The null entries therefore show that neither load nor reset builds a list; that
// is left to the update pass, browser_list_dir.
TEST_F(BrowserTool, LoadStartsAtTheRootOfDriveCWithoutPreview)
{
    EXPECT_STREQ(browser_working.path, "C:\\");
    EXPECT_EQ(browser_working.loaded, 0);
    EXPECT_EQ(deck.state_size(), static_cast<int32_t>(sizeof(browser_state)));
    EXPECT_STREQ(inst().path, "C:\\");
    EXPECT_EQ(browser_list.entries, nullptr);
}

// The whole instance is compared as bytes, before and after a path line is fed in and a reset is
// sent, so a change to any field would fail the test, not just one to the path.
TEST_F(BrowserTool, WritesNoStateLinesAndReadsNone)
{
    EXPECT_TRUE(deck.write_state().empty());
    const std::vector<uint8_t> before = deck.instance();
    deck.read_line("path,C:\\etc\\");
    deck.send(module_msg_reset);
    EXPECT_EQ(deck.instance(), before);
    EXPECT_STREQ(browser_working.path, "C:\\");
}

// Each row needs a list of its own, because opening a folder or a drive frees it. The fake list is
// "[C:]", "..", "pics", "x.png", at entries 0 to 3.
TEST_F(BrowserTool, OpeningFoldersParentAndDrivesChangesThePath)
{
    const struct {
        const char *path, *entry;
        const char *expected;
    } cases[] = {
        {"C:\\", "pics", "C:\\pics\\"},
        {"C:\\a\\b\\", "..", "C:\\a\\"},
        {"C:\\a\\", "..", "C:\\"},
        {"C:\\", "..", "C:\\"}, // no parent of a root
        {"C:\\a\\b\\", "[D:]", "D:\\"},
    };
    for (const auto &c : cases) {
        browser_list_free();
        fake_list({{"..", true}, {"pics", true}, {"x.png", false}});
        browser_list.entries[0].name[1] = 'D'; // a second drive for the drive case
        std::string entry = c.entry;
        if (entry == "[D:]")
            cursor_to(0);
        else
            cursor_to(entry_named(entry));
        // The list was built for the default path "C:\", so the instance's path is set apart from
        // it. The result then rests on this text and the cursor's entry: "C:\a\b\" with ".." loses
        // its last folder and becomes "C:\a\".
        std::strcpy(inst().path, c.path);
        browser_list.changed = 0;
        browser_load_preview(&inst());
        EXPECT_STREQ(inst().path, c.expected) << c.path << " " << c.entry;
        EXPECT_EQ(browser_list.entries, nullptr); // freed: the next update pass lists the path
        EXPECT_EQ(browser_list.changed, 1);
    }

    // No cursor entry: only the changed flag.
    browser_list.changed = 0;
    // The last row freed the list and none was built since, so there is no entry to open. The path
    // checked below is the one that row left, "D:\".
    browser_load_preview(&inst());
    EXPECT_EQ(browser_list.changed, 1);
    EXPECT_STREQ(inst().path, "D:\\");
}

// A path and a name that together do not fit the 2048-byte texts are refused with a logged
// error; the path, the preview and the list stay.
TEST_F(BrowserTool, PathAndNameOverTheBufferAreRefused)
{
    // The limit is 2047 characters, as the last byte of the text holds the terminating zero. A
    // folder costs its name and a closing '\', a file only its name: 2040 + 11 for "picture.png"
    // is already 2051.
    const struct {
        size_t path_length;
        const char *entry;
        bool folder;
        bool accepted;
    } cases[] = {
        {2042, "pics", true, true},           // 2042 + 4 + '\' = 2047 characters: fits
        {2043, "pics", true, false},          // 2048 characters: one too many
        {2044, "pics-and-more", true, false},
        {2040, "picture.png", false, false},  // a file's full name of 2051 characters
    };
    for (const auto &c : cases) {
        browser_list_free();
        // With no ".." in the list, the cursor starts on the first entry after the drive, which is
        // the entry under test, so no move is needed.
        fake_list({{c.entry, c.folder}});
        std::string path = "C:\\";
        // The 4 characters taken off are the "C:\" in front and the '\' added behind: for 2042
        // that is 3 + 2038 + 1.
        path.append(c.path_length - 4, 'x');
        path += '\\';
        ASSERT_EQ(path.size(), c.path_length);
        std::strcpy(inst().path, path.c_str());
        log.clear();
        browser_load_preview(&inst());
        if (c.accepted) {
            EXPECT_EQ(std::strlen(inst().path), 2047u);
            EXPECT_EQ(browser_list.entries, nullptr);
        } else {
            EXPECT_EQ(inst().path, path) << c.path_length;
            // An accepted folder frees the list so that it is built again for the new path. A
            // refusal must leave it, since the path it belongs to has not changed.
            EXPECT_NE(browser_list.entries, nullptr);
            EXPECT_TRUE(log.has(std::string("ERROR (browser) >> name too long: ") + c.entry)) << c.path_length;
            // A file that fails to decode logs "no pic file", so its absence shows that the length
            // is checked before the file is tried.
            EXPECT_FALSE(log.contains("no pic file"));
        }
        EXPECT_EQ(inst().loaded, 0);
    }
}

// Pictures written by stb_image_write into a folder of the test.
class BrowserPreview : public BrowserTool {
protected:
    // The base SetUp must run first: it loads the tool, empties the list and selects the real
    // directory search. The files must exist before the list is built, and the instance's path
    // must name the same folder, because opening an entry joins that path and the entry's name.
    void SetUp() override
    {
        BrowserTool::SetUp();
        // 3 x 2 R, G, B, A: opaque red, clear blue, half green; opaque white, grey, black.
        const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 0,   0,   200, 0,   128,
                                255, 255, 255, 255, 90, 90, 90, 255, 0, 0, 0, 255};
        stbi_write_png((folder.path() / "alpha.png").c_str(), 3, 2, 4, rgba, 3 * 4);
        std::vector<uint8_t> rgb(16 * 8 * 3, 0);
        for (size_t i = 0; i < rgb.size(); i += 3)
            rgb[i] = 250;
        // Quality 100 and a single flat colour keep the JPEG's loss small enough for the narrow
        // tolerances in the test that reads it back.
        stbi_write_jpg((folder.path() / "photo.jpg").c_str(), 16, 8, 3, rgb.data(), 100);
        std::ofstream(folder.path() / "notes.txt") << "not a picture";
        folder_name = engine_folder(folder.path());
        std::strcpy(inst().path, folder_name.c_str());
        browser_list_build(folder_name.c_str());
    }

    // Opens the entry through Enter on the tool row (message 3 on the instance).
    void open(const std::string &name)
    {
        cursor_to(entry_named(name));
        deck.key_down(13);
        deck.key_up(13);
    }

    // Rows follow each other without padding, 4 bytes a pixel: in the 3-wide PNG, pixel (1, 1) is
    // the fifth, at byte 16. The bytes are copied out rather than read through a cast pointer,
    // which avoids alignment and aliasing trouble.
    uint32_t preview_pixel(int32_t x, int32_t y)
    {
        uint32_t v;
        std::memcpy(&v, inst().preview.pixels + (static_cast<size_t>(y) * inst().preview.width + x) * 4, 4);
        return v;
    }

    temp_folder folder;
    std::string folder_name;
};

TEST_F(BrowserPreview, FourChannelPngKeepsItsAlphaInEngineByteOrder)
{
    // Taken after SetUp built the list, so the difference checked further down is the preview's
    // pixels alone.
    const int64_t before = mem_usage.load();
    open("alpha.png");
    ASSERT_EQ(inst().loaded, 1);
    EXPECT_EQ(inst().preview.type, 2);
    EXPECT_EQ(inst().preview.width, 3);
    EXPECT_EQ(inst().preview.height, 2);
    EXPECT_EQ(inst().preview.alpha_kind, 2);
    EXPECT_EQ(inst().preview.palette_planes, nullptr);
    EXPECT_EQ(inst().preview_name, folder_name + "alpha.png");
    // B, G, R, A in memory: 0xAARRGGBB.
    EXPECT_EQ(preview_pixel(0, 0), 0xFFFF0000u);
    // The clear pixel keeps its blue and the half-clear one its full 200 (0xC8) of green: colours
    // are stored as they are in the file, not multiplied by alpha.
    EXPECT_EQ(preview_pixel(1, 0), 0x000000FFu);
    EXPECT_EQ(preview_pixel(2, 0), 0x8000C800u);
    EXPECT_EQ(preview_pixel(1, 1), 0xFF5A5A5Au);
    EXPECT_EQ(mem_usage.load() - before, 3 * 2 * 4);
    // The list stays as it was.
    EXPECT_NE(browser_list.entries, nullptr);

    // Blended by its own alpha over R 255, G 192, B 0; the frame's A bytes stay 0.
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0x00FF0000u);
    // Alpha 0 leaves the frame's colour as it was, although the pixel itself is blue.
    EXPECT_EQ(deck.pixel(1, 0), 0x00FFC000u);
    // Alpha 128 weighs 64 of 127: G 64 x 200 / 127 + 63 x 192 / 127 = 100 + 95, R 63 x 255 / 127.
    EXPECT_EQ(deck.pixel(2, 0), 0x007EC300u);
    EXPECT_EQ(deck.pixel(1, 1), 0x005A5A5Au);
    // Column 3 is just past the 3-wide preview. With alpha the frame around the picture stays
    // untouched, whereas a preview without alpha gets black there.
    EXPECT_EQ(deck.pixel(3, 0), 0x00FFC000u);
    EXPECT_EQ(deck.pixel(7, 5), 0x00FFC000u);
}

TEST_F(BrowserPreview, ThreeChannelJpegIsCopiedOnBlack)
{
    open("photo.jpg");
    ASSERT_EQ(inst().loaded, 1);
    EXPECT_EQ(inst().preview.alpha_kind, 0);
    EXPECT_EQ(inst().preview.width, 16);
    EXPECT_EQ(inst().preview.height, 8);
    // stb_image gives four components: A 255.
    const uint32_t p = preview_pixel(0, 0);
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 250, 3); // R
    EXPECT_LE((p >> 8) & 0xFF, 3u);                            // G
    EXPECT_LE(p & 0xFF, 3u);                                   // B

    deck.render(); // 16 x 8 over an 8 x 6 frame: copied as it is, A included
    // The top byte is 255 here, unlike in the blended case, where the frame's A bytes stay 0.
    EXPECT_EQ(deck.pixel(0, 0), p);
    EXPECT_EQ(deck.pixel(7, 5), preview_pixel(7, 5));
}

// The new file has to be decoded before the old preview is given up. Comparing the pixel pointer
// proves that the very same block is still held, not a reloaded copy.
TEST_F(BrowserPreview, FileThatIsNoPictureKeepsThePreviewShown)
{
    open("photo.jpg");
    const uint8_t *pixels = inst().preview.pixels;
    open("notes.txt");
    EXPECT_TRUE(log.has("browser: no pic file " + folder_name + "notes.txt"));
    EXPECT_EQ(inst().loaded, 1);
    EXPECT_EQ(inst().preview.pixels, pixels);
    EXPECT_EQ(inst().preview_name, folder_name + "photo.jpg");
}

TEST_F(BrowserPreview, OpeningAnotherPictureReplacesAndFreesTheFirst)
{
    const int64_t before = mem_usage.load();
    open("photo.jpg");
    open("alpha.png");
    EXPECT_EQ(inst().preview.width, 3);
    // The JPEG took 16 x 8 x 4 = 512 bytes; only the PNG's 24 may remain on top of the starting
    // figure.
    EXPECT_EQ(mem_usage.load() - before, 3 * 2 * 4); // the JPEG's 16 x 8 were given back
}

// The cursor is put on the text file because trying to open it leaves a log line and changes
// nothing else, which makes it a simple sign of whether Enter was acted on.
TEST_F(BrowserPreview, EnterHeldOpensOnEveryEventEvenWithCtrl)
{
    const int32_t notes = entry_named("notes.txt");
    cursor_to(notes);
    input_state.input_enter = 1;
    deck.key_down('Q', source_deck::lctrl); // Ctrl: no move, but Enter is held
    EXPECT_EQ(browser_cursor_index(), notes);
    EXPECT_TRUE(log.contains("browser: no pic file"));
    input_state.input_enter = 0;
    log.clear();
    // The counterpart: with Enter released and no Ctrl, the same key moves the cursor up by one
    // and opens nothing.
    deck.key_down('Q');
    EXPECT_EQ(browser_cursor_index(), notes - 1);
    EXPECT_FALSE(log.contains("browser: no pic file"));
}

// Q and A move by one line, O and P by a column of 19, always from entry 30. Space marks that
// entry and then steps down, so the mark is looked for on 30 while the cursor is on 31. X stands
// for a key without a meaning.
TEST_F(BrowserTool, KeysMoveMarkAndRefreshTheList)
{
    const struct {
        uint8_t key;
        int32_t cursor;
        uint8_t marked_30;
    } cases[] = {
        {'Q', 29, 0}, {'A', 31, 0}, {'O', 11, 0}, {'P', 49, 0}, {' ', 31, 1}, {'X', 30, 0},
    };
    for (const auto &c : cases) {
        browser_list_free();
        fake_list(files_named(60));
        cursor_to(30);
        deck.key_down(c.key);
        EXPECT_EQ(browser_cursor_index(), c.cursor) << c.key;
        EXPECT_EQ(browser_list.entries[30].flags & browser_flag_marked ? 1 : 0, c.marked_30) << c.key;
    }
    // Refreshing only drops the list and raises the changed flag; the update pass builds it anew.
    deck.key_down('R');
    EXPECT_EQ(browser_list.entries, nullptr);
    EXPECT_EQ(browser_list.changed, 1);
}

TEST_F(BrowserTool, LeftButtonDragSetsThePan)
{
    deck.mouse(5, 4, 1);
    EXPECT_EQ(inst().pan_x, 5);
    EXPECT_EQ(inst().pan_y, 4);
    deck.mouse(2, 1, 0); // no button: the pan stays
    EXPECT_EQ(inst().pan_x, 5);
    EXPECT_EQ(inst().pan_y, 4);
    // The pan is the mouse position itself, not a distance added up: after (5, 4), a press at (7,
    // 0) gives exactly (7, 0).
    deck.mouse(7, 0, 1);
    EXPECT_EQ(inst().pan_x, 7);
    EXPECT_EQ(inst().pan_y, 0);
}

// The offset into the preview is pan x (preview size - frame size) / (frame size - 1) on each
// axis. The spare here is 1000 - 640 = 360 across and 600 - 480 = 120 down, so pan 0 shows the
// first pixels and pan 639, 479 the last.
TEST_F(BrowserTool, PanShowsThePreviewFromItsShareOfTheMouse)
{
    env.resize(640, 480);
    picture big{};
    ASSERT_TRUE(img_alloc_rgba(&big, 1000, 600));
    auto *px = reinterpret_cast<uint32_t *>(big.pixels);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 1000; ++x)
            px[y * 1000 + x] = static_cast<uint32_t>(y << 12 | x);
    inst().preview = big;
    inst().loaded = 1;
    const struct {
        int32_t pan_x, pan_y, sx, sy;
    } cases[] = {
        {639, 479, 360, 120}, // the frame's last pixel shows the preview's last
        {0, 0, 0, 0},
        {320, 240, 180, 60},  // 320 x 360 / 639 = 180.3, 240 x 120 / 479 = 60.1
        {5000, -40, 360, 0},  // a pan from outside the frame stays on the preview
    };
    for (const auto &c : cases) {
        inst().pan_x = c.pan_x;
        inst().pan_y = c.pan_y;
        deck.render();
        EXPECT_EQ(deck.pixel(0, 0), static_cast<uint32_t>(c.sy << 12 | c.sx)) << c.pan_x;
        EXPECT_EQ(deck.pixel(639, 479), static_cast<uint32_t>((c.sy + 479) << 12 | (c.sx + 639))) << c.pan_x;
    }
    // The instance still points at these pixels and counts as loaded, so its preview has to be
    // replaced before the next render.
    picture_free(&big);

    // A preview smaller than the frame sits in the top-left corner on black, whatever the pan.
    picture small{};
    ASSERT_TRUE(img_alloc_rgba(&small, 320, 200));
    std::fill_n(reinterpret_cast<uint32_t *>(small.pixels), 320 * 200, 0xFF123456u);
    inst().preview = small;
    inst().pan_x = 639;
    inst().pan_y = 479;
    // White beforehand, so the zeros found outside the small preview must have been written by the
    // render.
    deck.fill(0xFFFFFFFFu);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(deck.pixel(319, 199), 0xFF123456u);
    EXPECT_EQ(deck.pixel(320, 0), 0u);
    EXPECT_EQ(deck.pixel(0, 200), 0u);
    picture_free(&small);
    // The pixels were freed through the local record. Clearing the flag keeps the render, and
    // release_previews in TearDown, away from them.
    inst().loaded = 0;
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
}

// Two loaded modules that record the picture news they get.
struct news_modules {
    // Stands in for two loaded modules while it is in scope. Its destructor calls modules_reset
    // even when a failed ASSERT leaves the test early.
    struct news {
        int module;
        uint8_t kind;
        picture *pic;
    };
    // Static because a module proc is a plain function with no object behind it; the template
    // number is what tells the two procs apart in the records.
    static inline std::vector<news> got;
    template <int N>
    static void proc(uint32_t code, module_msg *msg)
    {
        // Only the low byte of the code is compared with the message number.
        if ((code & 0xFF) == module_msg_picture_news)
            got.push_back({N, msg->pic_kind, msg->pic});
    }
    news_modules()
    {
        got.clear();
        // Every module up to the entry with a null proc is marked as not loaded first, so that the
        // two set below are the only ones to receive news.
        for (int i = 0; module_registry[i].proc; ++i)
            module_registry[i].load_state = 0;
        module_registry[0].proc = proc<0>;
        module_registry[0].load_state = 1;
        module_registry[1].proc = proc<1>;
        module_registry[1].load_state = 1;
    }
    ~news_modules() { modules_reset(); }
};

TEST_F(BrowserPreview, AddRegistersThePictureAndTellsEveryModule)
{
    news_modules modules;
    picture_world world;
    open("alpha.png");
    deck.load_working(); // the GUI's copy of the instance before a pass over the panel
    const uint8_t *pixels = browser_working.preview.pixels;
    browser_gui_button(5);
    // The button worked on the working copy. Storing it carries the cleared loaded flag back;
    // otherwise the instance would still claim pixels that now belong to the registry.
    deck.store_working();

    ASSERT_EQ(imgcache_count(), 1);
    picture *added = imgcache_get(0);
    // The registry takes over the preview's own block, without a copy.
    EXPECT_EQ(added->pixels, pixels);
    EXPECT_EQ(added->width, 3);
    EXPECT_EQ(added->alpha_kind, 2);
    EXPECT_STREQ(imgcache_name_of(added), (folder_name + "alpha.png").c_str());
    // No picture is left once those owned by "browser" are excepted, so the new one is registered
    // under that owner.
    EXPECT_EQ(imgcache_count_except("browser"), 0);
    ASSERT_EQ(news_modules::got.size(), 2u);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(news_modules::got[m].module, m);
        EXPECT_EQ(news_modules::got[m].kind, 0);
        EXPECT_EQ(news_modules::got[m].pic, added);
    }
    EXPECT_EQ(inst().loaded, 0);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);

    // Without a preview "add" does nothing.
    news_modules::got.clear();
    browser_gui_button(5);
    EXPECT_EQ(imgcache_count(), 1);
    EXPECT_TRUE(news_modules::got.empty());

    // The registry keeps the record; the test gives it back.
    picture_free(added);
    // The record itself comes from the C heap, and std::free does not touch the memory counter, so
    // its size is taken off by hand.
    std::free(added);
    mem_usage.fetch_sub(static_cast<int64_t>(sizeof(picture)));
}

// A full registry refuses the picture: the failure is logged, its pixels are freed and no
// module hears of it.
TEST_F(BrowserPreview, AddToAFullRegistryFailsAndFreesThePixels)
{
    news_modules modules;
    picture_world world;
    for (int i = 0; i < 512; ++i)
        world.add(("p" + std::to_string(i)).c_str(), "test", 1, 1, 0xFF000000u);
    ASSERT_EQ(imgcache_count(), 512);
    // Measured once the registry is full, so the 512 filler pictures do not enter the comparison.
    const int64_t before = mem_usage.load();
    open("alpha.png");
    deck.load_working();
    browser_gui_button(5);
    deck.store_working();

    EXPECT_EQ(imgcache_count(), 512);
    EXPECT_TRUE(news_modules::got.empty());
    EXPECT_TRUE(log.has("ERROR (browser_add) >> can't register " + folder_name + "alpha.png"));
    EXPECT_EQ(inst().loaded, 0);
    EXPECT_EQ(browser_working.loaded, 0);
    EXPECT_EQ(mem_usage.load(), before); // pixels and record given back
}

// The moves add up from row to row, as the list is not rebuilt: 30, 29, 30, 11, 30. Indexes 6 and
// -1 lie outside the six buttons and must do nothing.
TEST_F(BrowserTool, ButtonRowMovesRefreshes)
{
    fake_list(files_named(60));
    cursor_to(30);
    const struct {
        int32_t index, cursor;
    } cases[] = {{0, 29}, {1, 30}, {2, 11}, {3, 30}, {6, 30}, {-1, 30}};
    for (const auto &c : cases) {
        browser_gui_button(c.index);
        EXPECT_EQ(browser_cursor_index(), c.cursor) << c.index;
    }
    browser_gui_button(4);
    EXPECT_EQ(browser_list.entries, nullptr);
    EXPECT_EQ(browser_list.changed, 1);
}

// Walks the panel's chain of items in order: update callback, help box, file list, button row.
// Each ASSERT guards the pointer that the next lines follow.
TEST_F(BrowserTool, TwoIdenticalPanels)
{
    const std::array<panel *, 2> panels = deck.build_panels();
    for (panel *p : panels) {
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, "BROWSER");
        EXPECT_EQ(p->has_copies, 1);
        const panel_item *item = p->first_item;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, item_mode_callback);
        const auto *update = static_cast<const mode_callback_item *>(item->descriptor);
        EXPECT_EQ(update->mask, 2);
        EXPECT_EQ(update->callback, browser_list_dir);

        item = item->next;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, item_custom);
        const auto *help = static_cast<const custom_item *>(item->descriptor);
        EXPECT_EQ(help->draw_pixels, gui_help_box_draw);
        EXPECT_EQ(help->draw_cells, panel_cb_blank_box);

        item = item->next;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, item_custom);
        EXPECT_EQ(item->descriptor, &browser_list_draw_item);
        EXPECT_EQ(browser_list_draw_item.draw_pixels, nullptr);
        EXPECT_EQ(browser_list_draw_item.draw_cells, browser_gui_draw_list);
        EXPECT_EQ(browser_list_draw_item.input, browser_gui_mouse_pick);

        item = item->next;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, item_label_list);
        EXPECT_EQ(item->column, 1);
        EXPECT_EQ(item->row, 0);
        const auto *buttons = static_cast<const label_list_item *>(item->descriptor);
        ASSERT_EQ(buttons->count, 6);
        EXPECT_EQ(buttons->on_click, browser_gui_button);
        // A row's place here is the index browser_gui_button receives: the arrows are 0 to 3, "R"
        // is 4 and "add" is 5. Reordering the rows would change what each button does.
        const placed_text_row expected[] = {
            {0, 0, "#0a#~17~", ""},      {4, 0, "#0a#~16~", ""}, {8, 0, "#0a#~17~~17~", ""},
            {12, 0, "#0a#~16~~16~", ""}, {16, 0, "#0a#R", ""},   {20, 0, "#0a#add", ""},
        };
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(buttons->rows[i].x, expected[i].x);
            EXPECT_EQ(buttons->rows[i].y, 0);
            EXPECT_STREQ(buttons->rows[i].text, expected[i].text);
            EXPECT_STREQ(buttons->rows[i].help, "");
        }
        EXPECT_EQ(item->next, nullptr);
    }
    EXPECT_NE(panels[0], panels[1]);
    // Building again must hand back the same two panels rather than new ones.
    EXPECT_EQ(deck.build_panels(), panels);
}

} // namespace
