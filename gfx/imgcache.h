// imgcache.h: the picture registry ("img cache"), through which modules share pictures.
//
// A module registers a picture it owns under a name (normally its file path) and a category
// (normally the module's own name); others find it by position, by name, or by position among
// the pictures of every category but their own, and the GUI shows 32 x 24 thumbnails made at
// registration. Up to 512 entries, kept in registration order for the life of the process:
// no removal, no reordering, no duplicate check (look-ups see the first match). Names and
// categories compare byte for byte, case-sensitive.
//
// Threads: look-ups take no lock; the count grows only after an entry is complete, so a
// look-up sees the old count or a complete entry. Registrations are serialised by a lock.
//
// The registry does not tell modules about new pictures itself: the module that adds a
// picture after loading announces it with module message 14 (kind 0) through the module
// registry's picture-news call.
#pragma once

#include <cstdint>

struct picture;

// Adds pic (the record itself, not a copy: its owner keeps it alive) with own copies of name
// and category and a thumbnail of its current pixels: 32 x 24 of the picture's kind (32-bit
// with A = 0 for type 2, else 8-bit). 1 when added; 0 when 512 entries exist or memory ran
// out (nothing changes then).
int imgcache_register(picture *pic, const char *name, const char *category);

// The number of entries.
int imgcache_count();

// The number of entries whose category differs from category.
int imgcache_count_except(const char *category);

// The picture of the n-th entry (from 0) among those whose category differs from category;
// null when there are n or fewer such entries.
picture *imgcache_get_nth_except(int n, const char *category);

// The picture of entry min(index, count - 1) (a negative index reads entry 0); null while
// the registry is empty.
picture *imgcache_get(int index);

// The thumbnail of entry index; null when there is no such entry.
picture *imgcache_thumb(int index);

// The name of the first entry holding this very picture record (pointer equality), else
// "unknown".
const char *imgcache_name_of(const picture *pic);

// The picture of the first entry named exactly name, marking that entry used; null when none.
picture *imgcache_find(const char *name);

// Logs "img cache: %s is unused" for every entry imgcache_find never returned, in order.
void imgcache_report_unused();

// When the registry is empty, registers one engine-owned noise picture of the render size
// ("<generated>", category "<engine>"): each pixel one draw of the engine's generator
// (0..32767), so blue 0..255, green 0..127, red and alpha 0. Otherwise does nothing.
void imgcache_noise_create();

// Forgets every entry and releases what the registry allocated (tests start empty with it).
void imgcache_reset();
