#pragma once
// Durable saves in the browser. Files written under kSaveFolder live in
// memory (where fsync does nothing); FlushSaves() copies the changed ones to
// IndexedDB in one transaction with strict durability. They are read back
// into kSaveFolder before main() runs, by web/glue/saves.js.

namespace rf::web {

// The folder whose files outlive the page; it exists when main() starts.
constexpr const char* kSaveFolder = "/save";

// False when the browser refuses storage (private mode, blocked site data):
// the game still runs, but nothing is kept after the page closes.
bool SavesDurable();
// Starts writing every file under kSaveFolder that changed since the last
// flush; returns at once. Flushes run one at a time, in the order asked.
void FlushSaves();
// How many flushes have reached the disk; grows when a transaction commits.
int SavesFlushed();

}  // namespace rf::web
