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
    // Decoded in full here, so a picture that cannot be drawn is a content fault at load, not a
    // surprise when it is first shown.
    Image image;
    std::string error;
    if (!LoadImageFile(picture->file, &image, &error)) throw ContentError(assetPath + ".png", "", error);
    picture->size = {image.width, image.height};
    return std::static_pointer_cast<const void>(std::shared_ptr<const Picture>(std::move(picture)));
  };
  loader.keepShippedOnFault = true;
  Content::RegisterLoader(typeid(Picture), std::move(loader));
}

}  // namespace rf
