/*
 * Looks a file name up in a list of folders, in order, stopping at the first that works. The two
 * find functions share one search, which tests each candidate by opening it and records it in the
 * search_path; the open and stat functions walk the folders themselves and record nothing. They
 * also differ on the bare name: the shared search tries it last, opening tries it only after an
 * empty folder entry, and stat never does.
 */
#include "demo/toolkit/search_path.h"

namespace {

std::string candidate(const std::string &dir, const std::string &name)
{
    return dir + "/" + name;
}

bool opens_for_reading(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Tries every folder, then the bare name; leaves the last candidate tried in s->path.
bool find(search_path *s, const std::string &name)
{
    for (const std::string &dir : s->dirs) {
        s->path = candidate(dir, name);
        if (opens_for_reading(s->path))
            return true;
    }
    s->path = name;
    return opens_for_reading(s->path);
}

std::string folder_part(const std::string &path)
{
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos)
        cut = path.rfind('/');
    if (cut == std::string::npos)
        return ".";
    return path.substr(0, cut);
}

} // namespace

std::string search_path_find_dir(search_path *s, const std::string &name)
{
    // On failure s->dir keeps its earlier value, though s->path has already changed.
    if (!find(s, name))
        return "";
    s->dir = folder_part(s->path);
    return s->dir;
}

std::string search_path_find(search_path *s, const std::string &name)
{
    if (!find(s, name))
        return "";
    return s->path;
}

// The caller must close the returned stream. A mode that creates files does so in the first folder
// that allows it.
FILE *search_path_open(search_path *s, const std::string &name, const char *mode)
{
    for (const std::string &dir : s->dirs) {
        if (FILE *f = std::fopen(candidate(dir, name).c_str(), mode))
            return f;
        if (dir.empty())
            if (FILE *f = std::fopen(name.c_str(), mode))
                return f;
    }
    return nullptr;
}

int search_path_stat(search_path *s, const std::string &name, sys_file_status *status)
{
    for (const std::string &dir : s->dirs) {
        int handle = sys_file_open_read(candidate(dir, name));
        if (handle < 0)
            continue;
        int result = sys_file_stat(handle, status);
        // Closed before the result is checked, so the failure return does not leak the handle.
        sys_file_close(handle);
        if (result != 0) {
            std::fputs("An fstat error occurred.\n", stderr);
            return 0;
        }
        return 1;
    }
    return 0;
}
