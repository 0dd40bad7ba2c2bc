/*
 * Turns marked-up label text into styled spans or into plain text without the accepted tags, and
 * reads colour values. Parser::Run() stops at each '<': ReadTag() cuts out a candidate tag,
 * Apply() changes the open styles if it accepts it, and whatever is refused goes to Emit() as
 * ordinary text. Spans and plain text come from this same walk, so they agree on which tags count.
 * The colour and size stacks are shared by all parsers, so one parse must end before the next
 * Parser is constructed.
 */
#include "runtime/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <optional>

namespace rf {
namespace {

struct NamedColor {
  const char* name;
  unsigned rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},   {"black", 0x000000},  {"blue", 0x0000ff},   {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},   {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},   {"gray", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080}, {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},   {"white", 0xffffff},  {"yellow", 0xffff00},
};

// The casts to unsigned char are needed because tolower is undefined for negative values, which
// the bytes of non-ASCII text have where char is signed.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes off one pair of matching quotes, so "35" in quotes reads as 35. The length test keeps a
// lone quote from serving as both ends; mismatched quotes stay and make the value fail later.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// A size value relative to the size in force; nothing when it is not a positive size.
std::optional<float> ParseSize(std::string_view v, float current) {
  v = Unquote(v);
  if (v.empty()) return std::nullopt;
  char sign = 0;
  if (v.front() == '+' || v.front() == '-') {
    sign = v.front();
    v.remove_prefix(1);
  }
  bool percent = false;
  if (!v.empty() && v.back() == '%') {
    percent = true;
    v.remove_suffix(1);
  }
  if (v.empty()) return std::nullopt;
  // Narrower than strtof on purpose: that would also take leading spaces, exponents, hex and
  // "inf". The sign is already off, so a second one is refused here too.
  for (char c : v)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return std::nullopt;
  // strtof, not from_chars: the browser build's standard library has no float from_chars.
  const std::string digits(v);
  char* end = nullptr;
  const float n = std::strtof(digits.c_str(), &end);
  // Catches what the character check lets through: for "1.2.3" strtof stops before the second dot,
  // and a lone "." converts nothing.
  if (end != digits.c_str() + digits.size()) return std::nullopt;
  if (sign && percent) return std::nullopt;
  if (!sign && !(n > 0)) return std::nullopt;
  // With a current size of 20, "150%" gives 30 and "35" gives 35. Below, "+5" gives 25 and "-30"
  // gives 1, not -10.
  float size = percent ? current * n / 100.0f : n;
  // A relative size never shrinks text away; the plain text must not depend on the base size.
  if (sign == '+') size = current + n;
  if (sign == '-') size = std::max(1.0f, current - n);
  return size;
}

// One parsed tag: its kind, whether it closes, and its value.
struct Tag {
  std::string_view name;
  std::string_view value;
  bool closing = false;
  size_t length = 0;  // characters from '<' to '>' inclusive
};

// Splits the tag at `at` without judging its name or value. The views in the result point into
// `text`, so they live only as long as it does.
std::optional<Tag> ReadTag(std::string_view text, size_t at) {
  // text[at] == '<'
  const size_t close = text.find('>', at + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(at + 1, close - at - 1);
  // A '<' before the '>' means this one opens no tag. In "1 < 2 <b>x</b>" the first '<' reaches
  // the '>' of <b> and is refused, and the walk then finds <b> by itself.
  if (body.find('<') != std::string_view::npos) return std::nullopt;
  Tag tag;
  tag.length = close - at + 1;
  if (!body.empty() && body.front() == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  const size_t eq = body.find('=');
  // Without a '=', eq is npos and substr takes the whole body as the name.
  tag.name = body.substr(0, eq);
  if (eq != std::string_view::npos) tag.value = body.substr(eq + 1);
  if (tag.closing && eq != std::string_view::npos) return std::nullopt;
  return tag;
}

struct Style {
  Color color;
  float size;
  int bold = 0;
  int italic = 0;
};

// The open tags' colours and sizes, kept from parse to parse so that a parse allocates nothing
// once they have grown (a parse never runs within another).
struct Stacks {
  std::vector<Color> colors;
  std::vector<float> sizes;
};
Stacks& Scratch() {
  static Stacks stacks;
  return stacks;
}

// Writes spans over those already in `out` (their text keeps its storage); Finish() drops
// the ones left over.
class Parser {
 public:
  Parser(Color color, float size, std::vector<RichTextSpan>* out, std::string* plain)
      : out_(out), plain_(plain), colors_(Scratch().colors), sizes_(Scratch().sizes) {
    colors_.clear();
    sizes_.clear();
    // The base style sits at the bottom of each stack and Pop() never removes it, so back() is
    // valid throughout the parse.
    colors_.push_back(color);
    sizes_.push_back(size);
  }
  void Finish() {
    if (out_) out_->resize(used_);
  }

  void Run(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '<') {
        if (auto tag = ReadTag(text, i); tag && Apply(*tag)) {
          i += tag->length;
          continue;
        }
      }
      // Searching from i + 1 steps over a refused '<', so the loop always advances. "a<x>b" is
      // emitted as "a" and "<x>b", which Emit() joins into one span.
      const size_t next = text.find('<', i + 1);
      const size_t end = next == std::string_view::npos ? text.size() : next;
      Emit(text.substr(i, end - i));
      i = end;
    }
  }

 private:
  // Returns true if the tag was understood and has taken effect. On false no style has changed,
  // and Run() leaves the tag in the text.
  bool Apply(const Tag& tag) {
    if (EqualsNoCase(tag.name, "color")) {
      if (tag.closing) return Pop(colors_);
      Color c;
      if (!ParseRichTextColor(Unquote(tag.value), c)) return false;
      colors_.push_back(c);
      return true;
    }
    if (EqualsNoCase(tag.name, "size")) {
      if (tag.closing) return Pop(sizes_);
      auto s = ParseSize(tag.value, sizes_.back());
      if (!s) return false;
      sizes_.push_back(*s);
      return true;
    }
    if (EqualsNoCase(tag.name, "b") || EqualsNoCase(tag.name, "i")) {
      if (!tag.value.empty()) return false;
      // A count is enough, as nested tags carry no value to restore: in "<b><b>x</b>y</b>" the
      // depth is still 1 at y, so y is bold too.
      int& depth = EqualsNoCase(tag.name, "b") ? bold_ : italic_;
      if (tag.closing) {
        if (depth == 0) return false;
        --depth;
      } else {
        ++depth;
      }
      return true;
    }
    return false;
  }

  template <class T>
  static bool Pop(std::vector<T>& stack) {
    if (stack.size() <= 1) return false;  // nothing open: the tag stays as text
    stack.pop_back();
    return true;
  }

  void Emit(std::string_view run) {
    if (run.empty()) return;
    if (plain_) plain_->append(run);
    if (!out_) return;
    const Color c = colors_.back();
    const float s = sizes_.back();
    const bool b = bold_ > 0, it = italic_ > 0;
    // Only spans written by this parse may be extended. With used_ at 0 the first element may be
    // left from the previous parse, and appending to it would keep the old text.
    if (used_ > 0) {
      RichTextSpan& last = (*out_)[used_ - 1];
      if (last.color == c && last.size == s && last.bold == b && last.italic == it) {
        last.text.append(run);
        return;
      }
    }
    // Grows `out` only when the old spans have run out; otherwise the next old one is overwritten,
    // all five fields of it.
    if (used_ == out_->size()) out_->emplace_back();
    RichTextSpan& span = (*out_)[used_++];
    span.text.assign(run);
    span.color = c;
    span.size = s;
    span.bold = b;
    span.italic = it;
  }

  std::vector<RichTextSpan>* out_;
  std::string* plain_;
  size_t used_ = 0;  // spans of `out` written by this parse
  std::vector<Color>& colors_;
  std::vector<float>& sizes_;
  int bold_ = 0;
  int italic_ = 0;
};

}  // namespace

bool ParseRichTextColor(std::string_view v, Color& out) {
  if (v.empty()) return false;
  if (v.front() == '#') {
    v.remove_prefix(1);
    const size_t n = v.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    int d[8];
    for (size_t i = 0; i < n; ++i)
      if ((d[i] = HexDigit(v[i])) < 0) return false;
    float ch[4] = {1, 1, 1, 1};
    const size_t channels = (n == 3 || n == 6) ? 3 : 4;
    for (size_t c = 0; c < channels; ++c) {
      // A short digit is doubled, and d * 17 does that: "#f80" gives 255, 136, 0, the same as
      // "#ff8800". Alpha stays 1 unless there are 4 or 8 digits.
      const int value = (n <= 4) ? d[c] * 17 : d[2 * c] * 16 + d[2 * c + 1];
      ch[c] = static_cast<float>(value) / 255.0f;
    }
    out = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
  }
  for (const NamedColor& nc : kNamedColors) {
    if (EqualsNoCase(v, nc.name)) {
      out = Color(((nc.rgb >> 16) & 0xff) / 255.0f, ((nc.rgb >> 8) & 0xff) / 255.0f, (nc.rgb & 0xff) / 255.0f, 1.0f);
      return true;
    }
  }
  return false;
}

void ParseRichText(std::string_view text, Color baseColor, float baseSize, std::vector<RichTextSpan>& out) {
  Parser parser(baseColor, baseSize, &out, nullptr);
  parser.Run(text);
  parser.Finish();
}

std::vector<RichTextSpan> ParseRichText(std::string_view text, Color baseColor, float baseSize) {
  std::vector<RichTextSpan> out;
  ParseRichText(text, baseColor, baseSize, out);
  return out;
}

std::string StripRichText(std::string_view text) {
  std::string plain;
  // The base colour and size are placeholders, since no spans are written. Which tags are accepted
  // does not depend on them, so the result equals the joined text of the spans.
  Parser(Color(1), 1, nullptr, &plain).Run(text);
  return plain;
}

}  // namespace rf
