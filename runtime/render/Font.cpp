#include "runtime/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>

#include "runtime/core/FileBytes.h"

namespace rf {

namespace {

// Code points baked beyond Latin-1: dashes, quotes, bullet, ellipsis, euro, arrows, check mark.
constexpr uint32_t kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                         0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2713,
                                         0x2605, 0x2665};
constexpr int kAtlasWidth = 1024;
// Fonts come from mods too: an atlas taller than this, or a file larger, is refused.
constexpr int kMaxAtlasHeight = 4096;
constexpr uintmax_t kMaxFontFileBytes = uintmax_t{16} << 20;
constexpr int kGlyphPad = 1;  // texels between packed glyphs

std::string TooBig() { return "larger than " + std::to_string(kMaxFontFileBytes >> 20) + " MB"; }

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
  std::vector<uint8_t> bytes;  // FreeType reads the face from these while it lives
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  float scale = 1.0f;  // font units to base pixels

  ~Impl() { Close(); }
  void Close() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    face = nullptr;
    library = nullptr;
    bytes.clear();
  }
  // Kerning between two glyphs, base pixels.
  float Kerning(FT_UInt left, FT_UInt right) const {
    FT_Vector k{0, 0};
    if (!FT_HAS_KERNING(face) || FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0.0f;
    return static_cast<float>(k.x) * scale;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::Load(const std::string& path, std::string* error) {
  std::string text, why;
  if (!ReadFileBytes(path, kMaxFontFileBytes, text, why)) {
    if (error) *error = "font file " + why + " (" + path + ")";
    return false;
  }
  if (!LoadFromMemory(std::vector<uint8_t>(text.begin(), text.end()), error)) {
    if (error) *error += " (" + path + ")";
    return false;
  }
  return true;
}

bool Font::LoadFromMemory(std::vector<uint8_t> bytes, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    impl_->Close();
    return false;
  };
  impl_->Close();
  if (bytes.size() > kMaxFontFileBytes) return fail(TooBig());
  impl_->bytes = std::move(bytes);
  if (FT_Init_FreeType(&impl_->library) != 0) return fail("the font engine cannot start");
  // Only TrueType outlines, the kind the game ships: every build reads the same fonts.
  if (FT_New_Memory_Face(impl_->library, impl_->bytes.data(), static_cast<FT_Long>(impl_->bytes.size()), 0,
                         &impl_->face) != 0)
    return fail("not a TrueType font");
  FT_Face face = impl_->face;
  const char* format = FT_Get_Font_Format(face);
  if (!format || std::strcmp(format, "TrueType") != 0 || !FT_IS_SCALABLE(face) || face->ascender <= face->descender)
    return fail("not a TrueType font");
  const FT_Int spread = static_cast<FT_Int>(spread_);
  if (FT_Property_Set(impl_->library, "bsdf", "spread", &spread) != 0) return fail("the font engine has no SDF renderer");
  // The base size is the height from the lowest descender to the highest ascender, as the layout
  // expects; outlines are scaled to it unhinted, so glyphs keep their shapes at every size.
  FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, static_cast<FT_Long>(baseSize_ * 64), 0, 0};
  if (FT_Request_Size(face, &request) != 0) return fail("the font cannot be scaled");
  impl_->scale = baseSize_ / static_cast<float>(face->ascender - face->descender);
  const float scale = impl_->scale;
  ascent_ = face->ascender * scale;
  descent_ = -face->descender * scale;
  lineGap_ = std::max(0, face->height - (face->ascender - face->descender)) * scale;
  // A glyph drawn larger than this is left out of the atlas (it shows as '?').
  const FT_Pos maxSide = static_cast<FT_Pos>(baseSize_ * 4 * 64);

  struct Baked {
    uint32_t codepoint;
    Glyph glyph;
    std::vector<uint8_t> sdf;
    int w, h, x, y;
  };
  std::vector<Baked> baked;
  auto bake = [&](uint32_t cp) {
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, cp);
    if (glyphIndex == 0 && cp != '?') return;
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    Baked b{cp, {}, {}, 0, 0, 0, 0};
    b.glyph.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    if (box.xMax - box.xMin > maxSide || box.yMax - box.yMin > maxSide) return;
    // The distances come from the anti-aliased coverage: over twice as fast as measuring them
    // from the outline, and as sharp at the sizes the game draws.
    if (slot->outline.n_points > 0 && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) == 0 && slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
      const FT_Bitmap& bitmap = slot->bitmap;
      b.w = static_cast<int>(bitmap.width);
      b.h = static_cast<int>(bitmap.rows);
      b.sdf.resize(static_cast<size_t>(b.w) * b.h);
      for (int row = 0; row < b.h; ++row) {
        const unsigned char* src = bitmap.pitch >= 0 ? bitmap.buffer + row * bitmap.pitch
                                                     : bitmap.buffer + (b.h - 1 - row) * -bitmap.pitch;
        std::copy_n(src, b.w, b.sdf.begin() + static_cast<size_t>(row) * b.w);
      }
      b.glyph.visible = true;
      b.glyph.x0 = static_cast<float>(slot->bitmap_left);
      b.glyph.y0 = static_cast<float>(-slot->bitmap_top);
      b.glyph.x1 = b.glyph.x0 + b.w;
      b.glyph.y1 = b.glyph.y0 + b.h;
    }
    baked.push_back(std::move(b));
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
    if (b->glyph.visible) packer.Place(b->w, b->h, &b->x, &b->y);
  }
  if (packer.Height() > kMaxAtlasHeight) return fail("its glyphs do not fit in a " + std::to_string(kAtlasWidth) +
                                                      " x " + std::to_string(kMaxAtlasHeight) + " atlas");
  atlasWidth_ = kAtlasWidth;
  atlasHeight_ = 64;
  while (atlasHeight_ < packer.Height()) atlasHeight_ *= 2;
  atlas_.assign(static_cast<size_t>(atlasWidth_) * atlasHeight_, 0);

  for (auto& l : latin_) l = Glyph{};
  extra_.clear();
  Glyph question;
  for (auto& b : baked) {
    if (b.glyph.visible) {
      for (int row = 0; row < b.h; ++row) {
        std::copy_n(b.sdf.begin() + static_cast<size_t>(row) * b.w, b.w,
                    atlas_.begin() + static_cast<size_t>(b.y + row) * atlasWidth_ + b.x);
      }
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

  FT_UInt ascii[96];
  for (int c = 0; c < 96; ++c) ascii[c] = FT_Get_Char_Index(face, static_cast<FT_ULong>(c + 32));
  asciiKerning_.assign(96 * 96, 0.0f);
  for (int a = 0; a < 96; ++a) {
    for (int b = 0; b < 96; ++b) asciiKerning_[a * 96 + b] = impl_->Kerning(ascii[a], ascii[b]);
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
  if (!impl_->face) return 0.0f;
  return impl_->Kerning(FT_Get_Char_Index(impl_->face, left), FT_Get_Char_Index(impl_->face, right));
}

}  // namespace rf
