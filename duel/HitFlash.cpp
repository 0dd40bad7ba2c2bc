/*
 * Tints a struck fighter's mesh renderers toward white and fades them back. FindParts records the
 * own colours before the first tint, and Apply blends from those records, so repeated flashes
 * don't build up.
 */
#include "duel/HitFlash.h"

#include <algorithm>

#include "runtime/core/Time.h"
#include "runtime/render/MeshRenderer.h"

namespace rf {

void HitFlash::Describe(TypeBuilder<HitFlash>& t) {
  // OnFrame divides by duration, hence the minimum above zero.
  t.Field("duration", &HitFlash::duration, Range{.min = 0.01f}).Field("strength", &HitFlash::strength);
}

void HitFlash::On(Object& fighter) { For(fighter).Flash(); }

HitFlash& HitFlash::For(Object& fighter) {
  HitFlash* flash = fighter.GetComponent<HitFlash>();
  if (!flash) flash = fighter.AddComponent<HitFlash>();
  if (flash->parts_.empty()) flash->FindParts();
  return *flash;
}

void HitFlash::FindParts() {
  // The puppet's looks: what the player sees of the fighter, in its own colours.
  Object* puppet = object().FindChild("Marionette");
  for (MeshRenderer* r : (puppet ? puppet : &object())->GetComponentsInChildren<MeshRenderer>())
    parts_.push_back({r, r->color});
}

void HitFlash::Flash() {
  if (parts_.empty()) FindParts();
  left_ = duration;
  Apply(strength);
}

void HitFlash::Apply(float whiteShare) {
  for (const Part& p : parts_)
    if (MeshRenderer* r = p.renderer.Get()) {
      const Color white{1, 1, 1, p.color.a};
      r->color = p.color + (white - p.color) * whiteShare;
    }
}

void HitFlash::OnFrame() {
  if (left_ <= 0) return;
  // Clamping at 0 makes the last step apply a white share of 0, which restores the recorded
  // colours; halfway, 0.09 s left gives 0.375.
  left_ = std::max(0.0f, left_ - Time::DeltaTime());
  Apply(strength * left_ / duration);
}

}  // namespace rf
