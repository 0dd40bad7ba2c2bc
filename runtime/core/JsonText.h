#pragma once
// Reading JSON text that anyone may have written (content, mods, scripts): every fault, bad
// syntax or a number beyond the double range alike, comes back as a place and a reason
// instead of an exception.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace rf {

// Where and why a JSON text could not be read; line and column count from 1.
struct JsonFault {
  size_t line = 0;
  size_t column = 0;
  std::string reason;  // for example "number overflow parsing '1e400'"
};

// The value the whole of `text` holds, or nothing with `fault` filled in.
std::optional<nlohmann::json> ParseJson(std::string_view text, JsonFault& fault);

}  // namespace rf
