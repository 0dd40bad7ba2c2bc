#pragma once
// The sandbox character's state for the run's report and the page's queries: where its torso
// is, how high its head is, its balance mode and whether it stands on the floor. Null when the
// active scene has no sandbox character.
#include <nlohmann/json.hpp>

namespace rf {
nlohmann::json SandboxReport();
}
