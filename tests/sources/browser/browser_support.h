// What the browser tests share: the tool in the tool row of a small engine, a list made
// from names of the test's choosing, and the engine name of a folder on disk.
#pragma once

#include "core/files.h"
#include "gfx/imgcache.h"
#include "gfx/tables.h"
#include "sources/browser/browser.h"
#include "sources/module_procs.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace browser_test {

// The names the fake directory search finds, in order, and how many it says it found.
inline std::vector<std::pair<std::string, bool>> fake_names;
inline int fake_counted = -1; // -1: the number of names

inline int fake_count(const char *, uint8_t)
{
    return fake_counted >= 0 ? fake_counted : static_cast<int>(fake_names.size());
}

inline const char *fake_nth(const char *, int n, uint8_t, uint8_t *is_folder)
{
    if (n < 0 || static_cast<size_t>(n) >= fake_names.size())
        return nullptr;
    if (is_folder)
        *is_folder = fake_names[static_cast<size_t>(n)].second ? 1 : 0;
    return fake_names[static_cast<size_t>(n)].first.c_str();
}

// n files named f0, f1, ...
inline std::vector<std::pair<std::string, bool>> files_named(int n)
{
    std::vector<std::pair<std::string, bool>> names;
    for (int i = 0; i < n; ++i)
        names.emplace_back("f" + std::to_string(i), false);
    return names;
}

// The engine's name of a folder on disk: drive C, '\' between folders, a final '\'.
inline std::string engine_folder(const std::filesystem::path &folder)
{
    std::string name = "C:" + folder.string();
    for (char &c : name)
        if (c == '/')
            c = '\\';
    if (name.back() != '\\')
        name += '\\';
    return name;
}

// The index of the entry named name, or -1.
inline int32_t entry_named(const std::string &name)
{
    for (int32_t i = 0; i < browser_list.count; ++i)
        if (name == browser_list.entries[i].name)
            return i;
    return -1;
}

// Puts the cursor on entry i.
inline void cursor_to(int32_t i)
{
    browser_cursor_move(i - browser_cursor_index());
}

// The tool loaded into the tool row of a render size of 8 x 6 (resized by tests that need
// more), with no list, the real directory search and an empty picture registry.
class BrowserTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        coltab_fill_default();
        imgcache_reset();
        browser_list_free();
        browser_list = {};
        browser_search = {file_count_matches, file_nth_match};
        fake_names.clear();
        fake_counted = -1;
        ASSERT_TRUE(deck.load("browser"));
        deck.reset();
    }
    void TearDown() override
    {
        browser_list_free();
        browser_list = {};
        browser_search = {file_count_matches, file_nth_match};
        release_previews();
        imgcache_reset();
    }

    // Frees the preview the instance or the working state holds (the same block when both
    // hold one), as nothing else would.
    void release_previews()
    {
        browser_state &i = inst();
        const uint8_t *freed = nullptr;
        if (i.loaded) {
            freed = i.preview.pixels;
            picture_free(&i.preview);
        }
        if (browser_working.loaded && browser_working.preview.pixels != freed)
            picture_free(&browser_working.preview);
        i.loaded = 0;
        browser_working.loaded = 0;
    }

    // A list built by the fake search from names (true: a folder), for the path given.
    void fake_list(std::vector<std::pair<std::string, bool>> names, const char *path = "C:\\")
    {
        browser_search = {fake_count, fake_nth};
        fake_names = std::move(names);
        browser_list_build(path);
    }

    browser_state &inst() { return deck.instance_as<browser_state>(); }

    source_env env{8, 6};
    source_deck deck{env, browser_proc, 4};
    log_capture log;
};

} // namespace browser_test
