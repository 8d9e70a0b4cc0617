// The demo part's OpenGL window, the GPU pass's program slots and the pass itself.
#include "app/gl_window.h"

#include "core/log.h"
#include "core/shell_gl.h"
#include "platform/gl.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

// Opens a hidden OpenGL window, builds shader programs into numbered slots and runs frames through
// the selected program on the GPU. shell_gl_setup hands the create, swap and build functions to
// the shell; gl_gpu_pass uploads a frame, draws it into an offscreen target and reads the result
// back into the same memory. Programs and pass objects belong to the window's context, so closing
// the window forgets them all. Entry points and pass objects are made on first use, and both need
// an open window.
const char gl_pass_vertex_shader[] =
    "uniform vec4 fpar[4];void main(void){gl_Position=gl_Vertex; return;vec3 "
    "d=normalize(fpar[1].xyz-fpar[0].xyz);vec3 r=normalize(cross(d,vec3(0.0,1.0,0.0)));vec3 "
    "u=cross(r,d);vec3 e=vec3(gl_Vertex.x*1.333,gl_Vertex.y,.75);gl_TexCoord[0].xyz=mat3(r,u,d)*"
    "e;gl_TexCoord[1]=vec4(.5)+gl_Vertex*.5;}";

namespace {

// The size of each pixel buffer and of the copies to and from the caller's frame, which must
// therefore hold at least this many bytes.
constexpr size_t pass_bytes = size_t{gpu_pass_width} * gpu_pass_height * 4; // 8294400

// A non-null context is what the functions below take as proof of an open window; tear_down resets
// both members together.
struct gl_window_record {
    sys_window window = 0;
    sys_gl_context context = nullptr;
};
gl_window_record gl_win;

// The program slots' entry points, in the order they are looked up.
struct gl_entry_points {
    PFNGLCREATEPROGRAMPROC create_program;
    PFNGLCREATESHADERPROC create_shader;
    PFNGLSHADERSOURCEPROC shader_source;
    PFNGLCOMPILESHADERPROC compile_shader;
    PFNGLATTACHSHADERPROC attach_shader;
    PFNGLLINKPROGRAMPROC link_program;
    PFNGLUSEPROGRAMPROC use_program;
    PFNGLUNIFORM4FVPROC uniform4fv;
    PFNGLUNIFORM1IPROC uniform1i;
    PFNGLGETUNIFORMLOCATIONPROC get_uniform_location;
    PFNGLGETOBJECTPARAMETERIVARBPROC get_object_parameteriv;
    PFNGLGETINFOLOGARBPROC get_info_log;
};
gl_entry_points entry = {};
// Set only once every entry point was found. After a partial load it stays false, and the next use
// starts the lookups again from the first.
bool entries_loaded = false;

// Looks one entry point up into slot; false (and slot untouched) when the driver lacks it.
template <typename F>
bool load(F &slot, const char *name)
{
    void *found = sys_gl_proc_address(name);
    if (!found)
        return false;
    slot = reinterpret_cast<F>(found);
    return true;
}

// 0 marks a slot with no program, and using program 0 selects OpenGL's fixed-function drawing.
GLuint programs[gl_program_slots] = {};

// What the pass keeps between calls; made on the first pass.
struct pass_state {
    bool made = false;
    GLuint texture = 0;
    GLuint unpack[2] = {};
    GLuint pack[2] = {};
    GLuint target = 0;        // framebuffer of 1920 x 1080 that the pass draws into
    GLuint target_colour = 0; // its colour renderbuffer
    int index = 0;
    float fpar[16] = {};
};
pass_state pass;

// The texture, the four pixel buffers (zero-filled) and the render target.
void pass_make()
{
    glGenTextures(1, &pass.texture);
    glBindTexture(GL_TEXTURE_2D, pass.texture);
    // The default minifying filter expects mipmaps; with only level 0 defined, the texture would
    // be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gpu_pass_width, gpu_pass_height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);

    const std::vector<uint8_t> zeros(pass_bytes, 0);
    glGenBuffers(2, pass.unpack);
    glGenBuffers(2, pass.pack);
    for (int k = 0; k < 2; ++k) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pass.unpack[k]);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, pass_bytes, zeros.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pass.pack[k]);
        glBufferData(GL_PIXEL_PACK_BUFFER, pass_bytes, zeros.data(), GL_STREAM_READ);
    }
    // While a pixel buffer is bound, OpenGL takes the pointer arguments of transfers as offsets
    // into it, so a binding left behind would break later transfers from or to ordinary memory.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);

    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGenRenderbuffers(1, &pass.target_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, pass.target_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, gpu_pass_width, gpu_pass_height);
    glGenFramebuffers(1, &pass.target);
    glBindFramebuffer(GL_FRAMEBUFFER, pass.target);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              pass.target_colour);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    pass.made = true;
}

// Logs the object's info log when its status is 0.
void log_when_failed(int32_t slot, GLhandleARB object, GLenum status_name)
{
    // Starting at 0 means that a query which writes nothing counts as a failure, and the
    // terminator set below then makes the logged text empty.
    GLint status = 0;
    entry.get_object_parameteriv(object, status_name, &status);
    char info[1024];
    info[0] = '\0';
    entry.get_info_log(object, sizeof info, nullptr, info);
    if (status == 0)
        log_printf("shader: %d error: %s", slot, info);
}

// The context goes before the window it was made for. gl_window_create also calls this after a
// failure, when one or both handles are still empty.
void tear_down()
{
    sys_gl_context_destroy(gl_win.context);
    sys_window_destroy(gl_win.window);
    gl_win = {};
}

} // namespace

void shell_gl_setup()
{
    shell_gl_register({gl_window_create, gl_window_swap, gl_program_build});
}

int32_t gl_window_create()
{
    // A second call replaces the first window; the programs and the pass's objects belonged
    // to its context.
    gl_window_close();
    gl_win.window = sys_window_create("gl prev", 100, 100, gl_window_width, gl_window_height,
                                      sys_window_hidden | sys_window_opengl);
    if (gl_win.window != 0)
        gl_win.context = sys_gl_context_create(gl_win.window);
    // Covers both failures, since no context is requested when the window could not be made.
    // gl_window_set has not been called for the new window yet.
    if (!gl_win.context) {
        tear_down();
        sys_message_box("error", "window_init()!");
        return 0;
    }
    gl_window_set(gl_win.window);
    // The window is hidden and its swap shows nothing: it must not wait for the vertical
    // blank, which the display's presentation waits for once a frame. (A driver that cannot
    // set the interval keeps its own.)
    sys_gl_swap_interval_set(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sys_gl_swap(gl_win.context);
    return 1;
}

void gl_window_close()
{
    if (!gl_win.context)
        return;
    tear_down();
    gl_window_set(0);
    // OpenGL may hand out the same names again in a new context, so old ones kept here could refer
    // to unrelated objects. Resetting pass also clears made, and the next pass builds its objects
    // afresh.
    std::fill(std::begin(programs), std::end(programs), 0u);
    pass = {};
}

void gl_window_swap()
{
    // Needs a window from gl_window_create. Where the driver accepted swap interval 0, the sleep
    // is the only wait here.
    sys_gl_swap(gl_win.context);
    sys_sleep_ms(1);
}

int32_t gl_load_functions()
{
    gl_entry_points &e = entry;
    if (!(load(e.create_program, "glCreateProgram") && load(e.create_shader, "glCreateShader") &&
          load(e.shader_source, "glShaderSource") && load(e.compile_shader, "glCompileShader") &&
          load(e.attach_shader, "glAttachShader") && load(e.link_program, "glLinkProgram") &&
          load(e.use_program, "glUseProgram") && load(e.uniform4fv, "glUniform4fv") &&
          load(e.uniform1i, "glUniform1i") &&
          load(e.get_uniform_location, "glGetUniformLocation") &&
          load(e.get_object_parameteriv, "glGetObjectParameterivARB") &&
          load(e.get_info_log, "glGetInfoLogARB")))
        return 0;
    entries_loaded = true;
    return 1;
}

void gl_program_build(int32_t slot, const char *fragment_source)
{
    if (slot < 0 || slot >= gl_program_slots) {
        log_printf("shader: %d error: %s", slot, "no such program slot");
        return;
    }
    // The entry points are loaded on first use, so this message also appears when the window is
    // open but the driver lacks one of them.
    if (!gl_win.context || (!entries_loaded && !gl_load_functions())) {
        log_printf("shader: %d error: %s", slot, "no OpenGL window");
        return;
    }
    const char *vertex_text = gl_pass_vertex_shader;
    const char *fragment_text = fragment_source ? fragment_source : "";
    const GLuint program = entry.create_program();
    programs[slot] = program;
    const GLuint vertex = entry.create_shader(GL_VERTEX_SHADER);
    const GLuint fragment = entry.create_shader(GL_FRAGMENT_SHADER);
    // A null length array tells OpenGL that the source strings are null-terminated.
    entry.shader_source(vertex, 1, &vertex_text, nullptr);
    entry.shader_source(fragment, 1, &fragment_text, nullptr);
    entry.compile_shader(vertex);
    entry.compile_shader(fragment);
    entry.attach_shader(program, fragment);
    entry.attach_shader(program, vertex);
    entry.link_program(program);
    log_when_failed(slot, vertex, GL_OBJECT_COMPILE_STATUS_ARB);
    log_when_failed(slot, fragment, GL_OBJECT_COMPILE_STATUS_ARB);
    log_when_failed(slot, program, GL_OBJECT_LINK_STATUS_ARB);
}

// Replaces frame with an earlier result. A frame passed in call 1 is stored in unpack buffer 0,
// reaches the texture and is drawn in call 2, and comes back in call 3; call 1 itself returns
// zeros. The framebuffer binding and the viewport are put back at the end, while the program and
// the texture stay bound.
void gl_gpu_pass(int32_t time_ms, uint32_t *frame, float p1, float p2, bool no_read_back)
{
    if (!gl_win.context || (!entries_loaded && !gl_load_functions()))
        return;
    if (!pass.made)
        pass_make();

    // Four floats make one vec4 of the shader's fpar array, so f[4] is fpar[1].x. Elements not
    // assigned here stay 0. Time is passed in seconds: 2500 ms becomes 2.5.
    float *f = pass.fpar;
    f[0] = static_cast<float>(time_ms) * 0.001f;
    f[1] = p1;
    f[2] = p2;
    f[4] = 0.0f;
    f[5] = 2.0f;
    f[6] = 0.0f;
    f[8] = 1.0f;
    f[9] = 0.0f;
    f[10] = 2.0f;
    f[11] = 1.0f;

    // The index starts at 0, so the first pass has i = 1 and j = 0, the second i = 0 and j = 1,
    // and so on in turn.
    const int i = (pass.index + 1) % 2;
    const int j = (i + 1) % 2;
    pass.index = i;

    // The texture takes what unpack buffer i received in the previous pass; buffer j takes
    // this frame.
    glBindTexture(GL_TEXTURE_2D, pass.texture);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pass.unpack[i]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gpu_pass_width, gpu_pass_height, GL_BGRA,
                    GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pass.unpack[j]);
    // Passing null gives the buffer new storage, so mapping it need not wait for the GPU to finish
    // with the old contents.
    glBufferData(GL_PIXEL_UNPACK_BUFFER, pass_bytes, nullptr, GL_STREAM_DRAW);
    if (void *to = glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY)) {
        std::memcpy(to, frame, pass_bytes);
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);

    const int32_t slot = gl_shader_selected();
    const GLuint program = slot >= 0 && slot < gl_program_slots ? programs[slot] : 0;
    entry.use_program(program);
    // Program 0 has no uniforms to look up. A program that does not use fpar yields location -1,
    // which glUniform4fv silently ignores.
    if (program != 0)
        entry.uniform4fv(entry.get_uniform_location(program, "fpar"), 4, pass.fpar);

    GLint bound = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, pass.target);
    glViewport(0, 0, gpu_pass_width, gpu_pass_height);
    // The vertex shader passes positions through unchanged, so corners at -1 and 1 cover the whole
    // viewport.
    glRects(-1, -1, 1, 1);

    // Pack buffer i takes this drawing; buffer j holds the previous pass's.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pass.pack[i]);
    // With a pack buffer bound, null is an offset of 0 into it, and the call can return before the
    // pixels have arrived. Mapping the other buffer, filled one pass earlier, makes a wait less
    // likely.
    glReadPixels(0, 0, gpu_pass_width, gpu_pass_height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pass.pack[j]);
    if (const void *from = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
        // Without read-back the caller's frame stays as it was, but the buffers still alternate,
        // so a later pass that does read back gets the drawing of the pass before it.
        if (!no_read_back)
            std::memcpy(frame, from, pass_bytes);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
