#include "match/DamagePopup.h"

#include <cstdio>
#include <vector>

#include "runtime/core/Content.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Text.h"

namespace rf {

namespace {
constexpr float kLifetime = 0.75f;

// Popups that were raised, by template; the scene owns them, so those of a scene that went read
// as empty and are dropped.
struct Pooled {
  const Template* from;
  Ref<Object> popup;
};
std::vector<Pooled>& Pool() {
  static std::vector<Pooled> pool;
  return pool;
}

// A gone popup of the template to raise again, or a new copy.
Object* Take(const Template& obj, Vec3 at) {
  std::vector<Pooled>& pool = Pool();
  std::erase_if(pool, [](const Pooled& p) { return !p.popup.Get(); });
  for (const Pooled& p : pool) {
    Object* popup = p.popup.Get();
    if (p.from != &obj || popup->activeSelf() || popup->IsDestroying()) continue;
    popup->transform().localPosition = at;
    popup->transform().localRotation = Identity();
    popup->SetActive(true);
    return popup;
  }
  Object* popup = Object::Instantiate(obj, at, Identity());
  pool.push_back({&obj, Ref<Object>(popup)});
  return popup;
}
}  // namespace

void DamagePopup::OnFrame() {
  if (hideAt_ > 0 && Time::TimeSinceStart() >= hideAt_) {
    hideAt_ = 0;
    object().SetActive(false);
  }
}

Object* DamagePopup::Create(const Template& obj, Vec3 pos, const std::string& damage) {
  const Vec3 at{pos.x - 0.25f, pos.y, pos.z - 0.25f};
  DamagePopup* self = nullptr;
  Object* popup = nullptr;
  // Only a popup that can hide itself goes back to the pool; any other is destroyed.
  if (obj.Prototype().GetComponent<DamagePopup>()) {
    popup = Take(obj, at);
    self = popup->GetComponent<DamagePopup>();
  } else {
    popup = Object::Instantiate(obj, at, Identity());
  }
  if (Object* holder = popup->GetChild(0))
    if (Text* label = holder->GetComponentInChildren<Text>(true)) label->text = damage;
  popup->transform().localScale = {0, 0, 0};
  Tween::Sequence()
      .Append(Tween::Scale(popup, {1, 1, 1}, 0.1f))
      .Append(Tween::Scale(popup, {0.85f, 0.85f, 0.85f}, 0.5f))
      .SetLink(popup);
  // Gone after its time whether or not the sequence has ended.
  if (self)
    self->hideAt_ = Time::TimeSinceStart() + kLifetime;
  else
    Object::Destroy(popup, kLifetime);
  if (Trace::Enabled()) Trace::Emit("popup", {{"text", damage}, {"x", at.x}, {"y", at.y}});
  return popup;
}

std::string DamagePopup::Number(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
  return buffer;
}

}  // namespace rf
