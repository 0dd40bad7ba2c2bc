#pragma once
// Lays rich text out into glyph quads: line breaks, wrapping, kerning and alignment.
#include <span>
#include <vector>

#include "runtime/render/FontLibrary.h"
#include "runtime/render/RenderFrame.h"

namespace rf {

// One glyph to draw, in canvas pixels (y down).
struct GlyphQuad {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
  Color color{1.0f};
  FontId font = 0;     // resolved (never 0 when a font is loaded)
  float scale = 1.0f;  // drawn pixels per base pixel of the font
};

// Where the laid-out text ended up.
struct TextBounds {
  glm::vec2 min{0.0f};   // top-left of the text block
  glm::vec2 size{0.0f};  // width of the widest line, sum of line heights
  int lines = 0;
};

// Reusable layout scratch; one per renderer, not shared between threads.
class TextLayout {
 public:
  // Lays out the spans of `item`, appending quads to `out` when given.
  TextBounds Layout(const FontLibrary& fonts, const TextItem& item, std::span<const TextSpan> spans,
                    std::vector<GlyphQuad>* out);

 private:
  struct Entry {
    uint32_t codepoint;
    uint32_t span;
    float advance;  // pixels, without kerning
  };
  struct Line {
    size_t begin, end;
    float width, ascent, height;
  };
  std::vector<Entry> entries_;
  std::vector<Line> lines_;
};

// Decodes one UTF-8 code point at `i` and advances `i`; malformed bytes give U+FFFD.
uint32_t DecodeUtf8(std::string_view text, size_t& i);

}  // namespace rf
