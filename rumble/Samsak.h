#pragma once
// The punching bag, on the bag's root: health that strikes take through IHealth, a floating
// bar, regeneration toward the maximum, and the end of the whole bag when its health runs out.
#include "ragdoll/IHealth.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Slider;

class Samsak : public Component, public IHealth {
  RF_COMPONENT(Samsak)
 public:
  // Where the bar hangs relative to the bag's anchor.
  static constexpr Vec3 kBarPlace{0, 1, 0};

  float HP = 0;          // current health, as authored at start
  float maxHP = 0;       // health ceiling
  float HPRecovery = 0;  // percent of maxHP regained per second

  static void Describe(TypeBuilder<Samsak>& t);

  // Health off or back, unclamped; a bag at or below 0 goes on its next frame.
  void SubstractHealth(float point) override { HP -= point; }
  void AddHealth(float point) override { HP += point; }
  // Destroys the whole bag, its bar and its trigger, at the frame's safe point.
  void Hancur();

  Object* HealthBar() const { return healthBar.Get(); }

  void OnStart() override;
  void OnFrame() override;

 private:
  void InitHP();
  void HealthandStaminaUpdate();

  Ref<Object> healthBar;  // the bag's copy of the bar template, a child of the bag
  Ref<Slider> slider;
};

}  // namespace rf
