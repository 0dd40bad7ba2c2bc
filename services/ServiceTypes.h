#pragma once
// Registers the service components (sound effects, camera and billboards, ads) with the type
// registry. Call once at start-up, before content loads; calling again is harmless.
namespace rf {

void RegisterServiceTypes();

}  // namespace rf
