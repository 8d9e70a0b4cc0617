// Processor count, executable path and free disk space.
#include "platform/platform.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>

// Asks the system for figures about the machine and the running program, with a fallback value for
// each failure.
int sys_cpu_count()
{
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when the count is unknown.
    return n == 0 ? 1 : static_cast<int>(n);
}

std::string sys_executable_path()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length comes from n.
    return std::string(buf, static_cast<size_t>(n));
}

int64_t sys_free_disk_bytes(std::string_view path)
{
    struct statvfs st{};
    std::string p = path.empty() ? std::string(".") : sys_native_path(path);
    if (statvfs(p.c_str(), &st) != 0)
        return -1;
    // f_bavail leaves out blocks reserved for root; 1000 blocks of 4096 bytes give 4096000.
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}
