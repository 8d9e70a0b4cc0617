// search_path.h: finds a file by name through an ordered list of folders.
//
// Each folder d of dirs gives the candidate d + "/" + name (no test for a separator already
// at the end of d: an empty entry gives "/" + name). The lookups differ in how they open the
// candidates and when they try the bare name:
//
//   lookup                   opens with             bare name tried
//   search_path_find_dir     fopen "r"              once, after the whole list
//   search_path_find         fopen "r"              once, after the whole list
//   search_path_open         fopen, caller's mode   right after an empty entry's candidate fails
//   search_path_stat         low-level read-only    never
//
// Names are used as they stand, relative to the current folder (no data pack, no mapping of
// '\'). Every lookup closes what it opened, but search_path_open hands its file to the caller.
// One locator belongs to one thread.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct search_path {
    std::string dir;               // folder part of the file search_path_find_dir found last
    std::string path;              // last candidate that find_dir or find tried
    std::vector<std::string> dirs; // folders to try, first to last
};

// The folder part of the found file's path: the text before the last '\' when the path holds
// one, else before the last '/', else "."; also kept in dir. "" when not found (dir unchanged).
std::string search_path_find_dir(search_path *s, const std::string &name);

// The found file's path, or "" when not found.
std::string search_path_find(search_path *s, const std::string &name);

// The first candidate that opens with mode, or null. An empty list gives null at once.
FILE *search_path_open(search_path *s, const std::string &name, const char *mode);

// 1 with *status filled for the first candidate that opens and whose status can be read;
// 0 when none opens (an empty list gives 0 at once). When the status cannot be read, writes
// "An fstat error occurred." to the standard error and returns 0.
int search_path_stat(search_path *s, const std::string &name, sys_file_status *status);
