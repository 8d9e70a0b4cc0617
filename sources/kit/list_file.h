// list_file.h: a picture source's own list file, one picture file name a line.
//
// alfapic, rotozoom and picliner read, at message 0, a text file of their folder that names
// pictures of the same folder; each picture is loaded at its own size (grey or 32-bit, as the
// file holds it), registered in the picture registry under its path and the module's tag,
// and appended to the module's picture list. A picture that does not load is logged and
// skipped; a picture the full registry refuses still joins the list. The pictures stay
// allocated and registered until the program ends.
//
// Core thread only (message 0).
#pragma once

#include "sources/kit/picture_choice.h"

#include <cstdint>

struct source_list_file {
    const char *list;         // the list's file name ("alfapic\\list.txt")
    const char *path_format;  // a picture's file name from its line ("alfapic\\%s")
    const char *tag;          // the owner tag of the registered pictures
    const char *load_error;   // logged with the path of a picture that does not load
    const char *access_error; // logged with the list's name when it cannot be read; null: none
    bool skip_comments;       // empty lines and lines beginning with '#' or ';' name nothing
};

// Reads the list's lines (trimmed, lower-cased, at most 510 characters, a longer one going
// on as the next line) and loads the picture of each while the list holds fewer than its
// cap. Without skip_comments every line names a picture, an empty one too (which fails to
// load). Returns the number of pictures appended.
int32_t source_list_file_load(const source_list_file &file, source_picture_list &list);
// Frees every picture the lists loaded; the lists and the registry that hold them must be
// emptied first (tests; the program keeps them to its end).
void source_list_file_forget();
