#include "platform/platform.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(FileHandles, CreateWriteSeekReadCloseDelete)
{
    temp_folder dir;
    EXPECT_EQ(sys_file_open_read("missing"), -1);
    EXPECT_EQ(sys_file_read(-1, nullptr, 1), -1);

    temp_folder::write("f.bin", std::string(100, 'o'));
    int h = sys_file_create("f.bin"); // an existing file is emptied
    ASSERT_GE(h, 0);
    EXPECT_EQ(sys_file_write(h, "hello world", 11), 11);
    EXPECT_EQ(sys_file_seek(h, -5, sys_seek_end), 6);
    char buf[16] = {};
    EXPECT_EQ(sys_file_read(h, buf, 16), 5); // short at the end of the file
    EXPECT_EQ(std::string(buf), "world");
    EXPECT_EQ(sys_file_read(h, buf, 16), 0);
    EXPECT_EQ(sys_file_seek(h, 2, sys_seek_start), 2);
    EXPECT_EQ(sys_file_seek(h, 1, sys_seek_current), 3);
    EXPECT_EQ(sys_file_close(h), 0);
    EXPECT_EQ(std::filesystem::file_size("f.bin"), 11u);

    EXPECT_EQ(sys_file_chmod("f.bin", 0400), 0);
    EXPECT_EQ(std::filesystem::status("f.bin").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read);
    EXPECT_EQ(sys_file_delete("f.bin"), 0);
    EXPECT_EQ(sys_file_delete("f.bin"), -1);
    EXPECT_EQ(sys_file_chmod("f.bin", 0600), -1);
}
