// private_x_display: a virtual X display of the test's own, for tests of what the program does
// to a whole display (key grabs on the root window, the keyboard's lock state, the root
// window's picture), so that tests running at the same time on the shared virtual display
// neither see nor disturb each other. It is an Xvfb server of 1920 x 1080 x 24 started for
// the test; DISPLAY names it while the object lives and names the shared display again
// afterwards.
//
// The tests run under a virtual display (the test command starts one); without a display
// named, or without the Xvfb program, the object is not ok() and says why, and the test
// skips. Start the window system (sys_video_init) after making the object and stop it before
// the object goes.
//
// Xlib's header defines macros (None, Bool, ...) that clash with GoogleTest's names: a test
// includes <gtest/gtest.h> before any X11 header; this header includes none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <sys/types.h>

struct _XDisplay; // Xlib's Display

// The picture drawn on the root window by draw_root_pattern: distinct bytes for the pixels of
// any small area, as 0xFFRRGGBB.
inline uint32_t root_pattern(int x, int y)
{
    return 0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 | static_cast<uint32_t>((y * 3) & 0xFF) << 8 |
           static_cast<uint32_t>((x + 2 * y) & 0xFF);
}

// Caps Lock as the keyboard extension tells it: the lock modifier and the state of its light.
struct x_caps_lock {
    bool locked;
    bool light;
};

class private_x_display {
public:
    private_x_display();
    ~private_x_display();
    private_x_display(const private_x_display &) = delete;
    private_x_display &operator=(const private_x_display &) = delete;

    bool ok() const { return server_ > 0; }
    const std::string &reason() const { return reason_; }

    // A client connection of the test's own to the display (a second program, as the
    // window system sees it), open while the object lives; null when not ok().
    _XDisplay *helper() const { return helper_; }

    // Gives the root window a background of root_pattern (below) and shows it: what the
    // desktop shows where no window covers it.
    void draw_root_pattern() const;

    // What the display shows in the rectangle (on the screen), as 0xFFRRGGBB, rows top-down.
    std::vector<uint32_t> read_screen(int x, int y, int width, int height) const;

    // Caps Lock's state, as the helper reads it.
    x_caps_lock caps_lock() const;

    // Sets Caps Lock's lock (and so its light) through the helper, as another program could.
    void set_caps_lock(bool on) const;

    // The top-level window with the title (its X identifier), 0 when there is none.
    unsigned long window_titled(const char *title) const;

    // The icon of the top-level window with the title as the window manager reads it: its
    // width, its height, then one 0xAARRGGBB a pixel, rows top-down; empty when it has none.
    std::vector<uint32_t> icon_of(const char *title) const;

private:
    pid_t server_ = -1;
    _XDisplay *helper_ = nullptr;
    std::string reason_;
    std::string saved_display_;
    bool had_display_ = false;
};

// Counts the X errors of a test's helper connections (the one given and any other that
// last_error is asked about), and hands the errors of every other connection to the handler
// that was in place before. Make it after the window system has started and let it go
// before the window system stops.
class x_error_counter {
public:
    explicit x_error_counter(_XDisplay *helper);
    ~x_error_counter();
    x_error_counter(const x_error_counter &) = delete;
    x_error_counter &operator=(const x_error_counter &) = delete;

    // The error code of the display's last failed request since the last call (Success when
    // none); the requests sent are waited for first.
    int last_error(_XDisplay *display);
};
