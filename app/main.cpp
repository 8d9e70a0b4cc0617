// quillevante: the demo's program. The display shell is still to come: for now the program
// only reports its switches and that it cannot show the demo yet.
#include "core/log.h"

#include <cstdio>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        log_format("switch: %s", argv[i]);
    std::fprintf(stderr, "quillevante: the display shell is not built yet; nothing to show\n");
    return 1;
}
