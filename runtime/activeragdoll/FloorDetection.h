#pragma once
// Floor detection of an active-ragdoll character: at every physics step a short ray goes down
// from each foot; the character is on the floor while some ray meets a collider that is not
// the character's own. A change that lasts `changeDelay` seconds of game time is told to every
// FloorListener on the same object through ProcessFloorChanged. The character counts as on
// the floor when it starts.
#include <string>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

// What a floor detection tells.
class FloorListener {
 public:
  virtual ~FloorListener() = default;
  // The character gained (true) or lost (false) the floor.
  virtual void ProcessFloorChanged(bool onFloor) = 0;
};

class FloorDetection : public Component {
  RF_COMPONENT(FloorDetection)
 public:
  std::vector<Ref<Object>> feet;       // the physical feet the rays start from
  float rayLength = 0.2f;              // metres below each foot's centre of mass
  float changeDelay = 0.15f;           // seconds a change must last before it is told
  std::string characterLayer = "Ragdoll";  // the character's parts' layer, which the rays pass

  static void Describe(TypeBuilder<FloorDetection>& t);

  // The state last told (true at start).
  bool OnFloor() const { return onFloor_; }

  void OnStart() override;
  void OnFixedStep() override;

 private:
  bool onFloor_ = true;
  float differentFor_ = 0;  // seconds the rays have disagreed with onFloor_
  unsigned mask_ = ~0u;
  std::vector<Ref<Component>> listeners_;
};

}  // namespace rf
