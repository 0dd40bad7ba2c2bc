#pragma once
// A player's copy of their progress: the preference store written to a file of their choice
// (--export-prefs), or read back from one (--import-prefs), checked as a store read from disk.
#include "app/AppOptions.h"

namespace rf::app {

// Does the export or import that `options` asks for, on the store at --prefs (or the default
// store), and returns the process exit status: 0 done; 2 a file refused (nothing is changed);
// 1 the result could not be written.
int TransferProgress(const AppOptions& options);

}  // namespace rf::app
