#pragma once
// Registers the authored record kinds with the content loader. Call once at start-up, before
// content loads; calling again is harmless.
namespace rf {

void RegisterDataTypes();

}  // namespace rf
