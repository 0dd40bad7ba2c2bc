/*
 * Turns a hand's contacts into blows. A contact has to pass every test in OnContactBegin; landing
 * then restarts the timer, disarms the hand and remembers the struck object until the next fixed
 * step, and the object's tag decides damage and sound.
 */
#include "ragdoll/Effector.h"

#include <glm/glm.hpp>

#include "ragdoll/IHealth.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/Rigidbody.h"
#include "services/AudioManager.h"

namespace rf {

void Effector::Describe(TypeBuilder<Effector>& t) {
  t.Field("tagger", &Effector::tagger).Field("attacking", &Effector::attacking);
}

void Effector::OnFrame() { counter += Time::DeltaTime(); }

void Effector::OnFixedStep() { landedOn.Reset(); }

void Effector::OnContactBegin(const Collision& collision) {
  if (!collision.collider) return;
  Object& struck = collision.collider->object();
  Object* own = object().Root();
  // Climbs from the struck object to the top; meeting the hand's own root means the fighter
  // touched itself.
  for (Object* o = &struck; o; o = o->parent())
    if (o == own) return;
  if (!attacking) return;
  // The body must be on the struck object itself. A rejected contact leaves the hand armed.
  if (!struck.GetComponent<Rigidbody>()) return;
  if (counter <= kBlowInterval) return;
  if (glm::length(collision.relativeVelocity) <= kBlowSpeed) return;
  counter = 0;
  attacking = false;
  landedOn = &struck;
  if (Trace::Enabled()) Trace::Emit("ragdollBlow", {{"who", own->name}, {"struck", struck.name}, {"tag", struck.tag}});
  PlaySound(struck);
}

// Other tags cost no health and make no sound, though the blow is already spent.
void Effector::PlaySound(Object& g) {
  AudioManager* audio = AudioManager::audioManager;
  if (g.tag == "Samsak") {
    SubstractHealth(g);
    if (audio) audio->PlaySamsak();
  } else if (g.tag == "Chest") {
    SubstractHealth(g);
    if (audio) audio->PlayHit();
  }
}

void Effector::SubstractHealth(Object& g) {
  Object* root = g.Root();
  if (IHealth* health = root->GetComponent<IHealth>()) {
    health->SubstractHealth(kDamage);
    return;
  }
  // A damage-tagged object of a mod without health: the blow lands and costs nothing.
  Log(root->name + ": struck \"" + g.tag + "\" object has no health");
}

}  // namespace rf
