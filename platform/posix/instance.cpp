// The single-instance lock and the immediate process end.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace {
// Holds the locked file's descriptor from acquire to release, with -1 for no lock. The kernel
// drops an flock once its descriptor is closed, also at process end, so a lock file left on disk
// does not block the next start.
int instance_fd = -1;

// "Kormel Wendarolith" becomes "kormel_wendarolith.lock" in the runtime folder.
std::string lock_path(std::string_view name)
{
    const char *dir = std::getenv("XDG_RUNTIME_DIR");
    std::string path = dir && *dir ? dir : "/tmp";
    path += '/';
    for (char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        path += keep ? c : (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : '_';
    }
    return path + ".lock";
}
} // namespace

bool sys_single_instance_acquire(std::string_view name)
{
    // A second open in this process would conflict with its own lock, so a held lock answers at
    // once.
    if (instance_fd >= 0)
        return true;
    int fd = open(lock_path(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // With no lock file to test, the start is allowed.
    if (fd < 0)
        return true;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    instance_fd = fd;
    return true;
}

void sys_single_instance_release()
{
    if (instance_fd < 0)
        return;
    flock(instance_fd, LOCK_UN);
    close(instance_fd);
    instance_fd = -1;
}

void sys_exit_now(int code)
{
    // Skips atexit handlers, static destructors and the flushing of stdio buffers.
    _exit(code);
}
