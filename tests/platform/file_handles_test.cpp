/*
 * Exercises the sys_file calls on real files in a temporary folder, checking results through
 * std::filesystem where the handle itself can't show them. Handles are zero or above, and failing
 * calls return -1.
 */
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

TEST(FileHandles, CreateWriteSeekReadCloseDelete)
{
    temp_folder dir;
    EXPECT_EQ(sys_file_open_read("missing"), -1);
    EXPECT_EQ(sys_file_read(-1, nullptr, 1), -1);

    // The 100 bytes make the emptying visible: without it the file would still be 100 bytes long
    // at the end, not 11.
    temp_folder::write("f.bin", std::string(100, 'o'));
    int h = sys_file_create("f.bin"); // an existing file is emptied
    ASSERT_GE(h, 0);
    EXPECT_EQ(sys_file_write(h, "hello world", 11), 11);
    // A seek returns the new position from the start: 11 - 5 = 6.
    EXPECT_EQ(sys_file_seek(h, -5, sys_seek_end), 6);
    char buf[16] = {};
    EXPECT_EQ(sys_file_read(h, buf, 16), 5); // short at the end of the file
    EXPECT_EQ(std::string(buf), "world");
    // At the end of the file a read gives 0, distinct from the -1 of a bad handle.
    EXPECT_EQ(sys_file_read(h, buf, 16), 0);
    EXPECT_EQ(sys_file_seek(h, 2, sys_seek_start), 2);
    EXPECT_EQ(sys_file_seek(h, 1, sys_seek_current), 3);
    EXPECT_EQ(sys_file_close(h), 0);
    EXPECT_EQ(std::filesystem::file_size("f.bin"), 11u);

    EXPECT_EQ(sys_file_chmod("f.bin", 0400), 0);
    EXPECT_EQ(std::filesystem::status("f.bin").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read);
    // A read-only file can still be deleted, since POSIX asks for write permission on the folder,
    // not the file.
    EXPECT_EQ(sys_file_delete("f.bin"), 0);
    EXPECT_EQ(sys_file_delete("f.bin"), -1);
    EXPECT_EQ(sys_file_chmod("f.bin", 0600), -1);
}

TEST(FileHandles, AnUpdateHandleKeepsTheFileOrCreatesIt)
{
    temp_folder dir;
    int h = sys_file_open_update("new.txt");
    ASSERT_GE(h, 0);
    EXPECT_EQ(sys_file_write(h, "ab", 2), 2);
    EXPECT_EQ(sys_file_close(h), 0);
    h = sys_file_open_update("new.txt"); // kept, at its start
    ASSERT_GE(h, 0);
    char buf[4] = {};
    EXPECT_EQ(sys_file_read(h, buf, 1), 1);
    EXPECT_EQ(buf[0], 'a');
    // The read left the position at 1, where writing "c" would replace the "b" and keep the size
    // at 2.
    EXPECT_EQ(sys_file_seek(h, 0, sys_seek_end), 2);
    EXPECT_EQ(sys_file_write(h, "c", 1), 1);
    EXPECT_EQ(sys_file_close(h), 0);
    EXPECT_EQ(std::filesystem::file_size("new.txt"), 3u);
    // Only the file is created, not its missing folders.
    EXPECT_EQ(sys_file_open_update("no/such/folder/x.txt"), -1);
}

TEST(FileHandles, StatusOfAnOpenFile)
{
    temp_folder dir;
    temp_folder::write("s.bin", std::string(1234, 'x'));
    std::filesystem::last_write_time("s.bin", std::filesystem::file_time_type::clock::now());
    int h = sys_file_open_read("s.bin");
    ASSERT_GE(h, 0);
    // Starting from -1 exposes fields the call leaves unfilled.
    sys_file_status st{-1, -1, -1, -1};
    ASSERT_EQ(sys_file_stat(h, &st), 0);
    EXPECT_EQ(st.size, 1234);
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    EXPECT_LE(std::abs(st.modified - now), 60); // written just now
    EXPECT_GT(st.accessed, 0);
    EXPECT_GT(st.changed, 0);
    EXPECT_EQ(sys_file_close(h), 0);

    sys_file_status untouched{7, 7, 7, 7};
    EXPECT_EQ(sys_file_stat(-1, &untouched), -1);
    EXPECT_EQ(untouched.size, 7);
}
