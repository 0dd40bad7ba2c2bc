/*
 * Hangs a copy of a bar template on the bag at the start, then settles health once per frame.
 * Strikes only change HP, so breaking, capping and regrowth wait for the next frame, which also
 * brings the bar up to date.
 */
#include "rumble/Samsak.h"

#include "runtime/core/Content.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"

namespace rf {

void Samsak::Describe(TypeBuilder<Samsak>& t) {
  t.Field("HP", &Samsak::HP).Field("maxHP", &Samsak::maxHP).Field("HPRecovery", &Samsak::HPRecovery);
  t.Method("Hancur", &Samsak::Hancur);
}

void Samsak::OnStart() { InitHP(); }

void Samsak::OnFrame() { HealthandStaminaUpdate(); }

void Samsak::InitHP() {
  auto bar = Resources::Load<Template>("healthBar");
  if (!bar) return;  // the loader told why; the bag works without a bar
  Object* copy = Object::Instantiate(*bar, transform().Position(), Identity());
  healthBar = copy;
  copy->SetParent(&object(), true);
  if (auto* rect = copy->GetComponent<RectTransform>()) rect->SetAnchoredPosition3D(kBarPlace);
  slider = copy->GetComponent<Slider>();
  if (Slider* s = slider.Get()) {
    s->SetMinValue(0);
    s->SetMaxValue(maxHP);
    s->SetValue(maxHP);
  }
}

void Samsak::HealthandStaminaUpdate() {
  if (HP <= 0)
    Hancur();
  else if (HP >= maxHP)
    HP = maxHP;
  else
    HP += Time::DeltaTime() * maxHP * HPRecovery / 100;
  if (Slider* s = slider.Get()) s->SetValue(HP);
}

void Samsak::Hancur() {
  // A repeated call before the destruction takes effect must not trace a second break.
  if (object().IsDestroying()) return;
  Trace::Emit("samsakBroken", {{"who", object().name}});
  Object::Destroy(&object());
}

}  // namespace rf
