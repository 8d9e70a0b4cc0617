// Starting the program anew and renaming files.
#include "platform/platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

extern char **environ;

int64_t sys_spawn_self(const std::vector<std::string> &args)
{
    // The first argument names the program as the system knows it; the file started is the
    // running executable itself, whatever became of its name since.
    std::string self = sys_executable_path();
    std::vector<char *> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(self.data());
    std::vector<std::string> copies = args;
    for (std::string &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

int sys_process_wait(int64_t process)
{
    int status = 0;
    pid_t got;
    do {
        got = waitpid(static_cast<pid_t>(process), &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int sys_file_rename(const std::string &from, const std::string &to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}
