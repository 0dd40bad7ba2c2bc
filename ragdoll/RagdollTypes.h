#pragma once
// Registers the active-ragdoll fighters' components with the type registry. Call once at
// start-up, before content loads; calling again is harmless.
namespace rf {

void RegisterRagdollTypes();

}  // namespace rf
