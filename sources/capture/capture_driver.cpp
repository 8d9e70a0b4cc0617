// The capture driver session: connect, setup, format, streaming, close.
#include "sources/capture/capture.h"

#include "core/config.h"
#include "core/log.h"

const capture_driver_calls capture_driver_v4l2 = {
    sys_capture_connect,   sys_capture_setup, sys_capture_get_format, sys_capture_set_format,
    sys_capture_start,     sys_capture_stop,  sys_capture_disconnect,
};
capture_driver_calls capture_driver = capture_driver_v4l2;
int32_t capture_window = 0;

namespace {

// The session is open: connected, and not yet closed.
bool session_open = false;

constexpr int32_t frame_us = 40000;  // 25 frames a second
constexpr int32_t buffer_count = 10; // streaming buffers asked for
constexpr int connect_retries = 8;   // after the first attempt

const char *kind_name(int32_t kind)
{
    switch (kind) {
    case capture_kind_rgb:
        return "RGB";
    case capture_kind_yuy2:
        return "YUY2";
    case capture_kind_i420:
        return "I420";
    case capture_kind_uyvy:
        return "UYVY";
    default:
        return "";
    }
}

int driver_index()
{
    if (config_has_value("capture_device"))
        return config_get_int_clamped("capture_device", 0, 15);
    if (config_has_value("capture"))
        return config_get_int_clamped("capture", 0, 15);
    return 0;
}

void session_end()
{
    capture_driver.stop();
    capture_driver.disconnect();
    session_open = false;
}

} // namespace

int32_t capture_format_kind(uint32_t compression)
{
    switch (compression) {
    case 0:
        return capture_kind_rgb;
    case 0x32323456: // "V422"
    case sys_capture_yuy2:
    case 0x49595559: // "YUYI"
        return capture_kind_yuy2;
    case sys_capture_i420:
        return capture_kind_i420;
    case sys_capture_uyvy:
        return capture_kind_uyvy;
    default:
        return -1;
    }
}

int capture_window_open(int32_t *width, int32_t *height, int32_t *bits, int32_t *format_kind)
{
    // A session is an object of ours, which is always made; its window never fails here.
    capture_window = 1;
    session_open = true;

    // The configured index first, then eight more attempts with the index mod 8, at once.
    int index = driver_index();
    for (int retries = 0;; ++retries) {
        if (capture_driver.connect(index))
            break;
        if (retries == connect_retries) {
            session_end();
            log_printf("error driver connect");
            return 0;
        }
        index %= 8;
    }

    // The drivers have no source or format dialogs: the current format is used.
    if (!capture_driver.setup(frame_us, buffer_count)) {
        log_printf("capture set setup error");
        session_end();
        return 0;
    }

    sys_capture_format format{};
    capture_driver.get_format(&format);
    *width = format.width;
    *height = format.height;
    *bits = format.bits;
    *format_kind = capture_format_kind(format.compression);
    if (*format_kind >= 0)
        log_printf("capture format %s (%d bits)", kind_name(*format_kind), format.bits);
    else
        log_printf("capture unknown format %x (%d bits)", format.compression, format.bits);

    if (!capture_driver.set_format(format)) {
        log_printf("capture unsupported video format");
        return 0; // the session stays open until the source shuts down
    }
    // The tables are constant: built before the first frame can arrive.
    yuv_tables_build();
    if (!capture_driver.start(capture_stream_callback))
        return 0;
    return 1;
}

void capture_window_close()
{
    if (session_open)
        session_end();
}

void capture_stream_callback(const uint8_t *data, uint32_t length)
{
    capture_frame_store(data, length);
}
