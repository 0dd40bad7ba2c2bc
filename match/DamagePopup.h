#pragma once
// The floating feedback text of the duel ("Block!", "Dodge!", damage numbers): a copy of a
// template whose first child carries a world-space label. It pops up, settles and is gone
// 0.75 s after it appeared. The component marks the template; it has no fields. Gone popups
// are kept inactive and raised again by the next hit, so a hit makes no new object.
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Template;

class DamagePopup : public Component {
  RF_COMPONENT(DamagePopup)
 public:
  static void Describe(TypeBuilder<DamagePopup>&) {}

  // Raises `damage` as a popup of template `obj` near the world position `pos` (0.25 m
  // toward -x and -z); returns the popup, which hides itself when its time is up.
  static Object* Create(const Template& obj, Vec3 pos, const std::string& damage);
  // A damage amount as the popups print it: up to seven significant digits, no trailing
  // zeros (20 reads "20", 2.5 reads "2.5").
  static std::string Number(float value);

  // Hides the popup once its time is up.
  void OnFrame() override;

 private:
  double hideAt_ = 0;  // game time at which the popup is gone
};

}  // namespace rf
