// The core thread. The frame loop is not part of this build yet: the thread waits for the
// main thread's first pump, says that there is nothing to show and asks the shell to quit.
#include "app/shell.h"

#include <cstdio>

void core_thread_proc()
{
    while (!shell_state.core_may_start)
        sys_sleep_ms(1);
    std::fprintf(stderr, "quillevante: the frame loop is not built yet; nothing to show\n");
    shell_state.run_state = 2;
}
