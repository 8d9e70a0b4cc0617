// The info view's event and log pages drawn on the GUI's thread while the core thread
// appends events (and copies them for the view in its frame step) and another thread logs:
// the pages read the log under its lock and the events from the view's copy, never the list
// itself. Run under ThreadSanitizer (scripts/test_threads.sh).
#include "core/log.h"
#include "gui/windows/infoview.h"
#include "records/records.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(infoview_threads, pages_drawn_while_events_and_log_lines_arrive)
{
    gui_screen screen(640, 768);
    infoview_build();
    events_clear();
    event_list.recording_on = 1;
    std::atomic<bool> done{false};

    std::thread core([&] {
        for (int32_t i = 0; i < 2000; ++i) {
            event_insert(i, "fader", "1,2", 1);
            infoview_events_copy(i);
        }
        done = true;
    });
    std::thread logger([&] {
        for (int i = 0; i < 2000; ++i)
            log_printf("line %d", i);
    });
    custom_item item{};
    int32_t draws = 0;
    while (!done || draws < 10) {
        for (int32_t page : {2, 3}) {
            infoview_page = page;
            infoview_watch(2);
            infoview_page_draw(0, 0, &item);
        }
        ++draws;
    }
    core.join();
    logger.join();

    // The copy ends with the latest event.
    infoview_page = 2;
    infoview_page_draw(0, 0, &item);
    EXPECT_GT(infoview_last_head, 0);
    events_clear();
    infoview_page = 0;
}

} // namespace
