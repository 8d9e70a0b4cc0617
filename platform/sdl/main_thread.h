// main_thread.h: handing window work from other threads to the main thread (internal).
#pragma once

#include <functional>

// Runs work on the main thread: at once when called there, else queued for the main
// thread's next serve. With wait set the caller blocks until the work has run.
void main_thread_run(std::function<void()> work, bool wait);

// Runs every queued piece of work, in the order it was queued. Main thread.
void main_thread_serve_queue();

// Marks the calling thread as the main thread.
void main_thread_mark();
