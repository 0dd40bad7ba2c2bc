/*
 * Hands the configured scene name to the scene manager when Load is invoked.
 */
#include "services/SceneLink.h"

#include "runtime/core/Scene.h"

namespace rf {

void SceneLink::Load() { SceneManager::LoadScene(sceneName); }

}  // namespace rf
