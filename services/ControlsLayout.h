#pragma once
// Lays the on-screen controls out for the player's hand: in the left-handed layout the listed
// controls trade sides (the stick goes right, the strikes left), mirrored about the screen's
// middle; otherwise they stand as authored. Follows the setting when it changes.
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ControlsLayout : public Component {
  RF_COMPONENT(ControlsLayout)
 public:
  std::vector<Ref<Object>> controls;  // the widgets that trade sides

  static void Describe(TypeBuilder<ControlsLayout>& t);

  // True while the controls stand mirrored.
  bool Mirrored() const { return mirrored_; }

  void OnStart() override;
  void OnFrame() override;

 private:
  void Apply(bool leftHanded);

  bool mirrored_ = false;
  int seenChanges_ = -1;
};

}  // namespace rf
