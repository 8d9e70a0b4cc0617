// The GLSL shader table: source files into compiled, linked program slots.
#include "demo/toolkit/shader_table.h"

#include "platform/gl.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Reads the stage's source, makes and compiles its shader, and writes the path and the
// compiler's log. Returns the shader.
GLuint compile_stage(const std::string &path, GLenum type)
{
    std::optional<std::vector<char>> source = shader_source_read(path);
    // An unreadable file becomes an empty string here, so the stage still gets a shader object and
    // a log and the caller has no failure case to handle.
    const char *text = source ? source->data() : "";
    const GLuint shader = glCreateShader(type);
    // The null length array makes OpenGL read the text up to its first zero byte, which is the one
    // shader_source_read appends; a zero byte inside the file would end the source there.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    char log[1000];
    // Terminated beforehand, so printf has a valid string to print even if the log query writes
    // nothing.
    log[0] = '\0';
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::printf("%s\n", log);
    std::fflush(stdout);
    return shader;
}

} // namespace

shader_table *shader_table_construct(shader_table *t)
{
    t->arb_mode = 0;
    // The object names in the other arrays are left as they are.
    std::memset(t->loaded, 0, sizeof t->loaded);
    return t;
}

std::optional<std::vector<char>> shader_source_read(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    // Stays -1 when the file does not open or the seek to its end fails, so the length test below
    // catches those cases too.
    long length = -1;
    if (f && std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    // A folder opens on Linux but has no length to read; so does a file beyond 2 GB here.
    if (!f || length < 0 || length >= INT32_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
        if (f)
            std::fclose(f);
        std::printf("Cannot open shader source file.\n");
        std::fflush(stdout);
        return std::nullopt;
    }
    // The extra byte and the zero fill keep the text terminated whatever fread delivers; a 10-byte
    // file gives 11 bytes.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    // Cleared first so that a value left by an earlier call cannot be reported as the reason for a
    // short read.
    errno = 0;
    const size_t got = std::fread(buffer.data(), 1, static_cast<size_t>(length), f);
    if (got < static_cast<size_t>(length)) {
        std::printf("%s\n", std::ferror(f) && errno ? std::strerror(errno) : "unexpected end of file");
        std::fflush(stdout);
    }
    std::fclose(f);
    return buffer;
}

void shader_table_load_pair(shader_table *t, const std::string &vertex_path,
                            const std::string &fragment_path, int32_t slot)
{
    // Set before anything is compiled, so the flag tells that a load was started, not that it
    // succeeded.
    t->loaded[slot] = 1;
    t->vertex[slot] = static_cast<int32_t>(compile_stage(vertex_path, GL_VERTEX_SHADER));
    t->loaded[slot] = 1;
    t->fragment[slot] = static_cast<int32_t>(compile_stage(fragment_path, GL_FRAGMENT_SHADER));
    const GLuint program = glCreateProgram();
    t->program[slot] = static_cast<int32_t>(program);
    glAttachShader(program, static_cast<GLuint>(t->fragment[slot]));
    glAttachShader(program, static_cast<GLuint>(t->vertex[slot]));
    glLinkProgram(program);
}

void shader_table_bind(const shader_table *t, int32_t slot)
{
    if (t->arb_mode) {
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(t->fragment[slot]));
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
    } else {
        glUseProgram(static_cast<GLuint>(t->program[slot]));
    }
}

void shader_table_unbind(const shader_table *t)
{
    // Only the fragment program mode is switched off; the program stays bound to its target until
    // the next bind replaces it.
    if (t->arb_mode)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    else
        glUseProgram(0);
}

void shader_table_set_uniform1f(const shader_table *t, int32_t slot, const char *name, float value)
{
    // The location is looked up by name on each call; a missing name gives -1, which glUniform1f
    // ignores.
    glUniform1f(glGetUniformLocation(static_cast<GLuint>(t->program[slot]), name), value);
}
