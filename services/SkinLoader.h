#pragma once
// Switches on one of a model's alternative looks, chosen by the stored index "curSkin".
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class SkinLoader : public Component {
  RF_COMPONENT(SkinLoader)
 public:
  std::vector<Ref<Object>> skins;  // the alternative looks of the model that carries it

  static void Describe(TypeBuilder<SkinLoader>& t) { t.Field("skins", &SkinLoader::skins); }

  // Switches on the skin at "curSkin" (default 0); the others stay as they are. An index
  // outside the list switches nothing on and is reported.
  void OnStart() override;
};

}  // namespace rf
