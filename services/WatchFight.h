#pragma once
// The end panels' "watch again": Watch() plays the fight that just ended again. The control
// hides itself where the platform cannot play a fight again.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class WatchFight : public Component {
  RF_COMPONENT(WatchFight)
 public:
  static void Describe(TypeBuilder<WatchFight>& t) { t.Method("Watch", &WatchFight::Watch); }

  void OnStart() override;
  void Watch();
};

}  // namespace rf
