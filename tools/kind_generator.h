// kind_generator.h: the command line of a data generator that writes one file a run.
//
//   <tool> OUTPUT KIND
//
// run_kind_generator checks the command line and calls write(OUTPUT, KIND), which returns 0
// when it wrote the file, kind_unknown for a kind it does not make, or anything else when
// the file could not be written. Exit status: 0 written, 1 not written, 2 a wrong command
// line or an unknown kind (each failure said on standard error).
#pragma once

#include <cstdio>

constexpr int kind_unknown = -2;

inline int run_kind_generator(int argc, char **argv, const char *tool, const char *kinds,
                              int (*write)(const char *output, const char *kind))
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT %s\n", tool, kinds);
        return 2;
    }
    const int result = write(argv[1], argv[2]);
    if (result == kind_unknown) {
        std::fprintf(stderr, "%s: unknown kind %s\n", tool, argv[2]);
        return 2;
    }
    if (result != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, argv[1]);
        return 1;
    }
    return 0;
}
