#pragma once
// The main menu's ring: the player's chosen character stands in it, idling, where this object
// stands. The chosen one is the stored "char"; with none chosen yet (or one that no longer
// loads), the default character.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class MenuFighter : public Component {
  RF_COMPONENT(MenuFighter)
 public:
  static void Describe(TypeBuilder<MenuFighter>&) {}

  // The model standing in the ring, or null.
  Object* Standing() const { return standing_.Get(); }

  void OnStart() override;

 private:
  Ref<Object> standing_;
};

}  // namespace rf
