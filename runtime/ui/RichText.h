#pragma once
// Rich text markup of labels: <color=orange>, <color=#rrggbb> (also #rgb, #rgba, #rrggbbaa),
// <size=35> (pixels; also 150% or +5 / -5 relative to the size around it), <b>, <i>, each
// closed by its own </color>, </size>, </b>, </i>. Tags of different kinds may close in any
// order ("<color=orange><size=35>7</color></size>" is orange and 35 throughout). A tag that is
// not understood, or a closing tag with nothing open, stays in the text as written.
// Line breaks are the newline characters in the text.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"

namespace rf {

// A run of text in one style.
struct RichTextSpan {
  std::string text;
  Color color{1, 1, 1, 1};
  float size = 0;  // pixels (canvas units)
  bool bold = false;
  bool italic = false;

  bool operator==(const RichTextSpan&) const = default;
};

// Splits marked-up text into spans, starting from the label's own colour and size. Adjacent
// runs of the same style are merged and empty runs dropped; `out` is overwritten (its memory
// kept).
void ParseRichText(std::string_view text, Color baseColor, float baseSize, std::vector<RichTextSpan>& out);
std::vector<RichTextSpan> ParseRichText(std::string_view text, Color baseColor, float baseSize);
// The text without its markup.
std::string StripRichText(std::string_view text);

// Reads a colour name (orange, red, ...) or an HTML colour (#rgb, #rgba, #rrggbb, #rrggbbaa);
// false, leaving `out` alone, when it is neither.
bool ParseRichTextColor(std::string_view value, Color& out);

}  // namespace rf
