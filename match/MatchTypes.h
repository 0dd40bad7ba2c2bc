#pragma once
// Registers the match-flow components (manager, ladder, screens, popups, card draw) with the
// type registry. Call once at start-up, before content loads; calling again is harmless.
namespace rf {

void RegisterMatchTypes();

}  // namespace rf
