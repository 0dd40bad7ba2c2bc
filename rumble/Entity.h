#pragma once
// The floating health and stamina bars of a rumble fighter, beside its body on the root. On
// its first frame it hangs a copy of the "healthBar" template above the fighter's head (under
// its child "Player"); every frame it regenerates the body's health and stamina by their
// percentage rates and shows them. An excess over a maximum is cut back the next frame.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class RagdollSystem;
class Slider;

class Entity : public Component {
  RF_COMPONENT(Entity)
 public:
  // Where the bar hangs relative to its holder's anchor.
  static constexpr Vec3 kBarPlace{0, 0, 1.7f};

  bool health = false;   // show the health bar and regenerate health
  bool stamina = false;  // show the stamina bar and regenerate stamina

  static void Describe(TypeBuilder<Entity>& t);

  // The bar and its stamina part; empty when not made.
  Object* HealthBar() const { return healthBar.Get(); }
  Object* StaminaBar() const { return staminaBar.Get(); }

  void OnStart() override;
  void OnFrame() override;

 private:
  void HealthandStamina();
  void InitHP();
  void InitStamina();
  void HealthandStaminaUpdate();

  Ref<Object> healthBar;   // the fighter's copy of the bar template
  Ref<Object> staminaBar;  // its stamina part
  Ref<RagdollSystem> ragdoll;
  Ref<Slider> hpSlider, staminaSlider;
};

}  // namespace rf
