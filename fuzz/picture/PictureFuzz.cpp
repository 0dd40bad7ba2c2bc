// Picture bytes from the fuzzer, decoded as the content's pictures are: a picture within the
// size limit whose pixels fill it, or a refusal with a reason.
#include "fuzz/FuzzFolder.h"
#include "runtime/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::Image image;
  std::string error;
  if (!rf::DecodePng({data, size}, &image, &error)) {
    if (error.empty()) rf::fuzz::Fault("a refused picture without a reason");
    return 0;
  }
  if (image.Empty()) rf::fuzz::Fault("a picture that decodes with no pixels");
  if (image.width > rf::kMaxImageSide || image.height > rf::kMaxImageSide)
    rf::fuzz::Fault("a picture past the size limit");
  if (image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    rf::fuzz::Fault("pixels that do not fill the picture");
  return 0;
}
