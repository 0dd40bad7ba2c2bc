#include "runtime/render/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

// The rasteriser is third-party code kept private to this file; its warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace rf {

namespace {

// Code points baked beyond Latin-1: dashes, quotes, bullet, ellipsis, euro, arrows, check mark.
constexpr uint32_t kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                         0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2713,
                                         0x2605, 0x2665};
constexpr int kAtlasWidth = 1024;
constexpr int kGlyphPad = 1;  // texels between packed glyphs

// Places rectangles on shelves left to right, top to bottom.
struct ShelfPacker {
  int width;
  int x = 0, y = 0, shelfHeight = 0;
  explicit ShelfPacker(int w) : width(w) {}
  void Place(int w, int h, int* outX, int* outY) {
    if (x + w > width) {
      x = 0;
      y += shelfHeight + kGlyphPad;
      shelfHeight = 0;
    }
    *outX = x;
    *outY = y;
    x += w + kGlyphPad;
    shelfHeight = std::max(shelfHeight, h);
  }
  int Height() const { return y + shelfHeight; }
};

}  // namespace

struct Font::Impl {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info{};
  float scale = 1.0f;  // font units to base pixels
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open font file " + path;
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!LoadFromMemory(std::move(bytes), error)) {
    if (error) *error += " (" + path + ")";
    return false;
  }
  return true;
}

bool Font::LoadFromMemory(std::vector<uint8_t> bytes, std::string* error) {
  impl_->bytes = std::move(bytes);
  const unsigned char* data = impl_->bytes.data();
  if (impl_->bytes.size() < 12 || stbtt_GetFontOffsetForIndex(data, 0) < 0 ||
      !stbtt_InitFont(&impl_->info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
    if (error) *error = "not a TrueType font";
    impl_->bytes.clear();
    return false;
  }
  stbtt_fontinfo& info = impl_->info;
  impl_->scale = stbtt_ScaleForPixelHeight(&info, baseSize_);
  const float scale = impl_->scale;
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  ascent_ = ascent * scale;
  descent_ = -descent * scale;
  lineGap_ = lineGap * scale;

  struct Baked {
    uint32_t codepoint;
    Glyph glyph;
    unsigned char* sdf;
    int w, h, x, y;
  };
  std::vector<Baked> baked;
  auto bake = [&](uint32_t cp) {
    int glyphIndex = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    if (glyphIndex == 0 && cp != '?') return;
    Baked b{cp, {}, nullptr, 0, 0, 0, 0};
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyphIndex, &advance, &bearing);
    b.glyph.advance = advance * scale;
    int xoff = 0, yoff = 0;
    const float distScale = 128.0f / spread_;
    b.sdf = stbtt_GetGlyphSDF(&info, scale, glyphIndex, static_cast<int>(spread_), 128, distScale, &b.w, &b.h,
                              &xoff, &yoff);
    if (b.sdf) {
      b.glyph.visible = true;
      b.glyph.x0 = static_cast<float>(xoff);
      b.glyph.y0 = static_cast<float>(yoff);
      b.glyph.x1 = static_cast<float>(xoff + b.w);
      b.glyph.y1 = static_cast<float>(yoff + b.h);
    }
    baked.push_back(b);
  };
  for (uint32_t cp = 32; cp < 127; ++cp) bake(cp);
  for (uint32_t cp = 160; cp < 256; ++cp) bake(cp);
  for (uint32_t cp : kExtraCodepoints) bake(cp);

  // Tallest first packs shelves tighter.
  std::vector<Baked*> order;
  for (auto& b : baked) order.push_back(&b);
  std::sort(order.begin(), order.end(), [](const Baked* a, const Baked* b) { return a->h > b->h; });
  ShelfPacker packer(kAtlasWidth);
  for (Baked* b : order) {
    if (b->sdf) packer.Place(b->w, b->h, &b->x, &b->y);
  }
  atlasWidth_ = kAtlasWidth;
  atlasHeight_ = 64;
  while (atlasHeight_ < packer.Height()) atlasHeight_ *= 2;
  atlas_.assign(static_cast<size_t>(atlasWidth_) * atlasHeight_, 0);

  for (auto& l : latin_) l = Glyph{};
  extra_.clear();
  Glyph question;
  for (auto& b : baked) {
    if (b.sdf) {
      for (int row = 0; row < b.h; ++row) {
        std::copy_n(b.sdf + row * b.w, b.w, atlas_.begin() + static_cast<size_t>(b.y + row) * atlasWidth_ + b.x);
      }
      stbtt_FreeSDF(b.sdf, nullptr);
      b.glyph.u0 = static_cast<float>(b.x) / atlasWidth_;
      b.glyph.v0 = static_cast<float>(b.y) / atlasHeight_;
      b.glyph.u1 = static_cast<float>(b.x + b.w) / atlasWidth_;
      b.glyph.v1 = static_cast<float>(b.y + b.h) / atlasHeight_;
    }
    if (b.codepoint < 256) {
      latin_[b.codepoint] = b.glyph;
    } else {
      extra_[b.codepoint] = b.glyph;
    }
    if (b.codepoint == '?') question = b.glyph;
  }
  // Unknown code points below 256 fall back to '?' too (controls, gaps in the font).
  for (uint32_t cp = 0; cp < 256; ++cp) {
    if (latin_[cp].advance == 0 && cp != ' ') latin_[cp] = question;
  }
  constexpr unsigned kNewline = 10, kTab = 9, kSpace = 32;
  latin_[kNewline] = Glyph{};
  latin_[kTab] = latin_[kSpace];
  latin_[kTab].advance *= 4;

  asciiKerning_.assign(96 * 96, 0.0f);
  for (int a = 0; a < 96; ++a) {
    for (int b = 0; b < 96; ++b) {
      asciiKerning_[a * 96 + b] = stbtt_GetCodepointKernAdvance(&info, a + 32, b + 32) * scale;
    }
  }
  return true;
}

const Glyph& Font::GlyphFor(uint32_t codepoint) const {
  if (codepoint < 256) return latin_[codepoint];
  auto it = extra_.find(codepoint);
  if (it != extra_.end()) return it->second;
  return latin_[static_cast<unsigned>('?')];
}

float Font::Kerning(uint32_t left, uint32_t right) const {
  if (asciiKerning_.empty()) return 0.0f;
  if (left >= 32 && left < 128 && right >= 32 && right < 128) {
    return asciiKerning_[(left - 32) * 96 + (right - 32)];
  }
  if (impl_->bytes.empty()) return 0.0f;
  return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right)) *
         impl_->scale;
}

}  // namespace rf
