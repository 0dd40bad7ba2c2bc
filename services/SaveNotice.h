#pragma once
// Tells the player that progress could not be saved: a short line near the top of the
// screen, once for each run of failed saves (the store keeps trying at every save). Game
// code calls ShowIfPending() where the player is looking after a save (the duel, the shop).
#include "runtime/core/Object.h"

namespace rf {

class SaveNotice {
 public:
  // The line the player reads.
  static constexpr const char* kText = "Progress could not be saved";
  // Shows the notice in the active scene if a failed save has not been told yet; returns its
  // object (it destroys itself), or null when there is nothing to tell.
  static Object* ShowIfPending();
};

}  // namespace rf
