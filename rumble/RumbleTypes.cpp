/*
 * Adds the rumble's component types to the type registry, one call for each; a new component needs
 * both its include and its own line here, as nothing in this function finds types by itself.
 */
#include "rumble/RumbleTypes.h"

#include "rumble/ActorSetup.h"
#include "rumble/Entity.h"
#include "rumble/GameManagerNew.h"
#include "rumble/LevelManagerNew.h"
#include "rumble/NewTargetHit.h"
#include "rumble/RumbleBrawler.h"
#include "rumble/RumbleReferee.h"
#include "rumble/Samsak.h"
#include "rumble/SamsakHit.h"

namespace rf {

void RegisterRumbleTypes() {
  TypeRegistry::AddComponent<ActorSetup>();
  TypeRegistry::AddComponent<NewTargetHit>();
  TypeRegistry::AddComponent<LevelManagerNew>();
  TypeRegistry::AddComponent<GameManagerNew>();
  TypeRegistry::AddComponent<Entity>();
  TypeRegistry::AddComponent<Samsak>();
  TypeRegistry::AddComponent<SamsakHit>();
  TypeRegistry::AddComponent<RumbleBrawler>();
  TypeRegistry::AddComponent<RumbleReferee>();
}

}  // namespace rf
