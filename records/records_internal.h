// records_internal.h: what the files of records/ share and no other subsystem uses.
#pragma once

#include "records/records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- Event memory --------------------------------------------------------------------------

// The allocator behind every node and text copy of the event list (malloc; release with
// free). Tests put a failing one here to see how a shortage is handled.
extern void *(*records_alloc)(size_t size);

// A copy of text from records_alloc, or null when it cannot be allocated.
char *records_copy_text(const char *text);

// One event's copies and the node it needs, taken before the list changes.
struct event_parts {
    char *name;
    char *value; // null for an event without value
    record_event *node;
};

// Takes copies of name ("" for null) and value (none for null) and a zeroed node: true, or
// false with nothing taken.
bool event_parts_take(const char *name, const char *value, event_parts *parts);

// Writes the event into the end node and makes the part's node the new end; returns the
// node that took the event.
record_event *event_append(int32_t time_ms, const event_parts &parts, uint8_t fired);

// Logs the shortage once and switches recording off for good.
void records_stop_recording();

// ---- Event index ---------------------------------------------------------------------------
// Finds where event_insert puts an event without walking back over the list: an index by
// time of the events that are earlier than every event after them (see event_index.cpp).
// Events added at the end need not be told: the index takes them in when next needed.

// The allocator behind the index (malloc; release with free). Tests put a failing one here:
// without memory the index is dropped and insertion walks the list, until the list is next
// cut or emptied.
extern void *(*event_index_alloc)(size_t size);

// The node before which an event of time_ms goes: the node right after the last event, in
// list order, whose time is at most time_ms; the end node when that is the last event or the
// list is empty; the first slot when every event is later.
record_event *event_index_place(int32_t time_ms);

// An event went in where event_index_place said, before the end: into a new node, or into
// the first slot. Every event after it in the list is later.
void event_index_inserted(record_event *event);

// The first slot's event moved into node (an event earlier than every other takes the slot).
void event_index_first_moved(record_event *node);

// Events were cut from the list or it was emptied: the index starts again from nothing.
void event_index_reset();

// ---- Record script files -------------------------------------------------------------------

// Writes the blocks of a saved record script (sys_file_write). Tests put a counting or
// failing one here.
extern int64_t (*records_file_write)(int handle, const void *data, int64_t size);

// ---- Snapshots ------------------------------------------------------------------------------

// Writes the snapshot files' lines (sys_file_write). Tests put a failing one here.
extern int64_t (*snapshot_file_write)(int handle, const void *data, int64_t size);

// ---- Walks ---------------------------------------------------------------------------------
// The playback walk holds the event it fires while the callbacks run. Removing that event
// (events_delete_after, events_clear) must not free it under the walk: the removal unlinks
// it, marks the hold and leaves the release to the walk.

struct event_hold {
    record_event *node;          // the event being fired, or null
    bool removed;                // the event left the list while it was held
    std::vector<char *> orphans; // copies of a held first slot that was emptied, freed with
                                 // the hold (the first slot itself is never freed)
    event_hold *outer;           // the hold of an enclosing walk
};
extern event_hold *event_holds;

// Takes a node out of use: frees it and its copies (the first slot's copies only), or, when
// a walk holds it, marks the hold, leaves it to the walk and returns true.
bool event_node_release(record_event *node);

// Frees what a hold kept back of a removed event.
void event_hold_release(event_hold *hold);

// A time plus an offset, kept within the signed 32-bit range.
int32_t time_add(int32_t time_ms, int64_t offset);

// ---- Random numbers ------------------------------------------------------------------------

// The next number 0..32767 of the records' generator.
int records_rand();

// ---- Script variables ----------------------------------------------------------------------
// The text variables that "str" blocks read: name and value are owned copies; rows are only
// appended, in the order in which their names were first set.

constexpr int variable_capacity = 512;
struct script_variable {
    char *name;
    char *value;
};
extern script_variable variable_table[variable_capacity];
extern int32_t variable_count;

// The value of the first variable named exactly name, or null when there is none.
const char *script_variable_find(const char *name);

// ---- Brace blocks --------------------------------------------------------------------------

// Expands the first brace block of the event's value, as the playback step does before the
// event reaches the executor.
void brace_block_expand(record_event *event);
