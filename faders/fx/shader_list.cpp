// The shader list: key letters bound to fragment shaders of the shell's GPU pass.
#include "faders/shader_list.h"

#include "core/confman.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "core/shell_gl.h"

#include <cstdlib>

// Reads the shader list at start-up, builds a shader from each file that loads, and later selects
// one by its key letter. Rows keep the order of the list, and a row's slot is its index plus one.
// The init must run first; until then the count is 0 and a selection does nothing.
shader_list_row shader_list[shader_list_max];
int32_t shader_list_count = 0;

void shader_list_init()
{
    log_printf("> shaders < init");
    for (shader_list_row &row : shader_list)
        row = {};
    shader_list_count = 0;

    confman list{};
    list.title = "SHADERS";
    list.folder = "wendarolith\\shaders\\";
    list.default_file = "list.txt";
    list.max_records = shader_list_max;
    if (!confman_open(&list))
        return;
    char key = 0;
    char file[261] = {};
    const confman_field fields[] = {
        {confman_letter, "key", &key, 0, 0, 0},
        {confman_quoted_text, "file1", file, 0, 0, sizeof file},
        {confman_end, nullptr, nullptr, 0, 0, 0},
    };
    int32_t count = 0;
    while (count < shader_list_max) {
        key = 0; // a record that sets nothing keeps nothing of the one before
        file[0] = 0;
        if (!confman_read_record(&list, fields))
            break;
        shader_list_row &row = shader_list[count];
        row.key = key;
        row.slot = count + 1;
        ++count;
        // The longest path fits: 20 characters of folder, 260 of file name and the terminator make
        // 281.
        char path[300];
        str_format(path, "wendarolith\\shaders\\%s", file);
        char *source = nullptr;
        if (file_load(path, &source, 0) < 0) {
            log_format("error loading shader: %s", path);
            // The row and its slot stay taken with loaded at 0: if the second file fails, the
            // third still gets slot 3.
            continue;
        }
        row.loaded = 1;
        gl_shader_build(row.slot, source);
        std::free(source);
    }
    confman_close(&list);
    shader_list_count = count;
}

void shader_list_select(char key)
{
    for (int32_t i = 0; i < shader_list_count; ++i)
        if (shader_list[i].key == key && shader_list[i].loaded) {
            gl_shader_select(shader_list[i].slot);
            return;
        }
}
