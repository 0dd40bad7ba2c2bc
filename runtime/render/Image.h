#pragma once
// RGBA8 pictures in memory, read from and written to PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace rf {

// Pixels row by row from the top, four bytes (r, g, b, a) each.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool Empty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y), (0, 0) top-left; no bounds check beyond an assertion.
  const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Reads a PNG (or any format the decoder knows) into RGBA8; false, with `error`, on failure.
bool LoadImageFile(const std::string& path, Image* out, std::string* error);
// Reads only the size of a picture file; false when it is not a readable picture.
bool ReadImageSize(const std::string& path, int* width, int* height);
// Writes a PNG; false, with `error`, when the file cannot be written.
bool SavePng(const std::string& path, const Image& image, std::string* error);

}  // namespace rf
