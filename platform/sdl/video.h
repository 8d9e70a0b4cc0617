// video.h: the window system's state shared by the SDL files (internal).
#pragma once

#include "platform/platform.h"

#include <atomic>

// True between sys_video_init and sys_video_quit.
extern std::atomic<bool> video_started;

// The window that holds the keyboard as the events read so far tell (0: none). Main thread.
extern sys_window focused_window;

// Keeps the reason of a failure for sys_video_error. Main thread.
void video_set_error(const char *reason);
