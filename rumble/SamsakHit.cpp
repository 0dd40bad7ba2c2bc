/*
 * Adds up game time each frame and lets a tagged collider's entry sound only once that time
 * exceeds the spacing, then starts again from zero.
 */
#include "rumble/SamsakHit.h"

#include "runtime/core/Time.h"
#include "runtime/physics/Collider.h"
#include "services/AudioManager.h"

namespace rf {

void SamsakHit::Describe(TypeBuilder<SamsakHit>& t) { t.Field("counter", &SamsakHit::counter); }

void SamsakHit::OnFrame() { counter += Time::DeltaTime(); }

void SamsakHit::OnTriggerEnter(Collider& other) {
  if (other.object().tag != "Player" || counter <= kSpacing) return;
  counter = 0;
  if (AudioManager* audio = AudioManager::audioManager) audio->PlaySamsak();
}

}  // namespace rf
