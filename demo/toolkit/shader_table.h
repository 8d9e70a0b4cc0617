// shader_table.h: the demo part's GLSL programs in 128 numbered slots.
//
// A slot gets a vertex and a fragment shader, each compiled from a plain file read from disk
// relative to the current folder (not the data pack), linked into one program. Loading
// writes to the standard output, in this order: the vertex file's path, the vertex
// compiler's log, the fragment file's path and the fragment compiler's log, each on a line
// of its own (an empty log gives an empty line). No status is checked: a program that failed
// to compile or link is stored and bound like any other. A file that cannot be opened writes
// "Cannot open shader source file." and its stage compiles an empty source; the pair still
// loads. Loading a slot again makes new objects; none is ever deleted.
//
// With arb_mode set, binding a slot binds fragment[slot] as an assembly fragment program
// (GL_ARB_fragment_program) instead; nothing sets the mode but a caller of its own.
//
// Slots are 0..127, which callers keep to. Every call runs on the thread that holds the
// OpenGL context current, after its entry points were loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int shader_table_slots = 128;

struct shader_table {
    int32_t fragment[shader_table_slots] = {}; // fragment shader, or the assembly program
    int32_t vertex[shader_table_slots] = {};   // vertex shader
    int32_t spare[shader_table_slots] = {};    // unused
    int32_t program[shader_table_slots] = {};  // linked program
    uint8_t arb_mode = 0;                      // 0 GLSL programs, else fragment programs
    uint8_t loaded[shader_table_slots] = {};   // 1 once a load of the slot has begun
};

// Clears arb_mode and the loaded flags; returns t.
shader_table *shader_table_construct(shader_table *t);

// Loads, compiles and links the pair into the slot.
void shader_table_load_pair(shader_table *t, const std::string &vertex_path,
                            const std::string &fragment_path, int32_t slot);

// The whole file and a terminating zero byte (an empty file gives the zero alone), bytes as
// stored (CR LF stays). Nothing when the file cannot be opened or measured, after writing
// "Cannot open shader source file." to the standard output. A read that falls short writes
// the reason to the standard output and gives the buffer all the same.
std::optional<std::vector<char>> shader_source_read(const std::string &path);

// Makes the slot's program current (arb_mode: binds and enables the fragment program).
void shader_table_bind(const shader_table *t, int32_t slot);

// Leaves no program current (arb_mode: disables fragment programs).
void shader_table_unbind(const shader_table *t);

// Sets the float uniform of that name of the slot's program on the program now current (bind
// the slot first). A name the program lacks changes nothing.
void shader_table_set_uniform1f(const shader_table *t, int32_t slot, const char *name, float value);
