#pragma once
// A striking hand of a rumble fighter. The strikes raise `attacking`; when the armed hand meets
// another body fast enough the blow lands: the flag drops, and a struck "Chest" or "Samsak"
// loses 30 health through the IHealth of its root, with a sound.
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Effector : public Component {
  RF_COMPONENT(Effector)
 public:
  std::string tagger;      // the opposing side's tag, set by the fighter's set-up
  bool attacking = false;  // armed: the next landed blow counts

  // A hand registers a blow only after this many game seconds since its last one (or creation)
  // and only above this relative speed in m/s.
  static constexpr float kBlowInterval = 0.1f;
  static constexpr float kBlowSpeed = 1;
  static constexpr float kDamage = 30;

  static void Describe(TypeBuilder<Effector>& t);

  // True while the hand was armed when it landed a blow on `struck` during the current physics
  // step: a receiver handling the same contact after the hand still sees the hand as armed.
  bool ArmedAgainst(const Object& struck) const { return attacking || landedOn.Get() == &struck; }

  void OnFrame() override;
  void OnFixedStep() override;
  void OnContactBegin(const Collision& collision) override;

 private:
  void PlaySound(Object& g);
  void SubstractHealth(Object& g);

  float counter = 0;      // game seconds since creation or the last landed blow
  Ref<Object> landedOn;   // the object of this step's landed blow, cleared before the next step
};

}  // namespace rf
