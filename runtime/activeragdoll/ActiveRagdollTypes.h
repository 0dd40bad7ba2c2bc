#pragma once
// Registers the active-ragdoll components with the content.
namespace rf {
void RegisterActiveRagdollTypes();
}
