#pragma once
// The page's shelf of finished fights: each a replay file `fight-<n>.json` in one folder, numbered
// on from the highest one kept, so the numbers of one session never reuse those of an earlier one.
// Only the last kKept stay; older ones are removed. Nothing else in the folder is read or touched.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/WatchAgain.h"

namespace rf::app {

class FightShelf {
 public:
  static constexpr size_t kKept = 10;

  explicit FightShelf(std::string folder);
  // The number that `name` gives a fight: "fight-" and 1 to 9 digits without a leading zero.
  // None for any other text, so a name from outside builds no other path.
  static std::optional<long long> Number(std::string_view name);
  // The fights kept, by number, oldest first.
  std::vector<long long> Kept() const;
  // Where fight `number` is kept (whether or not it is there).
  std::string PathOf(long long number) const;
  // Keeps a finished fight's replay text as the next number and removes the oldest beyond kKept.
  // Returns its number; none (and a log line) when it could not be written.
  std::optional<long long> Keep(std::string_view replayText);
  // The fights kept, newest first, as a list shows them; each file is checked as a replay is, and
  // one that would be refused is listed as not playable, with the reason.
  std::vector<KeptFight> List() const;

 private:
  std::string folder_;
};

}  // namespace rf::app
