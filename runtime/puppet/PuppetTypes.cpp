/*
 * Puts the puppet controller and the body anchor into the type registry as components.
 */
#include "runtime/puppet/PuppetTypes.h"

#include "runtime/core/Reflect.h"
#include "runtime/puppet/BodyAnchor.h"
#include "runtime/puppet/PuppetController.h"

namespace rf {

void RegisterPuppetTypes() {
  TypeRegistry::AddComponent<PuppetController>();
  TypeRegistry::AddComponent<BodyAnchor>();
}

}  // namespace rf
