#include "runtime/render/Picture.h"

#include "runtime/core/Content.h"
#include "runtime/render/Image.h"

namespace rf {

void RegisterPictureLoader() {
  Content::Loader loader;
  loader.extensions = {".png"};
  loader.load = [](Content&, const std::filesystem::path& file, const std::string& assetPath) {
    auto picture = std::make_shared<Picture>();
    picture->assetPath = assetPath;
    picture->file = file.string();
    if (!ReadImageSize(picture->file, &picture->size.x, &picture->size.y)) {
      throw ContentError(assetPath + ".png", "", "not a readable PNG picture");
    }
    return std::static_pointer_cast<const void>(std::shared_ptr<const Picture>(std::move(picture)));
  };
  Content::RegisterLoader(typeid(Picture), std::move(loader));
}

}  // namespace rf
