#include "runtime/render/Image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "runtime/core/FileBytes.h"

namespace rf {
namespace {

// A picture file larger than this is refused unread; a 4096 x 4096 picture compresses far below it.
constexpr uintmax_t kMaxPictureFileBytes = uintmax_t{64} << 20;
// Bounds on the chunks libpng keeps in memory besides the pixels (text, colour profiles).
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{1} << 20;
constexpr png_uint_32 kMaxKeptChunks = 64;
constexpr size_t kPngFaultSize = 256;

struct ByteSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadBytes(png_structp png, png_bytep out, size_t length) {
  auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
  if (length > source->size - source->pos) png_error(png, "the file ends early");
  std::memcpy(out, source->data + source->pos, length);
  source->pos += length;
}

// Adds a message of libpng to the fault text. Warnings are kept too: the one that explains a
// fault comes before it ("Image width exceeds user limit in IHDR", then "Invalid IHDR data").
void NoteFault(png_structp png, png_const_charp message) {
  char* fault = static_cast<char*>(png_get_error_ptr(png));
  const size_t used = std::strlen(fault);
  std::snprintf(fault + used, kPngFaultSize - used, "%s%s", used ? "; " : "", message);
}
// libpng reports a fault here; control jumps back to the setjmp of the function that drives
// libpng, so libpng's own frames are left without unwinding.
void OnError(png_structp png, png_const_charp message) {
  NoteFault(png, message);
  png_longjmp(png, 1);
}

// Reads the header and the rows into `out`. A fault longjmps back into this function, so it
// holds no local that needs destroying; `out` belongs to the caller.
bool DecodeRows(png_structp png, png_infop info, Image* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Limits first: the header is refused before any pixel memory is set aside.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxKeptChunks);
  png_read_info(png, info);

  // Every colour type and depth becomes 8-bit RGBA.
  const png_byte colorType = png_get_color_type(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "the pixels cannot be read as RGBA");
  out->rgba.assign(stride * height, 0);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, out->rgba.data() + y * stride, nullptr);
  }
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  return true;
}

// Writes 8-bit RGBA rows; a fault longjmps back here, as in DecodeRows.
bool EncodeRows(png_structp png, png_infop info, FILE* file, const Image* image) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image->height; ++y) png_write_row(png, image->At(0, y));
  png_write_end(png, nullptr);
  return true;
}

bool FailPng(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

bool DecodePng(std::span<const uint8_t> bytes, Image* out, std::string* error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return FailPng(error, "not a PNG file");
  char fault[kPngFaultSize] = "";
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, fault, OnError, NoteFault);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return FailPng(error, "out of memory");
  }
  ByteSource source{bytes.data(), bytes.size(), 0};
  png_set_read_fn(png, &source, ReadBytes);
  Image image;
  const bool ok = DecodeRows(png, info, &image);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return FailPng(error, std::string("not a readable PNG: ") + fault);
  *out = std::move(image);
  return true;
}

bool LoadImageFile(const std::string& path, Image* out, std::string* error) {
  std::string bytes, why;
  if (!ReadFileBytes(path, kMaxPictureFileBytes, bytes, why)) return FailPng(error, why);
  return DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, out, error);
}

bool SavePng(const std::string& path, const Image& image, std::string* error) {
  if (image.Empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return FailPng(error, "no pixels to write to " + path);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return FailPng(error, "cannot write " + path);
  char fault[kPngFaultSize] = "";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, fault, OnError, NoteFault);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info && EncodeRows(png, info, file, &image);
  png_destroy_write_struct(&png, &info);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) return FailPng(error, "cannot write " + path + (fault[0] ? std::string(": ") + fault : std::string()));
  return true;
}

}  // namespace rf
