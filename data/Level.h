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

  // Any count loads; the match spawns no more copies than its own cap and says so.
  static void Describe(TypeBuilder<Level>& t) {
    t.Field("enemy", &Level::enemy).Field("jumlah", &Level::jumlah, Range{.min = 0});
  }
};

}  // namespace rf
