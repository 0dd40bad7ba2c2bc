#include "app/FightShelf.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "runtime/core/Log.h"
#include "runtime/storage/DurableWrite.h"

namespace fs = std::filesystem;

namespace rf::app {
namespace {

constexpr std::string_view kPrefix = "fight-";
constexpr std::string_view kExtension = ".json";

}  // namespace

FightShelf::FightShelf(std::string folder) : folder_(std::move(folder)) {}

std::optional<long long> FightShelf::Number(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size());
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return std::nullopt;
  long long n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::vector<long long> FightShelf::Kept() const {
  std::vector<long long> numbers;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != kExtension || !it->is_regular_file(ec)) continue;
    if (const auto n = Number(p.stem().string())) numbers.push_back(*n);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string FightShelf::PathOf(long long number) const {
  return (fs::path(folder_) / (std::string(kPrefix) + std::to_string(number) + std::string(kExtension))).string();
}

std::optional<long long> FightShelf::Keep(std::string_view replayText) {
  std::vector<long long> kept = Kept();
  const long long next = kept.empty() ? 1 : kept.back() + 1;
  const std::string path = PathOf(next);
  const DurableWriteResult written = WriteFileDurably(path, replayText);
  if (!written.ok) {
    Log("Cannot keep the fight " + path + ": " + written.error);
    return std::nullopt;
  }
  kept.push_back(next);
  std::error_code ec;
  for (size_t i = 0; i + kKept < kept.size(); ++i) fs::remove(PathOf(kept[i]), ec);
  return next;
}

}  // namespace rf::app
