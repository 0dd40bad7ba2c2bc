#pragma once
// The build's version: the repository's tag and commit when it was configured ("v1.2-3-gabc1234",
// "-dirty" with uncommitted changes), a source archive's VERSION file, or "0.0.0".

namespace rf::app {

// The version string; static storage, never empty.
const char* GameVersion();

}  // namespace rf::app
