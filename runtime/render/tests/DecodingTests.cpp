// Pictures and fonts from bytes a mod may have written: every colour type decodes to RGBA, and
// whatever cannot be used is refused with a reason, without a crash or a giant allocation.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/render/Font.h"
#include "runtime/render/Image.h"

namespace rf {
namespace {

// Builds PNG and font bytes in memory, decodes them, and checks either the decoded values or a
// fragment of the reported error. A PNG case starts as a PngLayout, which MakePng turns into a
// complete file with correct lengths and checksums, so a refusal comes from the one thing the case
// gets wrong. Font cases use the shipped font, whole or damaged, and short hand-written buffers.
// The round trip and the oversized font go through real files, so the test output folder has to be
// writable.
const std::string kFontFolder = std::string(RAGFIGHT_CONTENT_DIR) + "/fonts";

// ---- hand-made PNG files -------------------------------------------------------------------

void PutBe32(std::vector<uint8_t>& b, uint32_t v) {
  // PNG stores its integers with the most significant byte first: 0x01020304 is appended as 01 02
  // 03 04. The shift is signed so that the loop can end when it drops to -8.
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

// The CRC-32 that PNG asks for, worked bit by bit with the low bit first. Both the start value of
// all ones and the final inversion belong to the definition; without either one the decoder would
// reject the chunks.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is mixed in exactly when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// The length field counts only the body, while the checksum covers the type and the body. Exactly
// four characters of `type` are copied, so it must be at least that long.
void PutChunk(std::vector<uint8_t>& b, const char* type, const std::vector<uint8_t>& body) {
  PutBe32(b, static_cast<uint32_t>(body.size()));
  // Taken after the length is written, which keeps those four bytes out of the checksum.
  const size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), body.begin(), body.end());
  PutBe32(b, Crc32(b.data() + start, b.size() - start));
}

// The rows (each led by its filter byte) as one stored, uncompressed zlib stream.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
  // Two bytes of zlib header, then the block header: the final block, of the stored kind.
  std::vector<uint8_t> z = {0x78, 0x01, 0x01};
  // A stored block has a 16-bit length, so `raw` must stay below 65536 bytes. The 64 x 64 RGBA
  // picture needs 64 * (1 + 256) = 16448.
  const auto len = static_cast<uint16_t>(raw.size());
  // Unlike the PNG fields, the length is written low byte first, followed by its complement. Nine
  // bytes of rows give 09 00 F6 FF.
  z.insert(z.end(), {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(~len),
                     static_cast<uint8_t>(~len >> 8)});
  z.insert(z.end(), raw.begin(), raw.end());
  // Adler-32 over the uncompressed bytes: `a` starts at 1 and sums the bytes, `s` sums the
  // successive values of `a`. The trailer holds `s` in the high half and goes out with the high
  // byte first.
  uint32_t a = 1, s = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    s = (s + a) % 65521;
  }
  PutBe32(z, (s << 16) | a);
  return z;
}

// The fields are not checked against each other, so a case can claim 65535 x 65535 and supply a
// single byte of rows. The tables below fill this struct by position, so reordering the fields
// changes what those cases mean.
struct PngLayout {
  uint32_t width = 1, height = 1;
  uint8_t depth = 8, colorType = 6;
  std::vector<uint8_t> rows;                                 // filter byte + pixels, per row
  // Written in the order given. The palette has to come before its transparency, and the names are
  // plain pointers, so they must outlive the layout.
  std::vector<std::pair<const char*, std::vector<uint8_t>>> before;  // chunks between IHDR and IDAT
};

std::vector<uint8_t> MakePng(const PngLayout& p) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, p.width);
  PutBe32(ihdr, p.height);
  // After depth and colour type come compression, filter method and interlacing, all zero, which
  // makes the body 13 bytes long.
  ihdr.insert(ihdr.end(), {p.depth, p.colorType, 0, 0, 0});
  PutChunk(b, "IHDR", ihdr);
  for (const auto& [type, body] : p.before) PutChunk(b, type, body);
  PutChunk(b, "IDAT", Stored(p.rows));
  PutChunk(b, "IEND", {});
  return b;
}

using Rgba = std::array<uint8_t, 4>;

TEST(Png, EveryColourTypeAndDepthDecodesToRgba8) {
  struct Case {
    const char* name;
    PngLayout png;
    std::vector<Rgba> pixels;
  };
  // Each row starts with its filter byte. The 1-bit row uses only the top three bits, 1 0 1, for
  // white, black, white. In the palette case index 1 has no transparency entry and stays opaque,
  // while index 0 gets 128. With the Sub filter the second pixel is stored as a difference: 10 + 5
  // = 15.
  const Case cases[] = {
      {"RGBA 8", {2, 1, 8, 6, {0, 10, 20, 30, 40, 50, 60, 70, 80}, {}}, {{10, 20, 30, 40}, {50, 60, 70, 80}}},
      {"RGB 8 gets opaque alpha", {1, 1, 8, 2, {0, 1, 2, 3}, {}}, {{1, 2, 3, 255}}},
      {"gray 1-bit expands", {3, 1, 1, 0, {0, 0b10100000}, {}}, {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
      {"gray and alpha 8", {1, 1, 8, 4, {0, 99, 7}, {}}, {{99, 99, 99, 7}}},
      {"RGBA 16 keeps the high bytes", {1, 1, 16, 6, {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, {}},
       {{0x12, 0x56, 0x9A, 0xDE}}},
      {"palette with transparency",
       {2, 1, 8, 3, {0, 1, 0}, {{"PLTE", {255, 0, 0, 0, 0, 255}}, {"tRNS", {128}}}},
       {{0, 0, 255, 255}, {255, 0, 0, 128}}},
      {"2 rows with the Sub filter", {2, 2, 8, 2, {1, 10, 10, 10, 5, 5, 5, 0, 1, 2, 3, 4, 5, 6}, {}},
       {{10, 10, 10, 255}, {15, 15, 15, 255}, {1, 2, 3, 255}, {4, 5, 6, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    std::string error;
    ASSERT_TRUE(DecodePng(MakePng(c.png), &image, &error)) << error;
    ASSERT_EQ(image.width, static_cast<int>(c.png.width));
    ASSERT_EQ(image.height, static_cast<int>(c.png.height));
    // The expected pixels are listed row by row: in the 2 x 2 picture, index 3 is column 1 of row
    // 1.
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      const uint8_t* px = image.At(static_cast<int>(i % c.png.width), static_cast<int>(i / c.png.width));
      EXPECT_EQ((Rgba{px[0], px[1], px[2], px[3]}), c.pixels[i]) << "pixel " << i;
    }
  }
}

TEST(Png, RefusesWhatIsNotAPictureTheGameCanHold) {
  auto rgba = [](uint32_t w, uint32_t h) {
    PngLayout p;
    p.width = w;
    p.height = h;
    p.rows.assign(static_cast<size_t>(h) * (1 + 4 * w), 0);  // filter 0, clear pixels
    return p;
  };
  // A TGA header claiming 65535 x 65535 pixels, in a file named as a PNG.
  const std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8, 0};
  std::vector<uint8_t> truncated = MakePng(rgba(64, 64));
  // Half the file still holds the whole header, so the cut falls inside the pixel data.
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> badCrc = MakePng(rgba(1, 1));
  // Signature 8, length 4, type 4 and body 13 put the first checksum byte at offset 29.
  badCrc[29] ^= 1;  // the IHDR checksum
  // The oversized cases carry one byte of pixel data, yet the expected reason is the size: the
  // header alone has to be enough to refuse them.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;
  } cases[] = {
      {"a TGA named .png", tga, "not a PNG file"},
      {"nothing", {}, "not a PNG file"},
      {"only the signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, "ends early"},
      {"65535 x 65535 claimed", MakePng(PngLayout{65535, 65535, 8, 6, {0}, {}}), "exceeds user limit"},
      {"one column too wide", MakePng(PngLayout{4097, 1, 8, 6, {0}, {}}), "width exceeds user limit"},
      {"one row too tall", MakePng(PngLayout{1, 4097, 8, 6, {0}, {}}), "height exceeds user limit"},
      {"cut in the pixels", truncated, "not a readable PNG"},
      {"a broken header checksum", badCrc, "CRC"},
      {"too few pixels", MakePng(PngLayout{8, 8, 8, 6, {0, 1, 2, 3}, {}}), "not a readable PNG"},
      {"a palette picture without a palette", MakePng(PngLayout{1, 1, 8, 3, {0, 0}, {}}), "not a readable PNG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    std::string error;
    EXPECT_FALSE(DecodePng(c.bytes, &image, &error));
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    // A refusal must also leave the picture empty, so no half-decoded pixels reach a caller.
    EXPECT_TRUE(image.Empty());
  }
  // The largest allowed side still decodes.
  Image wide;
  std::string error;
  EXPECT_TRUE(DecodePng(MakePng(rgba(kMaxImageSide, 1)), &wide, &error)) << error;
  EXPECT_EQ(wide.width, kMaxImageSide);
}

TEST(Png, WhatIsSavedReadsBackTheSame) {
  Image image;
  image.width = 5;
  image.height = 3;
  // The factor 17 is odd, so the 60 bytes all differ even after wrapping at 256. A swapped
  // channel, column or row would therefore show up in the comparison.
  for (int i = 0; i < 5 * 3 * 4; ++i) image.rgba.push_back(static_cast<uint8_t>(i * 17));
  const std::string path = std::string(RAGFIGHT_TEST_OUTPUT_DIR) + "/decoding_roundtrip.png";
  std::string error;
  ASSERT_TRUE(SavePng(path, image, &error)) << error;
  Image back;
  ASSERT_TRUE(LoadImageFile(path, &back, &error)) << error;
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, image.rgba);
  EXPECT_FALSE(SavePng(std::string(RAGFIGHT_TEST_OUTPUT_DIR) + "/no/such/folder/x.png", image, &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

// ---- fonts ---------------------------------------------------------------------------------

std::vector<uint8_t> ShippedFont() {
  // A missing file gives an empty vector rather than an error, so the caller has to check the
  // size.
  std::ifstream in(kFontFolder + "/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Font, RefusesBytesThatAreNotAUsableTrueTypeFont) {
  const std::vector<uint8_t> shipped = ShippedFont();
  // Has to stop the test on failure: the copy of the first 4096 bytes below would otherwise run
  // past the end.
  ASSERT_GT(shipped.size(), 4096u);
  // A TrueType header claiming 65535 tables, with none there: 13 bytes.
  const std::vector<uint8_t> thirteen = {0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> cut(shipped.begin(), shipped.begin() + 4096);
  // The table directory pointing every table far past the end of the file.
  std::vector<uint8_t> pointingAway = shipped;
  // The table count sits in bytes 4 and 5, high byte first. The directory follows the 12-byte
  // header with 16 bytes per table, and a table's offset field starts at byte 8 of its entry.
  const size_t tables = (pointingAway[4] << 8) | pointingAway[5];
  for (size_t i = 0; i < tables; ++i) {
    uint8_t* offset = pointingAway.data() + 12 + 16 * i + 8;
    // Setting the highest byte moves the offset to at least 0x7F000000, about 2 GB into a far
    // smaller file.
    offset[0] = 0x7F;
  }
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"13 bytes", thirteen}, {"nothing", {}}, {"the first 4 KB of a font", cut},
      {"tables past the end", pointingAway}, {"text", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Font font;
    std::string error;
    EXPECT_FALSE(font.LoadFromMemory(c.bytes, &error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
    // A font that failed to load must still answer questions: no atlas, and zero kerning instead
    // of a lookup in missing tables.
    EXPECT_EQ(font.AtlasWidth() * font.AtlasHeight(), 0);
    EXPECT_EQ(font.Kerning(0x410, 0x412), 0.0f);
  }
}

TEST(Font, AFileTooBigForAnyFontIsRefusedUnread) {
  // Sparse: the file takes no disk space, and reading it would take 17 MB.
  const std::string path = std::string(RAGFIGHT_TEST_OUTPUT_DIR) + "/decoding_huge.ttf";
  std::ofstream(path, std::ios::binary).close();
  // 17 * 2^20 bytes, 1 MiB over the limit. The file must already exist here, which is why the line
  // above creates and closes it.
  std::filesystem::resize_file(path, 17u << 20);
  Font font;
  std::string error;
  EXPECT_FALSE(font.Load(path, &error));
  EXPECT_NE(error.find("larger than 16 MB"), std::string::npos) << error;
  std::filesystem::remove(path);
}

TEST(Font, TheShippedFontBakesDistanceGlyphsOnTheBaseline) {
  Font font;
  std::string error;
  ASSERT_TRUE(font.LoadFromMemory(ShippedFont(), &error)) << error;
  EXPECT_EQ(font.AtlasWidth(), 1024);
  EXPECT_GT(font.AtlasHeight(), 0);
  EXPECT_NEAR(font.Ascent() + font.Descent(), font.BaseSize(), 0.01f);
  const Glyph& a = font.GlyphFor('A');
  EXPECT_TRUE(a.visible);
  // The glyph stands on the baseline with the distance margin around it.
  EXPECT_LT(a.y0, -font.BaseSize() * 0.5f);
  // Glyph boxes are measured from the baseline with y running down, so the top is negative and the
  // bottom edge lies below zero by the width of the distance margin.
  EXPECT_NEAR(a.y1, font.Spread(), 1.5f);
  // The middle of the 'l' stem is inside (above 128), the corner of its box is outside.
  const Glyph& l = font.GlyphFor('l');
  // Texture coordinates are fractions of the atlas; multiplied by its size they give the pixel,
  // which is then found row by row at one byte per pixel.
  const int cx = static_cast<int>((l.u0 + l.u1) / 2 * font.AtlasWidth());
  const int cy = static_cast<int>((l.v0 + l.v1) / 2 * font.AtlasHeight());
  EXPECT_GT(font.Atlas()[static_cast<size_t>(cy) * font.AtlasWidth() + cx], 128);
  const int x0 = static_cast<int>(l.u0 * font.AtlasWidth()), y0 = static_cast<int>(l.v0 * font.AtlasHeight());
  EXPECT_LT(font.Atlas()[static_cast<size_t>(y0) * font.AtlasWidth() + x0], 128);
}

}  // namespace
}  // namespace rf
