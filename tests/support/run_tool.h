// run_tool.h: runs a program of tools/ that was built beside the test program, with its
// output silenced. For tests of the tools themselves.
#pragma once

#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Runs `<tool> <arguments>` (arguments as a shell would split them); its exit status, or -1
// when it did not end normally.
inline int run_tool(const std::string &tool, const std::string &arguments)
{
    std::filesystem::path path = std::filesystem::path(sys_executable_path()).parent_path() / tool;
    std::string command = path.string() + " " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
