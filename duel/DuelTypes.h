#pragma once
// Registers the duel fighters' components with the type registry. Call once at start-up,
// before content loads; calling again is harmless.
namespace rf {

void RegisterDuelTypes();

}  // namespace rf
