// log.h: the engine's log.
//
// Every call advances a short title animation (NUV, WRL, QUI, LLE, VAN, TE.): the text is
// appended to the log list and, while the program starts up, shown as the main window's
// title. The formatted line itself goes to the log sink: standard error in the program,
// a capture buffer in tests. All calls are thread-safe (one lock).
#pragma once

#include "platform/platform.h"

// Records one log call: formats the line for the sink and appends the next title text.
void log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Formats format with one text argument into a line of at most 127 characters (a longer
// one is cut) and logs it: log_format("Datapack file not found: %s", name).
void log_format(const char *format, const char *text);

// Logs the start-up box: seven lines of 48 characters naming the engine, its build, the
// configuration file (config_table.file_name; a name of 33 characters or more makes its
// line longer) and the local date and time of the start.
void log_start_banner();

// Receives each formatted line. Called with the log lock held: it must not log.
using log_sink_fn = void (*)(const char *line, void *context);

// Sets where formatted lines go; null sends them to standard error (the default).
void log_set_sink(log_sink_fn sink, void *context);

// Receives the title text of each call while the start-up is not finished.
using log_title_fn = void (*)(const char *title);

// The shell sets this while the start-up runs and the main window exists, and clears it
// (null) when its frame loop begins; log calls then leave the window title alone.
void log_set_title_target(log_title_fn target);

// The log lock; readers of the list hold it while they walk.
sys_lock &log_lock();

// Number of texts the list holds now (it keeps the newest 4096).
int log_list_count();

// The text of the list entry back steps before the newest (0 = newest), or null when the
// list holds fewer. Call with log_lock() held.
const char *log_list_text(int back);
