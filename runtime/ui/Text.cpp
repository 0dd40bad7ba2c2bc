/*
 * Registers the label's fields and derives its spans on demand. Since `text` and the style are
 * plain public fields, Spans detects changes by comparing them with copies taken at the last
 * parse.
 */
#include "runtime/ui/Text.h"

namespace rf {

void Text::Describe(TypeBuilder<Text>& t) {
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color)
      .Field("alignment", &Text::alignment)
      .Field("richText", &Text::richText)
      .Field("wrap", &Text::wrap)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("font", &Text::font)
      .Field("bold", &Text::bold)
      .Field("outline", &Text::outline)
      .Field("outlineColor", &Text::outlineColor)
      .Field("shadowOffset", &Text::shadowOffset)
      .Field("shadowColor", &Text::shadowColor)
      .Field("raycastTarget", &Text::raycastTarget);
}

const std::vector<RichTextSpan>& Text::Spans() const {
  // The initial colour and size of -1 differ from ordinary settings, so the first call parses.
  if (text != parsedText_ || color != parsedColor_ || fontSize != parsedSize_ || richText != parsedRich_) {
    parsedText_ = text;
    parsedColor_ = color;
    parsedSize_ = fontSize;
    parsedRich_ = richText;
    if (richText) {
      ParseRichText(text, color, fontSize, spans_);
    } else {
      spans_.clear();
      // With markup off, the whole text is one span in the label's own style, and tags stay
      // visible.
      if (!text.empty()) spans_.push_back({text, color, fontSize});
    }
  }
  return spans_;
}

std::string Text::PlainText() const { return richText ? StripRichText(text) : text; }

}  // namespace rf
