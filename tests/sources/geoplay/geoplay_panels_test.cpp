// The geoplay panel: its item table bound to the working state, and the video's name.
#include "tests/sources/geoplay/geoplay_fixture.h"
#include "tests/support/panel_expect.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

namespace {

using namespace geoplay_test;

// Checks the geoplay panel as data, without drawing it: the expected rows name state fields by
// byte offset, with geoplay_working as their base, and the video name is read through the item's
// own callback.
#define FIELD(f) offsetof(geoplay_state, f)

TEST(GeoplayPanel, OnePanelOfTheTable)
{
    geoplay_world w;
    const std::string long_name = "a_name_of_forty_characters_for_the_cut.vec";
    // Only the first name gets a file; the second video still keeps its place and name in the
    // list, which is all the name item needs.
    w.list({"short.vec", long_name});
    w.put("short.vec", video(1));
    source_deck deck(w.env, geoplay_proc, 0);
    ASSERT_TRUE(deck.load("geoplay"));
    deck.reset();
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_STREQ(panels[0]->name, "GEOPLAY");
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_text_source, 1, 1},
        {item_toggle, 1, 3, "fill", FIELD(fill)},
        {item_int, 10, 3, " freq", FIELD(fill_freq), 0, 1, 99},
        {item_int, 20, 3, " alfa", FIELD(fill_alfa), 0, 1, 255},
        {item_toggle, 1, 5, "restart", FIELD(restart)},
    };
    expect_panel_items(panels[0], rows, &geoplay_working);
    EXPECT_EQ(deck.build_panels(), panels);

    // The name item shows the working state's video, cut to 32 characters.
    const panel_item *it = panel_item_at(panels[0], 1);
    ASSERT_NE(it, nullptr);
    auto *name = static_cast<text_source_item *>(it->descriptor);
    uint8_t force = 0;
    EXPECT_STREQ(name->get_text(name->arg, &force), "short.vec");
    geoplay_working.video = 1;
    // The name has 42 characters, so what remains is "a_name_of_forty_characters_for_t".
    EXPECT_EQ(std::string(name->get_text(name->arg, &force)), long_name.substr(0, 32));
    // With two videos listed, 7 names none, and the text must be empty rather than come from
    // outside the table.
    geoplay_working.video = 7;
    EXPECT_STREQ(geoplay_video_name_text(), "");
}

} // namespace
