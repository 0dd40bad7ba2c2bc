#pragma once
// A TrueType font baked into a signed-distance atlas, so one atlas draws crisp text at any size.
// Fonts come from mods too: the bytes are read by FreeType, and nothing else parses them.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rf {

// One glyph in the atlas, measured at the font's base size (pixels, y down from the baseline).
struct Glyph {
  float advance = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, 0..1
  bool visible = false;                   // false for spaces and other blank glyphs
};

// A loaded font: metrics, kerning and the distance atlas (one byte per texel).
class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads a TTF file and bakes Latin-1 and common punctuation; false, with `error`, on failure.
  bool Load(const std::string& path, std::string* error);
  // Same from bytes already in memory (kept by the font).
  bool LoadFromMemory(std::vector<uint8_t> bytes, std::string* error);

  // The glyph for a code point; unknown ones show as '?'.
  const Glyph& GlyphFor(uint32_t codepoint) const;
  // Extra advance between two code points, base pixels (usually negative or zero).
  float Kerning(uint32_t left, uint32_t right) const;

  // The pixel size the atlas was baked at; glyph metrics scale linearly from it.
  float BaseSize() const { return baseSize_; }
  // Baseline-to-top and baseline-to-bottom at the base size (descent is positive, below).
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }
  // Baseline-to-baseline distance at the base size.
  float LineHeight() const { return ascent_ + descent_ + lineGap_; }
  // Base pixels of distance from the edge that the atlas encodes on either side.
  float Spread() const { return spread_; }

  int AtlasWidth() const { return atlasWidth_; }
  int AtlasHeight() const { return atlasHeight_; }
  // Distance texels, row 0 at the top; 128 on the outline, higher inside.
  const std::vector<uint8_t>& Atlas() const { return atlas_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  float baseSize_ = 40.0f;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  float spread_ = 6.0f;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  std::vector<uint8_t> atlas_;
  Glyph latin_[256];
  std::unordered_map<uint32_t, Glyph> extra_;
  std::vector<float> asciiKerning_;  // 96 x 96 table for code points 32..127
};

}  // namespace rf
