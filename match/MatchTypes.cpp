/*
 * Enters the match components in the type registry, one AddComponent call for each class. The
 * class is a template argument, so its header is included here; a new match component needs both
 * an include and a call.
 */
#include "match/MatchTypes.h"

#include "match/ContinueCountdown.h"
#include "match/DamagePopup.h"
#include "match/DataCards.h"
#include "match/GameManager.h"
#include "match/HealthHud.h"
#include "match/KnockOutText.h"
#include "match/LevelManagerDuel.h"
#include "match/RandomCards.h"
#include "match/UIManager.h"

namespace rf {

void RegisterMatchTypes() {
  TypeRegistry::AddComponent<GameManager>();
  TypeRegistry::AddComponent<LevelManagerDuel>();
  TypeRegistry::AddComponent<UIManager>();
  TypeRegistry::AddComponent<DamagePopup>();
  TypeRegistry::AddComponent<DataCards>();
  TypeRegistry::AddComponent<RandomCards>();
  TypeRegistry::AddComponent<ContinueCountdown>();
  TypeRegistry::AddComponent<HealthHud>();
  TypeRegistry::AddComponent<KnockOutText>();
}

}  // namespace rf
