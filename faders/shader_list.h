// shader_list.h: the shader list: fragment shaders of the full-frame GPU pass bound to key
// letters.
//
// The list file "wendarolith\shaders\list.txt" (title "SHADERS", at most 26 records) holds
// one shader a line: a key letter and a file name (quoted when it holds blanks), e.g.
//   g grey.glsl
// shader_list_init builds every listed file into a program slot of the shell's GPU pass
// (core/shell_gl.h), row i into slot i + 1; shader_list_select chooses a row's slot for the
// next pass. Runs on the thread that holds the shell's OpenGL context.
#pragma once

#include <cstdint>

struct shader_list_row {
    uint8_t loaded; // 1 when the file was read and handed to the compiler
    char key;       // the key letter, upper case
    int32_t slot;   // the program slot: the row's index + 1
};

constexpr int shader_list_max = 26;
extern shader_list_row shader_list[shader_list_max];
extern int32_t shader_list_count; // the records read from the list

// Logs "> shaders < init", clears the rows, reads the list and builds each shader loaded from
// "wendarolith\shaders\" + its file name; a file that cannot be read logs
// "error loading shader: %s" with that path and leaves its row unselectable. Without a list
// the count stays 0. Compile errors are the shell's to log.
void shader_list_init();

// Selects the slot of the first loaded row whose key is key; nothing when none is. Only an
// upper-case letter can match.
void shader_list_select(char key);
