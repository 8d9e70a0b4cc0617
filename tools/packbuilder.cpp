// packbuilder: builds the data pack from folders of data files.
//
//   packbuilder [--exclude NAME]... --output PACKFILE FOLDER...
//   packbuilder [--exclude NAME]... --append EXECUTABLE FOLDER...
//
// Every regular file below each FOLDER becomes one entry, named by its path relative to its
// folder with '\' separators ("wendarolith/coltab.dat" gives "wendarolith\coltab.dat").
// Names must be lower case (the engine lowercases the names it asks for) and unique across
// the folders. Entries are ordered by name. --exclude leaves files of that bare name out
// (e.g. the folder's CMakeLists.txt). --output writes a new pack file (replacing it whole);
// --append adds the pack to the end of an existing executable.
#include "core/datapack_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: packbuilder [--exclude NAME]... (--output PACKFILE | --append EXECUTABLE) FOLDER...\n");
    return 2;
}

bool read_file(const fs::path &path, std::vector<uint8_t> &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool collect(const fs::path &folder, const std::set<std::string> &excluded, std::vector<datapack_source> &files)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "packbuilder: no folder %s\n", folder.c_str());
        return false;
    }
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || excluded.count(it->path().filename().string()))
            continue;
        std::string name = fs::relative(it->path(), folder).generic_string();
        for (char c : name)
            if (c >= 'A' && c <= 'Z') {
                std::fprintf(stderr, "packbuilder: %s: data file names must be lower case\n", it->path().c_str());
                return false;
            }
        std::replace(name.begin(), name.end(), '/', '\\');
        datapack_source src{name, {}};
        if (!read_file(it->path(), src.data)) {
            std::fprintf(stderr, "packbuilder: cannot read %s\n", it->path().c_str());
            return false;
        }
        files.push_back(std::move(src));
    }
    if (ec) {
        std::fprintf(stderr, "packbuilder: cannot walk %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::set<std::string> excluded;
    std::string output, append;
    std::vector<fs::path> folders;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--exclude" || a == "--output" || a == "--append") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--exclude")
                excluded.insert(v);
            else if (a == "--output")
                output = v;
            else
                append = v;
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            folders.emplace_back(a);
        }
    }
    if (output.empty() == append.empty())
        return usage();

    std::vector<datapack_source> files;
    for (const fs::path &f : folders)
        if (!collect(f, excluded, files))
            return 1;
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    for (size_t i = 1; i < files.size(); ++i)
        if (files[i].name == files[i - 1].name) {
            std::fprintf(stderr, "packbuilder: two files named %s\n", files[i].name.c_str());
            return 1;
        }

    std::vector<uint8_t> pack;
    std::string error;
    if (!datapack_build(files, pack, &error)) {
        std::fprintf(stderr, "packbuilder: %s\n", error.c_str());
        return 1;
    }

    if (!output.empty()) {
        // Written beside the target and renamed over it, so a failed run leaves no half pack.
        std::string temp = output + ".part";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(pack.data()), static_cast<std::streamsize>(pack.size()));
            if (!out.flush()) {
                std::fprintf(stderr, "packbuilder: cannot write %s\n", temp.c_str());
                return 1;
            }
        }
        std::error_code ec;
        fs::rename(temp, output, ec);
        if (ec) {
            std::fprintf(stderr, "packbuilder: cannot replace %s: %s\n", output.c_str(), ec.message().c_str());
            return 1;
        }
    } else {
        std::error_code ec;
        if (!fs::is_regular_file(append, ec)) {
            std::fprintf(stderr, "packbuilder: no executable %s\n", append.c_str());
            return 1;
        }
        std::ofstream out(append, std::ios::binary | std::ios::app);
        if (!out || !out.write(reinterpret_cast<const char *>(pack.data()), static_cast<std::streamsize>(pack.size())) ||
            !out.flush()) {
            std::fprintf(stderr, "packbuilder: cannot append to %s\n", append.c_str());
            return 1;
        }
    }
    std::printf("packbuilder: %zu files, %zu bytes\n", files.size(), pack.size());
    return 0;
}
