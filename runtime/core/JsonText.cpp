#include "runtime/core/JsonText.h"

#include <algorithm>
#include <type_traits>

namespace rf {
namespace {

using Json = nlohmann::json;

// Builds the value as the library's own reader does, but keeps the first fault and its
// position instead of throwing (a number overflow would otherwise escape as an exception that
// carries no position at all).
class FaultKeepingReader : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  explicit FaultKeepingReader(Json& result) : json_sax_dom_parser(result, false) {}

  template <class Exception>
  bool parse_error(size_t position, const std::string& lastToken, const Exception& e) {
    // The position counts the characters read: a syntax fault is the last of them, a number
    // out of range ends there.
    if constexpr (std::is_same_v<Exception, nlohmann::detail::out_of_range>)
      offset = position - std::min(position, lastToken.size());
    else
      offset = position > 0 ? position - 1 : 0;
    what = e.what();
    return false;
  }

  size_t offset = 0;
  std::string what;
};

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." reads
// as "syntax error ...": the place is given separately.
std::string Reason(std::string what) {
  if (what.starts_with("[")) {
    const size_t close = what.find("] ");
    if (close != std::string::npos) what.erase(0, close + 2);
  }
  if (what.starts_with("parse error")) {
    const size_t colon = what.find(": ");
    if (colon != std::string::npos) what.erase(0, colon + 2);
  }
  return what;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, JsonFault& fault) {
  Json result;
  FaultKeepingReader reader(result);
  if (Json::sax_parse(text.begin(), text.end(), &reader)) return result;
  fault.line = 1;
  fault.column = 1;
  for (size_t i = 0; i < reader.offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++fault.line;
      fault.column = 1;
    } else {
      ++fault.column;
    }
  }
  fault.reason = Reason(reader.what);
  return std::nullopt;
}

}  // namespace rf
