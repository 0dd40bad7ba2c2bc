#pragma once
// The striking marker of a fighter's limb. `active` says the limb is armed: strikes arm it and
// the other fighter's hit receiver disarms it when it resolves a strike. The limb also plays a
// contact sound, at most one per second, armed or not, while its fighter stands.
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class PuppetController;

class AttackingBody : public Component {
  RF_COMPONENT(AttackingBody)
 public:
  bool active = false;  // armed: its next accepted contact with the other side is a strike
  std::string tagger;   // the tag of the limb's own fighter; contacts with it are silent

  // Seconds between two contact sounds of one limb.
  static constexpr float kSoundInterval = 1;

  static void Describe(TypeBuilder<AttackingBody>& t);

  void OnFrame() override;
  // The contact sound: the bag set on the punching bag, the block set on anything that is
  // neither ground nor the own fighter.
  void OnContactBegin(const Collision& collision) override;

 private:
  float counter = 0;  // game seconds since the last contact sound (or creation)
  Ref<PuppetController> puppet_;  // the limb's own puppet, found on the first contact
};

}  // namespace rf
