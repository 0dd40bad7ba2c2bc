/*
 * Runs the ad client's registration and then adds the front end's component types one by one,
 * keeping no state of its own.
 */
#include "services/FrontEndTypes.h"

#include "runtime/ads/AdSystem.h"
#include "services/Ads.h"
#include "services/GetPlayerPref.h"
#include "services/ItemManager.h"
#include "services/GridLayout.h"
#include "services/SceneLink.h"
#include "services/SkinLoader.h"
#include "services/TutorialGuide.h"
#include "services/TutorialTarget.h"

namespace rf {

void RegisterFrontEndTypes() {
  RegisterAdTypes();
  // RegisterServiceTypes adds Ads as well, so once both functions have run it has been registered
  // twice.
  TypeRegistry::AddComponent<Ads>();
  TypeRegistry::AddComponent<ItemManager>();
  TypeRegistry::AddComponent<SkinLoader>();
  TypeRegistry::AddComponent<GetPlayerPref>();
  TypeRegistry::AddComponent<GridLayout>();
  TypeRegistry::AddComponent<SceneLink>();
  TypeRegistry::AddComponent<TutorialGuide>();
  TypeRegistry::AddComponent<TutorialTarget>();
}

}  // namespace rf
