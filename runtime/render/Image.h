#pragma once
// RGBA8 pictures in memory, read from and written to PNG files. Pictures come from the content
// and from mods, so reading accepts any bytes: only PNG, checked by its signature, and no
// larger than kMaxImageSide on a side, refused before any pixel memory is set aside.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rf {

// Wider or taller pictures are refused (pixels).
constexpr int kMaxImageSide = 4096;

// Pixels row by row from the top, four bytes (r, g, b, a) each.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool Empty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y), (0, 0) top-left; no bounds check beyond an assertion.
  const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Decodes PNG bytes of any colour type and depth into RGBA8; false, with what is wrong with the
// bytes in `error`, when they are not a PNG the game can use.
bool DecodePng(std::span<const uint8_t> bytes, Image* out, std::string* error);
// Reads a PNG file into RGBA8; false, with the fault (not the path) in `error`, on failure.
bool LoadImageFile(const std::string& path, Image* out, std::string* error);
// Writes a PNG; false, with `error`, when the file cannot be written.
bool SavePng(const std::string& path, const Image& image, std::string* error);

}  // namespace rf
