/*
 * Writes muscle weights into the puppet held by the controller on the same object. SetMuscles
 * applies the authored settings at start, on Revive and while debugging; Loose and Recover change
 * only the pin multiplier of four muscles, at once or through a tween kept per bone, and Dead
 * zeroes it for the whole puppet. OnStart must run first, since it supplies the puppet and the
 * spring and damper that Revive restores.
 */
#include "duel/MusclesControl.h"

#include "data/MuscleSetting.h"
#include "duel/ActorControl.h"
#include "runtime/puppet/PuppetController.h"
#include "runtime/tween/Tween.h"

namespace rf {

void MusclesControl::Describe(TypeBuilder<MusclesControl>& t) {
  t.Field("debug", &MusclesControl::debug).Field("continues", &MusclesControl::continues);
  t.Field("muscleSettings", &MusclesControl::muscleSettings);
  t.Method("Loose", &MusclesControl::Loose).Method("Recover", &MusclesControl::Recover);
  t.Method("Dead", &MusclesControl::Dead).Method("Revive", &MusclesControl::Revive);
}

void MusclesControl::OnStart() {
  if (auto* control = object().GetComponent<ActorControl>()) pm = control->marionette;
  if (PuppetController* puppet = pm.Get()) {
    aliveSpring_ = puppet->muscleSpring;
    aliveDamper_ = puppet->muscleDamper;
  }
  SetMuscles();
}

void MusclesControl::Revive() {
  PuppetController* puppet = pm.Get();
  if (!puppet) return;
  // A recovery left running would go on writing over the pin weights set below.
  for (auto& t : pinTweens_) t.Kill();
  puppet->state = PuppetState::Alive;
  puppet->muscleSpring = aliveSpring_;
  puppet->muscleDamper = aliveDamper_;
  for (size_t i = 0; i < puppet->muscles.size(); ++i) {
    // A muscle without a setting gets 1. SetMuscles skips such muscles, so only this loop pins
    // them again after Dead.
    const MuscleSetting* s = i < muscleSettings.size() ? muscleSettings[i].get() : nullptr;
    puppet->muscles[i].pinWeightMlp = s ? s->PinWeight : 1.0f;
  }
  SetMuscles();
}

void MusclesControl::OnFrame() {
  if (!debug) return;
  SetMuscles();
  if (!continues) debug = false;
}

void MusclesControl::SetMuscles() {
  PuppetController* puppet = pm.Get();
  if (!puppet) return;
  for (size_t i = 0; i < muscleSettings.size(); ++i) {
    const MuscleSetting* s = muscleSettings[i].get();
    if (!s) continue;
    puppet->SetMuscleWeights(static_cast<int>(i), s->MuscleWeight, s->PinWeight, s->MappingWeight,
                             s->MuscleDamper);
  }
}

void MusclesControl::PinMuscle(HumanBone bodyBones, float pin) {
  PuppetController* puppet = pm.Get();
  if (!puppet) return;
  pinTweens_[static_cast<int>(bodyBones)].Kill();
  // Tweens are indexed by bone but muscles by the puppet's own order, hence the separate lookup.
  const int i = puppet->GetMuscleIndex(bodyBones);
  if (i < 0 || i >= static_cast<int>(puppet->muscles.size())) return;
  puppet->muscles[i].pinWeightMlp = pin;
}

void MusclesControl::PinMuscle(HumanBone bodyBones) {
  PuppetController* puppet = pm.Get();
  if (!puppet) return;
  const int i = puppet->GetMuscleIndex(bodyBones);
  if (i < 0 || i >= static_cast<int>(puppet->muscles.size())) return;
  // Without an authored weight there is nothing to return to, so the muscle keeps its current pin.
  if (i >= static_cast<int>(muscleSettings.size()) || !muscleSettings[i]) return;
  TweenHandle& running = pinTweens_[static_cast<int>(bodyBones)];
  running.Kill();
  Ref<PuppetController> ref = puppet;
  // The puppet may rebuild its muscle list meanwhile: look the muscle up at each write.
  auto muscle = [ref, i]() -> Muscle* {
    // Null once the puppet is gone or its list has become too short; reads then give 0 and writes
    // are dropped.
    PuppetController* p = ref.Get();
    return p && i < static_cast<int>(p->muscles.size()) ? &p->muscles[i] : nullptr;
  };
  // The quadratic ease starts slowly: going from 0 to 1, the pin is only 0.25 after half the time.
  running = Tween::To([muscle] { return muscle() ? muscle()->pinWeightMlp : 0.0f; },
                      [muscle](float v) {
                        if (Muscle* m = muscle()) m->pinWeightMlp = v;
                      },
                      muscleSettings[i]->PinWeight, kRecoverTime)
                .SetEase(Ease::InQuad)
                .SetLink(&puppet->object());
}

void MusclesControl::Loose() {
  PinMuscle(HumanBone::LeftHand, 0);
  PinMuscle(HumanBone::RightHand, 0);
  PinMuscle(HumanBone::Hips, 0);
  PinMuscle(HumanBone::Head, 0.05f);
}

void MusclesControl::Recover() {
  PinMuscle(HumanBone::LeftHand);
  PinMuscle(HumanBone::RightHand);
  PinMuscle(HumanBone::Head);
  PinMuscle(HumanBone::Hips);
}

void MusclesControl::Dead() {
  // Killing comes before zeroing so that no recovery can pin a muscle again. A caller that needs a
  // tween of its own has to start it after this call, as the defeat code does with its slow
  // motion.
  Tween::KillAll();
  PuppetController* puppet = pm.Get();
  if (!puppet) return;
  for (Muscle& m : puppet->muscles) m.pinWeightMlp = 0;
}

}  // namespace rf
