/*
 * Plays impact sounds for a limb: frames advance a timer, and a contact after the interval sounds
 * as a bag hit or a block, depending on the other collider's tag and layer.
 */
#include "duel/AttackingBody.h"

#include "duel/Contact.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Time.h"
#include "runtime/puppet/PuppetController.h"
#include "services/AudioManager.h"

namespace rf {

void AttackingBody::Describe(TypeBuilder<AttackingBody>& t) {
  t.Field("active", &AttackingBody::active).Field("tagger", &AttackingBody::tagger);
}

void AttackingBody::OnFrame() { counter += Time::DeltaTime(); }

void AttackingBody::OnContactBegin(const Collision& collision) {
  // The timer restarts only when a contact qualifies for a sound, so touching the ground or the
  // limb's own tagger does not delay the next one.
  if (counter <= kSoundInterval) return;
  // A beaten fighter's limbs lie where they fell: their contacts are no blows.
  if (!puppet_) puppet_ = object().GetComponentInParent<PuppetController>();
  if (const PuppetController* p = puppet_.Get(); p && p->state == PuppetState::Dead) return;
  const std::string& tag = duel::OtherColliderTag(collision);
  auto audio = AudioManager::audioManager;
  if (tag == "Samsak") {
    counter = 0;
    if (audio) audio->PlaySamsak();
  } else if (tag != tagger && duel::OtherObject(collision).layer != LayerFromName("Ground")) {
    counter = 0;
    if (audio) audio->PlayBlock();
  }
}

}  // namespace rf
