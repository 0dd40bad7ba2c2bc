/*
 * Turns a contact by the player's fighter into a timestamp, a sound and a fading reaction. Touch
 * stores the time that TutorialGuide compares with its button press and sets react_ to 1; OnFrame
 * runs react_ down and derives lean and colour from it, relative to the rest look taken in
 * OnStart.
 */
#include "services/TutorialTarget.h"

#include <algorithm>

#include "runtime/core/Time.h"
#include "runtime/physics/Collision.h"
#include "runtime/render/MeshRenderer.h"
#include "services/AudioManager.h"

namespace rf {

void TutorialTarget::Describe(TypeBuilder<TutorialTarget>& t) {
  t.Field("body", &TutorialTarget::body).Field("flashColor", &TutorialTarget::flashColor).Field("sway", &TutorialTarget::sway);
}

void TutorialTarget::OnStart() {
  if (MeshRenderer* r = body.Get()) {
    restColor_ = r->color;
    restRotation_ = r->object().transform().localRotation;
  }
}

void TutorialTarget::Touch() {
  lastTouch_ = Time::TimeSinceStart();
  react_ = 1;
  if (AudioManager* sfx = AudioManager::audioManager) sfx->PlaySamsak();
}

void TutorialTarget::OnContactBegin(const Collision& collision) {
  // The colliding object may be a part of the fighter, so the tag is read at its root.
  if (collision.gameObject && collision.gameObject->Root()->tag == "Player") Touch();
}

void TutorialTarget::OnFrame() {
  if (react_ <= 0) return;
  // Fades in 0.4 seconds. At 0.5 the default lean is 12 * 0.25 = 3 degrees; the clamp to exactly 0
  // makes the last pass restore the rest look before the early return takes over.
  react_ = std::max(0.0f, react_ - Time::DeltaTime() * 2.5f);
  // Leans away from the player (who comes from −x) and swings back.
  // Only the look sways; the collider stays put.
  const float lean = sway * react_ * react_;
  if (MeshRenderer* r = body.Get()) {
    r->object().transform().localRotation = restRotation_ * EulerDegrees({0, 0, -lean});
    r->color = glm::mix(restColor_, flashColor, react_);
  }
}

}  // namespace rf
