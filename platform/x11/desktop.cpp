// The keyboard's Caps Lock and the desktop's picture, through a connection of their own to
// the X display that SDL uses.
#include "platform/x11/error_trap.h"
#include "platform/x11/x11.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

namespace {

// A connection to the display named by DISPLAY (the one SDL's X11 driver opens), closed when
// it goes.
class connection {
public:
    connection() : display_(XOpenDisplay(nullptr)) {}
    ~connection()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    connection(const connection &) = delete;
    connection &operator=(const connection &) = delete;
    Display *get() const { return display_; }

private:
    Display *display_;
};

// One colour channel of a pixel value as 0..255, by the channel's mask.
uint32_t channel(unsigned long value, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return static_cast<uint32_t>(((value & mask) >> shift) * 255 / top);
}

} // namespace

bool x11_caps_lock_set(bool on)
{
    connection c;
    Display *display = c.get();
    if (!display)
        return false;
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor))
        return false;
    // The lock is set as the keyboard's state, not toggled by a simulated press: no key
    // event reaches any client.
    const bool sent = XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
    XSync(display, False);
    return sent;
}

bool x11_desktop_read(int x, int y, int width, int height, uint32_t *pixels)
{
    connection c;
    Display *display = c.get();
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes root_attributes{};
    if (!XGetWindowAttributes(display, root, &root_attributes))
        return false;
    // X refuses a rectangle that reaches outside the window: read the part on the screen.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, root_attributes.width);
    const int bottom = std::min(y + height, root_attributes.height);
    if (left >= right || top >= bottom)
        return true;
    error_trap trap(display);
    XImage *image = XGetImage(display, root, left, top, static_cast<unsigned int>(right - left),
                              static_cast<unsigned int>(bottom - top), AllPlanes, ZPixmap);
    if (trap.errors() != 0 || !image) {
        if (image)
            XDestroyImage(image);
        return false;
    }
    const bool colours = image->red_mask && image->green_mask && image->blue_mask;
    if (colours) {
        for (int row = top; row < bottom; ++row)
            for (int column = left; column < right; ++column) {
                const unsigned long value = XGetPixel(image, column - left, row - top);
                pixels[static_cast<size_t>(row - y) * width + (column - x)] =
                    0xFF000000u | channel(value, image->red_mask) << 16 |
                    channel(value, image->green_mask) << 8 | channel(value, image->blue_mask);
            }
    }
    XDestroyImage(image);
    return colours;
}
