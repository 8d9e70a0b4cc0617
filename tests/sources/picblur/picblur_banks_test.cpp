// The picblur table: the list files read depth first, the kinds of entries, the row buffers,
// pictures added later and the references of pictures loaded on first use.
#include "tests/sources/picblur/picblur_support.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

class PicblurBanks : public PicblurTest {
protected:
    // A top list with comments, a plain still, two bank lines (one "noload"), a browse
    // folder without JPEGs, a missing picture, a GIF on disk and one that is not.
    void write_tree()
    {
        folder("t");
        tree.put("pictures\\t\\list.txt", "# top list\n"
                                         "a a.tga\n"
                                         ";b b.tga\n"
                                         "\n"
                                         "bank,3,sea\n"
                                         "Zed z.tga\n"
                                         "bank, 4 ,sky,noload\n"
                                         "x <browse> shots\n"
                                         "m missing.tga\n"
                                         "g anim.gif\n"
                                         "h gone.gif\n"
                                         "7 seven.tga\n");
        tree.put("pictures\\t\\a.tga", picblur_flat_tga(8, 6, 0x102030));
        tree.put("pictures\\t\\z.tga", picblur_flat_tga(4, 4, 0x405060));
        tree.put("pictures\\t\\seven.tga", picblur_flat_tga(4, 4, 0x777777));
        tree.put("pictures\\t\\sea\\list.txt", "s s1.tga\nS s2.tga\n");
        tree.put("pictures\\t\\sea\\s1.tga", picblur_flat_tga(5, 5, 0x0000FF));
        tree.put("pictures\\t\\sea\\s2.tga", picblur_flat_tga(6, 5, 0x00FF00));
        // The sky folder's list sits beside the top folder, not below sea: bank folders are
        // always relative to the picblur folder.
        tree.put("pictures\\t\\sky\\list.txt", "k k.tga\n");
        tree.put("pictures\\t\\sky\\k.tga", picblur_flat_tga(100, 50, 0xFF0000));
        tree.put("pictures\\t\\shots\\readme.txt", "no pictures here\n");
        ASSERT_TRUE(picblur_write_gif("dat/pictures/t/anim.gif", 12, 10, {0xFF0000, 0x00FF00, 0x0000FF}));
    }
};

TEST_F(PicblurBanks, ListsAreReadDepthFirstWithBanksKeysAndKinds)
{
    write_tree();
    log_capture log;
    start();
    struct expected {
        const char *name;
        char key;
        uint8_t bank, on_demand, animated, browse;
        int32_t width, height;
        bool pixels, registered;
    };
    const expected table[] = {
        {"a.tga", 'A', 0, 0, 0, 0, 8, 6, true, true},
        {"s1.tga", 'S', 3, 0, 0, 0, 5, 5, true, true},
        {"s2.tga", 'S', 3, 0, 0, 0, 6, 5, true, true},
        {"z.tga", 'Z', 0, 0, 0, 0, 4, 4, true, true},
        {"k.tga", 'K', 4, 1, 0, 0, 100, 50, false, false}, // noload: the header only
        {"", 'X', 0, 0, 0, 1, 0, 0, false, false},         // browse without JPEGs stays
        {"anim.gif", 'G', 0, 1, 1, 0, 12, 10, false, false},
        {"seven.tga", '7', 0, 0, 0, 0, 4, 4, true, true},
    };
    ASSERT_EQ(count(), static_cast<int32_t>(std::size(table)));
    for (int32_t i = 0; i < count(); ++i) {
        const expected &x = table[i];
        const picblur_entry &e = entry(i);
        SCOPED_TRACE(i);
        EXPECT_STREQ(e.name, x.name);
        EXPECT_EQ(e.key, x.key);
        EXPECT_EQ(e.bank, x.bank);
        EXPECT_EQ(e.on_demand, x.on_demand);
        EXPECT_EQ(e.animated, x.animated);
        EXPECT_EQ(e.browse, x.browse);
        EXPECT_EQ(e.pic.width, x.width);
        EXPECT_EQ(e.pic.height, x.height);
        EXPECT_EQ(e.pic.pixels != nullptr, x.pixels);
        EXPECT_EQ(e.shared != nullptr, x.registered);
    }
    EXPECT_STREQ(entry(1).path, "pictures\\t\\sea\\s1.tga");
    EXPECT_STREQ(entry(5).folder, "pictures\\t\\shots");
    EXPECT_EQ(imgcache_find("pictures\\t\\sky\\k.tga"), nullptr);
    ASSERT_NE(imgcache_find("pictures\\t\\sea\\s2.tga"), nullptr);
    EXPECT_EQ(imgcache_find("pictures\\t\\sea\\s2.tga")->pixels, entry(2).pic.pixels);
    EXPECT_FALSE(log.contains("picblur access error"));
    for (const std::string &line : log.lines())
        EXPECT_NE(line.rfind("picblur", 0), 0u) << line; // dropped lines log no picblur line
}

TEST_F(PicblurBanks, MissingListsAndNoneFolder)
{
    struct {
        const char *config;
        const char *logged; // null: nothing logged
    } const cases[] = {
        {"picblur_dir=<none>", nullptr},
        {"picblur_dir=nothere", "picblur access error: pictures\\nothere\\list.txt"},
        {nullptr, "picblur access error: pictures\\list.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.config ? c.config : "no key");
        const config_store saved = config_table;
        if (c.config)
            config_add_line(c.config);
        log_capture log;
        start();
        config_table = saved;
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(log.contains("picblur access error"), c.logged != nullptr);
        if (c.logged) {
            EXPECT_TRUE(log.has(c.logged));
        }
        for (const picture &b : picblur_row_buffers) {
            EXPECT_EQ(b.width, 32);
            EXPECT_EQ(b.height, 32);
        }
        // A deck on the empty table shows a cleared frame.
        deck.fill(0x12345678u);
        deck.render();
        EXPECT_EQ(deck.pixel(10, 10), 0u);
    }
}

// Bank lines that lead back to a list still being read: that list is logged and skipped,
// and the lists around it are read on. The 26 bytes of the last case once made 2^32 - 1
// list reads.
TEST_F(PicblurBanks, BankLinesLeadingBackToAnOpenListAreSkipped)
{
    struct {
        const char *name;
        std::vector<std::pair<const char *, const char *>> lists; // (file under pictures\t\, text)
        std::vector<std::pair<const char *, int>> entries;        // (name, bank) in table order
        std::vector<const char *> logged;
    } const cases[] = {
        {"a folder naming itself",
         {{"list.txt", "bank,1,loop\n"}, {"loop\\list.txt", "bank,2,loop\na a.tga\n"}},
         {{"a.tga", 1}},
         {"picblur: list loop pictures\\t\\loop\\list.txt skipped"}},
        {"a ring of two folders",
         {{"list.txt", "bank,1,p\n"},
          {"p\\list.txt", "a a.tga\nbank,2,q\n"},
          {"q\\list.txt", "b b.tga\nbank,3,p\nc c.tga\n"}},
         {{"a.tga", 1}, {"b.tga", 2}, {"c.tga", 2}},
         {"picblur: list loop pictures\\t\\p\\list.txt skipped"}},
        {"the folder itself, twice",
         {{"list.txt", "bank,1,.\nbank,2,.\n"}},
         {},
         {"picblur: list loop pictures\\t\\.\\list.txt skipped"}},
    };
    folder("t");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        source_data_tree files;
        for (const auto &[file, text] : c.lists)
            files.put(std::string("pictures\\t\\") + file, text);
        for (const char *pic : {"a.tga", "b.tga", "c.tga"})
            for (const char *sub : {"loop\\", "p\\", "q\\"})
                files.put(std::string("pictures\\t\\") + sub + pic, picblur_flat_tga(2, 2, 0));
        log_capture log;
        start();
        ASSERT_EQ(count(), static_cast<int32_t>(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_STREQ(entry(static_cast<int32_t>(i)).name, c.entries[i].first);
            EXPECT_EQ(entry(static_cast<int32_t>(i)).bank, c.entries[i].second);
        }
        for (const char *line : c.logged)
            EXPECT_TRUE(log.has(line)) << line;
        EXPECT_FALSE(log.contains("max lists"));
    }
}

// Lists without a loop that are reached by many bank lines are read each time, up to a bound
// for the whole table: twelve levels of two bank lines to the next level would read the
// last level's list 4096 times (8191 list reads in all).
TEST_F(PicblurBanks, ListReadsOfOneTableAreBounded)
{
    folder("t");
    tree.put("pictures\\t\\list.txt", "bank,1,l1\nbank,2,l1\n");
    for (int level = 1; level < 12; ++level) {
        const std::string next = "l" + std::to_string(level + 1);
        tree.put("pictures\\t\\l" + std::to_string(level) + "\\list.txt",
                 "bank,1," + next + "\nbank,2," + next + "\n");
    }
    // The twelfth level's list is missing: each read of it logs an access error.
    log_capture log;
    start();
    EXPECT_EQ(count(), 0);
    int missing = 0;
    for (const std::string &line : log.lines())
        missing += line == "picblur access error: pictures\\t\\l12\\list.txt";
    EXPECT_GT(missing, 0);
    EXPECT_LT(missing, picblur_max_lists);
    EXPECT_TRUE(log.has("Picblur: max lists reached (4096)"));
    // The next table starts a new count.
    log.clear();
    start();
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "Picblur: max lists reached (4096)"), 1);
}

TEST_F(PicblurBanks, ALongLineIsSplitAndTheTableStopsAt1024Silently)
{
    folder("t");
    // 260 characters: the reader takes the first 254 ("q", blanks, "x": the file "x", which
    // cannot be read) and then the rest, "r a.tga", as a line of its own.
    std::string list = "q" + std::string(252, ' ') + "xr a.tga\n";
    for (int i = 0; i < 1030; ++i)
        list += "p a.tga\n";
    tree.put("pictures\\t\\list.txt", list);
    tree.put("pictures\\t\\a.tga", picblur_flat_tga(2, 2, 0));
    log_capture log;
    start();
    ASSERT_EQ(count(), picblur_max_entries);
    EXPECT_EQ(entry(0).key, 'R');
    EXPECT_STREQ(entry(0).name, "a.tga");
    EXPECT_EQ(entry(1).key, 'P');
    EXPECT_TRUE(log.contains("pictures\\t\\x"));
    EXPECT_FALSE(log.contains("max files"));
}

TEST_F(PicblurBanks, RowBuffersHoldEveryStillUnscaledOrAtTheFrameWidth)
{
    struct {
        int32_t fw, fh; // render size
        const char *pics; // list lines
        int32_t bw, bh;   // row buffer size
    } const cases[] = {
        {64, 48, "a small.tga\n", 64, 48},         // 20 x 10: fitted 64 x 32, at least the frame
        {64, 48, "a tall.tga\n", 64, 320},         // 20 x 100: fitted 64 x 320
        {64, 48, "a big.tga\nb small.tga\n", 200, 150},
        {64, 48, "g anim.gif\n", 32, 32},          // animations are not counted
    };
    tree.put("pictures\\t\\small.tga", picblur_flat_tga(20, 10, 1));
    tree.put("pictures\\t\\tall.tga", picblur_flat_tga(20, 100, 1));
    tree.put("pictures\\t\\big.tga", picblur_flat_tga(200, 150, 1));
    ASSERT_TRUE(picblur_write_gif("dat/pictures/t/anim.gif", 300, 300, {0xFF}));
    folder("t");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pics);
        env.resize(c.fw, c.fh);
        tree.put("pictures\\t\\list.txt", c.pics);
        start();
        EXPECT_EQ(picblur_row_buffers[3].width, c.bw);
        EXPECT_EQ(picblur_row_buffers[3].height, c.bh);
        picblur_forget();
    }
}

// Message 14 appends an announced picture (kind 0 only); a "load" line appends a file and,
// once the table is full, logs once.
TEST_F(PicblurBanks, AnnouncedPicturesAndLoadLinesAreAppended)
{
    folder("<none>");
    tree.put("extra.tga", picblur_flat_tga(70, 40, 0x112233));
    ASSERT_TRUE(picblur_write_gif("dat/moving.gif", 16, 8, {0xFF, 0xFF00}));
    start();
    picture announced{};
    ASSERT_EQ(img_alloc_rgba(&announced, 10, 10), 1);
    module_msg news{};
    news.pic = &announced;
    news.pic_kind = 1;
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(count(), 0);
    news.pic_kind = 0;
    deck.send(module_msg_picture_news, news);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(entry(0).pic.pixels, announced.pixels);

    deck.read_line("load,Q extra.tga name=Sunset other name=last");
    deck.read_line("load,w moving.gif");
    deck.read_line("load,e nothing.tga");
    deck.read_line("load,");
    // Files outside the data folder are refused, by ".." or by a full path.
    {
        const auto bytes = picblur_flat_tga(70, 40, 0x112233);
        FILE *f = std::fopen((tree.path() / "outside.tga").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    deck.read_line("load,o ..\\outside.tga");
    deck.read_line("load,o " + (tree.path() / "outside.tga").string());
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(entry(1).key, 'Q');
    EXPECT_STREQ(entry(1).name, "extra.tga");
    EXPECT_STREQ(entry(1).label, "last");
    EXPECT_NE(imgcache_find("extra.tga"), nullptr);
    EXPECT_EQ(entry(2).animated, 1);
    EXPECT_EQ(entry(2).on_demand, 1);
    EXPECT_EQ(picblur_row_buffers[0].width, 70); // grown for the new still

    // The "pic" line finds an entry by its label as well as by its name.
    deck.read_line("pic,last");
    EXPECT_EQ(inst().index, 1);

    picblur_count.store(picblur_max_entries);
    log_capture log;
    deck.read_line("load,r extra.tga");
    deck.read_line("load,r extra.tga");
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(count(), picblur_max_entries);
    int logged = 0;
    for (const std::string &line : log.lines())
        logged += line == "Picblur: max files reached (1024)";
    EXPECT_EQ(logged, 1);
    picblur_count.store(3);
    picture_free(&announced);
}

// The references of a picture loaded on first use, across decks.
TEST_F(PicblurBanks, OnDemandPixelsLiveWhileADeckHoldsThem)
{
    folder("t");
    tree.put("pictures\\t\\list.txt", "bank,1,sky,noload\n");
    tree.put("pictures\\t\\sky\\list.txt", "a a.tga\nb b.tga\n");
    tree.put("pictures\\t\\sky\\a.tga", picblur_flat_tga(64, 48, 0x808080));
    tree.put("pictures\\t\\sky\\b.tga", picblur_flat_tga(64, 48, 0x404040));
    source_deck second(env, picblur_proc, 1);
    start({&deck, &second});
    picblur_entry &a = entry(0);
    ASSERT_EQ(a.on_demand, 1);
    EXPECT_EQ(a.pic.pixels, nullptr);

    deck.render();
    second.render();
    EXPECT_EQ(a.ref_count.load(), 2);
    ASSERT_NE(a.pic.pixels, nullptr);
    EXPECT_EQ(inst(deck).holds_ref, 1);

    deck.key_down('W'); // to b: a stays for the second deck
    EXPECT_EQ(inst(deck).index, 1);
    EXPECT_EQ(a.ref_count.load(), 1);
    EXPECT_NE(a.pic.pixels, nullptr);

    // Message 8: the copy holds the reference too; message 7 gives it back.
    // Message 8: the copy holds the reference too; message 7 of the copy gives it back.
    second.send(module_msg_copied);
    EXPECT_EQ(a.ref_count.load(), 2);
    second.send(module_msg_close);
    EXPECT_EQ(a.ref_count.load(), 1);
    EXPECT_EQ(inst(second).holds_ref, 0);
    // A pasted state takes its reference as a copied one does.
    inst(second).holds_ref = 1; // the instance the copy came from
    second.send(module_msg_pasted);
    EXPECT_EQ(a.ref_count.load(), 2);
    second.send(module_msg_close);
    EXPECT_EQ(a.ref_count.load(), 1);
    inst(second).holds_ref = 1;

    second.render();
    second.key_down('W'); // the last deck on a lets go: the pixels are freed
    EXPECT_EQ(inst(second).index, 1);
    EXPECT_EQ(a.ref_count.load(), 0);
    EXPECT_EQ(a.pic.pixels, nullptr);
    deck.render();

    // Releasing a reference the deck does not hold changes nothing.
    second.send(module_msg_close);
    second.send(module_msg_close);
    EXPECT_EQ(entry(1).ref_count.load(), 1);

    // The next deck that selects it loads it again.
    deck.key_down('Q');
    deck.render();
    EXPECT_EQ(a.ref_count.load(), 1);
    EXPECT_NE(a.pic.pixels, nullptr);
    // The trail after a (0x80), b (0x40) and a again through the blend table at blur 64:
    // 63 (63 * 128 / 127), then 31 + 31, then 31 + 63.
    EXPECT_EQ(deck.pixel(5, 5) & 0xFFFFFFu, 0x5E5E5Eu);
}

// Colour-mapped pictures read at load and on first use: their palettes go with the load,
// leaving nothing behind for LeakSanitizer to report.
TEST_F(PicblurBanks, ColourMappedPicturesLeaveNoPalettes)
{
    folder("t");
    tree.put("pictures\\t\\list.txt", "a mapped.tga\nbank,1,sky,noload\n");
    tree.put("pictures\\t\\mapped.tga", tga_colour_mapped(2, 2));
    tree.put("pictures\\t\\sky\\list.txt", "b b.tga\n");
    tree.put("pictures\\t\\sky\\b.tga", tga_colour_mapped(2, 2));
    start();
    ASSERT_EQ(count(), 2);
    ASSERT_NE(entry(0).pic.pixels, nullptr);
    EXPECT_EQ(entry(0).pic.palette_planes, nullptr);
    ASSERT_EQ(entry(1).on_demand, 1);
    deck.render();
    deck.key_down('1'); // bank 1: its first picture, read on first use
    deck.render();
    EXPECT_EQ(inst().index, 1);
    ASSERT_NE(entry(1).pic.pixels, nullptr);
    EXPECT_EQ(entry(1).pic.palette_planes, nullptr);
    deck.send(module_msg_close);
}

TEST_F(PicblurBanks, AFailedLoadOnFirstUseIsLoggedAndShowsTheErrorPicture)
{
    folder("t");
    tree.put("pictures\\t\\list.txt", "bank,0,sky,noload\n");
    tree.put("pictures\\t\\sky\\list.txt", "a a.tga\n");
    tree.put("pictures\\t\\sky\\a.tga", picblur_flat_tga(64, 48, 0x808080));
    start();
    ASSERT_EQ(count(), 1);
    std::filesystem::remove(tree.path() / "dat/pictures/t/sky/a.tga");
    log_capture log;
    deck.fill(0x55555555u);
    deck.render();
    deck.render(); // the error is remembered: no second attempt, no second line
    EXPECT_EQ(inst().load_error, 1);
    EXPECT_EQ(inst().holds_ref, 0);
    EXPECT_EQ(entry(0).ref_count.load(), 0);
    int logged = 0;
    for (const std::string &line : log.lines())
        logged += line == "picblur: load error pictures\\t\\sky\\a.tga";
    EXPECT_EQ(logged, 1);
    // Cleared, with the diagonal from (0, 0): half-alpha white on black.
    EXPECT_EQ(deck.pixel(63, 0), 0u);
    EXPECT_GT(deck.pixel(4, 3) & 0xFF, 0u);
}

} // namespace
