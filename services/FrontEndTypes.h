#pragma once
// Registers the front end's components (the shop, its labels and layout, the tutorial) and the
// ad client's settings record. Call once at start-up, before content loads; calling again is
// harmless.
namespace rf {

void RegisterFrontEndTypes();

}  // namespace rf
