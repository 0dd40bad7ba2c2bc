#include "rumble/Entity.h"

#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Content.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"

namespace rf {

namespace {
// One step of regeneration: at or above the maximum the value is cut back to it; below, it
// gains `percent` of the maximum per second, uncapped within this frame.
void Regenerate(float& value, float max, float percent, float dt) {
  if (value >= max)
    value = max;
  else
    value += percent / 100 * max * dt;
}
}  // namespace

void Entity::Describe(TypeBuilder<Entity>& t) {
  t.Field("health", &Entity::health).Field("stamina", &Entity::stamina);
}

void Entity::OnStart() { HealthandStamina(); }

void Entity::OnFrame() { HealthandStaminaUpdate(); }

void Entity::HealthandStamina() {
  ragdoll = object().GetComponent<RagdollSystem>();
  if (!ragdoll) {
    Log(object().name + ": the bars have no ragdoll body beside them");
    return;
  }
  if (health) InitHP();
  if (stamina) InitStamina();
}

void Entity::InitHP() {
  auto bar = Resources::Load<Template>("healthBar");
  if (!bar) return;  // the loader told why
  Object* copy = Object::Instantiate(*bar);
  healthBar = copy;
  Object* holder = object().FindChild("Player");
  if (!holder) {
    // The bar still shows, hung on the root instead.
    Log(object().name + ": no child \"Player\" to hold the health bar; it hangs on the fighter's root");
    holder = &object();
  }
  copy->SetParent(holder, true);
  if (auto* rect = copy->GetComponent<RectTransform>()) rect->SetAnchoredPosition3D(kBarPlace);
  hpSlider = copy->GetComponent<Slider>();
  if (Slider* s = hpSlider.Get()) {
    s->SetMinValue(0);
    s->SetMaxValue(ragdoll->maxHP);
    s->SetValue(ragdoll->maxHP);
  }
}

void Entity::InitStamina() {
  Object* bar = healthBar.Get();
  if (!bar) {
    // Stamina still regenerates; there is only nothing to show it on.
    if (!health) Log(object().name + ": a stamina bar needs the health bar to hold it; stamina is not shown");
    return;
  }
  staminaBar = bar->FindChild("staminaBar");
  staminaSlider = staminaBar ? staminaBar->GetComponent<Slider>() : nullptr;
  Slider* s = staminaSlider.Get();
  if (!s) {
    Log(object().name + ": the health bar has no \"staminaBar\" slider; stamina is not shown");
    return;
  }
  s->SetMinValue(0);
  s->SetMaxValue(ragdoll->maxStamina);
  s->SetValue(ragdoll->maxStamina);
}

void Entity::HealthandStaminaUpdate() {
  RagdollSystem* body = ragdoll.Get();
  if (!body) return;
  const float dt = Time::DeltaTime();
  if (health) {
    Regenerate(body->HP, body->maxHP, body->HPRecovery, dt);
    if (Slider* s = hpSlider.Get()) s->SetValue(body->HP);
  }
  if (stamina) {
    Regenerate(body->stamina, body->maxStamina, body->staminaRecovery, dt);
    if (Slider* s = staminaSlider.Get()) s->SetValue(body->stamina);
  }
}

}  // namespace rf
