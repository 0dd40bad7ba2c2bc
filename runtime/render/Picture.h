#pragma once
// A picture of the content (a PNG file): widgets hold it by asset path, the renderer draws it.
#include <memory>
#include <string>

#include "runtime/core/Math.h"

namespace rf {

// Loaded by the content as "<path>.png"; shared and never changed.
struct Picture {
  std::string assetPath;  // as authored, without extension
  std::string file;       // the resolved file
  glm::ivec2 size{0};     // pixels
};

// Registers the content loader of pictures (".png").
void RegisterPictureLoader();

}  // namespace rf
