// gl.h: the OpenGL API for the folders that draw with it.
//
// Every entry point of the current context (OpenGL 1.x and what later versions and
// extensions add) through GLEW, which sys_gl_context_create loads for the context it makes,
// and the GLU utility calls. Include it only in files that make OpenGL calls; the window
// system stays behind platform/platform.h.
#pragma once

#include <GL/glew.h>

#include <GL/glu.h>
