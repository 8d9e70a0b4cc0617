// A virtual X display of the test's own, and the error counter of its helper connections.
#include "tests/support/private_x_display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The server writes its display number to the pipe once it accepts connections.
bool read_display_number(int fd, std::string *number)
{
    // Collects at most 31 bytes plus the terminator, since the number may arrive in pieces. The
    // 20-second limit applies to each wait, not to the whole read.
    char buffer[32];
    size_t used = 0;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0)
            return false;
        ssize_t n = read(fd, buffer + used, sizeof buffer - 1 - used);
        // Zero means the write end was closed, as when the server exits early, so failure shows
        // without waiting for the timeout.
        if (n <= 0)
            return false;
        used += static_cast<size_t>(n);
        buffer[used] = '\0';
        if (std::strchr(buffer, '\n') || used == sizeof buffer - 1)
            break;
    }
    *number = std::string(buffer, std::strcspn(buffer, "\n"));
    return !number->empty();
}

bool program_found(const char *name)
{
    const char *path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets the last entry through: in "/usr/bin:/bin" the entries start at 0 and 9, then
    // start becomes 14, past the size of 13, and the loop ends.
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        if (end == std::string::npos)
            end = paths.size();
        const std::string candidate = paths.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

// Each failure leaves its text in reason_ and returns with helper_ null. DISPLAY is changed only
// once the server has reported its number.
private_x_display::private_x_display()
{
    const char *shared = std::getenv("DISPLAY");
    if (!shared || !*shared) {
        reason_ = "no X display is named (the tests run under a virtual display)";
        return;
    }
    if (!program_found("Xvfb")) {
        reason_ = "the Xvfb program is not installed";
        return;
    }
    // Set only after the early exits above, so the destructor restores DISPLAY only when there is
    // a saved value.
    had_display_ = true;
    saved_display_ = shared;
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = "no pipe";
        return;
    }
    // The child inherits the pipe's write end across exec under the same number, so the server can
    // be told it as text.
    const std::string fd = std::to_string(fds[1]);
    const pid_t child = fork();
    if (child == 0) {
        // The server ends with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the test program, and the closing pipe tells the parent.
        _exit(127);
    }
    // While the parent held its own write end open, a dead server would never show as end of file.
    close(fds[1]);
    std::string number;
    // A failed fork gives -1, which skips the read and also the kill below, where -1 would signal
    // every process it may.
    const bool started = child > 0 && read_display_number(fds[0], &number);
    close(fds[0]);
    if (!started) {
        if (child > 0) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
        reason_ = "the private Xvfb server did not start";
        return;
    }
    server_ = child;
    // Must come before XOpenDisplay, which takes the display name from DISPLAY when given null;
    // the number "99" becomes ":99".
    setenv("DISPLAY", (":" + number).c_str(), 1);
    helper_ = XOpenDisplay(nullptr);
    if (!helper_) {
        reason_ = "no connection to the private Xvfb server";
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        // The server is already reaped, so the destructor must not signal a process id that may
        // have been reused.
        server_ = -1;
        setenv("DISPLAY", saved_display_.c_str(), 1);
    }
}

private_x_display::~private_x_display()
{
    // The connection closes while the server still runs; Xlib's default reaction to a lost
    // connection is to end the program.
    if (helper_)
        XCloseDisplay(helper_);
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    if (had_display_)
        setenv("DISPLAY", saved_display_.c_str(), 1);
}

void private_x_display::draw_root_pattern() const
{
    Display *display = helper_;
    const int screen = DefaultScreen(display);
    const int w = DisplayWidth(display, screen), h = DisplayHeight(display, screen);
    const Window root = RootWindow(display, screen);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = root_pattern(x, y) & 0xFFFFFF;
    // Zero bytes per line lets Xlib work out the stride, 4 * w here, which matches the tightly
    // packed vector.
    XImage *image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char *>(pixels.data()), w, h, 32, 0);
    const Pixmap pixmap = XCreatePixmap(display, root, w, h, 24);
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, w, h);
    // The server keeps the background's contents for as long as the window needs them, so the
    // pixmap can be freed below. Clearing the window is what paints it.
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    image->data = nullptr; // the vector owns the pixels
    XDestroyImage(image);
    XSync(display, False);
}

std::vector<uint32_t> private_x_display::read_screen(int x, int y, int width, int height) const
{
    std::vector<uint32_t> out(static_cast<size_t>(width) * height, 0);
    XImage *image = XGetImage(helper_, DefaultRootWindow(helper_), x, y, width, height, AllPlanes, ZPixmap);
    // A failed read returns all zeros, which differs from any pixel read, since those get 0xFF in
    // the top byte.
    if (!image)
        return out;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out[static_cast<size_t>(row) * width + column] =
                0xFF000000u | static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

unsigned long private_x_display::window_titled(const char *title) const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(helper_, DefaultRootWindow(helper_), &root, &parent, &children, &count))
        return 0;
    // Only direct children of the root are looked at, from the bottom of the stack up, so of two
    // windows with one title the lower is found.
    for (unsigned int i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        if (XFetchName(helper_, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

x_caps_lock private_x_display::caps_lock() const
{
    // The locked modifier and the keyboard's indicator are asked for separately, so a test can see
    // them disagree.
    XkbStateRec state{};
    XkbGetState(helper_, XkbUseCoreKbd, &state);
    Bool on = False;
    XkbGetNamedIndicator(helper_, XInternAtom(helper_, "Caps Lock", False), nullptr, &on, nullptr, nullptr);
    return {(state.locked_mods & LockMask) != 0, on == True};
}

void private_x_display::set_caps_lock(bool on) const
{
    // LockMask as the affected mask leaves the other modifiers alone; the sync makes the change
    // take effect before returning.
    XkbLockModifiers(helper_, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
    XSync(helper_, False);
}

std::vector<uint32_t> private_x_display::icon_of(const char *title) const
{
    std::vector<uint32_t> icon;
    const Window window = window_titled(title);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so at most 65536 values are read. A missing window skips the
    // request.
    if (!window || XGetWindowProperty(helper_, window, XInternAtom(helper_, "_NET_WM_ICON", False), 0, 1 << 16,
                                      False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return icon;
    if (data && format == 32) {
        // Format-32 values come as longs; the icon's are 32-bit, in the low bits.
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            icon.push_back(static_cast<uint32_t>(values[i] & 0xFFFFFFFFu));
    }
    if (data)
        XFree(data);
    return icon;
}

namespace {

// Errors are kept per connection: tests look at their helpers' alone.
constexpr int max_connections = 4;
std::atomic<Display *> counted[max_connections];
std::atomic<int> counted_error[max_connections];
XErrorHandler before_counter = nullptr;

// Finds the display's slot, or claims a free one if asked; -1 means unknown or full. The exchange
// keeps two threads from taking one slot, and none is set anew each round because a failed
// exchange overwrites it.
int slot_of(Display *display, bool claim)
{
    for (int i = 0; i < max_connections; ++i)
        if (counted[i] == display)
            return i;
    if (claim)
        for (int i = 0; i < max_connections; ++i) {
            Display *none = nullptr;
            if (counted[i].compare_exchange_strong(none, display))
                return i;
        }
    return -1;
}

// Keeps only the latest error of a counted connection and stops it there; errors of others go to
// the handler installed before.
int count_error(Display *display, XErrorEvent *event)
{
    const int slot = slot_of(display, false);
    if (slot >= 0) {
        counted_error[slot] = event->error_code;
        return 0;
    }
    return before_counter ? before_counter(display, event) : 0;
}

} // namespace

x_error_counter::x_error_counter(Display *helper)
{
    // The table and before_counter are shared by the whole program, so only one counter may live
    // at a time.
    for (int i = 0; i < max_connections; ++i) {
        counted[i] = nullptr;
        counted_error[i] = Success;
    }
    slot_of(helper, true);
    before_counter = XSetErrorHandler(count_error);
}

x_error_counter::~x_error_counter()
{
    XSetErrorHandler(before_counter);
    before_counter = nullptr;
}

int x_error_counter::last_error(Display *display)
{
    // The first call for a display claims its slot, so errors from before that call are not
    // recorded here.
    const int slot = slot_of(display, true);
    if (slot < 0)
        return Success;
    // Errors arrive later than the requests that cause them; the sync waits until those already
    // sent have been handled. Resetting afterwards makes the next call report newer errors only.
    XSync(display, False);
    const int error = counted_error[slot];
    counted_error[slot] = Success;
    return error;
}
