/*
 * Adds the service component types to the type registry, one call for each, and keeps no state of
 * its own.
 */
#include "services/ServiceTypes.h"

#include "services/Ads.h"
#include "services/AudioManager.h"
#include "services/CameraFollow.h"
#include "services/FollowHeadTarget.h"
#include "services/IconPreview.h"
#include "services/healthRotation.h"

namespace rf {

void RegisterServiceTypes() {
  TypeRegistry::AddComponent<AudioManager>();
  TypeRegistry::AddComponent<CameraFollow>();
  TypeRegistry::AddComponent<healthRotation>();
  TypeRegistry::AddComponent<FollowHeadTarget>();
  TypeRegistry::AddComponent<IconPreview>();
  // RegisterFrontEndTypes adds this type too.
  TypeRegistry::AddComponent<Ads>();
}

}  // namespace rf
