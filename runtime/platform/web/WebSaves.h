#pragma once
// Durable saves in the browser. Files written under kSaveFolder live in
// memory (where fsync does nothing); a flush copies the changed ones to
// IndexedDB in one transaction with strict durability. RunFrameLoop flushes at
// the end of every frame that changed them, and pausing flushes too; they are
// read back into kSaveFolder before main() runs, by runtime/platform/web/saves.js.

namespace rf::web {

// The folder whose files outlive the page; it exists when main() starts.
constexpr const char* kSaveFolder = "/save";

// False when the browser refuses storage (private mode, blocked site data):
// the game still runs, but nothing is kept after the page closes.
bool SavesDurable();
// False while another tab of the game owns the saves: this one writes nothing.
bool SavesOwned();
// Whether the browser keeps the site's storage under pressure: 1 yes, 0 no, -1 not known.
int SavesPersistent();
// Asks the browser to keep the site's storage; call inside or after the player's first tap.
void AskPersistentSaves();
// Starts writing every file under kSaveFolder that changed since the last
// flush, at once rather than at the frame's end; returns at once. Flushes run
// one at a time, in the order asked.
void FlushSaves();
// How many flushes have reached the disk; grows when a transaction commits.
int SavesFlushed();

}  // namespace rf::web
