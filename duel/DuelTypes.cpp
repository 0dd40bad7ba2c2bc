/*
 * Lists the duel's component types for the type registry, with the base ActorControl and the
 * derived EnemyControl under separate entries.
 */
#include "duel/DuelTypes.h"

#include "duel/ActorControl.h"
#include "duel/AttackingBody.h"
#include "duel/ButtonControl.h"
#include "duel/CustomAnimation.h"
#include "duel/EnemyControl.h"
#include "duel/HitFlash.h"
#include "duel/MusclesControl.h"
#include "duel/TargetHit.h"
#include "duel/TouchControl.h"

namespace rf {

void RegisterDuelTypes() {
  TypeRegistry::AddComponent<ActorControl>();
  TypeRegistry::AddComponent<EnemyControl>();
  TypeRegistry::AddComponent<CustomAnimation>();
  TypeRegistry::AddComponent<TouchControl>();
  TypeRegistry::AddComponent<ButtonControl>();
  TypeRegistry::AddComponent<TargetHit>();
  TypeRegistry::AddComponent<MusclesControl>();
  TypeRegistry::AddComponent<AttackingBody>();
  // HitFlash::For adds this component from code, yet it is registered like the others.
  TypeRegistry::AddComponent<HitFlash>();
}

}  // namespace rf
