// temp_folder: a fresh empty folder that is the current folder while the object lives.
// Removed with its contents afterwards. For tests of code that reads and writes files
// relative to the current folder (the data folder "dat/", the pack "wendarolith.dat").
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder &) = delete;
    temp_folder &operator=(const temp_folder &) = delete;

    const std::filesystem::path &path() const { return path_; }

    // Writes bytes to a file relative to the folder, creating its parent folders.
    static void write(const std::string &relative, const std::vector<uint8_t> &bytes);
    static void write(const std::string &relative, const std::string &text);
    // Reads a whole file (empty when missing).
    static std::vector<uint8_t> read(const std::string &relative);

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
