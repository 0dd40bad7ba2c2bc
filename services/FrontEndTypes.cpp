/*
 * Enters the front end's component classes in the type registry, after the ad types. Nothing is
 * created here: the function only makes the calls, one per type, and keeps no state of its own.
 */
#include "services/FrontEndTypes.h"

#include "runtime/ads/AdSystem.h"
#include "services/Ads.h"
#include "services/GetPlayerPref.h"
#include "services/ItemManager.h"
#include "services/GridLayout.h"
#include "services/ControlsLayout.h"
#include "services/MenuFighter.h"
#include "services/PauseMenu.h"
#include "services/SceneLink.h"
#include "services/ScreenNotice.h"
#include "services/SettingsPanel.h"
#include "services/SkinLoader.h"
#include "services/TutorialGuide.h"
#include "services/TutorialTarget.h"
#include "services/WatchFight.h"
#include "services/FightList.h"

namespace rf {

void RegisterFrontEndTypes() {
  // The ad types have a registration function of their own, so a new one belongs there and not in
  // the list below.
  RegisterAdTypes();
  // A new front-end component needs its header included above and a line of its own here.
  TypeRegistry::AddComponent<Ads>();
  TypeRegistry::AddComponent<ItemManager>();
  TypeRegistry::AddComponent<SkinLoader>();
  TypeRegistry::AddComponent<GetPlayerPref>();
  TypeRegistry::AddComponent<GridLayout>();
  TypeRegistry::AddComponent<SceneLink>();
  TypeRegistry::AddComponent<TutorialGuide>();
  TypeRegistry::AddComponent<TutorialTarget>();
  TypeRegistry::AddComponent<PauseMenu>();
  TypeRegistry::AddComponent<MenuFighter>();
  TypeRegistry::AddComponent<SettingsPanel>();
  TypeRegistry::AddComponent<ControlsLayout>();
  TypeRegistry::AddComponent<ScreenNotice>();
  TypeRegistry::AddComponent<WatchFight>();
  TypeRegistry::AddComponent<FightList>();
}

}  // namespace rf
