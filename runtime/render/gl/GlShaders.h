#pragma once
// Shader sources in the GLSL that desktop 3.3 core and ES 3.0 share; the version line and
// precision defaults are prefixed when compiled.
namespace rf::gl {

// "#version 330 core" on the desktop, "#version 300 es" plus precisions on the web.
const char* ShaderPrefix();

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace rf::gl
