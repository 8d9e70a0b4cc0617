// Low-level file handles over POSIX file descriptors.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Works on plain file descriptors, with -1 as the failure result throughout. Reads and writes go
// on from the descriptor's own position, which a seek moves, and loop until the whole size is
// done, nothing more moves or an error stops them. The descriptors opened here are closed on exec,
// so a program started from this one does not inherit them.
int sys_file_open_read(const std::string &path)
{
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int sys_file_create(const std::string &path)
{
    // O_TRUNC empties a file that already exists; the umask takes its bits off 0666.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int sys_file_open_update(const std::string &path)
{
    // Without O_TRUNC an existing file keeps its contents, and a missing one is created empty.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

int64_t sys_file_read(int handle, void *buffer, int64_t size)
{
    if (handle < 0 || size < 0)
        return -1;
    int64_t done = 0;
    auto *p = static_cast<char *>(buffer);
    while (done < size) {
        ssize_t n = ::read(handle, p + done, static_cast<size_t>(size - done));
        if (n < 0) {
            // A signal came before any byte of this call moved, so the same piece is tried again.
            if (errno == EINTR)
                continue;
            // Bytes already moved outrank the error: if 4096 of 10000 were read before it, the
            // result is 4096, not -1.
            return done > 0 ? done : -1;
        }
        // Zero means the end of the file, so a short count, or 0, is no failure.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t sys_file_write(int handle, const void *buffer, int64_t size)
{
    if (handle < 0 || size < 0)
        return -1;
    int64_t done = 0;
    const auto *p = static_cast<const char *>(buffer);
    while (done < size) {
        ssize_t n = ::write(handle, p + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        // Leaves the loop when nothing was taken, which would otherwise repeat without progress.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t sys_file_seek(int handle, int64_t offset, sys_seek_from from)
{
    int whence = from == sys_seek_start ? SEEK_SET : from == sys_seek_current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(handle, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

int sys_file_close(int handle)
{
    return handle < 0 ? -1 : ::close(handle);
}

int sys_file_stat(int handle, sys_file_status *status)
{
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return -1;
    status->size = static_cast<int64_t>(st.st_size);
    status->accessed = static_cast<int64_t>(st.st_atime);
    status->modified = static_cast<int64_t>(st.st_mtime);
    status->changed = static_cast<int64_t>(st.st_ctime);
    return 0;
}

int sys_file_chmod(const std::string &path, int mode)
{
    return ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

int sys_file_delete(const std::string &path)
{
    // Only the name goes at once; a file still open keeps its data until the last handle closes.
    return ::unlink(path.c_str());
}

int sys_file_open_memory(const void *data, int64_t size)
{
    // Null data is accepted with size 0 and gives an empty file.
    if (size < 0 || (size > 0 && !data))
        return -1;
    // An anonymous file in memory: it behaves like any other file and vanishes when closed.
    const int handle = ::memfd_create("wl-memory", MFD_CLOEXEC);
    if (handle < 0)
        return -1;
    // Writing leaves the position at the end, so it is moved back for the first read to start at
    // byte 0.
    if (sys_file_write(handle, data, size) != size || ::lseek(handle, 0, SEEK_SET) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}
