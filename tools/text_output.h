// text_output.h: writing a generator's text file.
#pragma once

#include <cstdio>
#include <string>

// Writes text to path as it is (no line-end translation), replacing the file; false when
// the file cannot be made or written whole.
inline bool write_text_file(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
