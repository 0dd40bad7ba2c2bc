#pragma once
// The OpenGL twin of the renderer (internal to runtime/render; use CreateRenderer).
#include <memory>
#include <string>

#include "runtime/render/Renderer.h"

namespace rf {

// Builds the GL renderer on the current context; nullptr, with `error`, when shaders or buffers fail.
std::unique_ptr<Renderer> CreateGlRenderer(std::string* error);

}  // namespace rf
