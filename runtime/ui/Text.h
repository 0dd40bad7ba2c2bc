#pragma once
// A text label, with rich text markup (see RichText.h) unless `richText` is off. Game code
// writes `text` directly; the spans are parsed again only when the text or its style changes.
#include <string>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/ui/RichText.h"

namespace rf {

// Where the text sits in its rectangle.
enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

template <>
struct EnumNames<TextAlign> {
  static constexpr std::pair<const char*, TextAlign> values[] = {
      {"UpperLeft", TextAlign::UpperLeft},     {"UpperCenter", TextAlign::UpperCenter},
      {"UpperRight", TextAlign::UpperRight},   {"MiddleLeft", TextAlign::MiddleLeft},
      {"MiddleCenter", TextAlign::MiddleCenter}, {"MiddleRight", TextAlign::MiddleRight},
      {"LowerLeft", TextAlign::LowerLeft},     {"LowerCenter", TextAlign::LowerCenter},
      {"LowerRight", TextAlign::LowerRight}};
};

class Text : public Component {
  RF_COMPONENT(Text)
 public:
  std::string text;
  float fontSize = 32;  // canvas units
  Color color{1, 1, 1, 1};
  TextAlign alignment = TextAlign::MiddleCenter;
  bool richText = true;
  bool wrap = false;            // break lines at spaces to fit the width
  float lineSpacing = 1;        // multiple of the font's line height
  std::string font;             // content path of a TTF font ("fonts/DejaVuSans-Bold"); empty: default
  bool bold = false;            // with no `font`: the game's bold face (so is <b> markup)
  float outline = 0;            // outline width in canvas units; 0 none
  Color outlineColor{0, 0, 0, 1};
  Vec2 shadowOffset{0, 0};      // drop shadow in canvas units (x right, y down); zero none
  Color shadowColor{0, 0, 0, 0.6f};
  bool raycastTarget = false;   // true: touches on it count as over a control

  static void Describe(TypeBuilder<Text>& t);

  // The text as spans in their styles (parsed lazily; valid until the text or style changes).
  const std::vector<RichTextSpan>& Spans() const;
  // The text without markup.
  std::string PlainText() const;

 private:
  mutable std::vector<RichTextSpan> spans_;
  mutable std::string parsedText_;
  mutable Color parsedColor_{-1, -1, -1, -1};
  mutable float parsedSize_ = -1;
  mutable bool parsedRich_ = false;
};

}  // namespace rf
