#pragma once
// The sandbox character's state for the run's report and the page's queries: where its torso
// is, how high its head is, its balance mode and whether it stands on the floor; also whether it
// is given movement, where it heads, its camera's orbit and the cannon's shots. Null when the
// active scene has no sandbox character.
#include <nlohmann/json.hpp>

namespace rf {
nlohmann::json SandboxReport();
}
