#pragma once
// Registers the widget components with the type registry and the PNG picture loader with the
// content. Call once at start-up, before content loads; calling again is harmless.
namespace rf {

void RegisterUiTypes();

}  // namespace rf
