#pragma once
// One rumble level: which enemy fighter to spawn and how many copies.
#include <memory>

#include "runtime/core/Content.h"

namespace rf {

struct Level {
  RF_TYPE(Level)
 public:
  std::shared_ptr<const Template> enemy;  // the enemy fighter template
  int jumlah = 0;                         // how many copies are spawned

  // Copies are spawned at once, so a count is bounded well below what memory could hold.
  static void Describe(TypeBuilder<Level>& t) {
    t.Field("enemy", &Level::enemy).Field("jumlah", &Level::jumlah, Range{.min = 0, .max = 1000});
  }
};

}  // namespace rf
