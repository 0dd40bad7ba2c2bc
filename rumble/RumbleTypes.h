#pragma once
// Registers the rumble's components with the type registry. Call once at start-up, before
// content loads; calling again is harmless.
namespace rf {

void RegisterRumbleTypes();

}  // namespace rf
