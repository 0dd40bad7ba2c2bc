/*
 * Registers six service components with the type registry and sets the one click callback that
 * buttons share; a second call sets the same callback again.
 */
#include "services/ServiceTypes.h"

#include "services/Ads.h"
#include "services/AudioManager.h"
#include "services/CameraFollow.h"
#include "services/FollowHeadTarget.h"
#include "services/IconPreview.h"
#include "services/healthRotation.h"
#include "runtime/ui/Button.h"

namespace rf {

void RegisterServiceTypes() {
  TypeRegistry::AddComponent<AudioManager>();
  TypeRegistry::AddComponent<CameraFollow>();
  TypeRegistry::AddComponent<healthRotation>();
  TypeRegistry::AddComponent<FollowHeadTarget>();
  TypeRegistry::AddComponent<IconPreview>();
  TypeRegistry::AddComponent<Ads>();
  // Every control a player taps answers with the scene's click sound.
  Button::clickFeedback = [](const Button&) {
    // Looked up at each tap, so without an audio manager the tap is silent.
    if (AudioManager* audio = AudioManager::audioManager) audio->PlayClick();
  };
}

}  // namespace rf
