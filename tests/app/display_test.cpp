// The display list, the devices' create, present and release through an in-memory backend,
// the frame-copy callbacks, and one frame presented through the window system.
#include "tests/app/display_fake.h"

#include "app/shell.h"
#include "core/config.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "gfx/scale.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ---- The list -----------------------------------------------------------------------------

std::vector<int> listed_ids()
{
    // Walks the linked list in order. The default driver shows as 0, the fake's monitors as 1 and
    // up.
    std::vector<int> ids;
    for (display_device *d = displays.first; d; d = d->next)
        ids.push_back(d->guid.bytes[0]);
    return ids;
}

// The counter counts callbacks, the default driver's included. With two monitors it goes 1, 2, 3,
// and the first monitor takes the place of the default record. With three monitors it reaches 3 at
// the second one, so the third is not listed.
TEST(DisplayList, EnumerationKeepsTheDefaultDriverOnlyUntilADeviceFollows)
{
    struct enum_case {
        int monitors;
        std::vector<int> ids; // first identifier byte of each record, 0 the default driver
        int32_t counter;
    } cases[] = {
        {0, {0}, 1},
        {1, {1}, 2},
        {2, {1, 2}, 3},
        {3, {1, 2}, 3}, // the counter stops the enumeration at 3
    };
    for (const enum_case &c : cases) {
        SCOPED_TRACE(c.monitors);
        // A new scope for each row; otherwise the counter and the records of one row would carry
        // into the next.
        fake_display_scope fake;
        fake_world.monitors = c.monitors;
        EXPECT_EQ(display_list_enumerate(&displays), display_ok);
        EXPECT_EQ(listed_ids(), c.ids);
        EXPECT_EQ(displays.count, static_cast<int32_t>(c.ids.size()));
        EXPECT_EQ(display_enum_counter, c.counter);
        ASSERT_NE(display_list_get(&displays, 0), nullptr);
        // A null guid_ptr marks the default driver's record, so it must be null exactly where the
        // expected first identifier is 0.
        EXPECT_EQ(display_list_get(&displays, 0)->guid_ptr == nullptr, c.ids[0] == 0);
        // One past the end and -1 are the nearest indices outside the list; both must give null.
        EXPECT_EQ(display_list_get(&displays, static_cast<int32_t>(c.ids.size())), nullptr);
        EXPECT_EQ(display_list_get(&displays, -1), nullptr);
    }
}

TEST(DisplayList, ALaterEnumerationAppendsOnlyWhatIsNew)
{
    fake_display_scope fake;
    fake_world.monitors = 2;
    display_list_enumerate(&displays);
    // Releases the devices but keeps their records and the counter, so the second enumeration
    // starts from a list of 1, 2 and a counter of 3.
    display_list_release_all(&displays);
    fake_world.monitors = 3;
    display_list_enumerate(&displays);
    // The counter passed 3 already: the default driver and the third monitor are appended,
    // the two listed monitors are not listed twice.
    EXPECT_EQ(listed_ids(), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(displays.count, 4);
}

TEST(DisplayList, AFailedEnumerationListsNothing)
{
    fake_display_scope fake;
    fake_world.enumerate_result = display_fail;
    EXPECT_LT(display_list_enumerate(&displays), 0);
    EXPECT_EQ(display_list_get(&displays, 0), nullptr);
    EXPECT_FALSE(display_enum_callback(nullptr, nullptr)); // no list: stop
}

TEST(DisplayList, AddRefusesAnIdentifierListedAlready)
{
    fake_display_scope fake;
    display_guid a{}, b{};
    a.bytes[0] = 7;
    b.bytes[0] = 8;
    EXPECT_EQ(display_list_add(&displays, &a), display_ok);
    EXPECT_EQ(display_list_add(&displays, &b), display_ok);
    // The refused add must leave the list as it was, without a second 7 at the end.
    EXPECT_EQ(display_list_add(&displays, &a), display_fail);
    EXPECT_EQ(listed_ids(), (std::vector<int>{7, 8}));
    EXPECT_EQ(display_enum_counter, 0); // adding does not count as enumerating
}

TEST(DisplayList, ModeAndCallbacksGoToListedRecordsOnly)
{
    fake_display_scope fake;
    display_list_enumerate(&displays);
    display_device *d = display_list_get(&displays, 0);
    // 640 x 480 x 32 is the mode a record has before one is set.
    EXPECT_EQ(d->width, 640);
    EXPECT_EQ(d->height, 480);
    EXPECT_EQ(d->bits, 32);
    display_set_mode(&displays, 0, 1280, 720, 32);
    display_set_draw_callback(&displays, 0, gui_draw_callback);
    display_set_pre_draw(&displays, 0, [] {});
    // The list holds one record here, so index 3 names nothing. The checks below show that record
    // 0 keeps its own mode and callback.
    display_set_mode(&displays, 3, 1, 1, 1);           // nothing
    display_set_draw_callback(&displays, 3, nullptr); // nothing
    EXPECT_EQ(d->width, 1280);
    EXPECT_EQ(d->height, 720);
    EXPECT_EQ(d->draw, gui_draw_callback);
    EXPECT_NE(d->pre_draw, nullptr);
}

// ---- Create, present, release --------------------------------------------------------------

class Devices : public ::testing::Test {
protected:
    // Runs after the member fake has been constructed, so the list starts empty and the fake
    // backend answers. It leaves two records with identifiers 1 and 2, and clears the log so that
    // a test sees only its own calls.
    void SetUp() override
    {
        fake_world.monitors = 2;
        display_list_enumerate(&displays);
        fake_world.calls.clear();
        draws = 0;
    }
    display_device *node(int n) { return display_list_get(&displays, n); }
    fake_display_scope fake;
    // Static because the draw callback is a plain function pointer and cannot reach the fixture
    // object.
    static inline int draws = 0;
    // Marks the first byte of row 0 and of row 1. The second mark lands where the pitch passed in
    // says, so a test can tell which pitch the callback got.
    static void counting_draw(uint8_t *memory, int32_t pitch)
    {
        ++draws;
        memory[0] = 0x42;
        memory[pitch] = 0x43;
    }
};

TEST_F(Devices, CreateBindsTheWindowAndSetsLevelAndMode)
{
    display_set_mode(&displays, 1, 800, 600, 32);
    EXPECT_EQ(display_create(node(0), 5, 1), display_ok);
    EXPECT_EQ(display_create(node(1), 5, 0), display_ok);
    EXPECT_EQ(node(0)->window, 5u);
    // The third argument decides both the driver and the level. With 1 the object is created on
    // the default driver, although the record holds identifier 1, and the level is 0x13. With 0
    // the record's own identifier is used and the level is 0x293.
    EXPECT_EQ(fake_world.calls, (std::vector<std::string>{"create_object default", "level 5 0x13",
                                                           "mode 640x480x32", "create_object 2",
                                                           "level 5 0x293", "mode 800x600x32"}));
}

TEST_F(Devices, CreateStopsAtTheFirstFailure)
{
    // Each step lets the creation get one stage further: no window, a window that does not exist,
    // a refused object, a refused mode. The first two must fail before the backend is asked for
    // anything.
    EXPECT_EQ(display_create(node(0), 0, 1), display_fail); // no window
    fake_world.window_exists = false;
    EXPECT_EQ(display_create(node(0), 5, 1), display_fail);
    EXPECT_TRUE(fake_world.calls.empty());
    fake_world.window_exists = true;
    // Used up by the next call, so the creation after it gets past the object and fails at the
    // mode.
    fake_world.create_object_failures = 1;
    EXPECT_EQ(display_create(node(0), 5, 1), display_fail);
    EXPECT_EQ(fake_world.calls, (std::vector<std::string>{"create_object default"}));
    fake_world.mode_ok = [](int32_t, int32_t) { return false; };
    EXPECT_EQ(display_create(node(0), 5, 1), display_fail);
    EXPECT_NE(node(0)->object, 0u); // kept for the release
    EXPECT_EQ(display_create_surfaces(node(1)), display_fail); // no object
}

TEST_F(Devices, PresentLocksDrawsUnlocksAndFlips)
{
    display_set_draw_callback(&displays, 0, counting_draw);
    EXPECT_EQ(display_present(node(0)), display_fail); // not created
    ASSERT_EQ(display_create(node(0), 5, 1), display_ok);
    ASSERT_EQ(display_create_surfaces(node(0)), display_ok);
    // Drops the creation's calls, so the list below holds those of the present alone.
    fake_world.calls.clear();
    EXPECT_EQ(display_present(node(0)), display_ok);
    EXPECT_EQ(fake_world.calls, (std::vector<std::string>{"lock", "unlock", "flip"}));
    EXPECT_EQ(draws, 1);
    const std::vector<uint8_t> &buffer = fake_world.buffers[node(0)->back_buffer];
    EXPECT_EQ(buffer[0], 0x42);
    // 640 x 4 + 16 = 2576 is the start of row 1 in the fake's buffer. A callback given the bare
    // row size would have marked byte 2560.
    EXPECT_EQ(buffer[640 * 4 + 16], 0x43); // the pitch the lock gave
}

TEST_F(Devices, PresentWithoutCallbackShowsNothingAndSucceeds)
{
    static int hooks = 0;
    // A lambda without captures can reach only a static, and a static keeps its value when the
    // test is repeated in one process, so it is reset here.
    hooks = 0;
    display_set_pre_draw(&displays, 0, [] { ++hooks; });
    ASSERT_EQ(display_create(node(0), 5, 1), display_ok);
    ASSERT_EQ(display_create_surfaces(node(0)), display_ok);
    fake_world.calls.clear();
    EXPECT_EQ(display_present(node(0)), display_ok);
    // Without a draw callback the present neither locks nor flips, but the pre-draw hook still
    // runs once.
    EXPECT_TRUE(fake_world.calls.empty());
    EXPECT_EQ(hooks, 1);
}

TEST_F(Devices, LostSurfacesAndFailedLocks)
{
    // The same device goes through the rows in turn, so a failed present must leave it usable for
    // the next. In the first row the restore succeeds and the same call goes on to draw. In the
    // last the lock fails, and neither an unlock nor a flip may follow.
    struct lost_case {
        const char *name;
        bool lost, restore_works, lock_fails;
        int32_t result;
        int draws;
        std::vector<std::string> calls;
    } cases[] = {
        {"restored at once", true, true, false, display_ok, 1, {"restore", "lock", "unlock", "flip"}},
        {"restore fails", true, false, false, display_fail, 0, {"restore"}},
        {"lock fails", false, true, true, display_fail, 0, {"lock"}},
    };
    display_set_draw_callback(&displays, 0, counting_draw);
    ASSERT_EQ(display_create(node(0), 5, 1), display_ok);
    ASSERT_EQ(display_create_surfaces(node(0)), display_ok);
    for (const lost_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each row, because a successful restore clears the flag and a failed one leaves
        // it set.
        fake_world.lost = c.lost;
        fake_world.restore_works = c.restore_works;
        fake_world.lock_fails = c.lock_fails;
        fake_world.calls.clear();
        draws = 0;
        EXPECT_EQ(display_present(node(0)), c.result);
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(fake_world.calls, c.calls);
    }
}

TEST_F(Devices, ReleaseInAnyStateKeepsIdentifierModeAndCallbacks)
{
    display_set_mode(&displays, 1, 1024, 768, 32);
    display_set_draw_callback(&displays, 1, counting_draw);
    display_device *d = node(1);
    // A copy, since the record itself is what the release could change.
    const display_guid guid = d->guid;

    display_release(d); // listed: nothing to release
    EXPECT_TRUE(fake_world.calls.empty());

    ASSERT_EQ(display_create(d, 5, 0), display_ok);
    fake_world.calls.clear();
    display_release(d); // created
    // No surfaces were made, so only the object is released.
    EXPECT_EQ(fake_world.calls, (std::vector<std::string>{"release_object"}));

    ASSERT_EQ(display_create(d, 5, 0), display_ok);
    ASSERT_EQ(display_create_surfaces(d), display_ok);
    fake_world.calls.clear();
    display_release(d); // ready
    // The reverse of the order of creation: back buffer, primary surface, then the object they
    // were made from.
    EXPECT_EQ(fake_world.calls,
              (std::vector<std::string>{"release_back_buffer", "release_primary", "release_object"}));
    EXPECT_EQ(d->object, 0u);
    EXPECT_EQ(d->primary_surface, 0u);
    EXPECT_EQ(d->back_buffer, 0u);
    EXPECT_EQ(std::memcmp(d->guid.bytes, guid.bytes, 16), 0);
    // guid_ptr points into the record itself. Were it cleared, the record would look like the
    // default driver when created again.
    EXPECT_EQ(d->guid_ptr, &d->guid);
    EXPECT_EQ(d->width, 1024);
    EXPECT_EQ(d->height, 768);
    EXPECT_EQ(d->draw, counting_draw);
    // And it can be made again.
    ASSERT_EQ(display_create(d, 5, 0), display_ok);
    EXPECT_EQ(display_create_surfaces(d), display_ok);
}

TEST_F(Devices, ListWideOperations)
{
    // Creates the objects and the surfaces; the presents below need both.
    EXPECT_EQ(display_list_create_all(&displays, 5), display_ok);
    // A creation logs three calls (object, level, mode), so index 1 is the first device's level
    // and index 4 the second's. A surface made between the two creations would shift the second
    // level to index 5.
    EXPECT_EQ(fake_world.calls[1], "level 5 0x13");
    EXPECT_EQ(fake_world.calls[4], "level 5 0x293");
    display_set_draw_callback(&displays, 0, counting_draw);
    display_set_draw_callback(&displays, 1, counting_draw);
    fake_world.lock_fails = true;
    EXPECT_EQ(display_list_present_all(&displays), display_fail);
    fake_world.lock_fails = false;
    EXPECT_EQ(display_list_present_all(&displays), display_ok);
    // The failed round drew nothing, so the two draws come from the second round, one for each
    // device.
    EXPECT_EQ(draws, 2);

    // Empties the shared list and resets the fake world a second time. When this scope ends the
    // system's backend is back in use although the fixture's own scope still lives, so it has to
    // stay the last step of the test.
    fake_display_scope empty;
    EXPECT_EQ(display_list_create_all(&displays, 5), display_fail);
}

TEST_F(Devices, FillAndCopyStayInsideBothBuffers)
{
    // The pitches are 8 x 4 + 16 = 48 and 4 x 4 + 16 = 32 bytes, and the buffers 192 and 64 bytes.
    // Copying with the larger pitch or height would run past the smaller buffer.
    display_set_mode(&displays, 0, 8, 4, 32);
    display_set_mode(&displays, 1, 4, 2, 32); // smaller than the first
    ASSERT_EQ(display_list_create_all(&displays, 5), display_ok);
    EXPECT_EQ(display_fill(&displays, 0, 0x11223344), display_ok);
    EXPECT_EQ(display_fill(&displays, 5, 0x11223344), display_fail);
    EXPECT_EQ(display_copy(&displays, 0, 1), display_ok);
    const std::vector<uint8_t> &small = fake_world.buffers[node(1)->back_buffer];
    // Two rows of the smaller pitch (32 bytes) are copied; nothing beyond its two rows.
    const uint8_t colour[4] = {0x44, 0x33, 0x22, 0x11};
    ASSERT_EQ(small.size(), 64u);
    // The fill covers the first 32 bytes of each 48-byte row. The copy takes exactly those, so
    // even the smaller buffer's spare 16 bytes a row hold the colour, in little-endian byte order.
    for (size_t i = 0; i < small.size(); ++i)
        EXPECT_EQ(small[i], colour[i % 4]) << i;
    EXPECT_EQ(display_copy(&displays, 0, 2), display_fail);
}

// ---- Frame copies --------------------------------------------------------------------------

constexpr uint32_t white = 0x00FFFFFF, black = 0, blue = 0x000000FF, green = 0x0000FF00;

// Draws a 64 x 32 frame into a surface of the test's choosing. The surface starts as 0xEE, so
// untouched bytes can be told from written ones.
class Fitting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scaled copies read these weights, so they are filled before a test draws.
        gfxlib_bilinear_weights_fill();
        engine_settings = {};
        config_table = config_store{};
        shell_state_reset();
        // Must come before output_frame is redirected, or the old pointer would be lost.
        saved_output = output_frame;
        frame.assign(64 * 32, black); // exactly the frame: a read outside it is caught
        output_frame = frame.data();
    }
    void TearDown() override
    {
        // The frame's memory goes away with the fixture, so the global must not keep pointing to
        // it.
        output_frame = saved_output;
        engine_settings = {};
        config_table = config_store{};
        shell_state_reset();
    }
    // Sets the output and refills the surface, which wipes an earlier draw. The default range of 0
    // to 31 is the whole frame. The flags are left alone and carry over from one call to the next.
    void output(int32_t w, int32_t h, int32_t first = 0, int32_t last = 31)
    {
        engine_settings.output_width = w;
        engine_settings.output_height = h;
        engine_settings.scanline_start = first;
        engine_settings.scanline_end = last;
        // 32 spare bytes a row, so a copy that takes the pitch for the row size shows up.
        pitch = w * 4 + 32;
        surface.assign(static_cast<size_t>(pitch) * h, 0xEE);
    }
    void draw() { output_draw_callback(surface.data(), pitch); }
    uint32_t at(int x, int y) const
    {
        // Copied byte by byte because the surface is a byte buffer, not an array of pixels.
        uint32_t v;
        std::memcpy(&v, surface.data() + y * pitch + x * 4, 4);
        return v;
    }
    // Whether some pixel of rows y0..y1 has all of mask's bits.
    bool rows_show(int y0, int y1, int w, uint32_t mask) const
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < w; ++x)
                if ((at(x, y) & mask) == mask)
                    return true;
        return false;
    }
    render_size_scope size{64, 32};
    std::vector<uint32_t> frame;
    std::vector<uint8_t> surface;
    int32_t pitch = 0;
    uint32_t *saved_output = nullptr;
};

TEST_F(Fitting, TheSameSizeIsAStraightCopyWhateverTheFlags)
{
    // The multiplication spreads the index over the 24 colour bits, so a shifted or swapped row
    // would show. The top byte 0xA0 must arrive too: the straight copy takes whole pixels, while
    // the scaled one leaves the top byte alone.
    for (int i = 0; i < 64 * 32; ++i)
        frame[i] = 0xA0000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    // Bit 0 is no-stretch and bit 1 keep-aspect, so the four rounds cover each combination.
    for (int flags = 0; flags < 4; ++flags) {
        SCOPED_TRACE(flags);
        output(64, 32);
        engine_settings.output_nostretch = flags & 1;
        engine_settings.output_keep_aspect = (flags >> 1) & 1;
        draw();
        for (int y = 0; y < 32; ++y) {
            EXPECT_EQ(std::memcmp(surface.data() + y * pitch, &frame[y * 64], 256), 0) << y;
            for (int b = 256; b < pitch; ++b)
                ASSERT_EQ(surface[y * pitch + b], 0xEE); // beyond the row: untouched
        }
    }
}

TEST_F(Fitting, LetterboxLeavesTheBarsAndWritesColoursOnly)
{
    // The scaled height is the frame's height x output width / frame width. For 64 x 48 that is 32
    // x 64 / 64 = 32, which leaves rows 0 to 7 and 40 to 47 as bars.
    struct letterbox_case {
        int32_t w, h;
        int32_t bar;
    } cases[] = {
        {64, 48, 8},  // scaled height 32: bars of (48 - 32) / 2
        {64, 33, 0},  // 32 rows fill 33 nearly: (33 - 32) >> 1 = 0
        {32, 16, 0},  // scaled height 16 = the output: no bar
        {128, 32, 0}, // scaled height 64 above the output: no bar
    };
    for (const letterbox_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        output(c.w, c.h);
        engine_settings.output_nostretch = 1;
        draw();
        for (int y = 0; y < c.h; ++y) {
            const bool in_bar = y < c.bar || y >= c.h - c.bar;
            // The frame is black. Inside the picture the three colour bytes become 0 and the top
            // byte keeps its 0xEE; in the bars the whole pixel is still 0xEEEEEEEE.
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(at(x, y), in_bar ? 0xEEEEEEEEu : 0xEE000000u) << x << "," << y;
        }
    }
}

TEST_F(Fitting, KeepAspectCropsTheSidesOfTheFrame)
{
    // Output 32 x 32 of a 64 x 32 frame: crop (64 - 32 x 32 / 32) >> 1 = 16 columns a side.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            frame[y * 64 + x] = (x < 16 || x >= 48) ? white : black;
    output(32, 32);
    engine_settings.output_keep_aspect = 1;
    // Set by hand, as the draw takes the crop from the settings. It must match the frame and
    // output sizes.
    engine_settings.keep_aspect_left = 16;
    draw();
    // The mask asks for at least 0xF0 in each colour channel. Neither a faint blend at the crop's
    // edge nor the 0xEE fill passes for white.
    EXPECT_FALSE(rows_show(0, 31, 32, 0x00F0F0F0)) << "cropped columns were shown";
    // Without the flag the white sides are stretched in.
    output(32, 32);
    engine_settings.output_keep_aspect = 0;
    draw();
    EXPECT_TRUE(rows_show(0, 31, 32, 0x00F0F0F0));
}

TEST_F(Fitting, KeepAspectWithAWiderOutputStaysInsideTheFrame)
{
    // Output 128 x 32: the crop (64 - 128) >> 1 = -32 would read before the frame.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            frame[y * 64 + x] = x < 32 ? white : black;
    output(128, 32);
    engine_settings.output_keep_aspect = 1;
    // The negative crop itself. The draw has to cope with it by starting at the frame's left edge.
    engine_settings.keep_aspect_left = -32;
    draw();
    // The scaled copy blends, so nearly white is enough here.
    EXPECT_GT(at(0, 10) & 0xFF, 0xF0u);          // the frame's left edge at the output's
    EXPECT_EQ(at(127, 10) & 0x00FFFFFF, black); // and its right edge at the right
}

TEST_F(Fitting, AScanlineRangeIsStretchedOverTheOutputWithoutTheCrop)
{
    // Rows 8..15 hold green side columns; every other row is blue.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            frame[y * 64 + x] = (y < 8 || y > 15) ? blue : (x < 16 ? green : black);
    // Eight rows stretched over 32, four output rows for each.
    output(32, 32, 8, 15);
    engine_settings.output_keep_aspect = 1;
    engine_settings.keep_aspect_left = 16;
    draw();
    // Blue would show even if a row just outside the range were only blended in at its edge.
    EXPECT_FALSE(rows_show(0, 31, 32, 0x000000F0)) << "rows outside the range were shown";
    // The green lies in columns 0 to 15, just what a crop of 16 would remove, so seeing it shows
    // that the range takes precedence over keep-aspect.
    EXPECT_TRUE(rows_show(0, 31, 32, 0x0000F000)) << "the crop was applied";

    // With no-stretch the range fills the area between the bars: 64 x 48, bars of 8.
    output(64, 48, 8, 15);
    // Keep-aspect is still on from above, so this also covers both flags together with a range.
    engine_settings.output_nostretch = 1;
    draw();
    // Rows 7 and 40 are the last of the upper bar and the first of the lower one; rows 8 to 39
    // hold the picture.
    EXPECT_EQ(at(5, 7), 0xEEEEEEEEu);
    EXPECT_EQ(at(5, 40), 0xEEEEEEEEu);
    EXPECT_TRUE(rows_show(8, 39, 64, 0x0000F000));
    EXPECT_FALSE(rows_show(8, 39, 64, 0x000000F0));
}

TEST_F(Fitting, TheShutDownLogoIsDrawnOnlyWhileQuittingWithoutTheSwitch)
{
    std::vector<uint32_t> logo_pixels(4 * 2, 0x00101010);
    // A reference to the global picture, which borrows the local vector's memory. It is cleared at
    // the end so that no pointer to that memory remains.
    picture &logo = shutdown_logo[2];
    logo = {};
    logo.type = 2;
    logo.width = 4;
    logo.height = 2;
    logo.pixels = reinterpret_cast<uint8_t *>(logo_pixels.data());
    struct logo_case {
        uint8_t run_state;
        bool switch_on;
        bool drawn;
    } cases[] = {{0, false, false}, {2, true, false}, {2, false, true}};
    for (const logo_case &c : cases) {
        // The logo is added to the frame itself, not to the surface, so the frame must be black
        // again for each row.
        std::fill(frame.begin(), frame.end(), 0);
        // Removes the switch that the second row adds; otherwise the third would not draw.
        config_table = config_store{};
        if (c.switch_on)
            config_add_line("no_shutdown_logo");
        shell_state.run_state = c.run_state;
        output(64, 32);
        draw();
        // Centred: columns 30..33 of rows 15..16 gain (0x10 x 255) >> 8 = 0x0F a channel.
        EXPECT_EQ(frame[15 * 64 + 30], c.drawn ? 0x000F0F0Fu : 0u);
        EXPECT_EQ(frame[16 * 64 + 33], c.drawn ? 0x000F0F0Fu : 0u);
        EXPECT_EQ(frame[14 * 64 + 30], 0u);
    }
    logo = {};
}

TEST_F(Fitting, GuiCallbackAndPitchedCopyCopyTheFrameUnscaled)
{
    for (int i = 0; i < 64 * 32; ++i)
        frame[i] = static_cast<uint32_t>(i);
    // The surface's pitch is 80 x 4 + 32 = 352 bytes against 256 for a frame row, so the copy has
    // to step through the two at different rates.
    output(80, 40); // a larger surface: only the frame's area is written
    gui_draw_callback(surface.data(), pitch);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(at(x, y), (x < 64 && y < 32) ? static_cast<uint32_t>(y * 64 + x) : 0xEEEEEEEEu);
}

// ---- Through the window system --------------------------------------------------------------

TEST(SystemDisplay, OneFramePresentedFullScreenIsShown)
{
    // SDL's dummy driver needs no screen. It has to be chosen before the video system is started,
    // as it is picked at that point.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(sys_video_init()) << sys_video_error();
    // Starts with an empty list and a counter of 0, so record 0 below comes from the system's own
    // enumeration.
    display_list_destroy(&displays);
    display_list_clear(&displays);
    display_enum_counter = 0;
    {
        render_size_scope size(64, 32);
        // One row more than the picture; the loop fills the first 32 and the spare row stays 0.
        std::vector<uint32_t> frame(64 * 33);
        for (int i = 0; i < 64 * 32; ++i)
            frame[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        uint32_t *saved_output = output_frame;
        output_frame = frame.data();
        sys_window window = sys_window_create("output", 0, 0, 1, 1, sys_window_borderless);
        ASSERT_EQ(display_list_enumerate(&displays), display_ok);
        display_device *d = display_list_get(&displays, 0);
        ASSERT_NE(d, nullptr);
        EXPECT_NE(d->guid_ptr, nullptr); // the monitor, not the default driver
        display_set_mode(&displays, 0, 64, 32, 32);
        // Without a callback the present would succeed and show nothing, so its result alone would
        // not prove that a frame was drawn.
        display_set_draw_callback(&displays, 0, gui_draw_callback);
        ASSERT_EQ(display_create(d, window, 1), display_ok) << sys_video_error();
        ASSERT_EQ(display_create_surfaces(d), display_ok) << sys_video_error();
        EXPECT_EQ(display_present(d), display_ok);
        // The full-screen window shows the 64 x 32 picture stretched over its display.
        int w = 0, h = 0;
        // The driver decides the desktop's size, so the buffer and the sample positions are worked
        // out from it.
        sys_desktop_size(&w, &h);
        std::vector<uint32_t> shown(static_cast<size_t>(w) * h);
        ASSERT_TRUE(sys_test_screen_read(static_cast<sys_screen>(d->primary_surface),
                                         reinterpret_cast<uint8_t *>(shown.data()), w * 4, w, h));
        // Samples the picture instead of comparing it whole. Frame pixel (x, y) starts at (x x w /
        // 64, y x h / 32) on the screen: with a width of 640, column 9 is found at 90. The top
        // byte is masked out, as only the colours count.
        for (int y = 0; y < 32; y += 7)
            for (int x = 0; x < 64; x += 9)
                EXPECT_EQ(shown[static_cast<size_t>(y * h / 32) * w + x * w / 64] & 0xFFFFFF, frame[y * 64 + x] & 0xFFFFFF)
                    << x << "," << y;
        // The devices are released while the video system still runs; sys_video_quit() comes only
        // after the block has ended.
        display_list_release_all(&displays);
        EXPECT_EQ(d->object, 0u);
        EXPECT_EQ(d->primary_surface, 0u);
        // Put back before the local frame goes out of scope.
        output_frame = saved_output;
        display_list_destroy(&displays);
        display_list_clear(&displays);
        display_enum_counter = 0;
    }
    sys_video_quit();
}

} // namespace
