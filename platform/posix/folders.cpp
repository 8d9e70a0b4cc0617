// Folder listing and creation, file lengths and the current folder.
#include "platform/platform.h"

#include <filesystem>

namespace fs = std::filesystem;

// Uses the error-code forms of std::filesystem, so that a failing query comes back as false, -1 or
// an empty string and not as a filesystem exception.
bool sys_folder_entries(const std::string &path, std::vector<sys_folder_entry> *entries)
{
    entries->clear();
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return false;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so that an entry whose kind cannot be read does not end the loop, which
        // tests ec.
        std::error_code kind_ec;
        entries->push_back({it->path().filename().string(), it->is_directory(kind_ec)});
    }
    return true;
}

bool sys_is_root_folder(const std::string &path)
{
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so "/usr/.." counts as the root too.
    return fs::equivalent(path, "/", ec);
}

bool sys_make_folders(const std::string &path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories also returns false when the folder already existed, so the result is
    // whether it is there now.
    return fs::is_directory(path, ec);
}

int64_t sys_file_length(const std::string &path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return -1;
    const auto length = fs::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(length);
}

std::string sys_current_folder()
{
    std::error_code ec;
    std::string here = fs::current_path(ec).string();
    return ec ? std::string() : here;
}
