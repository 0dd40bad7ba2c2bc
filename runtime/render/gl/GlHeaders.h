#pragma once
// OpenGL declarations: desktop core profile, or OpenGL ES 3.0 for the web build. Only the calls
// both share are used.
#if defined(__EMSCRIPTEN__) || defined(RAGFIGHT_GLES)
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
