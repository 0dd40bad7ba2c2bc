/*
 * Hides its object when no replay is available, and otherwise passes Watch() on to WatchAgain.
 */
#include "services/WatchFight.h"

#include "runtime/core/WatchAgain.h"

namespace rf {

void WatchFight::OnStart() {
  // Checked only at start, so later availability does not bring the control back.
  if (!WatchAgain::FightAvailable()) object().SetActive(false);
}

void WatchFight::Watch() { WatchAgain::WatchFight(); }

}  // namespace rf
