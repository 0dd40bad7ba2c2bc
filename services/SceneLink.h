#pragma once
// A control's way to another scene: Load() goes to `sceneName` ("Menu" from the shop).
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class SceneLink : public Component {
  RF_COMPONENT(SceneLink)
 public:
  std::string sceneName = "Menu";  // a scene of the build

  static void Describe(TypeBuilder<SceneLink>& t) {
    t.Field("sceneName", &SceneLink::sceneName).Method("Load", &SceneLink::Load);
  }

  // Loads the scene at the end of the frame; a scene missing from the build is logged and
  // the current one stays.
  void Load();
};

}  // namespace rf
