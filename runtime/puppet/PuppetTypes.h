#pragma once
// Registers the puppet module's components; call once at start-up, before content loads.
namespace rf {

// The PuppetController and BodyAnchor components.
void RegisterPuppetTypes();

}  // namespace rf
