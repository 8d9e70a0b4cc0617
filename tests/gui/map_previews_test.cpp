// The mixer screen's map previews: none shown at start, and renewed all at once.
#include "gui/map_previews.h"

#include <gtest/gtest.h>

namespace {

TEST(MapPreviews, StartUnshownAndAreRenewedTogether)
{
    for (int32_t shown : fader_map_preview_shown)
        EXPECT_EQ(shown, -1);
    fader_map_preview_shown[0] = 3;
    fader_map_preview_shown[1] = 0;
    fader_map_preview_shown[2] = 7;
    fader_map_previews_renew();
    for (int32_t shown : fader_map_preview_shown)
        EXPECT_EQ(shown, -1);
}

} // namespace
