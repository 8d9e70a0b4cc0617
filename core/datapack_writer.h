// datapack_writer.h: builds data packs in the layout the engine's reader expects.
//
// Used by the pack builder tool (tools/packbuilder.cpp) and by tests. Entries are packed
// (size word, zlib stream, scrambled) unless pack_stores_raw() names them raw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct datapack_source {
    std::string name;          // the name the program asks for: lowercased, '\' separators
    std::vector<uint8_t> data; // the file's bytes
};

// Builds a whole pack, from its head banner to its trailer, for the files in the given order.
// On failure (more than 1024 files, an empty name or one of 256 or more characters, a name
// with capital letters or '/', a compression error, a pack over 2 GiB) it returns false
// and says why in *error.
bool datapack_build(const std::vector<datapack_source> &files, std::vector<uint8_t> &pack, std::string *error);
