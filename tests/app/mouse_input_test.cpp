// The per-frame mouse and the replayed window messages: GUI mouse events, routing to the
// mouse layers through the deck previews and the main view, the wheel, and letting the
// displays go and taking them back with the foreground.
#include "tests/app/input_fixture.h"

#include "tests/support/render_size_scope.h"

#include <algorithm>

namespace {

// Feeds raw mouse values and window messages into the input code and compares what comes out with
// recorded calls. Mouse cases set `mouse_state`, either through `frame` or by replaying messages,
// and `mouse_frame_update` then turns the change since the previous frame into GUI events and
// layer deliveries. Foreground cases replay focus and activation messages and read the order of
// display calls. State carries over from frame to frame within a test, so the order of the calls
// is part of each case.
class Mouse : public FrameInput {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that the values below are not overwritten by it.
        FrameInput::SetUp();
        engine_settings.gui_shown = 1;
        engine_settings.frame_loop = 1;
        gui_state.width = 1280;
        gui_state.height = 720;
    }
    // 1280 x 720 shows as 640 x 360 rows from row 60 of the 640 x 480 view.
    render_size_scope size{1280, 720};

    // Sets the complete position and button state, then runs one update. A button left out of the
    // call counts as released, so a drag must pass its button again in each frame. The wheel is
    // left as it was.
    void frame(int32_t x, int32_t y, int left = 0, int right = 0, int middle = 0)
    {
        mouse_state.x = x;
        mouse_state.y = y;
        mouse_state.left = left;
        mouse_state.right = right;
        mouse_state.middle = middle;
        mouse_frame_update();
    }
};

// An event needs a change against the last one sent: the repeated position adds nothing, while a
// button or a one-pixel move adds one. The pressed flag marks only the frame where the button goes
// down; the held flag carries the lasting state.
TEST_F(Mouse, TheFirstCallSendsOneGuiEventThenOnlyChanges)
{
    engine_settings.frame_loop = 0;
    frame(700, 500);
    ASSERT_EQ(recorded.gui.size(), 1u);
    EXPECT_EQ(recorded.gui[0].kind, 0);
    EXPECT_EQ(recorded.gui[0].x, 700);
    EXPECT_EQ(recorded.gui[0].y, 500);
    EXPECT_EQ(recorded.gui[0].button1_pressed, 0);
    frame(700, 500);
    EXPECT_EQ(recorded.gui.size(), 1u);
    frame(700, 500, 1);
    ASSERT_EQ(recorded.gui.size(), 2u);
    EXPECT_EQ(recorded.gui[1].button1_held, 1);
    EXPECT_EQ(recorded.gui[1].button1_pressed, 1);
    EXPECT_EQ(gui_event.button1_pressed, 0); // cleared after the call
    frame(701, 500, 1);
    EXPECT_EQ(recorded.gui[2].button1_pressed, 0); // held, not pressed again
}

// With a 1280 x 720 GUI the largest position is 1276, 715. A negative value first gains one GUI
// size, so -10 gives 1270 and -20 gives 700; -5000 + 1280 is still negative and ends at 0.
TEST_F(Mouse, GuiPositionsAreClampedAndNegativeOnesWrap)
{
    struct clamp_case {
        int32_t x, y, gx, gy;
    } cases[] = {{2000, 900, 1276, 715}, {1276, 715, 1276, 715}, {-10, -20, 1270, 700}, {-5000, 3, 0, 3}};
    for (const clamp_case &c : cases) {
        frame(c.x, c.y);
        // The last event is read instead of a count because the second case lands on the same GUI
        // position as the first and need not send another.
        ASSERT_FALSE(recorded.gui.empty());
        EXPECT_EQ(recorded.gui.back().x, c.gx);
        EXPECT_EQ(recorded.gui.back().y, c.gy);
    }
}

// A press that starts in a preview keeps later frames from reaching the main view's layer until
// the release frame has been routed. The steps must stay in this order, as each depends on the
// hold left by the frame before it.
TEST_F(Mouse, APreviewClickGoesToItsDeckLayerAndHoldsTheMouse)
{
    mixer_mode = 1; // deck 0 shown: layer 3
    frame(80, 50, 1); // first preview row, deck 3: layer 6
    ASSERT_EQ(recorded.deck_layers, (std::vector<int32_t>{6}));
    EXPECT_EQ(mouse_layers[6].x, 640);               // 80 x 1280 / 160
    // 35 rows into the picture, times 8, gives 280.
    EXPECT_EQ(mouse_layers[6].y, (50 - 15) * 720 / 90); // rows from 15 for 90 rows
    EXPECT_EQ(mouse_layers[6].button1, 1);
    EXPECT_EQ(gui_state.mouse_area, 2);
    EXPECT_EQ(recorded.deck_input[0].kind, 3);

    frame(300, 200, 1); // dragged into the main view: held by the preview
    EXPECT_EQ(recorded.deck_layers.size(), 1u);
    EXPECT_EQ(gui_state.mouse_area, 1);
    frame(300, 200, 0); // released: still held during this frame's routing
    EXPECT_EQ(recorded.deck_layers.size(), 1u);
    frame(310, 200, 0); // a move without buttons: delivered at the layer's kept position
    EXPECT_EQ(recorded.deck_layers, (std::vector<int32_t>{6, 3}));
    // The move carries no button, so the layer is served but its position does not follow the
    // mouse; the press below moves it to 620.
    EXPECT_EQ(mouse_layers[3].x, 0);
    frame(310, 200, 1);
    EXPECT_EQ(recorded.deck_layers, (std::vector<int32_t>{6, 3, 3}));
    EXPECT_EQ(mouse_layers[3].x, 310 * 1280 / 640);
}

// Each preview takes 120 rows, and y = row x 120 + 60 is its middle. Row 0 gives layer 6 and slot
// 16, row 3 gives layer 3 and slot 13.
TEST_F(Mouse, PreviewRowsAreDecksThreeToZero)
{
    for (int row = 0; row < 4; ++row) {
        frame(10, row * 120 + 60, 1);
        // The release frees the hold before the next row is pressed, and is itself delivered,
        // hence each layer appears twice below.
        frame(10, row * 120 + 60, 0);
        // The GUI's mouse slot names the preview's layer, 10 + 6..3 from the top.
        EXPECT_EQ(gui_state.mouse_slot, 16 - row);
    }
    EXPECT_EQ(recorded.deck_layers, (std::vector<int32_t>{6, 6, 5, 5, 4, 4, 3, 3}));
    frame(300, 200, 0); // over the main view: no slot
    EXPECT_EQ(gui_state.mouse_slot, 0);
}

// A view position doubles after the 60 bar rows are taken off: (320, 240) gives 640 and (240 - 60)
// x 2 = 360. Row 420 would give 720, one past the end, and is held to 719; row 421 is refused.
TEST_F(Mouse, MainViewMapsThePictureToTheLayer)
{
    engine_settings.frame_loop = 0; // no previews over the view's left edge
    struct view_case {
        int32_t x, y;
        bool delivered;
        int32_t lx, ly;
    } cases[] = {
        {320, 240, true, 640, 360},
        {0, 60, true, 0, 0},
        {639, 419, true, 1278, 718},
        {100, 420, true, 200, 719}, // the bottom edge is the last row
        {100, 59, false, 0, 0},     // above the picture
        {100, 421, false, 0, 0},    // below it
    };
    for (const view_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        recorded = {};
        // Clearing the layer keeps a position from an earlier case from passing for this one's.
        mouse_layers[0] = {};
        frame(c.x, c.y, 1);
        frame(c.x, c.y, 0);
        EXPECT_EQ(recorded.deck_layers.size(), c.delivered ? 2u : 0u);
        if (!c.delivered)
            continue;
        EXPECT_EQ(mouse_layers[0].x, c.lx);
        EXPECT_EQ(mouse_layers[0].y, c.ly);
        EXPECT_NE(std::find(recorded.calls.begin(), recorded.calls.end(), "fader_edit 0"),
                  recorded.calls.end());
        EXPECT_EQ(recorded.deck_input[0].mouse_x, c.lx);
    }
}

// Each quadrant is 320 x 240 with its picture 180 rows high from row 30, so positions scale by 4:
// (420, 340) is (100, 100) inside the lower right one, giving 400 and (100 - 30) x 4 = 280. In
// that quadrant right Ctrl selects layer 2 and right Alt layer 1 in place of layer 0.
TEST_F(Mouse, TheQuadrantViewUsesTheQuadrantsLayer)
{
    mixer_mode = 7;
    engine_settings.frame_loop = 0;
    struct quad_case {
        int32_t x, y;
        uint8_t rctrl, ralt;
        int32_t layer, lx, ly;
    } cases[] = {
        {100, 100, 0, 0, 4, 400, 280},
        {420, 100, 0, 0, 5, 400, 280},
        {100, 340, 0, 0, 3, 400, 280},
        {420, 340, 0, 0, 0, 400, 280},
        {420, 340, 1, 0, 2, 400, 280},
        {420, 340, 0, 1, 1, 400, 280},
        {100, 210, 0, 0, 4, 400, 719}, // the quadrant's bottom edge
    };
    for (const quad_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        recorded = {};
        input_state.input_rctrl = c.rctrl;
        input_state.input_ralt = c.ralt;
        frame(c.x, c.y, 1);
        frame(c.x, c.y, 0);
        // One delivery for the press and one for the release; the checks on entry 0 below
        // therefore see the button down.
        ASSERT_EQ(recorded.deck_layers.size(), 2u);
        EXPECT_EQ(recorded.deck_layers[0], c.layer);
        EXPECT_EQ(mouse_layers[c.layer].x, c.lx);
        EXPECT_EQ(mouse_layers[c.layer].y, c.ly);
        // The input state carries the quadrant's layer, not a layer -1.
        EXPECT_EQ(recorded.deck_input[0].mouse_x, c.lx);
        EXPECT_EQ(recorded.deck_input[0].mouse_y, c.ly);
        EXPECT_EQ(recorded.deck_input[0].button1, 1);
    }
}

// The wheel distance is the signed high word of the message, divided by 120 and truncated toward
// zero: 240 gives 2, -119 gives 0 and -360 gives -3. A new message replaces the stored steps
// instead of adding to them, or the second check would still see 2.
TEST_F(Mouse, WheelStepsAndTheMiddleButtonEvent)
{
    frame(320, 240); // settle the previous values
    recorded = {};
    deferred_message_handle({1, wm_mousewheel, 240u << 16, 0});
    EXPECT_EQ(mouse_state.wheel, 2);
    deferred_message_handle({1, wm_mousewheel, static_cast<uint32_t>(-119) << 16, 0});
    EXPECT_EQ(mouse_state.wheel, 0);
    deferred_message_handle({1, wm_mousewheel, static_cast<uint32_t>(-360) << 16, 0});
    // The position equals the settled one, so the wheel and the middle button, flag 0x10, are the
    // only changes in this frame.
    deferred_message_handle({1, wm_mousemove, 0x10, 240u << 16 | 320u});
    mouse_frame_update();
    ASSERT_EQ(recorded.deck_input.size(), 1u);
    EXPECT_EQ(recorded.deck_input[0].wheel, -3);
    EXPECT_EQ(recorded.deck_input[0].wheel_button, 1);
    EXPECT_EQ(mouse_layers[0].wheel, 0); // cleared after the delivery
    EXPECT_EQ(mouse_state.wheel, 0);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"mouse_wheel_button 1", "fader_edit 0"}));
}

// Coordinates are signed 16-bit halves of the last parameter, x low and y high; read as unsigned,
// 0xFFFB would be 65531 instead of -5. The raw state keeps negative values, since clamping belongs
// to the GUI event. The button states match the flags in the third field.
TEST_F(Mouse, WindowMessagesSetTheRawMouse)
{
    deferred_message_handle({1, wm_rbuttondown, 0x02 | 0x10, 0xFFF6FFFBu}); // x -5, y -10
    EXPECT_EQ(mouse_state.x, -5);
    EXPECT_EQ(mouse_state.y, -10);
    EXPECT_EQ(mouse_state.left, 0);
    EXPECT_EQ(mouse_state.right, 1);
    EXPECT_EQ(mouse_state.middle, 1);
}

// The command is the high word of the last parameter, and the event goes out while the message is
// handled, without a frame update.
TEST_F(Mouse, ApplicationCommandsGoToTheGui)
{
    deferred_message_handle({1, wm_appcommand, 1, 14u << 16});
    ASSERT_EQ(recorded.gui.size(), 1u);
    EXPECT_EQ(recorded.gui[0].kind, 3);
    EXPECT_EQ(recorded.gui[0].app_command, 14);
}

// ---- Foreground -------------------------------------------------------------------------

struct display_calls {
    std::vector<std::string> calls;
    // Number of surface creations still to fail; each call counts it down, and at zero or below
    // the call succeeds.
    int surface_failures = 0;
} displays;

// Replaces the display hooks with recorders. They capture nothing, so they write to the global
// `displays`, which is emptied before each test. In the recorded text node 0 is the GUI's display
// and node 1 the output's.
class Foreground : public FrameInput {
protected:
    void SetUp() override
    {
        FrameInput::SetUp();
        displays = {};
        engine_settings.display_primary = 1;   // GUI
        engine_settings.display_secondary = 0; // output
        shell_links.display_release = [](int node) { displays.calls.push_back("release " + std::to_string(node)); };
        shell_links.display_create = [](int node, int primary) {
            displays.calls.push_back("create " + std::to_string(node) + " " + std::to_string(primary));
            return 0;
        };
        shell_links.display_create_surfaces = [](int node) {
            displays.calls.push_back("surfaces " + std::to_string(node));
            return displays.surface_failures-- > 0 ? 1 : 0;
        };
    }
};

// Two conditions must hold: at least 500 ms since the last activation (499 is too early, 500 is
// enough) and no window of this program taking the focus, shown by a zero third field. The output
// display, node 1, stays.
TEST_F(Foreground, LosingTheFocusReleasesTheGuiDisplayAfterHalfASecond)
{
    engine_clock.now_ms = 1000;
    deferred_message_handle({1, wm_activate, wa_active, 0});
    EXPECT_EQ(shell_state.last_activation_ms, 1000);
    engine_clock.now_ms = 1499;
    deferred_message_handle({1, wm_killfocus, 0, 0});
    EXPECT_EQ(shell_state.displays_released, 0);
    engine_clock.now_ms = 1500;
    deferred_message_handle({1, wm_killfocus, 5, 0}); // focus to a window of ours
    EXPECT_EQ(shell_state.displays_released, 0);
    deferred_message_handle({1, wm_killfocus, 0, 0});
    EXPECT_EQ(shell_state.displays_released, 1);
    EXPECT_EQ(displays.calls, (std::vector<std::string>{"release 0"}));
}

// The release happens once, while creation and surfaces are repeated together until the surfaces
// succeed: two failures mean three rounds. Activation also drops held modifiers and starts the
// full redraw countdown from `redraw_count`.
TEST_F(Foreground, ActivationTakesTheDisplaysBackWithUpToFourAttempts)
{
    shell_state.displays_released = 1;
    input_state.input_ctrl = 1;
    input_state.modifier_mask = 0x06;
    gui_state.redraw_count = 2;
    displays.surface_failures = 2;
    engine_clock.now_ms = 3000;
    deferred_message_handle({1, wm_activate, wa_active, 0});
    EXPECT_EQ(displays.calls, (std::vector<std::string>{"release 0", "create 0 1", "surfaces 0", "create 0 1",
                                                         "surfaces 0", "create 0 1", "surfaces 0"}));
    EXPECT_EQ(shell_state.displays_released, 0);
    EXPECT_EQ(shell_state.last_activation_ms, 3000);
    EXPECT_EQ(input_state.input_ctrl, 0);
    EXPECT_EQ(input_state.modifier_mask, 0);
    EXPECT_EQ(gui_state.full_redraw_countdown, 2);

    displays = {};
    displays.surface_failures = 10;
    shell_state.displays_released = 1;
    // Restoring from the system menu takes the same path as activation. Ten failures outlast the
    // limit, so the calls are 1 + 4 x 2 = 9.
    deferred_message_handle({1, wm_syscommand, sc_restore, 0});
    EXPECT_EQ(displays.calls.size(), 9u); // a release and four attempts
}

TEST_F(Foreground, OutputRecreationServesTheOutputDisplays)
{
    output_recreate();
    EXPECT_EQ(displays.calls, (std::vector<std::string>{"release 1", "create 1 0", "surfaces 1"}));
    displays = {};
    engine_settings.gui_windowed = 1; // a windowed GUI has no display of its own to let go
    engine_clock.now_ms = 10000;
    deferred_message_handle({1, wm_killfocus, 0, 0});
    // The released flag is set even though no display call was made, so it records the loss of the
    // foreground and not an actual release.
    EXPECT_EQ(shell_state.displays_released, 1);
    EXPECT_TRUE(displays.calls.empty());
}

// The GUI's display comes before the output's, and each is released again on its own path after
// the common release.
TEST_F(Foreground, RecreatingTheDisplaysReleasesAllThenMakesTheGuisAndTheOutputs)
{
    shell_links.display_release_all = [] { displays.calls.push_back("release all"); };
    displays_recreate();
    EXPECT_EQ(displays.calls, (std::vector<std::string>{"release all", "release 0", "create 0 1", "surfaces 0",
                                                         "release 1", "create 1 0", "surfaces 1"}));
}

} // namespace
