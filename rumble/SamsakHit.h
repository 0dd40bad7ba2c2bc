#pragma once
// The punching bag's hit zone, on a trigger volume of the bag: a "Player" collider entering it
// plays the bag's impact sound, at most once per kSpacing game seconds.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class SamsakHit : public Component {
  RF_COMPONENT(SamsakHit)
 public:
  // Seconds that must pass after a sound (or the creation) before the next one plays.
  static constexpr float kSpacing = 0.1f;

  float counter = 0;  // game seconds since the last impact sound or since creation

  static void Describe(TypeBuilder<SamsakHit>& t);

  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace rf
