/*
 * Registers a loader that turns a PNG's path and dimensions into an immutable Sprite, throwing
 * ContentError when the size cannot be read or is not positive, so a loaded Sprite has a usable
 * size.
 */
#include "runtime/ui/Sprite.h"

#include "runtime/core/Content.h"
#include "runtime/render/Image.h"

namespace rf {

void Sprite::RegisterLoader() {
  Content::Loader loader;
  loader.extensions = {".png"};
  loader.load = [](Content&, const std::filesystem::path& file, const std::string& assetPath) {
    int w = 0, h = 0;
    if (!ReadImageSize(file.string(), &w, &h) || w <= 0 || h <= 0)
      throw ContentError(assetPath + ".png", "", "not a readable PNG picture");
    return std::shared_ptr<const void>(std::make_shared<const Sprite>(assetPath, file.string(), w, h));
  };
  Content::RegisterLoader(typeid(Sprite), std::move(loader));
}

}  // namespace rf
