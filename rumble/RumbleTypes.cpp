#include "rumble/RumbleTypes.h"

namespace rf {

// The rumble's fighters, hits, bars and punching bag register here as they are built.
void RegisterRumbleTypes() {}

}  // namespace rf
