// Live capture through V4L2: one device, memory-mapped streaming buffers and one thread that
// waits for filled buffers, hands each frame over and queues the buffer again.
#include "platform/platform.h"
#include "platform/v4l2/capture_rows.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A failed or unmade mapping is marked by MAP_FAILED, as mmap reports it, so unmap_buffers can
// tell which entries to leave alone.
struct mapped_buffer {
    void *start = MAP_FAILED;
    size_t length = 0;
};

// The connected device. Only the core thread changes it; the streaming thread reads what
// sys_capture_start set before it started.
struct device {
    int fd = -1;
    int wake = -1;              // eventfd that tells the streaming thread to end
    uint32_t buffers_wanted = 10;
    // Its bytesperline is the distance between rows in a device buffer, which may exceed the
    // pixels' own bytes.
    v4l2_pix_format pix{};      // the format written back
    // Stays zeroed until sys_capture_set_format succeeds; a zero size has no dense size, so frames
    // would be handed over raw.
    sys_capture_format format{};
    std::vector<mapped_buffer> buffers;
    std::vector<uint8_t> dense; // the frame as handed over
    sys_capture_receive_fn receive = nullptr;
    std::thread thread;
    // Stays true when the thread ends by itself after a device error, so that sys_capture_stop
    // still joins it and releases the buffers.
    bool streaming = false;
};

device dev;

int xioctl(int fd, unsigned long request, void *arg)
{
    int r;
    do
        r = ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// Also undoes a start that failed halfway. The mappings go first, because a driver may refuse to
// free buffers that are still mapped; the request for zero buffers then frees them.
void unmap_buffers()
{
    for (mapped_buffer &b : dev.buffers)
        if (b.start != MAP_FAILED)
            munmap(b.start, b.length);
    dev.buffers.clear();
    if (dev.fd >= 0) {
        v4l2_requestbuffers none{};
        none.count = 0;
        none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        none.memory = V4L2_MEMORY_MMAP;
        xioctl(dev.fd, VIDIOC_REQBUFS, &none);
    }
}

// One filled buffer: made dense and turned as the receiver expects, handed over as it
// stands (a format the layer does not unpack, or too short for the receiver to take), or
// dropped (see capture_handover_of).
void hand_over(const v4l2_buffer &buf)
{
    const mapped_buffer &m = dev.buffers[buf.index];
    // The byte count comes from the driver; capping it at the mapped length keeps the reads inside
    // the mapping.
    const size_t used = std::min<size_t>(buf.bytesused, m.length);
    const auto *bytes = static_cast<const uint8_t *>(m.start);
    switch (capture_handover_of(dev.format, dev.pix.bytesperline, used)) {
    case capture_handover::dense:
        if (capture_rows_pack(dev.format, dev.pix.bytesperline, bytes, used, dev.dense.data()))
            dev.receive(dev.dense.data(), static_cast<uint32_t>(dev.dense.size()));
        break;
    // The receiver gets a pointer into the mapping itself, which the driver may overwrite once
    // stream_loop queues the buffer again.
    case capture_handover::raw:
        dev.receive(bytes, static_cast<uint32_t>(used));
        break;
    case capture_handover::drop:
        break;
    }
}

void stream_loop()
{
    // The poll below has no timeout, so the eventfd is what lets sys_capture_stop end a wait on a
    // device that delivers nothing.
    pollfd waits[2] = {{dev.fd, POLLIN, 0}, {dev.wake, POLLIN, 0}};
    for (;;) {
        waits[0].revents = waits[1].revents = 0;
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents)
            return;
        if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return; // the device went away; sys_capture_stop still cleans up
        if (!(waits[0].revents & POLLIN))
            continue;
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (xioctl(dev.fd, VIDIOC_DQBUF, &buf) < 0) {
            // The descriptor is non-blocking: with no filled buffer to take after all, the loop
            // goes back to waiting.
            if (errno == EAGAIN)
                continue;
            return;
        }
        if (buf.index < dev.buffers.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR))
            hand_over(buf);
        // Queued only after hand_over has returned, since the frame is read from this memory.
        // Skipped buffers go back too, or the driver would run out of buffers to fill.
        xioctl(dev.fd, VIDIOC_QBUF, &buf);
    }
}

} // namespace

sys_capture_format sys_capture_format_of(uint32_t pixelformat, int32_t width, int32_t height)
{
    // A pixel format the switch does not know keeps its own code as compression, which leads to a
    // raw handover.
    sys_capture_format f{width, height, 0, pixelformat};
    switch (pixelformat) {
    case V4L2_PIX_FMT_YUYV:
        f.compression = sys_capture_yuy2, f.bits = 16;
        break;
    case V4L2_PIX_FMT_UYVY:
        f.compression = sys_capture_uyvy, f.bits = 16;
        break;
    case V4L2_PIX_FMT_YUV420:
        // Twelve bits a pixel on average: 8 of Y, plus two chroma planes with a quarter of the
        // samples each, 2 + 2.
        f.compression = sys_capture_i420, f.bits = 12;
        break;
    case V4L2_PIX_FMT_BGR24:
        f.compression = 0, f.bits = 24;
        break;
    case V4L2_PIX_FMT_BGR32:
    case V4L2_PIX_FMT_XBGR32:
        f.compression = 0, f.bits = 32;
        break;
    case V4L2_PIX_FMT_RGB555:
        f.compression = 0, f.bits = 16;
        break;
    default:
        break;
    }
    return f;
}

// The old device is let go first, so after a failure no device is connected, not even the previous
// one.
bool sys_capture_connect(int index)
{
    sys_capture_disconnect();
    if (index < 0)
        return false;
    const std::string node = "/dev/video" + std::to_string(index);
    const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability cap{};
    uint32_t caps = 0;
    // One physical device can have several nodes; device_caps describes just the opened one, where
    // the driver supplies it. A failed query leaves 0 and the node is refused.
    if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0)
        caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        close(fd);
        return false;
    }
    dev.fd = fd;
    return true;
}

bool sys_capture_setup(int32_t us_per_frame, int32_t buffers)
{
    if (dev.fd < 0)
        return false;
    dev.buffers_wanted = static_cast<uint32_t>(buffers > 0 ? buffers : 1);
    // Devices without a frame-rate setting keep their own rate.
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(dev.fd, VIDIOC_G_PARM, &parm) == 0 && (parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) {
        // The interval is a fraction of a second: 40000 / 1000000 is 0.04 s, or 25 frames a
        // second, also used for zero or negative input.
        parm.parm.capture.timeperframe.numerator = static_cast<uint32_t>(us_per_frame > 0 ? us_per_frame : 40000);
        parm.parm.capture.timeperframe.denominator = 1000000;
        xioctl(dev.fd, VIDIOC_S_PARM, &parm);
    }
    return true;
}

bool sys_capture_get_format(sys_capture_format *format)
{
    if (dev.fd < 0)
        return false;
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(dev.fd, VIDIOC_G_FMT, &fmt) < 0)
        return false;
    dev.pix = fmt.fmt.pix;
    *format = sys_capture_format_of(fmt.fmt.pix.pixelformat, static_cast<int32_t>(fmt.fmt.pix.width),
                                    static_cast<int32_t>(fmt.fmt.pix.height));
    return true;
}

bool sys_capture_set_format(const sys_capture_format &format)
{
    if (dev.fd < 0 || format.width <= 0 || format.height <= 0 || !capture_format_supported(format))
        return false;
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Starts from the last known driver format, so the request changes the size alone and keeps
    // the pixel format.
    fmt.fmt.pix = dev.pix;
    fmt.fmt.pix.width = static_cast<uint32_t>(format.width);
    fmt.fmt.pix.height = static_cast<uint32_t>(format.height);
    if (xioctl(dev.fd, VIDIOC_S_FMT, &fmt) < 0)
        return false;
    const sys_capture_format got = sys_capture_format_of(fmt.fmt.pix.pixelformat, static_cast<int32_t>(fmt.fmt.pix.width),
                                                         static_cast<int32_t>(fmt.fmt.pix.height));
    // A driver may adjust a request and still report success, so its answer must match exactly. On
    // a mismatch dev.pix and dev.format keep their earlier values.
    if (got.width != format.width || got.height != format.height || got.compression != format.compression ||
        got.bits != format.bits)
        return false;
    dev.pix = fmt.fmt.pix;
    dev.format = got;
    return true;
}

bool sys_capture_start(sys_capture_receive_fn receive)
{
    if (dev.fd < 0 || dev.streaming || !receive)
        return false;
    const size_t dense = capture_dense_size(dev.format);
    v4l2_requestbuffers req{};
    req.count = dev.buffers_wanted;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(dev.fd, VIDIOC_REQBUFS, &req) < 0 || req.count == 0)
        return false;
    // The driver writes the number it granted into req.count, which can differ from the number
    // wanted.
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        mapped_buffer m;
        if (xioctl(dev.fd, VIDIOC_QUERYBUF, &buf) == 0) {
            m.length = buf.length;
            m.start = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, dev.fd, buf.m.offset);
        }
        // Added before the checks so that unmap_buffers covers this entry as well; the position in
        // the vector equals the driver's index, which hand_over relies on.
        dev.buffers.push_back(m);
        if (m.start == MAP_FAILED || xioctl(dev.fd, VIDIOC_QBUF, &buf) < 0) {
            unmap_buffers();
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    dev.wake = eventfd(0, EFD_CLOEXEC);
    if (dev.wake < 0 || xioctl(dev.fd, VIDIOC_STREAMON, &type) < 0) {
        if (dev.wake >= 0)
            close(dev.wake);
        dev.wake = -1;
        unmap_buffers();
        return false;
    }
    dev.dense.assign(dense, 0);
    dev.receive = receive;
    dev.streaming = true;
    // Started last, because the thread reads the descriptors, the buffers, dev.dense and
    // dev.receive without a lock.
    dev.thread = std::thread(stream_loop);
    return true;
}

// Must not be called from the receive function: that runs on the streaming thread, which cannot
// join itself. The join comes before the unmapping because the thread may still be reading a
// frame.
void sys_capture_stop()
{
    if (!dev.streaming)
        return;
    const uint64_t one = 1;
    // Raises the eventfd's counter, which makes it readable and wakes the poll in stream_loop.
    [[maybe_unused]] const ssize_t w = write(dev.wake, &one, sizeof one);
    if (dev.thread.joinable())
        dev.thread.join();
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    xioctl(dev.fd, VIDIOC_STREAMOFF, &type);
    unmap_buffers();
    close(dev.wake);
    dev.wake = -1;
    dev.receive = nullptr;
    dev.streaming = false;
}

void sys_capture_disconnect()
{
    // Comes before the close, since stopping the stream and freeing the buffers still need the
    // descriptor.
    sys_capture_stop();
    if (dev.fd >= 0)
        close(dev.fd);
    dev.fd = -1;
    dev.format = {};
    dev.pix = {};
}
