#pragma once
// A picture for widgets, loaded from a PNG file of the content ("UI/Cards/attack" for
// content/UI/Cards/attack.png). The asset knows its file and size; the renderer reads the
// pixels from the file when it first draws it, so headless runs never decode pictures.
#include <memory>
#include <string>

#include "runtime/core/Math.h"

namespace rf {

class Sprite {
 public:
  Sprite(std::string assetPath, std::string filePath, int width, int height)
      : assetPath_(std::move(assetPath)), filePath_(std::move(filePath)), width_(width), height_(height) {}

  // The content path it was loaded by (without extension).
  const std::string& AssetPath() const { return assetPath_; }
  // The file on disk, for the renderer.
  const std::string& FilePath() const { return filePath_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

  // Registers the PNG loader for Sprite with the content (RegisterUiTypes calls it).
  static void RegisterLoader();

 private:
  std::string assetPath_;
  std::string filePath_;
  int width_;
  int height_;
};

}  // namespace rf
