/*
 * Turns styled spans of UTF-8 text into placed glyph quads, or just their bounds. Layout decodes
 * the text into entries_, cuts those into lines_ as half-open index ranges, measures each line,
 * then places the glyphs. Measuring and placing apply the same kerning rule and must stay alike,
 * or alignment drifts. Both lists are scratch memory reused by every call, so one TextLayout
 * cannot serve two calls at once.
 */
#include "runtime/render/TextLayout.h"

#include <algorithm>

namespace rf {

// Returns the code point at `i`, which must be inside the text, and moves `i` on by at least one
// byte, so decoding loops end. For bytes C3 A9, the lead gives 3, and 3 << 6 | 0x29 is 0xE9.
uint32_t DecodeUtf8(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = 0;
  uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
      // Skips the good bytes but not the offending one, which is decoded afresh: E2 82 41 gives
      // 0xFFFD and then 'A'.
      i += k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

TextBounds TextLayout::Layout(const FontLibrary& fonts, const TextItem& item, std::span<const TextSpan> spans,
                              std::vector<GlyphQuad>* out) {
  TextBounds bounds;
  entries_.clear();
  lines_.clear();
  if (!fonts.Get(item.font)) return bounds;

  const auto spanFont = [&](uint32_t s) -> const Font& {
    return *fonts.Get(spans[s].font ? spans[s].font : item.font);
  };
  const auto spanSize = [&](uint32_t s) { return spans[s].size > 0 ? spans[s].size : item.fontSize; };

  for (uint32_t s = 0; s < spans.size(); ++s) {
    const Font& font = spanFont(s);
    const float scale = spanSize(s) / font.BaseSize();
    std::string_view text = spans[s].text;
    for (size_t i = 0; i < text.size();) {
      uint32_t cp = DecodeUtf8(text, i);
      // Dropped so that "\r\n" makes a single break.
      if (cp == '\r') continue;
      float advance = cp == '\n' ? 0.0f : font.GlyphFor(cp).advance * scale;
      entries_.push_back({cp, s, advance});
    }
  }

  // Break into lines at newlines and, when wrapping, at the last space that keeps the line
  // inside the box.
  const bool wrap = item.wrap && item.size.x > 0;
  size_t lineStart = 0;
  size_t lastSpace = SIZE_MAX;
  float x = 0;
  auto pushLine = [&](size_t begin, size_t end) { lines_.push_back({begin, end, 0, 0, 0}); };
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.codepoint == '\n') {
      pushLine(lineStart, i);
      lineStart = i + 1;
      lastSpace = SIZE_MAX;
      x = 0;
      continue;
    }
    // In a box 100 wide, with letters of 20 and spaces of 10, "aaa bbb" reaches 90 after the first
    // b; the second would make 110, so the line ends at the space and x restarts at 20 for the b
    // carried over. The space belongs to neither line. A word with no space before it on its line
    // runs past the box.
    if (wrap && e.codepoint != ' ' && x + e.advance > item.size.x && lastSpace != SIZE_MAX) {
      pushLine(lineStart, lastSpace);
      lineStart = lastSpace + 1;
      lastSpace = SIZE_MAX;
      x = 0;
      for (size_t k = lineStart; k < i; ++k) x += entries_[k].advance;
    }
    if (e.codepoint == ' ') lastSpace = i;
    x += e.advance;
  }
  // Pushed even when empty, so empty text still has one line and a final newline adds a blank one.
  pushLine(lineStart, entries_.size());

  // Line metrics: the tallest span on the line sets its height; kerning joins same-style pairs.
  uint32_t lastSpan = 0;
  for (Line& line : lines_) {
    float ascent = 0, height = 0, width = 0, trailing = 0;
    if (line.begin < line.end) lastSpan = entries_[line.begin].span;
    auto measureSpan = [&](uint32_t s) {
      const Font& font = spanFont(s);
      const float scale = spanSize(s) / font.BaseSize();
      ascent = std::max(ascent, font.Ascent() * scale);
      // Spacing stretches the height but not the ascent, so the extra room falls below the
      // baseline.
      height = std::max(height, font.LineHeight() * scale * item.lineSpacing);
    };
    // A blank line has no entries to measure and takes the height of the last span used.
    if (line.begin == line.end && !spans.empty()) measureSpan(lastSpan);
    for (size_t i = line.begin; i < line.end; ++i) {
      const Entry& e = entries_[i];
      if (i == line.begin || entries_[i - 1].span != e.span) measureSpan(e.span);
      if (i > line.begin && entries_[i - 1].span == e.span) {
        const Font& font = spanFont(e.span);
        width += font.Kerning(entries_[i - 1].codepoint, e.codepoint) * spanSize(e.span) / font.BaseSize();
      }
      width += e.advance;
      // Spaces at the line's end are left out of its width: two letters of 10 and two spaces of 5
      // measure 20, not 30.
      trailing = e.codepoint == ' ' ? trailing + e.advance : 0;
      lastSpan = e.span;
    }
    line.width = width - trailing;
    line.ascent = ascent;
    line.height = height;
    bounds.size.x = std::max(bounds.size.x, line.width);
    bounds.size.y += height;
  }
  bounds.lines = static_cast<int>(lines_.size());

  // Relies on both enums listing their values in the order start, middle, end.
  const auto alignFactor = [](int a) { return a == 0 ? 0.0f : (a == 1 ? 0.5f : 1.0f); };
  const float fx = alignFactor(static_cast<int>(item.align));
  const float fy = alignFactor(static_cast<int>(item.verticalAlign));
  // A zero-size box turns the position into an anchor: a centred block 80 wide starts 40 to its
  // left.
  bounds.min.x = item.position.x + (item.size.x - bounds.size.x) * fx;
  bounds.min.y = item.position.y + (item.size.y - bounds.size.y) * fy;
  if (!out) return bounds;

  float top = bounds.min.y;
  for (const Line& line : lines_) {
    float pen = item.position.x + (item.size.x - line.width) * fx;
    const float baseline = top + line.ascent;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Entry& e = entries_[i];
      const Font& font = spanFont(e.span);
      const float scale = spanSize(e.span) / font.BaseSize();
      if (i > line.begin && entries_[i - 1].span == e.span) {
        pen += font.Kerning(entries_[i - 1].codepoint, e.codepoint) * scale;
      }
      const Glyph& g = font.GlyphFor(e.codepoint);
      if (g.visible) {
        GlyphQuad q;
        q.min = {pen + g.x0 * scale, baseline + g.y0 * scale};
        q.max = {pen + g.x1 * scale, baseline + g.y1 * scale};
        q.uvMin = {g.u0, g.v0};
        q.uvMax = {g.u1, g.v1};
        q.color = spans[e.span].color;
        q.font = fonts.Resolve(spans[e.span].font ? spans[e.span].font : item.font);
        q.scale = scale;
        // Quads are appended and `out` is not cleared, so several texts can share one list.
        out->push_back(q);
      }
      pen += e.advance;
    }
    top += line.height;
  }
  return bounds;
}

}  // namespace rf
