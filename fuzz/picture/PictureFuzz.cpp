// Picture bytes from the fuzzer, written as a mod's .png and read as the content and the
// renderer read it: first its size, then its pixels, which must agree.
#include <string>

#include "fuzz/FuzzFolder.h"
#include "runtime/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::ScratchFolder folder;
  const std::string file = folder.Write("picture.png", rf::fuzz::AsText(data, size)).string();
  int width = 0, height = 0;
  const bool sized = rf::ReadImageSize(file, &width, &height);
  rf::Image image;
  std::string error;
  if (!rf::LoadImageFile(file, &image, &error)) {
    if (error.empty()) rf::fuzz::Fault("a refused picture without a reason");
    return 0;
  }
  if (image.Empty()) rf::fuzz::Fault("a picture that loads with no pixels");
  if (image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    rf::fuzz::Fault("pixels that do not fill the picture");
  if (!sized || width != image.width || height != image.height)
    rf::fuzz::Fault("a picture whose size reads otherwise than its pixels");
  return 0;
}
