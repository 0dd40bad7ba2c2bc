#include "services/FrontEndTypes.h"

#include "runtime/ads/AdSystem.h"
#include "services/Ads.h"
#include "services/GetPlayerPref.h"
#include "services/ItemManager.h"
#include "services/RowLayout.h"
#include "services/SkinLoader.h"

namespace rf {

void RegisterFrontEndTypes() {
  RegisterAdTypes();
  TypeRegistry::AddComponent<Ads>();
  TypeRegistry::AddComponent<ItemManager>();
  TypeRegistry::AddComponent<SkinLoader>();
  TypeRegistry::AddComponent<GetPlayerPref>();
  TypeRegistry::AddComponent<RowLayout>();
}

}  // namespace rf
