// Mapping of the engine's Windows-style file names to Linux paths.
#include "platform/platform.h"

namespace {
// Turns names written with backslashes and in any letter case into Linux paths below the data
// folder, or into pack entry names, which go the other way and use backslashes. Only ASCII letters
// are lowered, so the bytes of UTF-8 characters pass unchanged.
char lower_ascii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}

std::string_view sys_data_folder()
{
    return "dat/";
}

bool sys_is_full_path(std::string_view name)
{
    // A colon anywhere counts, which covers drive letters as in "C:\a".
    return name.find(':') != std::string_view::npos || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
}

std::string sys_native_path(std::string_view name)
{
    std::string out(name);
    for (char &c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string sys_data_file_path(std::string_view name)
{
    // A full path keeps its letter case, which matters on Linux.
    if (sys_is_full_path(name))
        return sys_native_path(name);
    std::string rel = sys_native_path(name);
    for (char &c : rel)
        c = lower_ascii(c);
    std::string_view folder = sys_data_folder();
    // "DAT\Snd\A.wav" has become "dat/snd/a.wav" and is not prefixed again; "Snd\A.wav" still gets
    // "dat/".
    if (rel.compare(0, folder.size(), folder) == 0)
        return rel;
    return std::string(folder) + rel;
}

std::string sys_pack_entry_name(std::string_view name)
{
    std::string out(name);
    for (char &c : out)
        c = (c == '/') ? '\\' : lower_ascii(c);
    return out;
}

bool sys_name_stays_inside(std::string_view name)
{
    if (sys_is_full_path(name))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        // Whole parts are compared: "a\..\b" is refused, "a..b" passes.
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}
