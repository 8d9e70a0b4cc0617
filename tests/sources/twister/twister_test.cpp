// The twister source: its tables, phase, mapping, keys, state lines, panel and its guards
// against frames, pictures and shadings it cannot use.
#include "gui/panel.h"
#include "tests/sources/twister/twister_support.h"
#include "tests/support/log_capture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST_F(TwisterDeck, TablesHoldTheirSampleValues)
{
    tree.put("twister\\d.tga", twister_grey_tga(1536, 1536, [](int x, int y) { return (x + 2 * y) & 255; }));
    start(false);
    ASSERT_TRUE(loaded);
    struct {
        const int32_t *table;
        int i;
        int32_t expect;
    } const cases[] = {
        {twister_centre_x, 0, 640},  {twister_centre_x, 256, 768}, {twister_centre_x, 768, 512},
        {twister_centre_y, 0, 488},  {twister_centre_y, 512, 232}, {twister_depth, 0, 1023},
        {twister_depth, 4, 992},     {twister_depth, 2047, 300},   {twister_step, 0, 0},
        {twister_step, 512, 384},    {twister_step, 1024, 512},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.table[c.i], c.expect) << c.i;
    EXPECT_EQ(twister_angle_map[768][768], 0);
    EXPECT_EQ(twister_angle_map[768][769], 1023); // straight right
    EXPECT_EQ(twister_angle_map[769][768], 257);  // straight down: 512 - 255
    EXPECT_EQ(twister_angle_map[768][700], 512);  // left
    // d / 2 plus the shading byte of the cell: sqrt(3^2 + 4^2) = 5 at row 3, column 4.
    EXPECT_EQ(twister_radius_map[3][4], 2 + ((4 + 6) & 255));
    EXPECT_EQ(twister_radius_map[100][0], 50 + 200);
}

// The render's maps are indexed by a pixel's offset from its centre, in all four quadrants,
// and hold the step and the depth of the radius at |dy|, |dx| and the direction at the offset.
TEST_F(TwisterDeck, TheRendersMapsHoldTheStepDepthAndDirectionOfEachOffset)
{
    tree.put("twister\\d.tga", twister_grey_tga(1536, 1536, [](int x, int y) { return (x + 2 * y) & 255; }));
    start(false);
    ASSERT_TRUE(loaded);
    // By hand at (4, 3) and its mirrors: radius 2 + 10 = 12, step trunc(128 x sin(12 x
    // 0.00306796)) + 6 = 4 + 6, depth 1023 - trunc(sqrt(3 x 1023)) = 968.
    for (auto [dx, dy] : {std::pair{4, 3}, {-4, 3}, {4, -3}, {-4, -3}}) {
        EXPECT_EQ(twister_map_step(twister_map[768 + dy][768 + dx]), 10u) << dx << "," << dy;
        EXPECT_EQ(twister_map_texel(twister_map[768 + dy][768 + dx]) & 1023u, 968u) << dx << "," << dy;
    }
    const std::pair<int, int> offsets[] = {{0, 0},    {7, -2},      {-7, 2},     {-300, -41},
                                           {300, 41}, {-768, -768}, {767, 767},  {-768, 767},
                                           {767, 0},  {0, -488}};
    for (auto [dx, dy] : offsets) {
        const int32_t radius = twister_radius_map[std::abs(dy)][std::abs(dx)];
        const uint32_t entry = twister_map[768 + dy][768 + dx];
        EXPECT_EQ(twister_map_step(entry), static_cast<uint32_t>(twister_step[radius])) << dx << "," << dy;
        EXPECT_EQ(twister_map_texel(entry),
                  static_cast<uint32_t>(twister_angle_map[768 + dy][768 + dx] * 1024 + twister_depth[radius]))
            << dx << "," << dy;
    }
}

TEST_F(TwisterDeck, ThePhaseStepsAFifthOfAPixelAMillisecondAndWraps)
{
    start();
    deck.time_step(20);
    EXPECT_EQ(twister_phase.load(), 4.0f);
    twister_phase.store(1021.0f);
    deck.time_step(20); // 1025 is above 1023: 2
    EXPECT_EQ(twister_phase.load(), 2.0f);
}

class TwisterMapping : public TwisterDeck {
protected:
    void SetUp() override
    {
        world.add("tex", "other", 1024, 1024, twister_texel);
        start();
        ASSERT_TRUE(loaded);
    }
};

// The first pixel, worked out by hand from the formulas. Phase 0: centre (640, 488), dx -640,
// dy -488, distance 804 -> a 402, depth 1023 - trunc(sqrt(100 x 1023)) = 704; direction
// atan(488 / 640) x 161.70142 = 105.35 -> 512 + 105 = 617.
TEST_F(TwisterMapping, TheFirstPixelFollowsTheCentreOfThePhase)
{
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), twister_texel(704, 617));
    // Phase 256: centre (768, 360), dx -768, dy -360: distance 848 -> a 424, depth 1023 - 329;
    // atan(360 / 768) x 161.70142 = 70.83 -> 582.
    twister_phase.store(256.0f);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), twister_texel(694, 582));
}

// The second pixel's centre follows the first pixel's step. Phase 0: the first pixel's a 402
// gives step trunc(128 x sin(402 x 0.00306796)) + 201 = 120 + 201 = 321, centre (640 + 117,
// 360 - 49) = (757, 311); pixel (1, 0): dx -756, dy -311, distance 817 -> a 408, depth
// 1023 - trunc(sqrt(102 x 1023)) = 700; atan(311 / 756) x 161.70142 = 63.11 -> 575.
TEST_F(TwisterMapping, TheNextPixelsCentreFollowsThePreviousPixelsStep)
{
    deck.render();
    EXPECT_EQ(deck.pixel(1, 0), twister_texel(700, 575));
}

// The first rows of the mapping as the chain gives them, one pixel after another from the
// frame's first, by the load-time tables: the texels of twister_texel at (column, row).
std::vector<uint32_t> chained_rows(int32_t rows, int32_t phase, int32_t offset)
{
    std::vector<uint32_t> out(static_cast<size_t>(rows) * 1280);
    int32_t prev = 0;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < 1280; ++x) {
            const int32_t idx = (prev + phase) & 2047;
            const int32_t dx = x - twister_centre_x[idx], dy = y - twister_centre_y[idx];
            const int32_t a = twister_radius_map[std::abs(dy)][std::abs(dx)];
            out[static_cast<size_t>(y) * 1280 + x] =
                twister_texel((offset + twister_depth[a]) & 1023, twister_angle_map[768 + dy][768 + dx]);
            prev = twister_step[a];
        }
    return out;
}

// The render walks the chain in bands of rows side by side; every pixel must still be the one
// the single walk from the frame's first pixel gives, at heights whose bands are equal, of
// unequal length and empty, over a shading that makes the steps uneven.
TEST_F(TwisterDeck, EveryPixelIsTheOneTheChainFromTheFirstPixelGives)
{
    tree.put("twister\\d.tga", twister_grey_tga(1536, 1536, [](int x, int y) { return (x * 7 + y * 13) & 255; }));
    world.add("tex", "other", 1024, 1024, twister_texel);
    start(false);
    ASSERT_TRUE(loaded);
    struct {
        int32_t height;
        float phase;
    } const cases[] = {{720, 0.0f}, {720, 777.0f}, {100, 300.0f}, {4, 5.0f}};
    for (const auto &c : cases) {
        env.resize(1280, c.height);
        world.resize();
        twister_phase.store(c.phase);
        deck.render();
        const std::vector<uint32_t> expect = chained_rows(c.height, static_cast<int32_t>(c.phase), 0);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < 1280; ++x)
                ASSERT_EQ(deck.pixel(x, y), expect[static_cast<size_t>(y) * 1280 + x])
                    << "height " << c.height << " phase " << c.phase << " at " << x << "," << y;
    }
}

TEST_F(TwisterMapping, TheSpectrumShiftsTheColumns)
{
    static float bands[1024];
    const source_engine_links saved = source_links;
    source_links.spectrum = [] { return bands; };
    struct {
        float band0;
        int32_t gain;
        int32_t column;
    } const cases[] = {{0, 255, 704}, {1.0f, 3, 707}, {-1.0f, 1, (255 + 704) & 1023}, {2.0f, 200, (400 % 256 + 704) & 1023}};
    instance().fft = 1;
    for (const auto &c : cases) {
        bands[0] = c.band0;
        instance().fft_gain = c.gain;
        deck.render();
        EXPECT_EQ(deck.pixel(0, 0), twister_texel(c.column, 617)) << c.band0;
    }
    instance().fft = 0; // off: no offset whatever the spectrum
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), twister_texel(704, 617));
    source_links = saved;
}

TEST_F(TwisterMapping, OtherFrameSizesShowTheClippedMappingInBlack)
{
    twister_phase.store(300.0f);
    deck.render();
    std::vector<uint32_t> full(deck.frame(), deck.frame() + 1280 * 720);
    for (auto [w, h] : {std::pair{64, 48}, {1920, 1080}, {1280, 100}, {2000, 720}}) {
        env.resize(w, h);
        world.resize();
        deck.fill(0xDEADBEEFu);
        deck.render();
        for (int y = 0; y < h; y += (y < 40 ? 1 : 37))
            for (int x = 0; x < w; x += (x < 40 ? 1 : 41)) {
                const uint32_t expect = x < 1280 && y < 720 ? full[static_cast<size_t>(y) * 1280 + x] : 0u;
                ASSERT_EQ(deck.pixel(x, y), expect) << w << "x" << h << " at " << x << "," << y;
            }
        EXPECT_EQ(deck.frame()[static_cast<size_t>(w) * h], 0xDEADBEEFu) << "the spare row is not written";
    }
}

TEST_F(TwisterDeck, AnEmptyListIsBlackAndItsKeysNeverDivide)
{
    start();
    deck.fill(0x12345678u);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    EXPECT_EQ(deck.pixel(1279, 719), 0u);
    deck.key_down('W');
    EXPECT_EQ(deck.working_as<twister_state>().pic, 0);
    deck.key_down('Q');
    EXPECT_EQ(deck.working_as<twister_state>().pic, -1);
    deck.store_working();
    deck.render();
    EXPECT_EQ(deck.pixel(5, 5), 0u);
    EXPECT_EQ(deck.write_state(), std::vector<std::string>{"pic,unknown"});
}

TEST_F(TwisterDeck, KeysAndStateLines)
{
    world.add("a", "other", 1024, 1024, 1u);
    world.add("b", "other", 1024, 1024, 2u);
    world.add("c", "other", 1024, 1000, 3u); // not 1024 x 1024: not taken
    world.add("own", "twister", 1024, 1024, 4u);
    picture *foreign = world.add("small", "other", 16, 16, 5u);
    (void)foreign;
    start();
    ASSERT_EQ(source_picture_count(twister_pictures), 2);
    twister_state &w = deck.working_as<twister_state>();
    EXPECT_EQ(w.fft_gain, 255);
    deck.key_down('Q');
    EXPECT_EQ(w.pic, 1);
    deck.key_down('W');
    EXPECT_EQ(w.pic, 0);
    deck.key_down('F');
    EXPECT_EQ(w.fft, 1);
    deck.key_down('F');
    EXPECT_EQ(w.fft, 0);
    deck.key_down('W', source_deck::lctrl);
    EXPECT_EQ(w.pic, 0);

    struct {
        const char *line;
        int32_t pic;
    } const lines[] = {{"pic,b", 1}, {"pic,0", 0}, {"pic,7", 0}, {"pic,B", 1}, {"pic,small", 1}, {"pic,-1", 1}};
    for (const auto &l : lines) {
        deck.read_line(l.line);
        EXPECT_EQ(instance().pic, l.pic) << l.line;
    }
    EXPECT_EQ(deck.write_state(), std::vector<std::string>{"pic,b"});
    deck.read_line("fft,0"); // on, whatever the value
    EXPECT_EQ(instance().fft, 1);
}

TEST_F(TwisterDeck, RefusesListPicturesOfAnotherSizeAndAMissingShading)
{
    std::vector<uint8_t> body(1024u * 1024u * 4u, 9);
    tree.put("twister\\good.tga", tga_file(2, 32, 1024, 1024, body, 0, 8));
    tree.put("twister\\small.tga", tga_file(2, 32, 512, 512, std::vector<uint8_t>(512u * 512u * 4u, 9), 0, 8));
    tree.put("twister\\grey.tga", twister_grey_tga(1024, 1024, [](int, int) { return 7; }));
    tree.put("twister\\list.txt", "Good.tga\nsmall.tga\ngrey.tga\nmissing.tga\n");
    log_capture log;
    start(false); // no d.tga
    EXPECT_FALSE(loaded);
    ASSERT_EQ(source_picture_count(twister_pictures), 1);
    EXPECT_EQ(twister_pictures.entries[0]->width, 1024);
    for (const char *refused : {"small", "grey", "missing"})
        EXPECT_TRUE(log.has(std::string("error loading twister picture twister\\") + refused + ".tga")) << refused;
    EXPECT_TRUE(log.contains("d.tga"));
    deck.fill(0x12345678u);
    deck.render(); // no tables: black
    EXPECT_EQ(deck.pixel(640, 360), 0u);

    // A shading of too few bytes is refused as well.
    twister_forget_pictures();
    tree.put("twister\\d.tga", twister_grey_tga(1536, 1535, [](int, int) { return 0; }));
    EXPECT_FALSE(deck.load("twister"));
    tree.put("twister\\d.tga", twister_grey_tga(1536, 1536, [](int, int) { return 0; }));
    EXPECT_TRUE(deck.load("twister"));
}

// A colour-mapped picture's palettes go with its load: a list naming one leaves nothing
// behind for LeakSanitizer to report.
TEST_F(TwisterDeck, AColourMappedPictureLeavesNoPalettes)
{
    tree.put("twister\\mapped.tga", tga_colour_mapped(2, 2));
    tree.put("twister\\list.txt", "mapped.tga\n");
    log_capture log;
    start();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(source_picture_count(twister_pictures), 0);
    EXPECT_TRUE(log.has("error loading twister picture twister\\mapped.tga"));
}

TEST_F(TwisterDeck, OnePanelBlackWithTheGainBar)
{
    start();
    const auto slots = deck.build_panels();
    ASSERT_NE(slots[0], nullptr);
    EXPECT_STREQ(slots[0]->name, "BLACK");
    const panel_item *help = slots[0]->first_item;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->type, item_custom);
    const panel_item *bar = help->next;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->type, item_fader);
    EXPECT_EQ(bar->column, 38);
    EXPECT_EQ(bar->row, 0);
    const auto *d = static_cast<const fader_item *>(bar->descriptor);
    EXPECT_STREQ(d->label, "hi");
    EXPECT_EQ(d->width, 2);
    EXPECT_EQ(d->height, 8);
    EXPECT_EQ(d->min, 0);
    EXPECT_EQ(d->max, 255);
    EXPECT_EQ(d->value, &twister_working.fft_gain);
    EXPECT_EQ(bar->next, nullptr);
}

} // namespace
