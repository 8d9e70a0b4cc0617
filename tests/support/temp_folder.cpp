/*
 * Gives a test a fresh current folder and removes it afterwards. The constructor switches the
 * whole process to it, so relative paths given to write and read land inside while the object
 * lives.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

temp_folder::temp_folder()
{
    std::string templ = (fs::temp_directory_path() / "wl-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the real name is read back from templ.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = templ;
    previous_ = fs::current_path();
    fs::current_path(path_);
}

temp_folder::~temp_folder()
{
    // Error codes keep the destructor from throwing. The folder is left before it is removed.
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

void temp_folder::write(const std::string &relative, const std::vector<uint8_t> &bytes)
{
    fs::path p(relative);
    // A bare file name has no parent to create.
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void temp_folder::write(const std::string &relative, const std::string &text)
{
    write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> temp_folder::read(const std::string &relative)
{
    // A missing file reads as empty.
    std::ifstream in(relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
