/*
 * Copies a template, writes the text into its label and hands the copy to a tween and a timed
 * destroy, so a caller need not keep the returned object.
 */
#include "match/DamagePopup.h"

#include <cstdio>

#include "runtime/core/Content.h"
#include "runtime/core/Trace.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Text.h"

namespace rf {

namespace {
constexpr float kLifetime = 0.75f;
}

Object* DamagePopup::Create(const Template& obj, Vec3 pos, const std::string& damage) {
  const Vec3 at{pos.x - 0.25f, pos.y, pos.z - 0.25f};
  Object* popup = Object::Instantiate(obj, at, Identity());
  if (Object* holder = popup->GetChild(0))
    if (Text* label = holder->GetComponentInChildren<Text>(true)) label->text = damage;
  popup->transform().localScale = {0, 0, 0};
  // The two steps take 0.1 + 0.5 = 0.6 s, so the label rests at 0.85 scale for the last 0.15 s of
  // its lifetime.
  Tween::Sequence()
      .Append(Tween::Scale(popup, {1, 1, 1}, 0.1f))
      .Append(Tween::Scale(popup, {0.85f, 0.85f, 0.85f}, 0.5f))
      .SetLink(popup);
  // Gone after its time whether or not the sequence has ended.
  Object::Destroy(popup, kLifetime);
  Trace::Emit("popup", {{"text", damage}, {"x", at.x}, {"y", at.y}});
  return popup;
}

std::string DamagePopup::Number(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
  return buffer;
}

}  // namespace rf
